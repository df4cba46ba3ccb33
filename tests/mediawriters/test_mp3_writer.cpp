#include "WriterFixtures.h"

#include "media/writers/MediaOutput.h"
#include "media/writers/MediaSave.h"
#include "media/writers/Mp3Writer.h"
#include "platform/audioinfo/Id3Frames.h"
#include "platform/files/FileDates.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mediawriters;
using namespace testsupport;
using namespace writertests;

namespace {

const QString NonAscii = QStringLiteral("Grüße ✓");

class Mp3Writer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        src = ws.source("song.mp3");
        ASSERT_TRUE(makeTone(src, {"-c:a", "libmp3lame", "-b:a", "64k", "-metadata", "title=Old title",
                                   "-metadata", "artist=The Artist", "-metadata", "album=The Album",
                                   "-metadata", "copyright=Old Copyright", "-metadata", "comment=Old comment",
                                   "-metadata", "date=2001"}));
        item = itemAt(src);
        item->fileTitle = "Old title";
        item->fileArist = "The Artist";
        item->fileAblumName = "The Album";
        item->fileCopyright = "Old Copyright";
        item->fileComments = "Old comment";
        item->fileReleasedYear = "2001";
        srcHash = sha256Of(src);
        srcStreams = streamHash(src);
    }

    QList<audioinfo::Id3Frame> framesOf(const QString &path)
    {
        const auto frames = audioinfo::readId3Frames(audioinfo::leadingId3Tag(path));
        return frames.value_or(QList<audioinfo::Id3Frame>{});
    }

    QStringList idsOf(const QString &path)
    {
        QStringList ids;
        for (const auto &f : framesOf(path))
            ids << QString::fromLatin1(f.id);
        return ids;
    }

    Workspace ws;
    QString src;
    IKImageItemPtr item;
    QByteArray srcHash, srcStreams;
};

TEST_F(Mp3Writer, TitleOnlyEditWritesTheBasicGroupAndDropsTheSecond)
{
    AudioPanel panel = panelShowing(*item);
    panel.title.text = NonAscii;
    panel.basicInfoChange = true;

    const ItemResult r = mp3::save(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString out = ws.output("song.mp3");
    EXPECT_EQ(r.output, out);

    // Basic rows with text, in table order; nothing of the second group survives the strip.
    EXPECT_EQ(idsOf(out), (QStringList{"TIT2", "TPE1", "TALB"}));

    const QJsonObject tags = exiftoolTags(out);
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), NonAscii);
    EXPECT_EQ(tags.value("ID3v2_3:Artist").toString(), "The Artist");
    EXPECT_EQ(tags.value("ID3v2_3:Album").toString(), "The Album");
    for (const char *gone : {"ID3v2_3:Copyright", "ID3v2_3:Comment", "ID3v2_3:Year", "ID3v2_4:Title", "ID3v1:Title"})
        EXPECT_FALSE(tags.contains(gone)) << gone;

    EXPECT_EQ(ffprobeTags(out).value("title").toString(), NonAscii);
    TagLib::MPEG::File tl(QFile::encodeName(out).constData());
    ASSERT_TRUE(tl.isValid());
    EXPECT_EQ(QString::fromStdString(tl.tag()->title().to8Bit(true)), NonAscii);
    EXPECT_FALSE(tl.hasID3v1Tag());

    EXPECT_EQ(sha256Of(src), srcHash);
    EXPECT_EQ(streamHash(out), srcStreams);
    EXPECT_EQ(ws.storageEntries(), QStringList{"song.mp3"});
}

TEST_F(Mp3Writer, FieldsOfAnOpenGroupAreWrittenEvenWhenUnchangedAndEmptyOnesAreLeftOut)
{
    AudioPanel panel = panelShowing(*item);
    panel.cameraInfoChange = true;
    panel.comments.text = "   "; // only spaces: not empty
    panel.track.text = "7/12";  // basic group closed: not written

    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    const QString out = ws.output("song.mp3");
    EXPECT_EQ(idsOf(out), (QStringList{"TYER", "TCOP", "COMM"}));
    const QJsonObject tags = exiftoolTags(out);
    EXPECT_EQ(tags.value("ID3v2_3:Copyright").toString(), "Old Copyright");
    EXPECT_EQ(tags.value("ID3v2_3:Comment").toString(), "   ");
    EXPECT_FALSE(tags.contains("ID3v2_3:Track"));
}

TEST_F(Mp3Writer, BothFlagsClearLeavesOnlyTheArtworkOrNoTag)
{
    AudioPanel panel = panelShowing(*item);
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    EXPECT_TRUE(idsOf(ws.output("song.mp3")).isEmpty());
    EXPECT_TRUE(audioinfo::leadingId3Tag(ws.output("song.mp3")).isEmpty());

    item->fileImage = QImage::fromData(makePng(20, 10));
    panel.artwork = item->fileImage;
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    const auto frames = framesOf(ws.output("song.mp3"));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].id, "APIC");
    const QVariantMap picture = frames[0].value.toMap();
    EXPECT_EQ(picture.value("picturetype").toInt(), 3);
    EXPECT_EQ(picture.value("MIME").toString(), "image/png");
    EXPECT_EQ(QImage::fromData(picture.value("data").toByteArray()).size(), QSize(20, 10));
}

TEST_F(Mp3Writer, RemovalWritesEmptyFramesForTheNonEmptyFields)
{
    AudioPanel panel = panelShowing(*item);
    panel.basicInfoChange = false; // the flags play no part
    const ItemResult r = mp3::removeMetadata(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString out = ws.output("song.mp3");
    const auto frames = framesOf(out);
    QStringList ids;
    for (const auto &f : frames) {
        ids << QString::fromLatin1(f.id);
        EXPECT_TRUE(f.value.toString().isEmpty()) << f.id.constData();
    }
    EXPECT_EQ(ids, (QStringList{"TIT2", "TPE1", "TALB", "TYER", "TCOP", "COMM"}));
    const QJsonObject tags = exiftoolTags(out);
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), "");
    EXPECT_FALSE(tags.contains("ID3v2_4:Title"));
    EXPECT_EQ(streamHash(out), srcStreams);

    // An empty panel without artwork leaves no frame at all.
    IKImageItem bare = *item;
    const AudioPanel empty;
    ASSERT_TRUE(mp3::removeMetadata(bare, empty, ws.storage()).ok());
    EXPECT_TRUE(idsOf(out).isEmpty());
}

TEST_F(Mp3Writer, CreatedDateRuleGivesTheOutputTheTypedDateOrTheSourceDates)
{
    const auto source = files::FileDates::read(src);
    ASSERT_TRUE(source);
    AudioPanel panel = panelShowing(*item);
    panel.createdDate = {"2020:01:02 03:04:05", "2019:01:01 00:00:00"};
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    EXPECT_EQ(files::FileDates::read(ws.output("song.mp3"))->modification,
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));

    panel.createdDate.text = "not a date";
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    EXPECT_EQ(files::FileDates::read(ws.output("song.mp3"))->modification.toSecsSinceEpoch(),
              source->modification.toSecsSinceEpoch());

    panel.createdDate.text = "2019-06-07 08:09:10"; // the dash form reads too
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    EXPECT_EQ(files::FileDates::read(ws.output("song.mp3"))->modification,
              QDateTime(QDate(2019, 6, 7), QTime(8, 9, 10)));
}

TEST_F(Mp3Writer, BadInputIsSkippedWithAReasonAndLeavesNothing)
{
    const QByteArray good = readAll(src);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    };
    QByteArray tagged = good;
    // An ID3v2 header claiming far more bytes than the file has.
    const QByteArray hugeTag = QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + QByteArray(100, '\0');
    const Case cases[] = {
        {"cut.mp3", good.left(good.size() / 2 + 3), "truncated"},
        {"text.mp3", QByteArray("just some words in a text file\n").repeated(50), "not an MP3"},
        {"tagcut.mp3", hugeTag, "truncated"},
        {"empty.mp3", QByteArray(), "empty"},
    };
    for (const Case &c : cases) {
        const QString path = ws.source(c.name);
        ASSERT_TRUE(writeAll(path, c.bytes));
        const IKImageItemPtr bad = itemAt(path);
        AudioPanel panel;
        panel.title = {"New", ""};
        panel.basicInfoChange = true;
        const ItemResult r = mp3::save(*bad, panel, ws.storage());
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(readAll(path), c.bytes) << c.name;
    }
    EXPECT_TRUE(ws.storageEntries().isEmpty()) << ws.storageEntries().join(", ").toStdString();
}

TEST_F(Mp3Writer, NeverWritesOntoTheSource)
{
    AudioPanel panel = panelShowing(*item);
    panel.basicInfoChange = true;
    const ItemResult r = mp3::save(*item, panel, QFileInfo(src).absolutePath());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(sha256Of(src), srcHash);
}

TEST_F(Mp3Writer, TheMediaSaveRevealsEachOutputAndReportsSkips)
{
    const QString text = ws.source("notes.mp3");
    ASSERT_TRUE(writeAll(text, "hello"));
    reveal::RecordingRevealer revealer;
    AudioPanel panel = panelShowing(*item);
    panel.title.text = "Twice";
    panel.basicInfoChange = true;
    const Outcome o = saveMediaChanges({item, itemAt(text)}, panel, ws.storage(), revealer);
    EXPECT_EQ(o.written, QStringList{ws.output("song.mp3")});
    ASSERT_EQ(o.skipped.size(), 1);
    EXPECT_EQ(o.skipped[0].path, text);
    ASSERT_EQ(revealer.calls().size(), 1);
    EXPECT_EQ(revealer.calls()[0].paths, QStringList{ws.output("song.mp3")});
    EXPECT_EQ(revealer.calls()[0].rootFolder, ws.storage());
}

TEST(MediaRoutes, ByExtensionLettersFolded)
{
    EXPECT_EQ(routeFor("/a/b.MP3"), AudioRoute::Mp3);
    EXPECT_EQ(routeFor("/a/b.Flac"), AudioRoute::Flac);
    EXPECT_EQ(routeFor("/a/b.wav"), AudioRoute::Export);
    EXPECT_EQ(routeFor("/a/b.m4a"), AudioRoute::Export);
    EXPECT_EQ(routeFor("/a/b.mov"), AudioRoute::Video);
    EXPECT_EQ(routeFor("/a/b.txt"), AudioRoute::None);
    EXPECT_EQ(routeFor("/a/b.Au"), AudioRoute::Export);
    EXPECT_EQ(routeFor("/a/b.caf"), AudioRoute::Export);
    EXPECT_EQ(routeFor("/a/b.MXF"), AudioRoute::Video);
    EXPECT_EQ(routeFor("/m.mp3/noext"), AudioRoute::None);
}

TEST(MediaRoutes, OutputNamesNeverLeaveTheStorageFolder)
{
    QTemporaryDir storage;
    IKImageItem item;
    item.filePath = QStringLiteral("/nowhere/song.mp3");
    item.fileName = QStringLiteral("song.mp3");
    EXPECT_EQ(mediaOutputPath(item, storage.path()).path, storage.filePath(QStringLiteral("song.mp3")));
    for (const char *name : {"../../etc/passwd", "..", "a/b.mp3"}) {
        item.fileName = QString::fromUtf8(name);
        EXPECT_FALSE(mediaOutputPath(item, storage.path()).ok()) << name;
    }
}

} // namespace
