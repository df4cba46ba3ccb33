/*
 * Writes the properties of exactly one photo into a property list. The photo is first read through
 * the same display step that supplies its shown properties, and those are handed to the exporter
 * as they are. Problems with the arguments or the storage folder are usage errors, whereas a photo
 * that can't be displayed or exported counts as skipped.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "photo/PhotoDisplay.h"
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
        // Settling the count here also protects the first() call below, which needs a non-empty
        // list.
        if (invocation.files.size() != 1)
            return context.usageError(QStringLiteral("export single takes one FILE"));
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        const IKImageItemPtr item = Context::catalogueOf(invocation.files).first();
        const photo::PhotoDisplay display = photo::displayPhoto(item->filePath, item->fileName);
        // Without a display there are no properties to export, so the run ends before the exporter
        // is called.
        if (!display.shown()) {
            context.skip(item->filePath, display.error);
            return context.status();
        }
        reveal::NullRevealer revealer;
        const plistexport::ExportResult result =
            plistexport::exportCurrent(item->fileName, display.properties, storage.path, &revealer);
        // With a single photo, a failed export is that photo's failure and is reported as a skip
        // under its path.
        if (!result.ok()) {
            context.skip(item->filePath, result.error);
            return context.status();
        }
        context.written(result.path);
        return context.status();
    }
};

} // namespace

LUMETAG_CLI_COMMAND(ExportSingleCommand)

} // namespace cli
