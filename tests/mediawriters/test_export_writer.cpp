/*
 * Runs saves and removals of audio metadata from end to end. Each test puts a source file in one
 * folder, describes it with an item, edits the panel that shows the item, and lets the writer
 * produce a file of the same name in the storage folder. The result is read back with outside
 * tools as well as the program's own readers, so a mistake shared by writer and reader still
 * shows. Two rules run through the tests: the source stays byte for byte the same, and the audio
 * streams survive the rewrite.
 */
#include "WriterFixtures.h"

#include "media/writers/ArtworkData.h"
#include "media/writers/ExportWriter.h"
#include "media/writers/MediaSave.h"
#include "platform/audioinfo/AudioInfo.h"
#include "platform/mediaasset/MediaAsset.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#include <utility>

#include <gtest/gtest.h>

using namespace mediawriters;
using namespace testsupport;
using namespace writertests;

namespace {

// The check mark lies outside Latin-1, so a tag written in that encoding could not bring this text
// back.
const QString NonAscii = QStringLiteral("Grüße ✓");

// A file that does not open gives an empty list, just like one without metadata, so a test for
// emptiness needs a second check that the file is still readable.
QStringList identifiersOf(const QString &path)
{
    QStringList ids;
    if (const auto asset = mediaasset::MediaAsset::open(path))
        for (const auto &i : asset->metadata())
            ids << i.identifier;
    return ids;
}

// Keeps duplicates: comparing with a list of one value also proves that no older item of the same
// identifier was left beside it.
QVariantList valuesOf(const QString &path, const QString &identifier)
{
    QVariantList values;
    if (const auto asset = mediaasset::MediaAsset::open(path))
        for (const auto &i : asset->itemsWithIdentifier(identifier))
            values << i.value;
    return values;
}

class ExportWriter : public ::testing::Test
{
protected:
    // The hash is taken before any writer sees the file. The check is an EXPECT because gtest's
    // ASSERT macros return without a value and cannot be used in a function that returns one.
    IKImageItemPtr makeSource(const QString &name, const QStringList &args)
    {
        const QString path = ws.source(name);
        EXPECT_TRUE(makeTone(path, args));
        hashes.insert(path, sha256Of(path));
        return itemAt(path);
    }
    // Works only for items from makeSource: another path has no stored hash, and the comparison
    // with the empty default fails.
    void expectSourceAndStreamsKept(const IKImageItem &item, const QString &out)
    {
        EXPECT_EQ(sha256Of(item.filePath), hashes.value(item.filePath));
        EXPECT_EQ(streamHash(out), streamHash(item.filePath));
    }

    Workspace ws;
    QHash<QString, QByteArray> hashes;
};

TEST_F(ExportWriter, TitleChangeOfAnM4aKeepsTheSourcesAlbumAndArtist)
{
    const IKImageItemPtr item = makeSource("song.m4a", {"-c:a", "aac", "-b:a", "48k", "-metadata", "title=Old",
                                                        "-metadata", "album=Kept Album", "-metadata", "artist=Kept Artist",
                                                        "-metadata", "copyright=Old (c)"});
    // These fields repeat the tags given to ffmpeg above and must be set before the panel is made
    // from the item; the later edits are then real changes against what was shown.
    item->fileTitle = "Old";
    item->fileAblumName = "Kept Album";
    item->fileArist = "Kept Artist";
    item->fileCopyright = "Old (c)";
    AudioPanel panel = panelShowing(*item);
    panel.title.text = NonAscii;
    panel.copyright.text = "New (c)";
    panel.basicInfoChange = panel.cameraInfoChange = true;

    const ItemResult r = exportsave::save(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString out = ws.output("song.m4a");
    const QJsonObject tags = exiftoolTags(out);
    EXPECT_EQ(tags.value("ItemList:Title").toString(), NonAscii);
    EXPECT_EQ(tags.value("ItemList:Album").toString(), "Kept Album");
    EXPECT_EQ(tags.value("ItemList:Artist").toString(), "Kept Artist");
    // A changed field replaces the old item of the same place, whatever identifier it came under.
    EXPECT_EQ(valuesOf(out, "itsk/cprt"), QVariantList{"New (c)"});
    EXPECT_EQ(ffprobeTags(out).value("title").toString(), NonAscii);
    EXPECT_EQ(ffprobeCodec(out), "aac");
    expectSourceAndStreamsKept(*item, out);
    // The finished file must be the only entry, so a working file left behind by the save would
    // fail here.
    EXPECT_EQ(ws.storageEntries(), QStringList{"song.m4a"});
}

TEST_F(ExportWriter, UnchangedFieldsAreNotWrittenAndAClearedFieldWritesAnEmptyValue)
{
    const IKImageItemPtr item = makeSource("song.m4a", {"-c:a", "aac", "-metadata", "album=Album", "-metadata", "artist=Artist"});
    item->fileAblumName = "Album";
    item->fileArist = "Artist";
    AudioPanel panel = panelShowing(*item);
    panel.album.text = "";
    panel.basicInfoChange = true;
    const auto changed = exportsave::changedItems(*item, panel);
    ASSERT_EQ(changed.size(), 1); // the artist is the same text as shown
    // The identifier holds the byte 0xA9 in percent form, as the expected values below do.
    EXPECT_EQ(changed[0].identifier, "itsk/%A9alb");

    ASSERT_TRUE(exportsave::save(*item, panel, ws.storage()).ok());
    const QString out = ws.output("song.m4a");
    // One item with an empty text, not an empty list: clearing a field must stay distinguishable
    // from never having had it. The artist, absent from the changed items, comes over from the
    // source.
    EXPECT_EQ(valuesOf(out, "itsk/%A9alb"), QVariantList{""});
    EXPECT_EQ(valuesOf(out, "itsk/%A9ART"), QVariantList{"Artist"});
}

TEST_F(ExportWriter, ShownArtworkReplacesTheSourceCover)
{
    const QString cover = ws.source("cover.png");
    ASSERT_TRUE(writeAll(cover, makePng(8, 8)));
    const IKImageItemPtr item = makeSource("song.m4a", {"-c:a", "aac"});
    // Give the source a cover of its own first.
    IKImageItem withCover = *item;
    // The first save serves only to make a source with a cover. Its output is then moved out of
    // storage under a new name and becomes the input of the second save.
    withCover.fileImage = QImage(cover);
    AudioPanel first = panelShowing(withCover);
    ASSERT_TRUE(exportsave::save(withCover, first, ws.storage()).ok());
    const QString covered = ws.source("covered.m4a");
    ASSERT_TRUE(QFile::rename(ws.output("song.m4a"), covered));

    const IKImageItemPtr again = itemAt(covered);
    // The new picture is 30 by 20 and the old one 8 by 8, so the size read back tells which of
    // them was written. No text is edited and the test sets no change flag: the shown picture has
    // to be enough.
    again->fileImage = QImage::fromData(makePng(30, 20));
    const AudioPanel panel = panelShowing(*again);
    ASSERT_TRUE(exportsave::save(*again, panel, ws.storage()).ok());
    const QVariantList covers = valuesOf(ws.output("covered.m4a"), "itsk/covr");
    ASSERT_EQ(covers.size(), 1);
    EXPECT_EQ(QImage::fromData(covers[0].toByteArray()).size(), QSize(30, 20));
    EXPECT_TRUE(exiftoolTags(ws.output("covered.m4a")).contains("ItemList:CoverArt"));
}

TEST_F(ExportWriter, RemovalOfAnM4aLeavesNoItemsAndNoArtwork)
{
    const IKImageItemPtr item = makeSource("song.m4a", {"-c:a", "aac", "-metadata", "title=T", "-metadata", "album=A"});
    // The panel shows a picture, which a save would write; the removal must ignore it.
    item->fileImage = QImage::fromData(makePng());
    AudioPanel panel = panelShowing(*item);
    ASSERT_TRUE(exportsave::removeMetadata(*item, panel, ws.storage()).ok());
    const QString out = ws.output("song.m4a");
    EXPECT_TRUE(identifiersOf(out).isEmpty()) << identifiersOf(out).join(",").toStdString();
    expectSourceAndStreamsKept(*item, out);
}

TEST_F(ExportWriter, PcmWaveIsWrittenInItsOwnContainerThatExiftoolReads)
{
    const IKImageItemPtr item = makeSource("song.wav", {"-c:a", "pcm_s16le", "-metadata", "artist=Wave Artist",
                                                        "-metadata", "title=Old"});
    item->fileTitle = "Old";
    item->fileArist = "Wave Artist";
    AudioPanel panel = panelShowing(*item);
    panel.title.text = NonAscii;
    panel.releaseYear.text = "1999";
    panel.basicInfoChange = panel.cameraInfoChange = true;

    const ItemResult r = exportsave::save(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // A save that succeeds can still carry a note, so a filled note must not be taken for a
    // failure.
    EXPECT_FALSE(r.note.isEmpty());
    const QString out = ws.output("song.wav");
    EXPECT_EQ(containerHead(out), "RIFFWAVE");
    const QStringList chunks = chunkIds(out, false);
    EXPECT_TRUE(chunks.contains("id3 ")) << chunks.join(",").toStdString();
    EXPECT_TRUE(chunks.contains("LIST/INFO"));

    const QJsonObject tags = exiftoolTags(out);
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), NonAscii);
    EXPECT_EQ(tags.value("ID3v2_3:Year").toInt(), 1999);
    // The artist was never edited. It is looked up in the RIFF group and the new title in the ID3
    // group, so both tag chunks are shown to hold usable data.
    EXPECT_EQ(tags.value("RIFF:Artist").toString(), "Wave Artist");
    const auto info = audioinfo::readAudioFileInfo(out);
    ASSERT_TRUE(info && info->info);
    EXPECT_EQ(info->info->value("title"), NonAscii);
    EXPECT_EQ(info->info->value("artist"), "Wave Artist");
    EXPECT_EQ(info->info->value("year"), "1999");
    EXPECT_EQ(ffprobeCodec(out), "pcm_s16le");
    expectSourceAndStreamsKept(*item, out);

    // Its removal is a copy without any tag chunk.
    ASSERT_TRUE(exportsave::removeMetadata(*item, panel, ws.storage()).ok());
    // The removal writes to the same output path, so the chunks have to be read again. The panel
    // still holds the edited title and year, and none of it may reach the copy.
    const QStringList stripped = chunkIds(out, false);
    EXPECT_FALSE(stripped.contains("id3 ") || stripped.contains("LIST/INFO")) << stripped.join(",").toStdString();
    EXPECT_TRUE(identifiersOf(out).isEmpty());
    EXPECT_EQ(ws.storageEntries(), QStringList{"song.wav"});
}

// A WAVE written as a stream leaves its data size 0 and its readers take the data to the end of
// the file: new tag chunks must not end up inside it. A format chunk too short to hold a format
// is no WAVE to write.
TEST_F(ExportWriter, WaveWithDataSizeZeroKeepsItsAudioAndAShortFormatIsRefused)
{
    const QString pcm = ws.source("pcm.wav");
    // Dropping the metadata and asking for bit-exact output keeps ffmpeg from adding a tag chunk
    // of its own, so the file starts out with no tags.
    ASSERT_TRUE(makeTone(pcm, {"-c:a", "pcm_s16le", "-map_metadata", "-1", "-fflags", "+bitexact"}, 0.2));
    QByteArray bytes = readAll(pcm);
    const qsizetype data = bytes.indexOf("data");
    ASSERT_GT(data, 0);
    // The size field follows the four id bytes: with the id at offset 36, the size is at 40 and
    // the samples start at 44. Only the size is zeroed here; the next variant also drops the
    // samples and ends after the field.
    const QByteArray streamed = bytes.left(data + 4) + QByteArray(4, '\0') + bytes.mid(data + 8);
    const QByteArray empty = bytes.left(data + 4) + QByteArray(4, '\0');
    // The first 16 bytes reach to the end of the "fmt " id. Then comes a length of 2 and just the
    // two bytes of the format code, followed at once by the data chunk, so channels and sample
    // rate are absent.
    QByteArray shortFormat = bytes.left(16) + QByteArray("\x02\x00\x00\x00\x01\x00", 6) + bytes.mid(data);
    for (const auto &[name, content] : {std::pair{"streamed.wav", streamed}, std::pair{"empty.wav", empty}}) {
        SCOPED_TRACE(name);
        const QString path = ws.source(name);
        ASSERT_TRUE(writeAll(path, content));
        const IKImageItemPtr item = itemAt(path);
        AudioPanel panel = panelShowing(*item);
        panel.title.text = "Streamed";
        panel.basicInfoChange = true;
        const ItemResult r = exportsave::save(*item, panel, ws.storage());
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(ffprobeTags(ws.output(name)).value("title").toString(), "Streamed");
        // Tag chunks appended behind a data size of 0 would be read as samples and change this
        // hash. The source is hashed directly, since these files were not made by makeSource.
        EXPECT_EQ(streamHash(ws.output(name)), streamHash(path));
    }
    const QString bad = ws.source("short.wav");
    ASSERT_TRUE(writeAll(bad, shortFormat));
    AudioPanel panel = panelShowing(*itemAt(bad));
    panel.title.text = "X";
    panel.basicInfoChange = true;
    EXPECT_FALSE(exportsave::save(*itemAt(bad), panel, ws.storage()).ok());
    EXPECT_FALSE(QFile::exists(ws.output("short.wav")));
}

TEST_F(ExportWriter, PcmAiffIsWrittenInItsOwnContainerThatExiftoolReads)
{
    const IKImageItemPtr item = makeSource("song.aiff", {"-c:a", "pcm_s16be"});
    AudioPanel panel = panelShowing(*item);
    panel.title.text = "Aiff Title";
    panel.composer.text = NonAscii;
    panel.basicInfoChange = true;
    const ItemResult r = exportsave::save(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString out = ws.output("song.aiff");
    EXPECT_EQ(containerHead(out), "FORMAIFF");
    const QJsonObject tags = exiftoolTags(out);
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), "Aiff Title");
    EXPECT_EQ(tags.value("ID3v2_3:Composer").toString(), NonAscii);
    // The title must appear twice, in the ID3 tag and in AIFF's own name chunk, because a reader
    // may know only one of them.
    EXPECT_EQ(tags.value("AIFF:Name").toString(), "Aiff Title");
    const QStringList ids = identifiersOf(out);
    EXPECT_TRUE(ids.contains("id3/TIT2") && ids.contains("caaf/info-title")) << ids.join(",").toStdString();
    expectSourceAndStreamsKept(*item, out);
}

// Vorbis and Opus stay in their Ogg container: the changed comments replace the old ones, the
// others stay, and a cover shown unchanged keeps its bytes; the removal leaves none.
TEST_F(ExportWriter, OggVorbisAndOpusAreWrittenInTheirOwnContainer)
{
    for (const auto &[name, codec] : {std::pair{"song.ogg", "libvorbis"}, std::pair{"song.opus", "libopus"}}) {
        SCOPED_TRACE(name);
        const IKImageItemPtr item = makeSource(name, {"-c:a", codec, "-metadata", "title=Old", "-metadata", "artist=Singer",
                                                      "-metadata", "album=Record"});
        AudioPanel panel = panelShowing(*item);
        // The pair is the new text and the text shown before. The item carries no tag fields here,
        // so both halves are given by hand; equal halves, as for the album, mean no change.
        panel.title = {NonAscii, "Old"};
        panel.album = {"Record", "Record"};
        panel.basicInfoChange = true;
        const ItemResult r = exportsave::save(*item, panel, ws.storage());
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const QString out = ws.output(name);
        EXPECT_EQ(ffprobeFormat(out), "ogg");
        // Cuts the "lib" off the encoder's name: libvorbis becomes vorbis, the codec name ffprobe
        // reports.
        EXPECT_EQ(ffprobeCodec(out), QString::fromLatin1(codec).mid(3));
        const QJsonObject x = exiftoolTags(out);
        const QString group = "Vorbis"; // exiftool's group for Opus comments too
        EXPECT_EQ(x.value(group + ":Title").toString(), NonAscii) << QJsonDocument(x).toJson().constData();
        EXPECT_EQ(x.value(group + ":Artist").toString(), "Singer");
        EXPECT_EQ(x.value(group + ":Album").toString(), "Record");
        expectSourceAndStreamsKept(*item, out);

        const ItemResult removed = exportsave::removeMetadata(*item, panel, ws.storage());
        ASSERT_TRUE(removed.ok()) << removed.error.toStdString();
        const auto bare = audioinfo::readAudioFileInfo(out);
        ASSERT_TRUE(bare);
        // The outer result says the file could be read, the inner one whether it has comments.
        // Checking both tells a bare file from a broken one.
        EXPECT_FALSE(bare->info);
        expectSourceAndStreamsKept(*item, out);
    }

    // A JPEG cover the panel shows unchanged is not turned into a PNG.
    const QString withCover = ws.source("cover.ogg");
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray jpeg = encodeImage(red, "jpg");
    // Built from the song.ogg that the loop above left in the source folder, and written directly
    // so that the JPEG bytes in the source are known exactly.
    ASSERT_TRUE(audioinfo::writeOggInfo(ws.source("song.ogg"), withCover, {}, jpeg).ok());
    const IKImageItemPtr item = itemAt(withCover);
    item->fileImage = QImage::fromData(jpeg);
    AudioPanel panel = panelShowing(*item);
    panel.comments = {"New comment", ""};
    panel.cameraInfoChange = true;
    ASSERT_TRUE(exportsave::save(*item, panel, ws.storage()).ok());
    const auto written = audioinfo::readAudioFileInfo(ws.output("cover.ogg"));
    ASSERT_TRUE(written && written->info);
    // The item holds only decoded pixels, so these bytes can match only if the cover is carried
    // over from the source. Encoding it again, even as JPEG, would not be sure to give them.
    EXPECT_EQ(written->artwork, jpeg);
    EXPECT_EQ(written->info->value("comments"), "New comment");
}

TEST_F(ExportWriter, AudioThatNeitherRouteCanWriteIsRefusedWithNoOutput)
{
    const IKImageItemPtr caf = makeSource("song.caf", {"-c:a", "pcm_s16le"});
    const IKImageItemPtr au = makeSource("song.au", {"-c:a", "pcm_s16be"});
    for (const IKImageItemPtr &item : {caf, au}) {
        AudioPanel panel = panelShowing(*item);
        panel.title.text = "X";
        panel.basicInfoChange = true;
        const ItemResult r = exportsave::save(*item, panel, ws.storage());
        EXPECT_FALSE(r.ok()) << item->fileName.toStdString();
        EXPECT_TRUE(r.error.contains("cannot be written")) << r.error.toStdString();
        EXPECT_EQ(sha256Of(item->filePath), hashes.value(item->filePath));
    }
    // Checked after both attempts, so neither refusal may leave even a partial file.
    EXPECT_TRUE(ws.storageEntries().isEmpty()) << ws.storageEntries().join(",").toStdString();
}

TEST_F(ExportWriter, BrokenInputIsSkippedAndAnEarlierOutputStays)
{
    const IKImageItemPtr good = makeSource("song.m4a", {"-c:a", "aac"});
    ASSERT_TRUE(exportsave::save(*good, panelShowing(*good), ws.storage()).ok());
    const QByteArray earlier = sha256Of(ws.output("song.m4a"));

    // The cut file needs the name song.m4a to aim at the output that already exists, hence a
    // folder of its own.
    QDir(ws.source("")).mkdir("other");
    const QString cut = ws.source("other/song.m4a");
    const QByteArray bytes = readAll(good->filePath);
    // ffmpeg puts the moov box behind the audio unless told otherwise, so a cut to a third takes
    // away the end of the file that describes the streams.
    ASSERT_TRUE(writeAll(cut, bytes.left(bytes.size() / 3)));
    const QString wav = ws.source("other/broken.wav");
    // Exactly 20 bytes: the header claims 65535 and the format chunk 16, but the file ends before
    // the format's first byte.
    ASSERT_TRUE(writeAll(wav, QByteArray("RIFF\xff\xff\x00\x00WAVEfmt \x10\x00\x00\x00", 20)));
    for (const QString &path : {cut, wav}) {
        const IKImageItemPtr item = itemAt(path);
        AudioPanel panel = panelShowing(*item);
        panel.title.text = "X";
        panel.basicInfoChange = true;
        const ItemResult r = exportsave::save(*item, panel, ws.storage());
        EXPECT_FALSE(r.ok()) << path.toStdString();
    }
    // A failed save must leave the earlier output alone; one that cleared or opened the target
    // before reading its input would fail here.
    EXPECT_EQ(sha256Of(ws.output("song.m4a")), earlier);
    EXPECT_EQ(ws.storageEntries(), QStringList{"song.m4a"});
}

} // namespace
