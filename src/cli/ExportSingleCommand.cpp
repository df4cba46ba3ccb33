/*
 * Writes the property set of one photo into a property list. showSinglePhoto() supplies the item,
 * its display and the storage folder, or a status to return at once; the export then ends as a
 * written path or as a skip.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/PhotoWalk.h"
#include "photofiles/PlistExport.h"
#include "platform/reveal/Revealer.h"

namespace cli {

namespace {

// The complete property set of the current photo, in a file named after it.
class ExportSingleCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        // The registry tries two-word names first, so these words arrive here and not at 'export'
        // with 'single' as its layout.
        s.name = QStringLiteral("export single");
        s.summary = QStringLiteral("write the complete property set of one photo into NAME.plist");
        s.files = QStringLiteral("FILE");
        s.details = QStringLiteral(
            "The property set the property tree shows for FILE, unchanged, as an XML property list in\n"
            "the storage folder named after FILE without its extension, with .plist added.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const SinglePhoto photo = showSinglePhoto(invocation, context, QStringLiteral("export single"));
        if (!photo.ok())
            return photo.status;
        reveal::NullRevealer revealer;
        const plistexport::ExportResult result =
            plistexport::exportCurrent(photo.item->fileName, photo.display.properties, photo.storageFolder, &revealer);
        // A failed export counts as a skip, so the run ends with ExitSkipped and not ExitUsage,
        // and no path is printed.
        if (!result.ok()) {
            context.skip(photo.item->filePath, result.error);
            return context.status();
        }
        context.written(result.path);
        return context.status();
    }
};

} // namespace

LUMETAG_CLI_COMMAND(ExportSingleCommand)

} // namespace cli
