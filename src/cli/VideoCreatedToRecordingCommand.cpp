/*
 * Copies videos and sets the recording date of the copies from the file's creation date. run() is
 * a straight line from storage folder to import to video action to report, with the date work done
 * in copyCreatedDateToRecordingDate.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/MediaWriterRun.h"
#include "platform/reveal/Revealer.h"
#include "video/VideoDateActions.h"

namespace cli {

namespace {

class VideoCreatedToRecordingCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("video created-to-recording");
        s.summary = QStringLiteral("write QuickTime copies whose recording date is the file's creation date");
        s.details = QStringLiteral(
            "The copies keep the source's creation and modification dates.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // Resolved first, so an unusable folder is reported before any video is imported.
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        const QList<IKImageItemPtr> items = mediaCatalogueOf(invocation.files, context);
        // Nothing was importable; the reasons have already gone to the context, whose status is
        // the answer.
        if (items.isEmpty())
            return context.status();
        reveal::NullRevealer revealer;
        return reportMediaOutcome(video::copyCreatedDateToRecordingDate(items, storage.path, revealer), context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(VideoCreatedToRecordingCommand)

} // namespace cli
