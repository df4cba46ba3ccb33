#include "WriterFixtures.h"

#include "media/writers/MediaSave.h"
#include "media/writers/Mp3Writer.h"
#include "media/writers/OutputCheck.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <stdexcept>

using namespace mediawriters;
using namespace testsupport;
using namespace writertests;

namespace {

// A written file is compared with its source by what FFmpeg finds in both.
TEST(MediaOutputCheck, StreamsAndLengthsAreCompared)
{
    Workspace ws;
    const QString tone = ws.source("tone.m4a");
    ASSERT_TRUE(makeTone(tone, {"-c:a", "aac", "-metadata", "title=One"}, 2.0));
    const QString retagged = ws.source("retagged.m4a");
    ASSERT_TRUE(runFfmpeg({"-i", tone, "-c", "copy", "-metadata", "title=Other", retagged}));
    const QString shorter = ws.source("shorter.m4a");
    ASSERT_TRUE(runFfmpeg({"-i", tone, "-c", "copy", "-t", "1", shorter}));
    const QString clip = ws.source("clip.mp4");
    ASSERT_TRUE(makeClip(clip));
    const QString silentVideo = ws.source("silent.mp4");
    ASSERT_TRUE(runFfmpeg({"-i", clip, "-c", "copy", "-an", silentVideo}));
    const QString text = ws.source("text.m4a");
    ASSERT_TRUE(writeAll(text, "not media"));

    const struct
    {
        QString source, output;
        const char *reason; // "" for none
    } cases[] = {
        {tone, retagged, ""},
        {tone, shorter, "lasts"},
        {clip, silentVideo, "0 audio streams where the source has 1"},
        {silentVideo, clip, "1 audio streams where the source has 0"},
        {tone, text, "cannot be read back"},
        {text, tone, ""}, // a source FFmpeg cannot read is not judged here
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const QString why = mediaDifference(c.source, c.output);
        if (*c.reason)
            EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
}

// The check sits in front of the final rename: a writer whose output fails it replaces nothing,
// leaves no temporary file and says why.
TEST(MediaOutputCheck, AnOutputThatFailsTheCheckReplacesNothing)
{
    Workspace ws;
    const QString song = ws.source("song.mp3");
    ASSERT_TRUE(makeTone(song, {"-c:a", "libmp3lame"}, 2.0));
    const QString other = ws.source("short.mp3");
    ASSERT_TRUE(makeTone(other, {"-c:a", "libmp3lame"}, 1.0));
    const IKImageItemPtr item = itemAt(song);
    AudioPanel panel = panelShowing(*item);
    panel.title.text = "First";
    panel.basicInfoChange = true;
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    const QByteArray earlier = sha256Of(ws.output("song.mp3"));

    panel.title.text = "Second";
    {
        // As if the copy had lost a second; files written under other names are not judged.
        const files::OutputCheckScope scope(sameMediaAs(other, ws.output("song.mp3")));
        ASSERT_TRUE(files::AtomicFile::writeWhole(ws.source("notes.txt"), "not media").written());
        const ItemResult r = mp3::save(*item, panel, ws.storage());
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains("lasts")) << r.error.toStdString();
    }
    EXPECT_EQ(sha256Of(ws.output("song.mp3")), earlier);
    EXPECT_EQ(ws.storageEntries(), QStringList{"song.mp3"});

    // The media save runs every route under the check against the item's own source.
    reveal::RecordingRevealer revealer;
    const Outcome o = saveMediaChanges({item}, panel, ws.storage(), revealer);
    EXPECT_EQ(o.written, QStringList{ws.output("song.mp3")});
    EXPECT_EQ(exiftoolTags(ws.output("song.mp3")).value("ID3v2_3:Title").toString(), "Second");
}

// A writer that throws on one file costs that file only; the save goes on with the next.
TEST(MediaSaveWalk, AWriterFailureEndsOnlyThatFile)
{
    Workspace ws;
    const QString song = ws.source("song.mp3");
    ASSERT_TRUE(makeTone(song, {"-c:a", "libmp3lame", "-metadata", "title=First"}));
    const QString clip = ws.source("clip.mp4");
    ASSERT_TRUE(writeAll(clip, "a video nobody reads here"));
    const IKImageItemPtr video = IKImageItem::fromPath(clip);
    const IKImageItemPtr item = itemAt(song);
    AudioPanel panel = panelShowing(*item);
    panel.title.text = "Second";
    panel.basicInfoChange = true;
    VideoWriters writers;
    writers.save = [](const IKImageItem &, const VideoPanel &, const QString &) -> ItemResult { throw std::runtime_error("muxer gave up"); };
    reveal::RecordingRevealer revealer;
    const Outcome o = saveMediaChanges({video, item}, panel, ws.storage(), revealer, writers);
    EXPECT_EQ(o.written, QStringList{ws.output("song.mp3")});
    ASSERT_EQ(o.skipped.size(), 1);
    EXPECT_EQ(o.skipped[0].path, clip);
    EXPECT_EQ(o.skipped[0].reason, QStringLiteral("failed: muxer gave up"));
}

// An output never replaces another file of the save: a song kept in the storage folder is edited
// in place while a song of the same name from elsewhere is passed over; of two songs of one name from
// elsewhere, the first writes the output and the second is passed over, never written over it.
TEST(MediaSaveWalk, AnOutputNeverReplacesAnotherFileOfTheSave)
{
    Workspace ws;
    QDir().mkpath(ws.filePath("other"));
    const QString kept = ws.output("x.mp3"), away = ws.source("x.mp3"), further = ws.filePath("other/x.mp3");
    ASSERT_TRUE(makeTone(kept, {"-c:a", "libmp3lame", "-metadata", "title=Kept"}, 1.0));
    ASSERT_TRUE(makeTone(away, {"-c:a", "libmp3lame", "-metadata", "title=Away"}, 2.0));
    ASSERT_TRUE(makeTone(further, {"-c:a", "libmp3lame", "-metadata", "title=Further"}, 3.0));
    const QByteArray keptAudio = streamHash(kept), awayBytes = sha256Of(away), furtherBytes = sha256Of(further);

    const IKImageItemPtr k = itemAt(kept), a = itemAt(away), f = itemAt(further);
    AudioPanel panel = panelShowing(*k);
    panel.artist.text = "Z";
    panel.basicInfoChange = true;
    reveal::RecordingRevealer revealer;
    Outcome o = saveMediaChanges({a, k, f}, panel, ws.storage(), revealer);
    EXPECT_EQ(o.written, QStringList{kept});
    ASSERT_EQ(o.skipped.size(), 2);
    EXPECT_EQ(o.skipped[0].reason, QStringLiteral("the output would replace %1, which is in the catalogue").arg(kept));
    EXPECT_EQ(o.skipped[1].reason, QStringLiteral("the output would replace %1, which is in the catalogue").arg(kept));
    EXPECT_EQ(streamHash(kept), keptAudio);
    EXPECT_EQ(exiftoolTags(kept).value("ID3v2_3:Artist").toString(), "Z");
    EXPECT_EQ(sha256Of(away), awayBytes);
    EXPECT_EQ(sha256Of(further), furtherBytes);

    ASSERT_TRUE(QFile::remove(kept));
    o = saveMediaChanges({a, f}, panel, ws.storage(), revealer);
    EXPECT_EQ(o.written, QStringList{kept});
    ASSERT_EQ(o.skipped.size(), 1);
    EXPECT_EQ(o.skipped[0].path, further);
    EXPECT_EQ(o.skipped[0].reason, QStringLiteral("%1 is written from %2, a file of the same name, in this save").arg(kept, away));
    EXPECT_EQ(streamHash(kept), streamHash(away));
}

} // namespace
