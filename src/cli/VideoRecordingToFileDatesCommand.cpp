/*
 * Copies videos and gives the copies file dates taken from the recording date. The command checks
 * the storage folder, imports the FILEs and passes the items on in one call;
 * copyRecordingDateToFileDates does the copying and dating.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/MediaWriterRun.h"
#include "platform/reveal/Revealer.h"
#include "video/VideoDateActions.h"

namespace cli {

namespace {

class VideoRecordingToFileDatesCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("video recording-to-file-dates");
        s.summary = QStringLiteral("write unchanged copies whose file dates are the recording date");
        s.details = QStringLiteral(
            "A video without a recording date is copied with the time of writing as its dates.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        const QList<IKImageItemPtr> items = mediaCatalogueOf(invocation.files, context);
        // An empty list means there is nothing to copy; the status still reflects what the import
        // reported.
        if (items.isEmpty())
            return context.status();
        reveal::NullRevealer revealer;
        // The report includes a warning if the volume keeps no creation dates, in which case just
        // the modification dates carry the recording date.
        return reportMediaOutcome(video::copyRecordingDateToFileDates(items, storage.path, revealer), context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(VideoRecordingToFileDatesCommand)

} // namespace cli
