/*
 * Exports the artwork of media files into the storage folder. It gathers the catalogue, hands it
 * to the artwork writer and lets the shared reporting step turn the outcome into an exit code.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/MediaWriterRun.h"
#include "media/writers/MediaExports.h"
#include "platform/reveal/Revealer.h"

namespace cli {

namespace {

class MediaArtworkCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("media artwork");
        s.summary = QStringLiteral("write each media file's artwork as NAME.jpg into the storage folder");
        s.details = QStringLiteral("Files without artwork are passed over.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // Checked before the catalogue is built, so an unusable folder ends the run without
        // scanning the files.
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        const QList<IKImageItemPtr> items = mediaCatalogueOf(invocation.files, context);
        // The writer takes its revealer by reference, so this object has to exist for the whole
        // call.
        reveal::NullRevealer revealer;
        return reportMediaOutcome(mediawriters::exportArtwork(items, storage.path, revealer), context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(MediaArtworkCommand)

} // namespace cli
