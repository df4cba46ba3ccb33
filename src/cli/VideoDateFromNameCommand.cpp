/*
 * Copies videos and dates the copies by what their file names say. run() prepares the storage
 * folder and the items, leaves reading the names and writing the copies to
 * setVideoDateFromFileName, and has the outcome printed by the shared media report.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/MediaWriterRun.h"
#include "platform/reveal/Revealer.h"
#include "video/VideoDateActions.h"

namespace cli {

namespace {

class VideoDateFromNameCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("video date-from-name");
        s.summary = QStringLiteral("write QuickTime copies whose recording date and file dates come from the file name");
        // These rules are carried out by the video action, not by this class, so the text has to
        // be kept in step with setVideoDateFromFileName.
        s.details = QStringLiteral(
            "The date is read from names such as VID_20210704_183015.mp4, 20210704-183015.mov or\n"
            "2021-07-04 18.30.15.mov, else found anywhere in the name. A name without a date drops the\n"
            "old recording date and keeps the source's file dates. An export that fails leaves an\n"
            "unchanged copy and exits 1.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const StorageFolder storage = context.storageFolder();
        // Ends the run before the import, so no video is read when there is nowhere to write.
        if (!storage.ok())
            return context.usageError(storage.error);
        const QList<IKImageItemPtr> items = mediaCatalogueOf(invocation.files, context);
        if (items.isEmpty())
            return context.status();
        reveal::NullRevealer revealer;
        // The whole list goes over in one call, and the exit status is settled after the outcome
        // for all items has been reported.
        return reportMediaOutcome(video::setVideoDateFromFileName(items, storage.path, revealer), context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(VideoDateFromNameCommand)

} // namespace cli
