/*
 * Checks what MediaAsset and probeStreamFacts report for files of known content. The tests
 * generate MP3, M4A, QuickTime, AIFF, WAV, CAF and FLAC files with chosen tags, open them and
 * compare identifiers, values and order, with exiftool or ffprobe as an outside witness in several
 * places. Identifiers have the form key space, slash, escaped key, and name the place where the
 * file really stores the item; commonMetadata() gives the view that is independent of the format.
 * The last test needs no files and covers the escaping and the conversion of values to text on
 * which the others rely.
 */
#include "platform/mediaasset/MediaAsset.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/Mp4Metadata.h"
#include "platform/mediaasset/StreamFacts.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mediaasset;
using namespace testsupport;

namespace {

// Keeps the order of the items, so indexOf can be used to compare positions within the file.
QStringList identifiers(const MetadataItems &items)
{
    QStringList out;
    for (const MetadataItem &i : items)
        out << i.identifier;
    return out;
}

// When an identifier occurs more than once the last item counts. The "<missing>" marker keeps an
// absent item apart from one whose text is empty.
QString valueOf(const MediaAsset &asset, const QString &identifier)
{
    const MetadataItems items = asset.itemsWithIdentifier(identifier);
    return items.isEmpty() ? QStringLiteral("<missing>") : items.last().stringValue();
}

// Turns each pair into two ffmpeg arguments: "title=Song" becomes "-metadata", "title=Song". The
// pair stays one argument, so values may hold spaces.
QStringList tags(const QStringList &pairs)
{
    QStringList out;
    for (const QString &p : pairs)
        out << "-metadata" << p;
    return out;
}

class MediaRead : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(MediaRead, Id3v23FramesKeepTheirOwnIdsInFileOrder)
{
    const QString mp3 = path("v23.mp3");
    // The version is forced to 2.3 because ffmpeg writes 2.4 by default, and the year frame
    // differs between the two: TYER in 2.3, TDRC in 2.4.
    ASSERT_TRUE(makeTone(mp3, tags({"title=Song", "artist=Singer", "album=Record", "date=2019", "track=7/10",
                                    "comment=Nice"}) + QStringList{"-id3v2_version", "3"}));
    const auto asset = MediaAsset::open(mp3);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->format(), "mp3");
    const QStringList ids = identifiers(asset->metadata());
    // Frames the tag holds, not TagLib's v2.4 translation (TYER would become TDRC).
    EXPECT_TRUE(ids.contains("id3/TYER")) << ids.join(' ').toStdString();
    EXPECT_FALSE(ids.contains("id3/TDRC"));
    // If either frame were absent indexOf would give -1, so the value checks below are needed to
    // make this order check meaningful.
    EXPECT_LT(ids.indexOf("id3/TIT2"), ids.indexOf("id3/TPE1"));
    EXPECT_EQ(valueOf(*asset, "id3/TIT2"), "Song");
    EXPECT_EQ(valueOf(*asset, "id3/TPE1"), "Singer");
    EXPECT_EQ(valueOf(*asset, "id3/TALB"), "Record");
    EXPECT_EQ(valueOf(*asset, "id3/TYER"), "2019");
    EXPECT_EQ(valueOf(*asset, "id3/TRCK"), "7/10");
    EXPECT_EQ(asset->itemsWithIdentifier("id3/TIT2").first().keySpace, keys::KeySpaceID3);

    // The ID3v2_3 group name confirms that the file really holds a 2.3 tag. The year goes through
    // QVariant because exiftool may write it as a JSON number, for which QJsonValue::toString()
    // returns an empty string.
    const QJsonObject oracle = exiftoolTags(mp3);
    EXPECT_EQ(oracle.value("ID3v2_3:Title").toString(), "Song");
    EXPECT_EQ(oracle.value("ID3v2_3:Year").toVariant().toString(), "2019");
}

TEST_F(MediaRead, Id3v24DateAndAttachedPicture)
{
    const QString plain = path("plain.mp3");
    const QString cover = path("cover.png");
    ASSERT_TRUE(makeTone(plain));
    const QByteArray png = makePng();
    ASSERT_TRUE(writeAll(cover, png));
    const QString mp3 = path("v24.mp3");
    // The second input is a picture that ffmpeg stores as an attached picture frame. Stream copy
    // leaves the PNG bytes as they are, so they can be compared exactly below.
    ASSERT_TRUE(runFfmpeg({"-i", plain, "-i", cover, "-map", "0", "-map", "1", "-c", "copy", "-metadata",
                           "date=2021-07-04", "-metadata:s:v", "comment=Cover (front)", "-id3v2_version", "4", mp3}));
    const auto asset = MediaAsset::open(mp3);
    ASSERT_TRUE(asset);
    EXPECT_EQ(valueOf(*asset, "id3/TDRC"), "2021-07-04");
    const MetadataItems pictures = asset->itemsWithIdentifier("id3/APIC");
    // Has to be an ASSERT, since first() on an empty list is not allowed.
    ASSERT_EQ(pictures.size(), 1);
    // A picture frame's value is a map that holds the MIME type next to the bytes; dataValue()
    // takes the bytes out of that map, so callers need not know its layout.
    const QVariantMap picture = pictures.first().value.toMap();
    EXPECT_EQ(picture.value("data").toByteArray(), png);
    EXPECT_EQ(picture.value("MIME").toString(), "image/png");
    EXPECT_EQ(pictures.first().dataValue(), png);

    // The common view translates the format's own identifiers: APIC shows up as artwork and TDRC
    // as the creation date.
    const MetadataItems common = asset->commonMetadata();
    const QStringList commonIds = identifiers(common);
    EXPECT_TRUE(commonIds.contains(keys::CommonIdentifierArtwork));
    EXPECT_TRUE(commonIds.contains(keys::CommonIdentifierCreationDate));
}

TEST_F(MediaRead, M4aItemsAreItunesAtoms)
{
    const QString m4a = path("a.m4a");
    ASSERT_TRUE(makeTone(m4a, QStringList{"-c:a", "aac"} + tags({"title=Song", "artist=Singer", "album=Record",
                                                                  "track=7/10", "date=2019", "composer=Writer"})));
    const auto asset = MediaAsset::open(m4a);
    ASSERT_TRUE(asset);
    const QStringList ids = identifiers(asset->metadata());
    EXPECT_EQ(valueOf(*asset, keys::IdentifieriTunesMetadataSongName), "Song");
    EXPECT_EQ(valueOf(*asset, keys::IdentifieriTunesMetadataArtist), "Singer");
    EXPECT_EQ(valueOf(*asset, keys::IdentifieriTunesMetadataAlbum), "Record");
    EXPECT_EQ(valueOf(*asset, keys::IdentifieriTunesMetadataTrackNumber), "7/10");
    EXPECT_EQ(valueOf(*asset, keys::IdentifieriTunesMetadataReleaseDate), "2019");
    EXPECT_EQ(valueOf(*asset, keys::IdentifieriTunesMetadataComposer), "Writer");
    const MetadataItem title = asset->itemsWithIdentifier("itsk/%A9nam").first();
    EXPECT_EQ(title.keySpace, "itsk");
    EXPECT_EQ(title.key, QString::fromUtf8("\u00A9nam"));
    // The order of the ilst atoms as exiftool lists them.
    const QJsonObject oracle = exiftoolTags(m4a);
    EXPECT_EQ(oracle.value("ItemList:Title").toString(), "Song");
    EXPECT_EQ(oracle.value("ItemList:TrackNumber").toString(), "7 of 10");
    EXPECT_LT(ids.indexOf("itsk/%A9nam"), ids.indexOf("itsk/trkn"));
}

// The moov with its ilst is whole; the box after it claims more bytes than the file has (a file
// cut off, as in TagLib's "ilst is last" sample). The metadata still reads; writers still refuse.
TEST_F(MediaRead, M4aCutOffAfterItsMoovStillReadsItsItems)
{
    const QString whole = path("whole.m4a");
    // With faststart the moov comes before the media data, so cutting the file's tail leaves the
    // metadata whole.
    ASSERT_TRUE(makeTone(whole, QStringList{"-c:a", "aac", "-movflags", "+faststart"} + tags({"title=Intro", "artist=Band"})));
    const QByteArray bytes = readAll(whole);
    // Finds the box's type, which follows its four-byte size. Keeping 40 bytes from here leaves
    // the type and 36 bytes of media, while the size still states the original length.
    const qsizetype mdat = bytes.indexOf("mdat");
    ASSERT_GT(mdat, bytes.indexOf("moov"));
    const QString cut = path("cut.m4a");
    ASSERT_TRUE(writeAll(cut, bytes.left(mdat + 40)));
    const auto asset = MediaAsset::open(cut);
    ASSERT_TRUE(asset);
    EXPECT_EQ(valueOf(*asset, "itsk/%A9nam"), "Intro");
    EXPECT_EQ(valueOf(*asset, "itsk/%A9ART"), "Band");
    EXPECT_EQ(exiftoolTags(cut).value("ItemList:Title").toString(), "Intro");
    // Reading tolerates the cut but rewriting does not: it has to fail and leave no output behind.
    EXPECT_FALSE(mp4::rewriteMetadata(cut, path("out.m4a"), {}, mp4::Container::M4A).ok());
    EXPECT_FALSE(QFile::exists(path("out.m4a")));

    // A moov that is itself cut off is no asset.
    const QString moovCut = path("moovcut.m4a");
    // Keeps the moov's type and only 56 bytes after it, so the box ends inside its own content and
    // open() has to return nothing.
    ASSERT_TRUE(writeAll(moovCut, bytes.left(bytes.indexOf("moov") + 60)));
    EXPECT_FALSE(MediaAsset::open(moovCut));
}

TEST_F(MediaRead, QuickTimeKeysAndUserData)
{
    const QString keysMov = path("keys.mov");
    // With use_metadata_tags ffmpeg stores the tags under their full names as QuickTime metadata
    // keys, read as mdta items. The second clip leaves the flag out and gets classic user data
    // atoms, read as udta items.
    ASSERT_TRUE(makeClip(keysMov, tags({"com.apple.quicktime.title=Clip", "com.apple.quicktime.make=Acme",
                                        "com.apple.quicktime.location.ISO6709=+37.3349-122.0090+010.000/",
                                        "com.apple.quicktime.creationdate=2021-07-04T18:30:15+0200"})
                                      + QStringList{"-movflags", "use_metadata_tags"}));
    const auto withKeys = MediaAsset::open(keysMov);
    ASSERT_TRUE(withKeys);
    EXPECT_EQ(valueOf(*withKeys, "mdta/com.apple.quicktime.title"), "Clip");
    EXPECT_EQ(valueOf(*withKeys, "mdta/com.apple.quicktime.make"), "Acme");
    EXPECT_EQ(valueOf(*withKeys, keys::IdentifierQuickTimeMetadataLocationISO6709), "+37.3349-122.0090+010.000/");
    EXPECT_EQ(valueOf(*withKeys, keys::IdentifierQuickTimeMetadataCreationDate), "2021-07-04T18:30:15+0200");
    EXPECT_EQ(withKeys->itemsWithIdentifier("mdta/com.apple.quicktime.make").first().keySpace, "mdta");

    const QString udtaMov = path("udta.mov");
    ASSERT_TRUE(makeClip(udtaMov, tags({"title=Clip", "location=+48.8566+002.3522/"})));
    const auto withUdta = MediaAsset::open(udtaMov);
    ASSERT_TRUE(withUdta);
    EXPECT_EQ(valueOf(*withUdta, "udta/%A9nam"), "Clip");
    EXPECT_EQ(valueOf(*withUdta, keys::IdentifierQuickTimeUserDataLocationISO6709), "+48.8566+002.3522/");
    EXPECT_EQ(exiftoolTags(udtaMov).value("UserData:Title").toString(), "Clip");
}

TEST_F(MediaRead, AudioFileTextChunksBecomeInfoItems)
{
    struct Case
    {
        // Also the file name, whose extension selects the format. All cases share one directory,
        // which is why the two AIFF cases have different names.
        const char *name;
        QStringList extra;
        QStringList expected; // identifier=value
    };
    const QStringList common = tags({"title=Tt", "artist=Ar", "album=Al", "comment=Cm", "copyright=Cp", "track=7"});
    // Only items that the format is expected to carry are listed. The second AIFF file has an ID3
    // tag besides its text chunks, and both have to be reported. The space in "track number"
    // appears as %20 in the identifier.
    const QList<Case> cases{
        {"a.aiff", {}, {"caaf/info-title=Tt", "caaf/info-copyright=Cp", "caaf/info-comments=Cm"}},
        {"b.aiff", {"-write_id3v2", "1"}, {"id3/TIT2=Tt", "id3/TPE1=Ar", "caaf/info-title=Tt"}},
        {"a.wav", {}, {"caaf/info-title=Tt", "caaf/info-artist=Ar", "caaf/info-album=Al"}},
        {"a.caf", {}, {"caaf/info-title=Tt", "caaf/info-artist=Ar", "caaf/info-track%20number=7"}},
        {"a.flac", {}, {"caaf/info-title=Tt", "caaf/info-album=Al", "caaf/info-track%20number=7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(makeTone(file, common + c.extra, 0.3));
        const auto asset = MediaAsset::open(file);
        ASSERT_TRUE(asset);
        // Splits at the first equals sign only: section('=', 0, 0) is the identifier and
        // section('=', 1) is all the rest, so a value could contain an equals sign itself.
        for (const QString &e : c.expected)
            EXPECT_EQ(valueOf(*asset, e.section('=', 0, 0)), e.section('=', 1)) << e.toStdString();
    }
}

TEST_F(MediaRead, StreamFactsMatchFfprobe)
{
    const QString mp3 = path("facts.mp3");
    const QString mov = path("facts.mov");
    ASSERT_TRUE(makeTone(mp3, {"-b:a", "128k", "-ac", "2"}, 2.0));
    ASSERT_TRUE(makeClip(mov));
    const auto audio = probeStreamFacts(mp3);
    ASSERT_TRUE(audio);
    // The facts are optional values. This one is checked before it is dereferenced; those below
    // use value_or(0), so a missing fact fails the comparison instead of being read while unset.
    ASSERT_TRUE(audio->durationSeconds);
    // MP3 holds whole frames of 1152 samples, about 26 ms at 44100 Hz, and encoders add padding,
    // so the duration cannot be exactly 2 seconds.
    EXPECT_NEAR(*audio->durationSeconds, 2.0, 0.1);
    EXPECT_EQ(audio->audioSampleRate.value_or(0), 44100);
    EXPECT_EQ(audio->audioChannelCount.value_or(0), 2);
    EXPECT_EQ(audio->audioBitRate.value_or(0), 128000);
    // A file without a picture has no width at all, which is different from a width of 0.
    EXPECT_FALSE(audio->pixelWidth);
    // The description comes from the MIME database and may be translated, so it is compared with
    // the database's own text and not with a fixed English one.
    EXPECT_EQ(audio->kind, QMimeDatabase().mimeTypeForName("audio/mpeg").comment());

    const auto video = probeStreamFacts(mov);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->pixelWidth.value_or(0), 64);
    EXPECT_EQ(video->pixelHeight.value_or(0), 48);
    // These options make ffprobe print the bare number, without section lines or a key; trimmed()
    // removes the line end before the conversion.
    const ToolResult probe = runTool("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                                 "default=nw=1:nk=1", mov});
    EXPECT_NEAR(*video->durationSeconds, probe.out.trimmed().toDouble(), 0.001);
    const QVariantMap attrs = video->attributes(mov);
    EXPECT_EQ(attrs.value(keys::MDItemPixelWidth).toInt(), 64);
    EXPECT_EQ(attrs.value(keys::MDItemDisplayName).toString(), "facts.mov");
    EXPECT_TRUE(attrs.contains(keys::MDItemDurationSeconds));

    EXPECT_FALSE(probeStreamFacts(path("missing.mp3")));
}

TEST(MediaIdentifiers, KeysAreEscapedTheWayThePlatformWritesThem)
{
    const QList<QPair<QByteArray, QString>> cases{
        {"\xA9nam", "%A9nam"}, {"trkn", "trkn"}, {"info-track number", "info-track%20number"},
        {QByteArray("\0TAL", 4), "%00TAL"}, {"a/b%", "a%2Fb%25"},
    };
    for (const auto &[raw, escaped] : cases) {
        EXPECT_EQ(escapeKey(raw), escaped);
        EXPECT_EQ(unescapeKey(escaped), raw);
    }
    EXPECT_EQ(makeIdentifier(keys::KeySpaceID3, "TIT2"), "id3/TIT2");
    EXPECT_EQ(makeIdentifier(keys::KeySpaceCommon, "title"), "common/title");
    // No identifier is set, so it has to be derived from the key space and the key.
    MetadataItem derived;
    derived.keySpace = keys::KeySpaceiTunes;
    derived.key = keys::iTunesMetadataKeyComposer;
    EXPECT_EQ(effectiveIdentifier(derived), keys::IdentifieriTunesMetadataComposer);

    MetadataItem raw;
    raw.value = QByteArray("sea,sun");
    EXPECT_EQ(raw.stringValue(), "sea,sun");
    // A byte of value 89 hex cannot begin UTF-8 text. Binary data like this gives an empty string,
    // not garbled characters, while the plain text bytes above are returned as text.
    raw.value = QByteArray("\x89PNG\r\n", 6);
    EXPECT_EQ(raw.stringValue(), "");
    raw.value = qint64(7);
    EXPECT_EQ(raw.stringValue(), "7");
}
