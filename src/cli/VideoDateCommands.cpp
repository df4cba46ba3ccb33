// The three video date commands: each writes copies of the given videos through one video date
// action and reports as the other media commands do; they differ only in their texts and action.
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/MediaWriterRun.h"
#include "platform/reveal/Revealer.h"
#include "video/VideoDateActions.h"

namespace cli {

namespace {

using VideoDateAction = mediawriters::Outcome (*)(const QList<IKImageItemPtr> &, const QString &, reveal::Revealer &);

// A subclass supplies just a spec and an action through its constructor and inherits run()
// unchanged, so a change to run() affects all three commands.
class VideoDateCommand : public Command
{
public:
    VideoDateCommand(CommandSpec spec, VideoDateAction action)
        : m_spec(std::move(spec))
        , m_action(action)
    {
    }

    CommandSpec spec() const override { return m_spec; }

    int run(const Invocation &invocation, Context &context) override
    {
        // When exitStatus is set, the run is already decided and its value is returned as it is.
        // The items and the storage folder are used only when it is empty.
        const MediaRun run = startMediaRun(invocation, context);
        if (run.exitStatus)
            return *run.exitStatus;
        // The action receives this by reference, so it must outlive the call; it lives until the
        // outcome has been reported.
        reveal::NullRevealer revealer;
        return reportMediaOutcome(m_action(run.items, run.storage, revealer), context);
    }

private:
    CommandSpec m_spec;
    // A plain function pointer, so an action can carry no state of its own: what it works on has
    // to come through its three parameters.
    VideoDateAction m_action;
};

// The texts are read as UTF-8, so they may hold characters outside ASCII. Members of the spec that
// are not set here keep their defaults.
CommandSpec specOf(const char *name, const char *summary, const char *details)
{
    CommandSpec s;
    s.name = QString::fromUtf8(name);
    s.summary = QString::fromUtf8(summary);
    s.details = QString::fromUtf8(details);
    // The actions copy or rewrite videos without drawing, and main() can start without a GUI
    // application for a command that draws nothing.
    s.drawsNothing = true;
    return s;
}

// One source, the file name, feeds both the recording date and the file dates. The two commands
// below each carry a date from one of these places to the other.
class VideoDateFromNameCommand : public VideoDateCommand
{
public:
    VideoDateFromNameCommand()
        : VideoDateCommand(
              specOf("video date-from-name",
                     "write QuickTime copies whose recording date and file dates come from the file name",
                     "The date is read from names such as VID_20210704_183015.mp4, 20210704-183015.mov or\n"
                     "2021-07-04 18.30.15.mov, else found anywhere in the name. A name without a date drops the\n"
                     "old recording date and keeps the source's file dates. An export that fails leaves an\n"
                     "unchanged copy and exits 1."),
              &video::setVideoDateFromFileName)
    {
    }
};

// Carries the date from the file into the video's metadata, the opposite direction to video
// recording-to-file-dates.
class VideoCreatedToRecordingCommand : public VideoDateCommand
{
public:
    VideoCreatedToRecordingCommand()
        : VideoDateCommand(specOf("video created-to-recording",
                                  "write QuickTime copies whose recording date is the file's creation date",
                                  "The copies keep the source's creation and modification dates."),
                           &video::copyCreatedDateToRecordingDate)
    {
    }
};

// Changes the file dates and leaves the content as it is, so unlike the other two it promises
// unchanged copies.
class VideoRecordingToFileDatesCommand : public VideoDateCommand
{
public:
    VideoRecordingToFileDatesCommand()
        : VideoDateCommand(specOf("video recording-to-file-dates",
                                  "write unchanged copies whose file dates are the recording date",
                                  "A video without a recording date is copied with the time of writing as its dates."),
                           &video::copyRecordingDateToFileDates)
    {
    }
};

} // namespace

// VideoDateCommand itself is not registered: it cannot be built without a spec and an action,
// which these subclasses fill in.
LUMETAG_CLI_COMMAND(VideoDateFromNameCommand)
LUMETAG_CLI_COMMAND(VideoCreatedToRecordingCommand)
LUMETAG_CLI_COMMAND(VideoRecordingToFileDatesCommand)

} // namespace cli
