/*
 * Checks the rules behind the media list without probing real media files: duration text,
 * shortened names, recording dates, ISO 6709 positions, the choice of reader and panel by
 * extension, and the tables that map metadata items to fields. Most of the tests walk a table of
 * inputs and expected results, and the failing input is printed with the message. For the mapping
 * tests, item() builds metadata items from identifier texts, and applyMetadataItems writes them
 * into an IKImageItem under either the general or the AIFF table.
 */
#include "media/AudioReaders.h"
#include "media/LocationRule.h"
#include "media/MediaDateRule.h"
#include "media/MediaDispatch.h"
#include "media/MediaDuration.h"
#include "media/MediaFileStep.h"
#include "media/MediaTableModel.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "support/MediaFixtures.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using namespace media;

TEST(MediaDuration, TextsAtTheUnitBoundaries)
{
    // Fractions are cut, not rounded, so 59.9 gives 59s. A larger unit appears once it is reached,
    // and the smaller ones then stay without padding, as in 1h:0m:0s. The last row shows the upper
    // limit: 596523h 14m 7s is 2147483647 seconds, the largest 32-bit int, so huge values are
    // clamped and do not wrap.
    const struct { double seconds; const char *text; } cases[] = {
        {0, "0s"}, {59.9, "59s"}, {60, "1m:0s"}, {61, "1m:1s"}, {3599, "59m:59s"},
        {3600, "1h:0m:0s"}, {3601, "1h:0m:1s"}, {3661, "1h:1m:1s"}, {1e12, "596523h:14m:7s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getMediaDuration(wholeSeconds(c.seconds)), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(MediaTable, NamesLongerThanSeventeenCharactersAreShortened)
{
    // Eighteen characters are one too many: the first 11 and the last 5 are kept around three
    // dots, which drops "bc". The next line has exactly 17 and stays unchanged.
    EXPECT_EQ(shortenedName("0123456789abcdefgh"), "0123456789a...defgh");
    EXPECT_EQ(shortenedName("0123456789abcdefg"), "0123456789abcdefg");
    // Each real column needs a non-empty identifier. Column 6 below gives an empty text, so
    // ColumnCount can be at most 6; adding a column means changing these checks too.
    for (int c = 0; c < MediaTableModel::ColumnCount; ++c)
        EXPECT_FALSE(MediaTableModel::columnIdentifier(c).isEmpty());
    EXPECT_EQ(MediaTableModel::columnIdentifier(0), "Name");
    EXPECT_EQ(MediaTableModel::columnIdentifier(5), "Album");
    EXPECT_EQ(MediaTableModel::columnIdentifier(6), "");
}

// Recording dates: the examples of the date rule, read in Europe/Berlin (the tests' zone).
TEST(MediaDateRule, OffsetsAreDroppedAndTimesReadAsLocal)
{
    // One expected value serves all dated rows, because whatever their offset they name the same
    // wall clock time.
    const QDateTime local(QDate(2019, 5, 1), QTime(10, 20, 30));
    // The shown text keeps its own separators, so the colon form stays "2019:05:01", but a
    // fraction such as .250 is dropped. Dates without a time are shown and not dated. An offset
    // alone leaves a text that is present but empty.
    const struct { const char *text; std::optional<QString> str; bool dated; } cases[] = {
        {"2019-05-01T10:20:30+0800", "2019-05-01 10:20:30", true},
        {"2019-05-01T10:20:30Z", "2019-05-01 10:20:30", true},
        {"2019-05-01T10:20:30-0700", "2019-05-01 10:20:30", true},
        {"2019:05:01 10:20:30", "2019:05:01 10:20:30", true},
        {"2019-05-01 10:20:30.250", "2019-05-01 10:20:30", true},
        {"2019", "2019", false},
        {"2019-05-01", "2019-05-01", false},
        {"2019-99-01T10:20:30Z", "2019-99-01 10:20:30Z", false}, // split text unreadable: kept as it came
        {"+0800", "", false},
    };
    for (const auto &c : cases) {
        const RecordingDate d = readRecordingDate(QString::fromLatin1(c.text));
        EXPECT_EQ(d.shootDateStr, c.str) << c.text;
        EXPECT_EQ(d.shootDate.has_value(), c.dated) << c.text;
        // A failed EXPECT does not end the test, so the optional is tested again before it is
        // dereferenced.
        if (c.dated && d.shootDate)
            EXPECT_EQ(*d.shootDate, local) << c.text;
    }
}

TEST(MediaLocationRule, Iso6709Texts)
{
    // Numbers are stored without sign: -005 gives "-" and 5.0. The closing slash may be absent. A
    // lone latitude keeps its sign but gives no number, parts that are not numeric become 0.0, and
    // a text without a leading sign gives nothing at all. std::nullopt marks a value that was not
    // read, as distinct from zero.
    const struct {
        const char *text;
        const char *lat, *lon, *alt;
        std::optional<double> latitude, longitude, altitude;
    } cases[] = {
        {"+37.3349-122.0090+010.000/", "+", "-", "+", 37.3349, 122.009, 10.0},
        {"+37.3349-122.0090/", "+", "-", "", 37.3349, 122.009, std::nullopt},
        {"+48.8566+002.3522/", "+", "+", "", 48.8566, 2.3522, std::nullopt},
        {"+48.8566+002.3522", "+", "+", "", 48.8566, 2.3522, std::nullopt},
        {"-33.8688+151.2093-005/", "-", "+", "-", 33.8688, 151.2093, 5.0},
        {"+48.8577/", "+", "", "", std::nullopt, std::nullopt, std::nullopt},
        {"+abc-def+/", "+", "-", "+", 0.0, 0.0, 0.0},
        {"48.0/", "", "", "", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const Iso6709Position p = readIso6709(QString::fromLatin1(c.text));
        EXPECT_EQ(p.latitudeFormat, c.lat) << c.text;
        EXPECT_EQ(p.longtitudeFormat, c.lon) << c.text;
        EXPECT_EQ(p.AtitudeFormat, c.alt) << c.text;
        EXPECT_EQ(p.latitude, c.latitude) << c.text;
        EXPECT_EQ(p.longitude, c.longitude) << c.text;
        EXPECT_EQ(p.altitude, c.altitude) << c.text;
    }
    // An empty text must leave a fresh item's sign field empty, so files without a position show
    // none.
    IKImageItem item;
    applyLocation(item, QString());
    EXPECT_TRUE(item.latitudeFormat.isEmpty());
}

TEST(MediaDispatch, ReaderAndPanelByExtension)
{
    // Upper and lower case extensions are treated alike, and .flac and .au share the reader used
    // for .wav. An unknown extension gets no reader but still the video panel. The last row has
    // .mp3 in its folder name, which must not count as the file's extension.
    const struct {
        const char *path;
        MediaReaderChoice reader;
        MediaPanel panel;
    } cases[] = {
        {"/m/a.mp3", MediaReaderChoice::General, MediaPanel::Audio},
        {"/m/a.MP3", MediaReaderChoice::General, MediaPanel::Audio},
        {"/m/a.FLAC", MediaReaderChoice::Wav, MediaPanel::Audio},
        {"/m/a.Au", MediaReaderChoice::Wav, MediaPanel::Audio},
        {"/m/a.wav", MediaReaderChoice::Wav, MediaPanel::Audio},
        {"/m/a.AIF", MediaReaderChoice::Aiff, MediaPanel::Audio},
        {"/m/a.aiff", MediaReaderChoice::Aiff, MediaPanel::Audio},
        {"/m/a.m4a", MediaReaderChoice::General, MediaPanel::Audio},
        {"/m/a.caf", MediaReaderChoice::General, MediaPanel::Audio},
        {"/m/a.ogg", MediaReaderChoice::General, MediaPanel::Audio},
        {"/m/a.mxf", MediaReaderChoice::Video, MediaPanel::Video},
        {"/m/a.MOV", MediaReaderChoice::Video, MediaPanel::Video},
        {"/m/a.txt", MediaReaderChoice::None, MediaPanel::Video},
        {"/m.mp3/noext", MediaReaderChoice::None, MediaPanel::Video},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(readerFor(c.path), c.reader) << c.path;
        EXPECT_EQ(panelFor(c.path), c.panel) << c.path;
    }
}

namespace {

// Splits an identifier such as "id3/TALB" to find the key space and key, since rules may look at
// either. The identifier is then set to the exact text given, so the tables see what the test
// wrote.
mediaasset::MetadataItem item(const QString &identifier, const QVariant &value)
{
    QString space;
    QByteArray key;
    mediaasset::splitIdentifier(identifier, &space, &key);
    mediaasset::MetadataItem i = mediaasset::makeItem(mediaasset::keySpaceForPrefix(space), key, value);
    i.identifier = identifier;
    return i;
}

} // namespace

TEST(MediaItemTables, LaterItemsWinAndTablesDifferByReader)
{
    // Two identifiers feed the same field here, and swapping their order swaps the result: the
    // position in the list decides, not the key space.
    IKImageItem a;
    applyMetadataItems(a, {item("id3/TALB", "First"), item("itsk/%A9alb", "Second")}, generalReaderTable());
    EXPECT_EQ(a.fileAblumName, "Second");
    IKImageItem b;
    applyMetadataItems(b, {item("itsk/%A9alb", "Second"), item("id3/TALB", "First")}, generalReaderTable());
    EXPECT_EQ(b.fileAblumName, "First");

    // The list mixes sources on which the tables disagree. The general table ignores the caaf
    // entries, so its title stays empty and its track is 3/12, while the AIFF table takes 7 from
    // caaf and passes over itsk/trkn and id3/TYER. For the subtitle, the general table ends with
    // Sub3, which comes after Sub, and the AIFF table keeps Sub.
    const mediaasset::MetadataItems items{
        item("caaf/info-title", "Chunk title"), item("caaf/info-track%20number", "7"), item("caaf/info-year", "1999"),
        item("id3/TYER", "2001"), item("itsk/trkn", "3/12"), item("id3/COMM", "Note"), item("id3/TOPE", "Orig"),
        item("id3/TRDA", "2019-05-01T10:20:30+0800"), item("mdta/com.apple.quicktime.location.ISO6709", "+1.5-2.5+3/"),
        item("id3/TPE2", "Band"), item("id3/TEXT", "Lyr"), item("id3/TCOM", "Comp"), item("id3/TIT3", "Sub"),
        item("itsk/%A9st3", "Sub3"), item("itsk/cprt", "(c)"), item("id3/TPUB", "Pub"),
        item("mdta/com.apple.quicktime.description", "Desc"),
    };
    IKImageItem general, aiff;
    applyMetadataItems(general, items, generalReaderTable());
    applyMetadataItems(aiff, items, aiffReaderTable());
    EXPECT_EQ(general.fileTitle, "");
    EXPECT_EQ(aiff.fileTitle, "Chunk title");
    EXPECT_EQ(general.fileAlbumArist, "3/12");
    EXPECT_EQ(aiff.fileAlbumArist, "7");
    EXPECT_EQ(general.fileReleasedYear, "2001");
    EXPECT_EQ(aiff.fileReleasedYear, "1999");
    EXPECT_EQ(general.fileSubTitle, "Sub3");
    EXPECT_EQ(aiff.fileSubTitle, "Sub");
    // These fields must come out the same from both tables, so a change to one mapping usually has
    // to be made in the other as well.
    for (const IKImageItem *r : {&general, &aiff}) {
        EXPECT_EQ(r->fileComments, "Note");
        EXPECT_EQ(r->fileArist, "Orig");
        EXPECT_EQ(r->shootDateStr, "2019-05-01 10:20:30");
        EXPECT_EQ(r->latitudeFormat, "+");
        EXPECT_DOUBLE_EQ(r->filelongtitude, 2.5);
        EXPECT_DOUBLE_EQ(r->fileAtitude, 3);
        EXPECT_EQ(r->fileBand, "Band");
        EXPECT_EQ(r->fileLyricist, "Lyr");
        EXPECT_EQ(r->fileComposer, "Comp");
        EXPECT_EQ(r->fileCopyright, "(c)");
        EXPECT_EQ(r->filePublisher, "Pub");
        EXPECT_EQ(r->fileDescription, "Desc");
    }
}

TEST(MediaItemTables, PictureRuleByValueForm)
{
    const QByteArray png = testsupport::makePng(16, 12);
    const QVariantMap withData{{"data", png}, {"MIME", "image/png"}};
    const QVariantMap withoutData{{"MIME", "image/png"}};
    // Keeps the APIC identifier but changes the key space to iTunes, so the bytes must be accepted
    // under that key space too.
    mediaasset::MetadataItem itunes = item("id3/APIC", png);
    itunes.keySpace = mediaasset::keys::KeySpaceiTunes;
    // A picture may come as a map with a "data" entry or as plain bytes. A map without data, a
    // text, or bytes that are no image must give a null image and not an error.
    const struct { mediaasset::MetadataItem item; bool picture; } cases[] = {
        {item("id3/APIC", withData), true},
        {item("id3/APIC", png), true},
        {itunes, true},
        {item("id3/APIC", withoutData), false},
        {item("id3/APIC", QStringLiteral("not a picture")), false},
        {item("id3/APIC", QByteArray("garbage")), false},
    };
    for (const auto &c : cases) {
        const QImage image = pictureOf(c.item);
        EXPECT_EQ(!image.isNull(), c.picture) << c.item.value.typeName();
        if (c.picture)
            EXPECT_EQ(image.size(), QSize(16, 12));
    }
    // The same picture is sent through the mapping table, to show that the cover identifier ends
    // up in fileImage.
    IKImageItem cover;
    applyMetadataItems(cover, {item("itsk/covr", png)}, generalReaderTable());
    EXPECT_EQ(cover.fileImage.size(), QSize(16, 12));
}
