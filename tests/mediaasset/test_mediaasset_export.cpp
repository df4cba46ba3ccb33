/*
 * Writes new metadata into media files and reads the result back, checking that the tags change
 * while the audio and video do not. Each test makes its source with makeClip or makeTone in a
 * temporary directory, hands a list of MetadataItem to exportPassthrough or mp4::rewriteMetadata,
 * and examines the output or the failure. The list describes the complete metadata wanted, so a
 * test that wants to keep the source's items reads them first and appends them. Reopening through
 * MediaAsset checks our own reader, exiftool gives a second opinion on the tags, and streamHash
 * compares the streams of source and output.
 */
#include "platform/mediaasset/MediaAsset.h"
#include "platform/mediaasset/MediaExport.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/Mp4Metadata.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mediaasset;
using namespace testsupport;

namespace {

// Sets only the identifier and the value. A test that needs a data type or a language tag sets it
// on the returned item before putting it in a list.
MetadataItem item(const QString &identifier, const QVariant &value)
{
    MetadataItem i;
    i.identifier = identifier;
    i.value = value;
    return i;
}

// Keeps list order and duplicates, so indexOf on the result gives an item's position and an exact
// comparison also catches extra items.
QStringList identifiers(const MetadataItems &items)
{
    QStringList out;
    for (const MetadataItem &i : items)
        out << i.identifier;
    return out;
}

// The first match wins. An absent item gives "<missing>" instead of an invalid QVariant, whose
// toString() would be empty and could not be told from an item that is there with an empty text.
QVariant valueOf(const MetadataItems &items, const QString &identifier)
{
    for (const MetadataItem &i : items)
        if (i.identifier == identifier)
            return i.value;
    return QStringLiteral("<missing>");
}

class MediaExport : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so file names may repeat between tests. The
    // directory goes away with the fixture.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(MediaExport, VideoItemsRoundTripAsExactBoxesWithStreamsUnchanged)
{
    const QString source = path("source.mp4");
    ASSERT_TRUE(makeClip(source, {"-metadata", "title=Old"}));
    const QByteArray png = makePng();
    // The keywords go in as bytes with an explicit raw data type and language, unlike the plain
    // text items, and are read back below with toByteArray().
    MetadataItem keywords = item(keys::IdentifierQuickTimeMetadataKeywords, QByteArray("sea,sun"));
    keywords.dataType = keys::DataTypeRawData;
    keywords.extendedLanguageTag = keys::LanguageUndetermined;
    // The list mixes iTunes, QuickTime, ISO and 3GP identifiers with common ones, so one export
    // has to fill several metadata areas of the same file.
    const MetadataItems items{
        item("itsk/%A9nam", "Title"),
        item("itsk/%A9alb", "Album"),
        item(keys::IdentifierQuickTimeMetadataDirector, "Director"),
        item(keys::CommonIdentifierPublisher, "Publisher"),
        keywords,
        item(keys::IdentifierISOUserDataDate, "2021-07-04T18:30:15+0200"),
        item(keys::Identifier3GPUserDataLocation, "+37.334900-122.009000+30.000000"),
        item(keys::CommonIdentifierArtwork, png),
    };
    for (const QString &type : {keys::FileTypeAppleM4V, keys::FileTypeQuickTimeMovie}) {
        SCOPED_TRACE(type.toStdString());
        const QString out = path(type == keys::FileTypeAppleM4V ? "out.m4v" : "out.mov");
        const ExportResult r = exportPassthrough(source, out, items, type);
        ASSERT_EQ(r.status, ExportStatus::Completed) << r.error.toStdString();
        // The export can complete and still leave items out, which it reports in dropped. Status
        // alone would not show that every item found a place.
        EXPECT_TRUE(r.dropped.isEmpty()) << r.dropped.join(' ').toStdString();

        const auto asset = MediaAsset::open(out);
        ASSERT_TRUE(asset);
        const MetadataItems read = asset->metadata();
        const QStringList ids = identifiers(read);
        EXPECT_EQ(valueOf(read, "itsk/%A9nam").toString(), "Title");
        EXPECT_FALSE(ids.contains("udta/%A9nam")) << "the source's own title must not survive";
        EXPECT_EQ(valueOf(read, keys::IdentifierQuickTimeMetadataDirector).toString(), "Director");
        EXPECT_EQ(valueOf(read, keys::IdentifierQuickTimeMetadataKeywords).toByteArray(), "sea,sun");
        EXPECT_EQ(valueOf(read, "uiso/date").toString(), "2021-07-04T18:30:15+0200");
        // The location comes back normalised, not as the text that went in: 37.334900 becomes
        // 37.3349, the longitude keeps four decimals as -122.0090, the altitude 30.000000 is
        // padded to +030.000, and a slash closes it.
        EXPECT_EQ(valueOf(read, "uiso/loci").toString(), "+37.3349-122.0090+030.000/");
        // Common items land in the container's own key space.
        const QString publisher = type == keys::FileTypeAppleM4V ? "itsk/%A9pub" : "mdta/com.apple.quicktime.publisher";
        EXPECT_EQ(valueOf(read, publisher).toString(), "Publisher");
        // Artwork was given under its common identifier but is expected as covr for both file
        // types, unlike the publisher, whose place depends on the type.
        EXPECT_EQ(valueOf(read, "itsk/covr").toByteArray(), png);

        const QJsonObject oracle = exiftoolTags(out);
        EXPECT_EQ(oracle.value("ItemList:Title").toString(), "Title");
        EXPECT_EQ(oracle.value("Keys:Director").toString(), "Director");
        EXPECT_TRUE(oracle.contains("UserData:LocationInformation"));
        EXPECT_TRUE(oracle.contains("UserData:DateTimeOriginal"));
        EXPECT_EQ(streamHash(out), streamHash(source));
        // Two empty hashes would compare equal, so the check above proves something only when the
        // hash has content.
        EXPECT_FALSE(streamHash(out).isEmpty());
    }
}

TEST_F(MediaExport, AudioExportWritesTrackNumberAndKeepsOrder)
{
    const QString source = path("song.m4a");
    ASSERT_TRUE(makeTone(source, {"-c:a", "aac", "-metadata", "album=Kept"}));
    const auto original = MediaAsset::open(source);
    ASSERT_TRUE(original);
    // The recording date (common) and the release year (©day) must not collide.
    MetadataItems items{item("itsk/%A9nam", "New"), item(keys::IdentifieriTunesMetadataTrackNumber, "3/9"),
                        item(keys::IdentifierID3MetadataBand, "Band"),
                        item(keys::CommonIdentifierCreationDate, "2020-01-02 03:04:05"),
                        item(keys::IdentifieriTunesMetadataReleaseDate, "2001")};
    // The source's items follow the new ones, so the album "Kept" survives only because it is
    // passed in again, and the new title has to stay at index 0 in the output.
    items += original->metadata();
    const QString out = path("out/song.m4a");
    QDir().mkpath(path("out"));
    const ExportResult r = exportPassthrough(source, out, items, keys::FileTypeAppleM4A);
    ASSERT_EQ(r.status, ExportStatus::Completed) << r.error.toStdString();
    const auto asset = MediaAsset::open(out);
    ASSERT_TRUE(asset);
    const QStringList ids = identifiers(asset->metadata());
    EXPECT_EQ(ids.indexOf("itsk/%A9nam"), 0);
    EXPECT_EQ(valueOf(asset->metadata(), "itsk/trkn").toString(), "3/9");
    EXPECT_EQ(valueOf(asset->metadata(), "itsk/%A9alb").toString(), "Kept");
    EXPECT_EQ(valueOf(asset->metadata(), "itsk/aART").toString(), "Band"); // ID3 band → album artist
    EXPECT_EQ(valueOf(asset->metadata(), "uiso/date").toString(), "2020-01-02 03:04:05");
    EXPECT_EQ(valueOf(asset->metadata(), "itsk/%A9day").toString(), "2001");
    EXPECT_TRUE(r.dropped.isEmpty()) << r.dropped.join(' ').toStdString();
    const QJsonObject oracle = exiftoolTags(out);
    // exiftool prints the pair as "3 of 9", which shows that "3/9" was stored as a track number
    // and a total and not as plain text.
    EXPECT_EQ(oracle.value("ItemList:TrackNumber").toString(), "3 of 9");
    EXPECT_EQ(oracle.value("ItemList:Album").toString(), "Kept");
    EXPECT_EQ(streamHash(out), streamHash(source));
}

TEST_F(MediaExport, EmptyListStripsAndEmptyTextsStay)
{
    const QString source = path("tagged.m4a");
    ASSERT_TRUE(makeTone(source, {"-c:a", "aac", "-metadata", "title=T", "-metadata", "artist=A"}));
    const QString stripped = path("stripped.m4a");
    // An empty list means no metadata at all, not "leave the tags as they are".
    ASSERT_EQ(exportPassthrough(source, stripped, {}, keys::FileTypeAppleM4A).status, ExportStatus::Completed);
    const auto none = MediaAsset::open(stripped);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->metadata().isEmpty()) << identifiers(none->metadata()).join(' ').toStdString();
    EXPECT_FALSE(exiftoolTags(stripped).contains("ItemList:Title"));

    const QString blank = path("blank.mp4");
    // An item with an empty text is still an item: it is written and read back as present but
    // empty. Only leaving it out of the list removes a tag.
    const MetadataItems removal{item("itsk/%A9nam", ""), item(keys::Identifier3GPUserDataKeywordList, "")};
    ASSERT_EQ(exportPassthrough(source, blank, removal, keys::FileTypeAppleM4V).status, ExportStatus::Completed);
    const auto empty = MediaAsset::open(blank);
    ASSERT_TRUE(empty);
    // The exact comparison covers order and also shows that the source's artist, which the list
    // does not name, is gone.
    EXPECT_EQ(identifiers(empty->metadata()), (QStringList{"itsk/%A9nam", "uiso/kywd"}));
    EXPECT_EQ(empty->metadata().first().stringValue(), "");
}

TEST_F(MediaExport, StreamsTheContainerCannotHoldFailWithoutOutput)
{
    const QString wav = path("pcm.wav");
    ASSERT_TRUE(makeTone(wav));
    const QString out = path("pcm-out.wav");
    // The target already has content, so the check below can tell a failed export that left it
    // alone from one that truncated or deleted it.
    ASSERT_TRUE(writeAll(out, "earlier result"));
    const ExportResult r = exportPassthrough(wav, out, {item("itsk/%A9nam", "x")}, keys::FileTypeAppleM4A);
    EXPECT_EQ(r.status, ExportStatus::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readAll(out), "earlier result");
    // Looks for leftover working files by their name part. QDir::Hidden is needed because names
    // that start with a dot are otherwise not listed.
    EXPECT_EQ(QDir(path("")).entryList(QDir::Files | QDir::Hidden).filter(".lumetag").size(), 0);

    // A source that does not exist must fail as well, without leaving an empty file at the target
    // path.
    EXPECT_EQ(exportPassthrough(path("missing.m4a"), path("x.m4a"), {}, keys::FileTypeAppleM4A).status,
              ExportStatus::Failed);
    EXPECT_FALSE(QFile::exists(path("x.m4a")));
    EXPECT_EQ(exportPassthrough(wav, path("y.m4a"), {}, "public.unknown").status, ExportStatus::Failed);
}

TEST_F(MediaExport, MoovBeforeMediaGetsItsChunkOffsetsMoved)
{
    const QString source = path("fast.mp4");
    // With faststart the moov comes before the media data. Its chunk offsets count from the start
    // of the file, so when the moov grows by N bytes, each offset into the data behind it has to
    // grow by N too.
    ASSERT_TRUE(makeClip(source, {"-movflags", "+faststart"}));
    const QString out = path("fast-out.mp4");
    // A large cover grows the moov by far more than any chunk.
    QImage noise(300, 200, QImage::Format_RGB32);
    // The fixed seed gives the same picture on each run. Random pixels hardly compress, so 300 x
    // 200 pixels of three bytes, 180000 in all, stay well above the 100000 asserted below.
    QRandomGenerator rng(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, rng.generate());
    QByteArray cover;
    QBuffer buffer(&cover);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    ASSERT_GT(cover.size(), 100000);
    const auto r = mp4::rewriteMetadata(source, out, {item("itsk/covr", cover), item("itsk/%A9nam", "Fast")},
                                        mp4::Container::M4V);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(streamHash(out), streamHash(source));
    // Decodes the whole output and discards the result. ffmpeg can report damaged data and still
    // exit with success, so the error text has to be empty too; wrong chunk offsets would feed the
    // decoders the wrong bytes.
    const ToolResult decode = runTool("ffmpeg", {"-v", "error", "-i", out, "-f", "null", "-"});
    EXPECT_TRUE(decode.ok());
    EXPECT_TRUE(decode.err.isEmpty()) << decode.err.toStdString();
    const auto asset = MediaAsset::open(out);
    ASSERT_TRUE(asset);
    EXPECT_EQ(valueOf(asset->metadata(), "itsk/%A9nam").toString(), "Fast");

    // Rewriting onto its own path replaces the file only when done.
    const auto again = mp4::rewriteMetadata(out, out, {item("itsk/%A9nam", "Again")}, mp4::Container::M4V);
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    EXPECT_EQ(valueOf(MediaAsset::open(out)->metadata(), "itsk/%A9nam").toString(), "Again");
    // The second list has no cover, so this compares the streams after a rewrite with far less
    // metadata than the first one.
    EXPECT_EQ(streamHash(out), streamHash(source));
}

TEST_F(MediaExport, FileNamesThatLookLikeProtocolAddressesAreReadAsFiles)
{
    // FFmpeg takes "name:rest" for a protocol address; a file called so must still be the file
    // the stream copy reads, not the one its name points at.
    ASSERT_TRUE(makeTone(path("decoy.m4a"), {}, 2.0));
    // FFmpeg would read this as its subfile protocol applied to decoy.m4a. The decoy lasts 2
    // seconds and the real file 0.5, so the hashes tell which one was copied.
    const QString odd = QStringLiteral("subfile,,start,0,end,0,,:decoy.m4a");
    // The file is made under a plain name and then renamed through Qt, so that making it does not
    // depend on how a tool reads the odd name.
    ASSERT_TRUE(makeTone(path("named.m4a"), {}, 0.5));
    ASSERT_TRUE(QFile::rename(path("named.m4a"), path(odd)));
    const QString previous = QDir::currentPath();
    // The odd name has to be passed as a relative path: path(odd) starts with the directory and no
    // longer looks like a protocol address. The decoy's bare name also resolves only from this
    // directory.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const ExportResult r = exportPassthrough(odd, path("out.m4a"), {}, keys::FileTypeAppleM4A);
    // The current directory belongs to the whole process. It is restored before the next ASSERT,
    // which would leave the test on failure and let later tests run in a deleted directory.
    QDir::setCurrent(previous);
    ASSERT_EQ(r.status, ExportStatus::Completed) << r.error.toStdString();
    EXPECT_EQ(streamHash(path("out.m4a")), streamHash(path(odd)));
    EXPECT_NE(streamHash(path("out.m4a")), streamHash(path("decoy.m4a")));
}
