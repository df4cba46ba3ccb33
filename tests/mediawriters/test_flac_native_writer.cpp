/*
 * Saves, strips and rejects small FLAC files through the media writers, then reads the results
 * back with audioinfo, exiftool tags and stream hashes. SetUp makes one tagged tone and an item
 * whose fields repeat those tags; panelShowing turns an item into a panel, a test edits that
 * panel, and flac::save or removeMediaMetadata writes into the storage folder. The item has to be
 * filled before the panel is made from it, because the writers judge a field by both its text and
 * what it showed.
 */
#include "WriterFixtures.h"

#include "media/writers/ArtworkData.h"
#include "media/writers/FlacWriter.h"
#include "media/writers/MediaSave.h"
#include "platform/audioinfo/AudioInfo.h"
#include "platform/files/FileDates.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace mediawriters;
using namespace testsupport;
using namespace writertests;

namespace {

class FlacWriter : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs on a source that could
    // not be made.
    void SetUp() override
    {
        src = ws.source("song.flac");
        ASSERT_TRUE(makeTone(src, {"-c:a", "flac", "-metadata", "title=Old", "-metadata", "artist=Kept Artist",
                                   "-metadata", "genre=Kept Genre", "-metadata", "comment=Old comment"}));
        item = itemAt(src);
        // The genre written above gets no field on the item, so it plays the part of a key the
        // panel never mentions and the save has to carry over.
        item->fileTitle = "Old";
        item->fileArist = "Kept Artist";
        item->fileComments = "Old comment";
        srcHash = sha256Of(src);
    }
    Workspace ws;
    QString src;
    IKImageItemPtr item;
    QByteArray srcHash;
};

TEST_F(FlacWriter, ChangedKeysAreSetAndUntouchedKeysKept)
{
    AudioPanel panel = panelShowing(*item);
    panel.title.text = QStringLiteral("Grüße ✓");
    panel.comments.text = ""; // cleared: an empty value
    panel.publisher.text = "No key for this";
    // Opens both groups of the panel, so the title and the cleared comment are both due for
    // writing.
    panel.basicInfoChange = panel.cameraInfoChange = true;
    panel.createdDate.text = "2001:02:03 04:05:06"; // not applied to FLAC copies
    item->fileImage = QImage::fromData(makePng(12, 6));
    panel.artwork = item->fileImage;

    const ItemResult r = flac::save(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString out = ws.output("song.flac");
    const auto info = audioinfo::readAudioFileInfo(out);
    ASSERT_TRUE(info && info->info);
    EXPECT_EQ(info->info->value("title"), QStringLiteral("Grüße ✓"));
    EXPECT_EQ(info->info->value("artist"), "Kept Artist");
    EXPECT_EQ(info->info->value("genre"), "Kept Genre");
    EXPECT_EQ(QImage::fromData(info->artwork).size(), QSize(12, 6));

    const QJsonObject tags = exiftoolTags(out);
    EXPECT_EQ(tags.value("Vorbis:Title").toString(), QStringLiteral("Grüße ✓"));
    EXPECT_EQ(tags.value("Vorbis:Genre").toString(), "Kept Genre");
    EXPECT_EQ(tags.value("Vorbis:Comment").toString(), "");
    EXPECT_FALSE(tags.contains("Vorbis:Publisher"));

    // The typed 2001 date would show up here: the copy has to carry the source's modification
    // time, compared in whole seconds.
    EXPECT_EQ(files::FileDates::read(out)->modification.toSecsSinceEpoch(),
              files::FileDates::read(src)->modification.toSecsSinceEpoch());
    EXPECT_EQ(sha256Of(src), srcHash);
    // The tags and the picture differ between the two files, so only the audio stream can be
    // compared, not the whole file.
    EXPECT_EQ(streamHash(out), streamHash(src));
}

// A cover the panel shows as read keeps its bytes (a JPEG stays a JPEG); one dropped on the
// panel replaces it.
TEST_F(FlacWriter, ShownCoverKeepsItsBytesAndADroppedOneReplacesIt)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray jpeg = encodeImage(red, "jpg");
    const QString withCover = ws.source("cover.flac");
    ASSERT_TRUE(audioinfo::writeFlacInfo(src, withCover, {}, jpeg).ok());
    const IKImageItemPtr covered = itemAt(withCover);
    // The decoded picture goes on the item before panelShowing runs, so the panel counts it as the
    // cover that was read, not as a new one.
    covered->fileImage = QImage::fromData(jpeg);
    AudioPanel panel = panelShowing(*covered);
    panel.title.text = "New";
    panel.basicInfoChange = true;
    ASSERT_TRUE(flac::save(*covered, panel, ws.storage()).ok());
    // Comparing bytes rather than pixels catches a re-encoded cover that would still look the
    // same.
    EXPECT_EQ(audioinfo::readAudioFileInfo(ws.output("cover.flac"))->artwork, jpeg);

    const QString dropped = ws.source("new.png");
    const QByteArray png = makePng(5, 5);
    ASSERT_TRUE(writeAll(dropped, png));
    // A drop is imitated by changing three things together: the item's image, the path it came
    // from and the panel's artwork.
    covered->fileImage = QImage::fromData(png);
    covered->fileImagePath = dropped;
    panel.artwork = covered->fileImage;
    ASSERT_TRUE(flac::save(*covered, panel, ws.storage()).ok());
    EXPECT_EQ(audioinfo::readAudioFileInfo(ws.output("cover.flac"))->artwork, png);
}

TEST_F(FlacWriter, AnExistingOutputIsReplacedByTheSourcesAudio)
{
    // Another file of the same name already in the storage folder.
    ASSERT_TRUE(makeTone(ws.output("song.flac"), {"-c:a", "flac", "-metadata", "album=Stranger"}, 0.5));
    AudioPanel panel = panelShowing(*item);
    panel.title.text = "New";
    panel.basicInfoChange = true;
    ASSERT_TRUE(flac::save(*item, panel, ws.storage()).ok());
    const QString out = ws.output("song.flac");
    EXPECT_EQ(streamHash(out), streamHash(src));
    // The album existed only in the file being replaced, so finding it would mean the old output's
    // tags had leaked into the new one.
    EXPECT_FALSE(audioinfo::readAudioFileInfo(out)->info->contains("album"));
}

TEST_F(FlacWriter, RemovalLeavesNoTags)
{
    reveal::RecordingRevealer revealer;
    const Outcome o = removeMediaMetadata({item}, panelShowing(*item), ws.storage(), revealer);
    ASSERT_EQ(o.written, QStringList{ws.output("song.flac")}) << (o.skipped.isEmpty() ? "" : o.skipped[0].reason.toStdString());
    const QString out = ws.output("song.flac");
    const auto info = audioinfo::readAudioFileInfo(out);
    // A copy without tags may read as no result, no dictionary or an empty dictionary; all three
    // pass.
    EXPECT_TRUE(!info || !info->info || info->info->isEmpty());
    const QJsonObject tags = exiftoolTags(out);
    EXPECT_FALSE(tags.contains("Vorbis:Title") || tags.contains("ItemList:Title"));
    EXPECT_EQ(streamHash(out), streamHash(src));
}

TEST_F(FlacWriter, NotAFlacFileIsSkipped)
{
    // The text begins with FLAC's four-byte marker, so a check of the marker alone would let it
    // through.
    const QString fake = ws.source("fake.flac");
    ASSERT_TRUE(writeAll(fake, "fLaC but not really"));
    AudioPanel panel;
    panel.title = {"x", ""};
    panel.basicInfoChange = true;
    EXPECT_FALSE(flac::save(*itemAt(fake), panel, ws.storage()).ok());
    EXPECT_TRUE(ws.storageEntries().isEmpty());
}

} // namespace
