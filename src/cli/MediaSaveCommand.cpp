/*
 * Turns the command's options into edits of one audio panel and saves that panel into all the
 * imported media items. One table of name, panel field and group drives both the option list and
 * the typing, so the two cannot drift apart. A run reads the artwork, imports the items, builds
 * the panel from the first of them, types the options over it and reports the save's outcome.
 * Errors in the artwork or the storage folder end the run before the save.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/MediaWriterRun.h"
#include "media/writers/AudioPanel.h"
#include "media/writers/MediaSave.h"
#include "platform/reveal/Revealer.h"


namespace cli {

namespace {

using mediawriters::AudioPanel;

using FieldOption = PanelFieldOption<AudioPanel>;

// The audio panel's fields, with the group each one's editing flags.
const FieldOption FieldOptions[] = {
    {"title", &AudioPanel::title, true, "title (titlelab)"},
    {"subtitle", &AudioPanel::subtitle, true, "subtitle (subtitlelab)"},
    {"artist", &AudioPanel::artist, true, "artist (artistlab)"},
    {"album", &AudioPanel::album, true, "album (abulmlab)"},
    {"track", &AudioPanel::track, true, "track number (ablumAristlab)"},
    {"composer", &AudioPanel::composer, true, "composer (composerlab)"},
    {"record-date", &AudioPanel::recordDate, false, "recording date (recordDatelab)"},
    {"year", &AudioPanel::releaseYear, false, "release year (releaseYearlab)"},
    {"copyright", &AudioPanel::copyright, false, "copyright (copyrightlab)"},
    {"publisher", &AudioPanel::publisher, false, "publisher (publishlab)"},
    {"band", &AudioPanel::band, false, "band (bandlab)"},
    {"comments", &AudioPanel::comments, false, "comments (commentslab)"},
    {"lyrics", &AudioPanel::lyrics, false, "lyrics (lyricslab)"},
    {"created-date", &AudioPanel::createdDate, false, "created date of the outputs (createdDatelab), T"},
};

// The audio panel showing the first FILE, the options typed over it, saved into every FILE.
class MediaSaveCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("media save");
        s.summary = QStringLiteral("write the audio panel's fields into copies of the audio files");
        addFieldOptions(s, FieldOptions);
        // Artwork is no text field of the panel, so it stands outside the table. Its name must
        // stay the one readArtworkOption looks up.
        s.options.append({QStringLiteral("artwork"), QStringLiteral("IMAGE"),
                          QStringLiteral("new artwork for every FILE (the artwork drop)")});
        s.details = QStringLiteral(
            "The panel shows the first FILE; each option is typed into its field and raises the\n"
            "change flag of its group (title to composer: basic; the rest: second). MP3 files get a\n"
            "new ID3v2 tag holding the open groups' non-empty fields and every other frame of the\n"
            "old tag; FLAC, Ogg Vorbis and Opus files the changed keys; other audio a passthrough\n"
            "copy into M4A with the changed items (PCM in WAV or AIFF: a copy in its own container).\n"
            "An output that lost a stream or changed the audio's length is not written.\n"
            "Outputs keep the source's name in the storage folder.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // The picture is read before the media files, so an unreadable image ends the command
        // without importing anything.
        const ArtworkOption artwork = readArtworkOption(invocation);
        if (!artwork.error.isEmpty())
            return context.usageError(artwork.error);
        const MediaRun run = startMediaRun(invocation, context);
        // Past this check run.items is not empty and run.storage is set, which the first() call
        // and the save below depend on.
        if (run.exitStatus)
            return *run.exitStatus;
        // The items get their picture before the panel is built, so panelShowing already sees the
        // first item with the new artwork.
        giveArtwork(run.items, artwork);
        // The first item is the first one the import kept, not necessarily the first FILE: for
        // notes.txt and a.mp3, with the text file skipped, the panel shows a.mp3.
        AudioPanel panel = mediawriters::panelShowing(*run.items.first());
        // For example, --title X sets the title text and basicInfoChange, while --year 1999 sets
        // the releaseYear text and cameraInfoChange. A group with no option given keeps the flag
        // it had.
        typeFieldOptions(panel, invocation, FieldOptions);
        reveal::NullRevealer revealer;
        return reportMediaOutcome(mediawriters::saveMediaChanges(run.items, panel, run.storage, revealer), context);
    }
};

} // namespace

LUMETAG_CLI_COMMAND(MediaSaveCommand)

} // namespace cli
