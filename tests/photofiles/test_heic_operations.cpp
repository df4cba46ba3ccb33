// A phone's HEIC through the operations that rewrite a photo from a property list or a batch
// window: the asked values land (exiftool and our reader agree), every other tag stays, the coded
// pictures and thumbnails keep their bytes, and the result is a HEIF libheif decodes as before.
#include "PhotofilesTestUtil.h"

#include "photo/BatchDates.h"
#include "photofiles/PlistExport.h"
#include "photofiles/PlistImport.h"
#include "platform/files/FileDates.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "support/HeicFixtures.h"
#include "support/HeifPictureItems.h"

#include <QFileInfo>
#include <QJsonArray>

#include <functional>

namespace keys = imageio::keys;

namespace {

// Runs property list imports, a template and a batch date change against one HEIC photo and checks
// that nothing but the requested tags differs. Each row of a table holds a lambda that writes the
// output and a list of expected tag changes. The loop compares the output's tags, coded items and
// decoded pictures with snapshots taken from the source before the first run. Here the part of an
// exiftool key before its first colon is cut out, ExifIFD for ExifIFD:LensMake, so that whole
// groups can be expected to come from the donor photo.
QString groupOfKey(const QString &key)
{
    return key.section(QLatin1Char(':'), 0, 0);
}

} // namespace

struct HeicOperationsTest : PhotofilesFixture
{
    void SetUp() override
    {
        PhotofilesFixture::SetUp();
        // A skip in SetUp also keeps the test body from running, so the body can rely on the tools
        // being there.
        if (!testsupport::haveHeifTools())
            GTEST_SKIP() << "heif-enc, heif-convert, heif-info or exiftool missing (scripts/setup installs them)";
    }

    plistimport::Outcome apply(plistimport::Kind kind, const QString &plistPath, const QString &photo)
    {
        plistimport::Selection selection{items({photo}), {0}, storage, &revealer};
        // The chooser's answer is passed in as already confirmed, together with the path, so the
        // import runs without a window.
        return plistimport::completeImport(kind, plistimport::ChooserConfirmed, {plistPath}, selection);
    }

    rewrite::Result run(const QString &photo, const batchdates::PrepareResult &prepared)
    {
        const auto *ready = std::get_if<batchdates::Prepared>(&prepared);
        // An empty result has no written files, so a preparation that was refused fails the
        // caller's comparison with the expected output path.
        if (!ready)
            return {};
        rewrite::Request r;
        r.catalogue = items({photo});
        r.selection = {0};
        r.storageFolder = storage;
        r.choices = ready->choices;
        r.operation = ready->operation;
        r.revealer = &revealer;
        return rewrite::run(r);
    }
};

TEST_F(HeicOperationsTest, ImportsTemplatesAndBatchDatesChangeOnlyWhatTheyAreAskedTo)
{
    const QString heic = testsupport::makeHeic(pathIn(QStringLiteral("phone.heic")), {
        QStringLiteral("-Make=Camera"), QStringLiteral("-Model=One"), QStringLiteral("-Artist=Ann"),
        QStringLiteral("-ISO=200"), QStringLiteral("-LensMake=Zoom"), QStringLiteral("-DateTimeOriginal=2020:05:06 07:08:09"),
        QStringLiteral("-CreateDate=2020:05:06 07:08:09"), QStringLiteral("-ModifyDate=2020:05:06 07:08:09"),
        QStringLiteral("-GPSLatitude=52.5"), QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=13.25"),
        QStringLiteral("-GPSLongitudeRef=E"), QStringLiteral("-XMP-dc:Title=Holiday"), QStringLiteral("-XMP-dc:Subject=sea"),
        QStringLiteral("-XMP-exif:GPSLatitude=52.5"),
    });
    ASSERT_FALSE(heic.isEmpty());
    // This date differs from both the capture date and the time of the test run, so a file date
    // that was merely reset or taken from EXIF would be noticed.
    const QDateTime past(QDate(2019, 5, 6), QTime(7, 8, 9));
    ASSERT_TRUE(files::setFileDates(heic, past, past).ok);
    // The photo the export files are taken from (its IPTC title "Harbour", keywords "sea" and "boat").
    const QString donor = taggedJpeg(QStringLiteral("donor.jpg"));
    const QJsonObject donorTags = testsupport::heifMetadataTags(donor);
    // The rows call this from inside their lambdas, so each export is written only when its case
    // runs.
    const auto exported = [&](plistexport::Layout layout) {
        return plistexport::exportSelected(layout, items({donor}), {0}, storage, nullptr).path;
    };
    plistexport::TemplateFields fields;
    fields.artist = QStringLiteral("Cleo");
    fields.cameraMake = QStringLiteral("Other Make");
    fields.title = QStringLiteral("Bridge");
    fields.keywords = QStringLiteral("river");
    // Signs are split off on import: -33.8688 is expected as 33.8688 with S, -70.5 as 70.5 with W,
    // and an altitude of -12.5 as 12.5 with reference 1, below sea level. The XMP mirror keeps the
    // signed number.
    fields.latitude = QStringLiteral("-33.8688");
    fields.longitude = QStringLiteral("-70.5");
    fields.altitude = QStringLiteral("-12.5");
    fields.gpsDate = QStringLiteral("2021:03:04");
    fields.gpsTime = QStringLiteral("10:11:12");
    const QString templ = plistexport::exportTemplate(fields, storage, nullptr).path;
    ASSERT_FALSE(templ.isEmpty());

    // Tags that differ without being covered by a row's changes or its donor groups count as
    // unexpected, so a row has to list side effects too. The template row, for instance, lists the
    // lens make that follows the camera make and the texts that an unfilled field empties.
    struct Case
    {
        const char *name;
        std::function<QStringList()> run; // the outputs written
        QJsonObject changes;              // exiftool key → its new value (null: gone)
        QStringList fromDonor;            // exiftool groups that come whole from the donor photo
        bool keepsFileDates = false;
    };
    // The photo's 2020:05:06 07:08:09 moved by the batch row's offset of 1 day and 2 hours.
    const QString shifted = QStringLiteral("2020:05:07 09:08:09");
    const QList<Case> cases{
        {"apply EXIF and GPS",
         [&] { return apply(plistimport::Kind::ExifAndGps, exported(plistexport::Layout::ExifAndGps), heic).result.written; },
         {{"XMP-exif:GPSLatitude", -33.5}}, // the XMP mirror follows the donor's position
         {QStringLiteral("ExifIFD"), QStringLiteral("GPS")}},
        {"apply all",
         [&] { return apply(plistimport::Kind::All, exported(plistexport::Layout::All), heic).result.written; },
         {{"XMP-dc:Title", "Harbour"}, {"XMP-dc:Subject", QJsonArray{"sea", "boat"}}, {"XMP-exif:GPSLatitude", -33.5}},
         {QStringLiteral("IFD0"), QStringLiteral("ExifIFD"), QStringLiteral("GPS")}},
        {"template",
         [&] { return apply(plistimport::Kind::Template, templ, heic).result.written; },
         {{"IFD0:Artist", "Cleo"}, {"IFD0:Make", "Other Make"}, {"IFD0:Model", ""}, {"IFD0:ImageDescription", ""},
          {"IFD0:Copyright", ""}, {"ExifIFD:LensMake", "Other Make"}, {"XMP-dc:Title", "Bridge"},
          {"XMP-dc:Subject", "river"}, {"GPS:GPSVersionID", "2 2 0 0"}, {"GPS:GPSLatitude", 33.8688},
          {"GPS:GPSLatitudeRef", "S"}, {"XMP-exif:GPSLatitude", -33.8688}, {"GPS:GPSLongitude", 70.5}, {"GPS:GPSLongitudeRef", "W"},
          {"GPS:GPSAltitude", 12.5}, {"GPS:GPSAltitudeRef", 1}, {"GPS:GPSSpeed", 0}, {"GPS:GPSSpeedRef", "K"},
          {"GPS:GPSTrack", 0}, {"GPS:GPSTrackRef", "T"}, {"GPS:GPSDateStamp", "2021:03:04"},
          {"GPS:GPSTimeStamp", "10:11:12"}},
         {},
         true},
        {"batch dates by an offset",
         [&] {
             // The third and fourth boxes hold the day and the hour; boxes left empty add nothing.
             // The offset is added to the photo's own dates, so each of its three date tags moves.
             batchdates::WindowState state;
             state.offset = {"", "", "1", "2", "", ""};
             state.addTime = true;
             return run(heic, batchdates::saveAsExifDates(state)).written;
         },
         {{"ExifIFD:DateTimeOriginal", shifted}, {"ExifIFD:CreateDate", shifted}, {"IFD0:ModifyDate", shifted},
          // Berlin's summer time, from the photo's position
          {"ExifIFD:OffsetTime", "+02:00"}, {"ExifIFD:OffsetTimeOriginal", "+02:00"},
          {"ExifIFD:OffsetTimeDigitized", "+02:00"}},
         {}},
    };

    // The snapshots must be taken before the loop, since they are the reference for every case and
    // for the final check that the source is unchanged.
    const QJsonObject before = testsupport::heifMetadataTags(heic);
    const testsupport::HeifPictures pictures = testsupport::heifPicturesOf(heic);
    // From here on this map hides the items() helper. The lambdas above still reach the helper
    // because they were written before this declaration.
    const QMap<quint32, QByteArray> items = testsupport::heifPictureItems(heic);
    // The source's own warnings are the reference, so a warning that the encoder's file already
    // gives does not count against the operations.
    const QString warnings = testsupport::validationWarnings(heic);
    ASSERT_FALSE(pictures.pixels.isEmpty());
    // Picture, alpha, thumbnail and its alpha: heif-enc gives each a grid over one coded tile.
    ASSERT_EQ(items.size(), 8);
    ASSERT_EQ(testsupport::tagText(before, "XMP-dc:Title"), QStringLiteral("Holiday"));
    const QString output = out(QStringLiteral("phone.heic"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same path, so the previous output is removed lest it be taken for
        // this case's.
        QFile::remove(output);
        ASSERT_EQ(c.run(), QStringList{output});
        EXPECT_EQ(testsupport::heifPicturesOf(output), pictures);
        EXPECT_EQ(testsupport::heifPictureItems(output), items);
        EXPECT_EQ(testsupport::validationWarnings(output), warnings);

        // A group taken from the donor is the donor's, whole.
        QJsonObject changes = c.changes;
        // Keys of both photos are visited. One that the donor has takes the donor's value; one
        // found only in the HEIC is entered as null, meaning that it must be gone. Keys present in
        // both are simply entered twice with the same value.
        for (const QString &key : before.keys() + donorTags.keys())
            if (c.fromDonor.contains(groupOfKey(key)))
                changes.insert(key, donorTags.contains(key) ? donorTags.value(key) : QJsonValue());
        const QJsonObject after = testsupport::heifMetadataTags(output);
        const QStringList unexpected = testsupport::unexpectedTags(before, after, changes);
        EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('\n').toStdString();
        if (c.keepsFileDates) {
            const auto dates = files::FileDates::read(output);
            ASSERT_TRUE(dates);
            EXPECT_EQ(dates->modification, past);
        }

        // Our own reader: the same picture, and the new values where the window shows them.
        const auto source = imageio::ImageSource::createWithData(testsupport::readAll(output));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), imageio::types::Heic);
        const imageio::PropertySet p = source->propertiesAtIndex(0);
        EXPECT_EQ(p.value(keys::PixelWidth).toInt(), 64);
        EXPECT_EQ(p.value(keys::PixelHeight).toInt(), 48);
        const QVariantMap exif = imageio::subset(p, keys::ExifDictionary);
        // The row's own c.changes is asked here, not the merged copy. After the merge that copy
        // also holds this key for the donor rows, and they would wrongly be expected to show the
        // shifted date.
        EXPECT_EQ(exif.value(keys::ExifDateTimeOriginal).toString(),
                  c.changes.contains("ExifIFD:DateTimeOriginal") ? shifted
                  : c.fromDonor.contains("ExifIFD")               ? tagText(donorTags, "ExifIFD:DateTimeOriginal")
                                                                  : tagText(before, "ExifIFD:DateTimeOriginal"));
        const QString title = c.changes.contains("XMP-dc:Title") ? c.changes.value("XMP-dc:Title").toString()
                                                                  : QStringLiteral("Holiday");
        // The title is stored as XMP, but the reader offers it under the IPTC object name, which
        // is where it is looked up.
        EXPECT_EQ(imageio::subset(p, keys::IPTCDictionary).value(keys::IPTCObjectName).toString(), title);
    }
    EXPECT_EQ(testsupport::heifMetadataTags(heic), before) << "the source is never written";
}
