/*
 * Exports the metadata of media files as one property list. The run resolves the storage folder,
 * builds the catalogue and passes both to the metadata writer, whose outcome is reported by the
 * step shared with other media commands.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/MediaWriterRun.h"
#include "media/writers/MediaExports.h"
#include "platform/reveal/Revealer.h"

namespace cli {

namespace {

class MediaMetadataCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("media metadata");
        s.summary = QStringLiteral("write the media files' metadata into metadata.plist in the storage folder");
        s.details = QStringLiteral(
            "One entry per file name (a later file of the same name replaces an earlier one), with the\n"
            "fields the import read; the list replaces an earlier metadata.plist.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // A storage error returns here, before the media files are read for the catalogue.
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        // The order of the catalogue matters, since with equal file names the later entry is the
        // one that stays.
        const QList<IKImageItemPtr> items = mediaCatalogueOf(invocation.files, context);
        reveal::NullRevealer revealer;
        return reportMediaOutcome(mediawriters::exportMetadata(items, storage.path, revealer), context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(MediaMetadataCommand)

} // namespace cli
