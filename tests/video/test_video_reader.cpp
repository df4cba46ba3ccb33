#include "media/AudioIdentifierTables.h"
#include "media/AudioReaders.h"
#include "media/MediaFileStep.h"
#include "media/VideoReader.h"
#include "platform/mediaasset/MetadataItem.h"
#include "support/MediaFixtures.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace media;

// Pinned before the tests run, because shootDate is compared with a local QDateTime.
static const bool zonePinned = testsupport::pinTimeZone();

namespace {

// Gives two arguments per pair, "-metadata" and "key=value", in the order listed. That order
// matters where two keys fill the same field. Values are decoded as UTF-8, keys as Latin-1.
QStringList metadata(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QStringList args;
    for (const auto &[k, v] : pairs)
        args << "-metadata" << QStringLiteral("%1=%2").arg(QLatin1String(k), QString::fromUtf8(v));
    return args;
}

IKImageItemPtr read(const QString &path, ImportOrigin origin)
{
    return readMediaFile(path, origin, *defaultVideoReader()).value_or(nullptr);
}

// The fields the video table fills, side by side, so two reads can be compared whole.
QStringList tableFields(const IKImageItem &i)
{
    // QString::number keeps six significant digits by default, so 48.8566 is compared in full but
    // longer values would be rounded. A field left out of this list is not compared between the
    // two reads.
    return {i.fileTitle, i.fileAblumName, i.fileArist, i.fileMake, i.fileModel, i.filePublisher, i.fileCopyright,
            i.fileKeyWords, i.fileDescription, i.fileDirector, i.fileActor, i.fileproducer, i.shootDateStr,
            i.latitudeFormat, QString::number(i.filelatitude), i.longtitudeFormat, QString::number(i.filelongtitude),
            i.AtitudeFormat, QString::number(i.fileAtitude)};
}

} // namespace

// A phone-style clip with QuickTime metadata keys: every row of the table, the editing suite's
// manufacturer key after the producer key (the later item wins), and a position without an
// altitude. Chosen and scanned files give the same item.
TEST(VideoReader, QuickTimeKeysFillTheTableFieldsWhicheverWayTheFileCameIn)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("phone.mov");
    // The use_metadata_tags flag makes the muxer store these names as QuickTime metadata keys;
    // without it, custom names such as com.example.unknown would not reach the file.
    ASSERT_TRUE(testsupport::makeClip(
        clip, QStringList{"-movflags", "use_metadata_tags"}
                  + metadata({{"com.apple.quicktime.make", "Maker"},
                              {"com.apple.quicktime.model", "Phone 12"},
                              {"com.apple.quicktime.publisher", "Pub"},
                              {"com.apple.quicktime.copyright", "(c) Us"},
                              {"com.apple.quicktime.keywords", "beach,sun"},
                              {"com.apple.quicktime.description", "Evening walk"},
                              {"com.apple.quicktime.director", "Dir"},
                              {"com.apple.quicktime.performer", "Actor"},
                              {"com.apple.quicktime.producer", "Producer"},
                              {"com.apple.proapps.manufacturer", "Manufacturer"},
                              {"com.apple.quicktime.location.ISO6709", "+48.8566+002.3522/"},
                              {"com.apple.quicktime.creationdate", "2021-07-04T18:30:15+0200"},
                              {"com.example.unknown", "passed over"}})));
    const IKImageItemPtr chosen = read(clip, ImportOrigin::Chosen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->fileMake, "Maker");
    EXPECT_EQ(chosen->fileModel, "Phone 12");
    EXPECT_EQ(chosen->filePublisher, "Pub");
    EXPECT_EQ(chosen->fileCopyright, "(c) Us");
    EXPECT_EQ(chosen->fileKeyWords, "beach,sun");
    EXPECT_EQ(chosen->fileDescription, "Evening walk");
    EXPECT_EQ(chosen->fileDirector, "Dir");
    EXPECT_EQ(chosen->fileActor, "Actor");
    EXPECT_EQ(chosen->fileproducer, "Manufacturer");
    // The text loses the "T" and the "+0200" of the stored value, while the wall-clock time stays.
    EXPECT_EQ(chosen->shootDateStr, "2021-07-04 18:30:15");
    EXPECT_EQ(chosen->shootDate, QDateTime(QDate(2021, 7, 4), QTime(18, 30, 15)));
    // The sign is kept apart from the number: "+48.8566+002.3522/" gives "+" with 48.8566 and "+"
    // with 2.3522, leading zeros gone.
    EXPECT_EQ(chosen->latitudeFormat, "+");
    EXPECT_DOUBLE_EQ(chosen->filelatitude, 48.8566);
    EXPECT_EQ(chosen->longtitudeFormat, "+");
    EXPECT_DOUBLE_EQ(chosen->filelongtitude, 2.3522);
    EXPECT_TRUE(chosen->AtitudeFormat.isEmpty());
    // The frame size comes from the clip itself, not from the metadata passed above.
    EXPECT_EQ(chosen->filePixWidth, 64);
    EXPECT_EQ(chosen->filepixHeigh, 48);
    EXPECT_FALSE(chosen->fileduratStr.isEmpty());

    const IKImageItemPtr scanned = read(clip, ImportOrigin::FolderScan);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(tableFields(*scanned), tableFields(*chosen));
}

// The user-data position (©xyz) of the other platform's phones, and the 3GPP loci of MP4, each
// agreeing with exiftool.
TEST(VideoReader, UserDataAndThreeGppPositions)
{
    QTemporaryDir dir;
    // The expected numbers are magnitudes. For west.mov, "-33.4489-070.6693" becomes 33.4489 and
    // 70.6693, with the longitude's minus held in its format field.
    const struct {
        const char *name;
        const char *location;
        const char *lon;
        double latitude, longitude;
    } cases[] = {
        {"other.mov", "+35.6895+139.6917/", "+", 35.6895, 139.6917},
        {"west.mov", "-33.4489-070.6693+520.000/", "-", 33.4489, 70.6693},
        {"loci.mp4", "+35.6895-139.6917/", "-", 35.6895, 139.6917},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString clip = dir.filePath(c.name);
        // One generic location key serves all the cases; the container chosen by the extension
        // decides how the position is stored.
        ASSERT_TRUE(testsupport::makeClip(clip, metadata({{"location", c.location}})));
        const IKImageItemPtr item = read(clip, ImportOrigin::FolderScan);
        EXPECT_EQ(item->longtitudeFormat, c.lon);
        // The tolerance leaves room for the rounding of stored coordinates: loci uses 16.16 fixed
        // point, in steps of about 0.000015.
        EXPECT_NEAR(item->filelatitude, c.latitude, 1e-4);
        EXPECT_NEAR(item->filelongtitude, c.longitude, 1e-4);
        const QJsonObject x = testsupport::exiftoolTags(clip);
        // Puts the sign back before comparing, as exiftool reports one signed number: "-" and
        // 70.6693 become -70.6693.
        const double sign = item->longtitudeFormat == "-" ? -1 : 1;
        EXPECT_NEAR(x.value("Composite:GPSLongitude").toDouble(), sign * item->filelongtitude, 1e-4);
    }
}

// A QuickTime movie's user-data texts (©nam, ©ART, ©des) fill the title, artist and description,
// as exiftool reads them; beside an iTunes item of the same field, the later item wins.
TEST(VideoReader, UserDataTextsFillTitleArtistAndDescription)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("camera.mov");
    // FFmpeg's QuickTime writer puts the comment into ©des.
    ASSERT_TRUE(testsupport::makeClip(clip, metadata({{"title", "Quay at dawn"}, {"artist", "Ana"}, {"comment", "Low tide"}})));
    const QJsonObject x = testsupport::exiftoolTags(clip, {"-D"});
    ASSERT_EQ(x.value("UserData:Title").toObject().value("id").toString(), "?nam"); // exiftool's spelling of ©nam
    const IKImageItemPtr item = read(clip, ImportOrigin::FolderScan);
    EXPECT_EQ(item->fileTitle, x.value("UserData:Title").toObject().value("val").toString());
    EXPECT_EQ(item->fileTitle, "Quay at dawn");
    EXPECT_EQ(item->fileArist, "Ana");
    EXPECT_EQ(item->fileDescription, "Low tide");

    namespace ma = mediaasset;
    const struct {
        ma::MetadataItems items;
        const char *title;
    } orders[] = {
        {{ma::makeItem("udta", "\xA9nam", "User data"), ma::makeItem("itsk", "\xA9nam", "Item list")}, "Item list"},
        {{ma::makeItem("itsk", "\xA9nam", "Item list"), ma::makeItem("udta", "\xA9nam", "User data")}, "User data"},
    };
    for (const auto &o : orders) {
        IKImageItem ordered;
        applyMetadataItems(ordered, o.items, videoReaderTable());
        EXPECT_EQ(ordered.fileTitle, o.title);
    }
}

// A file that is no readable movie still gives its item with what could be read.
TEST(VideoReader, UnreadableMovieStillGivesAnItem)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath("cut.mp4");
    // The explicit length 12 is needed because the data begins with zero bytes, which would
    // otherwise end the string at once. The literal is split so that the "f" of "ftyp" is not read
    // as another hex digit of \x20. The box announces 32 bytes, but only 15 exist.
    ASSERT_TRUE(testsupport::writeAll(bad, QByteArray("\0\0\0\x20" "ftypisom", 12) + QByteArray(3, 'x')));
    const IKImageItemPtr item = read(bad, ImportOrigin::Chosen);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileName, "cut.mp4");
    EXPECT_TRUE(item->fileTitle.isEmpty());
    // With no position read, the number stays at 0 rather than being left undefined.
    EXPECT_DOUBLE_EQ(item->filelongtitude, 0);
}
