/*
 * Turns one word into a date-copy action and runs that action over the FILEs. copyNamed() maps the
 * word to a dateops::Copy, dateops::copyAction() supplies the choices and the operation for it,
 * and runPhotoOperation() applies them and gives the exit status. An unknown word ends the run
 * before any photo is handled.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/PhotoWalk.h"
#include "photo/DateOperations.h"

#include <optional>

namespace cli {

namespace {

// The match is exact and case-sensitive. The words are spelled out again in the arguments and
// details of spec() and in the message of run(), so a new action has to be added in all of these
// places.
std::optional<dateops::Copy> copyNamed(const QString &word)
{
    if (word == QLatin1String("exif-to-file"))
        return dateops::Copy::ExifDateToFileDates;
    if (word == QLatin1String("file-to-exif"))
        return dateops::Copy::CreatedDateToCameraDate;
    if (word == QLatin1String("created-to-modified"))
        return dateops::Copy::CreatedDateToModifyDate;
    if (word == QLatin1String("modified-to-created"))
        return dateops::Copy::ModifyDateToCreatedDate;
    if (word == QLatin1String("name-to-comment"))
        return dateops::Copy::FileNameToComments;
    return std::nullopt;
}

// The five copy actions between EXIF dates, file dates and the comments.
class CopyCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("copy");
        s.drawsNothing = true;
        s.summary = QStringLiteral("copy dates between EXIF and the file, or the file name into the comments");
        s.arguments = {QStringLiteral("exif-to-file|file-to-exif|created-to-modified|modified-to-created|name-to-comment")};
        s.details = QStringLiteral(
            "  exif-to-file         the EXIF original (else digitized) date becomes both file dates\n"
            "  file-to-exif         the file's creation date becomes the EXIF and TIFF dates\n"
            "  created-to-modified  the creation date becomes the modification date (an output already\n"
            "                       in the storage folder is kept)\n"
            "  modified-to-created  the modification date becomes the creation date (likewise)\n"
            "  name-to-comment      the file name without its extension becomes the EXIF comment");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // value(0) gives an empty string when no argument is there, so a missing word takes the
        // same way out as a wrong one.
        const std::optional<dateops::Copy> which = copyNamed(invocation.arguments.value(0));
        if (!which)
            return context.usageError(QStringLiteral("copy takes exif-to-file, file-to-exif, created-to-modified, "
                                                     "modified-to-created or name-to-comment, not '%1'")
                                          .arg(invocation.arguments.value(0)));
        const dateops::Prepared prepared = dateops::copyAction(*which);
        return runPhotoOperation(invocation, context, prepared.choices, prepared.operation);
    }
};

} // namespace

// The macro has to stand after the class and inside namespace cli, because its lambda says new
// CopyCommand and the class is local to this source.
LUMETAG_CLI_COMMAND(CopyCommand)

} // namespace cli
