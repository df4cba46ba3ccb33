#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/MediaWriterRun.h"
#include "media/writers/AudioPanel.h"
#include "media/writers/MediaSave.h"
#include "platform/reveal/Revealer.h"

namespace cli {

namespace {

// Copies without metadata. The panel shows the first FILE: MP3 copies get an empty frame for each
// of its non-empty fields (and its artwork again when it has one).
class MediaStripCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("media strip");
        s.summary = QStringLiteral("write copies of the media files without their metadata");
        // run() doesn't look at this option: the whole imported list is handed on with or without
        // it.
        s.options.append({QStringLiteral("all"), QString(),
                          QStringLiteral("every item of the catalogue (here the same FILEs: all are selected)")});
        s.details = QStringLiteral(
            "MP3 files get a tag of empty frames for the fields the first FILE shows; other audio a\n"
            "passthrough copy into M4A with no items (PCM in WAV or AIFF, FLAC, Ogg Vorbis and Opus: a\n"
            "copy in its own container without tags).");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const MediaRun run = startMediaRun(invocation, context);
        if (run.exitStatus)
            return *run.exitStatus;
        const mediawriters::AudioPanel panel = mediawriters::panelShowing(*run.items.first());
        reveal::NullRevealer revealer;
        return reportMediaOutcome(mediawriters::removeMediaMetadata(run.items, panel, run.storage, revealer), context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(MediaStripCommand)

} // namespace cli
