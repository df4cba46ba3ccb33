#include "WriterFixtures.h"

#include "media/writers/MediaSave.h"
#include "media/writers/Mp3Writer.h"
#include "media/writers/OutputCheck.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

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

} // namespace
