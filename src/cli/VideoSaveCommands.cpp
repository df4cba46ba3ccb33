// video save and video strip: the media table's save and removal with the video panel showing the
// first FILE, the options typed into its fields.
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/MediaWriterRun.h"
#include "media/writers/AudioPanel.h"
#include "media/writers/MediaSave.h"
#include "media/writers/VideoPanel.h"
#include "platform/mediaasset/LibraryLog.h"
#include "platform/reveal/Revealer.h"
#include "video/VideoWriters.h"

namespace cli {

namespace {

using mediawriters::VideoPanel;

using FieldOption = PanelFieldOption<VideoPanel>;

// The video panel's fields, with the group each one's editing raises.
const FieldOption FieldOptions[] = {
    {"title", &VideoPanel::title, true, "title (mediaTitle)"},
    {"album", &VideoPanel::album, true, "album name (mediaAlumArtis)"},
    {"artist", &VideoPanel::artist, true, "artist (mediaArtist)"},
    {"director", &VideoPanel::director, true, "director (mediaMake)"},
    {"performer", &VideoPanel::performer, true, "performer (mediaModel)"},
    {"producer", &VideoPanel::producer, true, "producer (mediaProducer)"},
    {"created-date", &VideoPanel::createdDate, false, "created date of the outputs (mediaCreatedDate), T"},
    {"record-date", &VideoPanel::recordingDate, false, "recording date (mediaShootDate)"},
    {"publisher", &VideoPanel::publisher, false, "publisher (mediaReleaseYear)"},
    {"copyright", &VideoPanel::copyright, false, "copyright (mediaCopyright)"},
    {"keywords", &VideoPanel::keywords, false, "keywords (mediakeywords)"},
    {"description", &VideoPanel::description, false, "description (mediaSoftware)"},
};

// Describes an option whose text goes straight into a panel member. Unlike a FieldOption it names
// no change group, because the location is written according to whether its fields hold text. The
// member pointer lets one loop serve every row.
struct PositionOption
{
    const char *name;
    QString VideoPanel::*field;
    const char *help;
};

// Read by spec() to offer the options and by run() to apply them, so a new row takes effect in
// both places.
const PositionOption PositionOptions[] = {
    {"lat", &VideoPanel::latitude, "latitude, signed degrees (mediaLatitude)"},
    {"lon", &VideoPanel::longitude, "longitude, signed degrees (mediaLongtitude)"},
    {"alt", &VideoPanel::altitude, "altitude in metres (mediaAatitude)"},
};

// Shared by the help of both commands, since saving and removal rewrite the file in the same way.
// It is appended to texts that already end in a line break.
const char *const RewriteDetails =
    "Each output is the video written again with only its metadata boxes rebuilt: every stream\n"
    "and track (timecode, chapters, sensor data) is copied byte for byte, chunk offsets moved\n"
    "as needed. A file that cannot be rewritten exactly (not MP4 or QuickTime, fragmented, cut\n"
    "off) leaves an unchanged copy at the output path, reported as \"copied unchanged\" with the\n"
    "reason, and the command exits 1. Outputs keep the source's name in the storage folder.";

// The media table's save or removal over the FILEs with the video panel as given.
int writeVideos(const MediaRun &run, const VideoPanel &panel, bool removal, Context &context)
{
    // The save and removal functions take an audio panel as well as the video panel, so one is
    // filled from the first item. The list must not be empty here: first() has no element to
    // return from an empty list.
    const mediawriters::AudioPanel audio = mediawriters::panelShowing(*run.items.first());
    reveal::NullRevealer revealer;
    const mediawriters::VideoWriters writers = video::videoWriters();
    // Both branches receive the same arguments in the same order, and the flag decides nothing
    // else. The outcome of either is reported in the same way, so the two commands agree in their
    // messages and exit status.
    return reportMediaOutcome(removal ? mediawriters::removeMediaMetadata(run.items, audio, run.storage, revealer, writers, panel)
                                      : mediawriters::saveMediaChanges(run.items, audio, run.storage, revealer, writers, panel),
                              context);
}

// Fills the panel from the first video, types the given options over it and saves that one panel
// to every video of the run. A field left without an option therefore keeps what the first video
// showed.
class VideoSaveCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("video save");
        s.drawsNothing = true; // the artwork is only read and encoded
        s.summary = QStringLiteral("write the video panel's fields into copies of the videos");
        // Uses the table that typeFieldOptions reads in run(), which keeps the offered options and
        // the applied ones in step.
        addFieldOptions(s, FieldOptions);
        for (const PositionOption &o : PositionOptions)
            s.options.append({QString::fromLatin1(o.name), QStringLiteral("N"), QString::fromLatin1(o.help)});
        s.options.append({QStringLiteral("artwork"), QStringLiteral("IMAGE"), QStringLiteral("new artwork for every FILE")});
        s.details = QStringLiteral(
                        "The panel shows the first FILE; each option is typed into its field and raises the\n"
                        "change flag of its group (title to producer: basic; the rest: second); a group's\n"
                        "fields that differ from what the panel showed are written. The location is written\n"
                        "whenever the latitude and longitude fields hold text, the artwork when there is one;\n"
                        "every other item of the source is kept.\n")
                    + QString::fromLatin1(RewriteDetails);
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // Read before the videos, so an image that cannot be used ends in a usage error with no
        // media run started.
        const ArtworkOption artwork = readArtworkOption(invocation);
        if (!artwork.error.isEmpty())
            return context.usageError(artwork.error);
        // The libraries' own chatter is not the command's output: a file's problem is its reason.
        mediaasset::logOnlyFatalLibraryErrors();
        const MediaRun run = startMediaRun(invocation, context);
        // From here on the items are used directly, so a run that has already ended must leave
        // first.
        if (run.exitStatus)
            return *run.exitStatus;
        // Comes before the panel is filled, so the panel is built from the first item as it stands
        // after this step.
        giveArtwork(run.items, artwork);
        VideoPanel panel = mediawriters::videoPanelShowing(*run.items.first());
        // A null picture means there is no new artwork to show, and the panel keeps what it took
        // from the first item.
        if (!artwork.picture.isNull())
            panel.artwork = artwork.picture;
        // Must follow the filling of the panel, which would otherwise overwrite the typed texts.
        // The third column of the table tells which group is raised: --title marks the basic
        // group, --keywords the second.
        typeFieldOptions(panel, invocation, FieldOptions);
        for (const PositionOption &o : PositionOptions) {
            const QString name = QString::fromLatin1(o.name);
            // Tests whether the option was given, not whether it holds text. An empty --lat
            // therefore clears the latitude the video showed, while leaving the option out keeps
            // it. The text is stored as typed, with no check here that it is a number.
            if (invocation.has(name))
                panel.*o.field = invocation.value(name);
        }
        // The false selects saving; video strip passes true to the same function.
        return writeVideos(run, panel, false, context);
    }
};

// Takes no field options: the panel goes to the removal just as the first video fills it. Apart
// from that it follows the same path as video save.
class VideoStripCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("video strip");
        s.drawsNothing = true;
        s.summary = QStringLiteral("write copies of the videos without their descriptive metadata");
        // What the copies keep is stated beside what they lose, because a field's item is emptied
        // and not dropped.
        s.details = QStringLiteral(
                        "Each copy holds an empty item for each field its video had (title, album, artist,\n"
                        "director, performer, producer, publisher, copyright, keywords, description,\n"
                        "recording date, artwork) and none of its other items; user-data boxes that carry\n"
                        "no items (a camera's own) stay.\n")
                    + QString::fromLatin1(RewriteDetails);
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // The libraries' own chatter is not the command's output: a file's problem is its reason.
        mediaasset::logOnlyFatalLibraryErrors();
        const MediaRun run = startMediaRun(invocation, context);
        if (run.exitStatus)
            return *run.exitStatus;
        // The panel is a temporary bound to a const reference, which stays valid until writeVideos
        // has returned. The true selects removal.
        return writeVideos(run, mediawriters::videoPanelShowing(*run.items.first()), true, context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(VideoSaveCommand)
LUMETAG_CLI_COMMAND(VideoStripCommand)

} // namespace cli
