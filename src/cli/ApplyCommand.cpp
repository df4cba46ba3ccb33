/*
 * Provides the apply command, which puts a property list or a template onto photos. The first
 * argument is turned into a kind, the PLIST is prepared for that kind, and the resulting choices
 * and operation go to the photo walk the commands share. Both refusals return before that walk
 * starts, so a wrong word or an unusable list leaves the photos untouched.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/PhotoWalk.h"
#include "photofiles/PlistImport.h"

#include <optional>

namespace cli {

namespace {

// The match is exact, so "TIFF" or "gps" gives nothing and ends as a usage error. A new word also
// belongs in the argument list of spec() and in the message in run().
std::optional<plistimport::Kind> kindNamed(const QString &word)
{
    using plistimport::Kind;
    if (word == QLatin1String("tiff"))
        return Kind::Tiff;
    if (word == QLatin1String("exif"))
        return Kind::Exif;
    if (word == QLatin1String("exif+tiff"))
        return Kind::ExifAndTiff;
    if (word == QLatin1String("exif+gps"))
        return Kind::ExifAndGps;
    if (word == QLatin1String("all"))
        return Kind::All;
    if (word == QLatin1String("template"))
        return Kind::Template;
    return std::nullopt;
}

// The six imports: a property list applied onto every FILE.
class ApplyCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("apply");
        s.drawsNothing = true;
        s.summary = QStringLiteral("apply an exported property list or a template onto the photos");
        s.arguments = {QStringLiteral("tiff|exif|exif+tiff|exif+gps|all|template"), QStringLiteral("PLIST")};
        s.details = QStringLiteral(
            "PLIST (XML or binary) is read by the shape the kind expects: tiff and exif take the first\n"
            "entry's set, exif+tiff and exif+gps the sets of the first entry, all the first entry as\n"
            "the whole property set, template the flat template. The named sets replace the photo's;\n"
            "a template sets single values and keeps the photo's file dates. A PLIST that cannot be\n"
            "applied is refused before anything is written (status 2).");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // value(0) gives an empty string when the argument is missing; that matches no kind and
        // takes the usage error too.
        const std::optional<plistimport::Kind> kind = kindNamed(invocation.arguments.value(0));
        if (!kind)
            return context.usageError(
                QStringLiteral("apply takes tiff, exif, exif+tiff, exif+gps, all or template, not '%1'")
                    .arg(invocation.arguments.value(0)));
        const QString plistPath = invocation.arguments.value(1);
        const plistimport::PrepareResult prepared = plistimport::prepareFromFile(*kind, plistPath);
        if (const plistimport::Refusal *refusal = std::get_if<plistimport::Refusal>(&prepared))
            return context.usageError(QStringLiteral("%1: %2").arg(plistPath, refusal->reason));
        // Refers into prepared, which lives until run returns and so covers the whole walk. The
        // Refusal case has been dealt with above, so get finds a Prepared here.
        const plistimport::Prepared &ready = std::get<plistimport::Prepared>(prepared);
        return runPhotoOperation(invocation, context, ready.choices, ready.operation);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(ApplyCommand)

} // namespace cli
