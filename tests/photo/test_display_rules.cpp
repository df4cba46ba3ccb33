/*
 * Turns hand-built image properties into the texts a photo's details show, and compares them with
 * fixed expectations; no image file is read. The properties are nested, with one dictionary per
 * group inside an outer set. displayFields takes that set with a name and the file facts,
 * signedCoordinates reads the position from the same set as numbers, and fieldText formats single
 * values. The sign rule is checked through both the texts and the numbers, so the two have to stay
 * in agreement.
 */
#include "photo/PhotoDisplay.h"
#include "photo/ValueText.h"
#include "platform/imageio/PropertyKeys.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace photo;
namespace k = imageio::keys;
using imageio::PropertySet;

// This runs during static initialisation, before a test creates a local time. The expected dates
// depend on it: 05:06:07 local on 4 March 2019 must come out as 04:06:07 UTC, so the pinned zone
// is one hour ahead on that day.
static const bool zonePinned = testsupport::pinTimeZone();

namespace {

// An invalid variant leaves its key out, so {} in a table row means the tag is absent, not that it
// is empty. The GPS dictionary itself is added in any case, even with nothing in it.
PropertySet gpsSet(const QVariant &lat, const QVariant &latRef, const QVariant &lon, const QVariant &lonRef)
{
    PropertySet gps;
    if (lat.isValid())
        gps[k::GPSLatitude] = lat;
    if (latRef.isValid())
        gps[k::GPSLatitudeRef] = latRef;
    if (lon.isValid())
        gps[k::GPSLongitude] = lon;
    if (lonRef.isValid())
        gps[k::GPSLongitudeRef] = lonRef;
    return {{k::GPSDictionary, gps}};
}

// A photo as a phone would deliver it, every field filled.
PropertySet fullPhoto()
{
    PropertySet tiff{{k::TIFFMake, "Maker"}, {k::TIFFModel, "Model 7"}, {k::TIFFArtist, "Ann"},
                     {k::TIFFImageDescription, "A lake"}, {k::TIFFCopyright, "(c) Ann"}, {k::TIFFDateTime, "2019:03:04 05:06:07"}};
    // The digitised time is one second later than the original time and the TIFF time, so a test
    // can tell which of them a field shows.
    PropertySet exif{{k::ExifDateTimeDigitized, "2019:03:04 05:06:08"}, {k::ExifDateTimeOriginal, "2019:03:04 05:06:07"},
                     {k::ExifUserComment, "first light"}, {k::ExifLensMake, "LensCo"}, {k::ExifLensModel, "L 50"},
                     {QStringLiteral("ISOSpeedRatings"), QVariantList{640}}};
    // The numbers are 32-bit floats on purpose. Widened to double, 12.345f has further digits, so
    // a formatter that converts first would not give "12.345".
    PropertySet gps{{k::GPSLatitude, QVariant::fromValue(33.5f)}, {k::GPSLatitudeRef, "S"},
                    {k::GPSLongitude, QVariant::fromValue(151.25f)}, {k::GPSLongitudeRef, "E"},
                    {k::GPSAltitude, QVariant::fromValue(12.345f)}, {k::GPSDateStamp, "2019:03:04"},
                    {k::GPSTimeStamp, "04:06:07"}};
    PropertySet iptc{{k::IPTCObjectName, "Lake"}, {k::IPTCKeywords, QVariantList{"water", "dawn"}}};
    return {{k::PixelWidth, 4032}, {k::PixelHeight, 3024}, {k::TIFFDictionary, tiff}, {k::ExifDictionary, exif},
            {k::GPSDictionary, gps}, {k::IPTCDictionary, iptc}};
}

} // namespace

TEST(DisplayRules, CoordinatesAreNegatedUnlessTheReferenceIsNorthOrEast)
{
    struct Case
    {
        QVariant lat, latRef, lon, lonRef;
        QString latText, lonText;
        double latitude, longitude;
    };
    // Just "N" and "E" keep the sign. In the second row both references are absent, so 33.5
    // becomes -33.5 and 151.25 becomes -151.25. The last row negates zero, which must still read
    // "0".
    const Case cases[] = {
        {QVariant::fromValue(33.5f), "S", QVariant::fromValue(151.25f), "E", "-33.5", "151.25", -33.5, 151.25},
        {QVariant::fromValue(33.5f), {}, QVariant::fromValue(151.25f), {}, "-33.5", "-151.25", -33.5, -151.25},
        {48.137, "N", 11.575, "W", "48.137", "-11.575", 48.137, -11.575},
        {48.137, "n", 11.575, "e", "-48.137", "-11.575", -48.137, -11.575}, // references are exact texts
        {QVariant::fromValue(12.345f), "N", 0.0, "W", "12.345", "0", double(12.345f), 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.latText.toStdString() + " " + c.lonText.toStdString());
        const PropertySet set = gpsSet(c.lat, c.latRef, c.lon, c.lonRef);
        const DisplayFields f = displayFields(set, "x.jpg", {});
        EXPECT_EQ(f.gpsLatilab, c.latText);
        EXPECT_EQ(f.gpsLongtlab, c.lonText);
        const auto coords = signedCoordinates(set);
        // The optional is dereferenced below, so a missing position has to end the test here.
        ASSERT_TRUE(coords);
        EXPECT_DOUBLE_EQ(coords->latitude, c.latitude);
        EXPECT_DOUBLE_EQ(coords->longitude, c.longitude);
        // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so a negative zero would pass the line
        // above. The sign bit has to be looked at separately.
        EXPECT_FALSE(std::signbit(coords->longitude) && coords->longitude == 0);
    }
    EXPECT_FALSE(signedCoordinates(PropertySet{{k::ExifDictionary, PropertySet{}}}));
    // An empty GPS IFD (or one with a reference but no coordinate) is no position, not 0, 0.
    const PropertySet empty = gpsSet({}, "N", {}, "E");
    EXPECT_EQ(displayFields(empty, "x.jpg", {}).gpsLatilab, QString());
    EXPECT_FALSE(signedCoordinates(empty));
    EXPECT_FALSE(signedCoordinates(PropertySet{{k::GPSDictionary, PropertySet{}}}));
}

TEST(DisplayRules, TiffMakeWinsOverLensMake)
{
    // Both makes are present in this set, and the TIFF one wins. The "Camera" text in photoDPIlab
    // follows the model when there is one.
    const DisplayFields f = displayFields(fullPhoto(), "IMG_0001.JPG", {});
    EXPECT_EQ(f.cameraMakelab, "Maker");
    EXPECT_EQ(f.cameraModelab, "Model 7");
    EXPECT_EQ(f.photoDPIlab, "Model 7");

    // Without a TIFF make the lens names both, even when a TIFF model is there.
    PropertySet phone = fullPhoto();
    // toMap returns a copy, so the edited dictionary must be stored back into the outer set before
    // displayFields can see the change.
    PropertySet tiff = phone[k::TIFFDictionary].toMap();
    tiff.remove(k::TIFFMake);
    phone[k::TIFFDictionary] = tiff;
    const DisplayFields lens = displayFields(phone, "IMG_0001.JPG", {});
    EXPECT_EQ(lens.cameraMakelab, "LensCo");
    EXPECT_EQ(lens.cameraModelab, "L 50");
    EXPECT_EQ(lens.photoDPIlab, "L 50");

    // An empty make text counts as none.
    tiff[k::TIFFMake] = QString();
    phone[k::TIFFDictionary] = tiff;
    EXPECT_EQ(displayFields(phone, "a.jpg", {}).cameraMakelab, "LensCo");

    // A make without a model: "Camera" shows the make.
    PropertySet makeOnly{{k::TIFFDictionary, PropertySet{{k::TIFFMake, QStringLiteral("Quillcam")}}}};
    EXPECT_EQ(displayFields(makeOnly, "a.jpg", {}).photoDPIlab, "Quillcam");
}

TEST(DisplayRules, FullPhotoThenBarePhoto)
{
    // The size is shown in decimal megabytes: 2345678 / 1000000 rounds to 2.35, whereas dividing
    // by 1048576 would give 2.24.
    const FileFacts facts{QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7), Qt::LocalTime), 2'345'678};
    const DisplayFields full = displayFields(fullPhoto(), "IMG_0001.JPG", facts);
    EXPECT_EQ(full.photoNamelab, "IMG_0001.JPG");
    EXPECT_EQ(full.photoCreateDatelab, "2019-03-04 04:06:07 +0000"); // shown in UTC
    EXPECT_EQ(full.photoFileSizelab, "2.35 MB (2345678 bytes)");
    EXPECT_EQ(full.photoImageSizelab, "4032 x 3024");
    // This field and the next both show the digitised date, ending in 08, rather than the original
    // or TIFF date, which end in 07.
    EXPECT_EQ(full.photoModDatelab, "2019:03:04 05:06:08");
    EXPECT_EQ(full.cameraDatelab, "2019:03:04 05:06:08");
    EXPECT_EQ(full.titlelab, "Lake");
    EXPECT_EQ(full.artistlab, "Ann");
    EXPECT_EQ(full.imageDescrilab, "A lake");
    EXPECT_EQ(full.copyrightlab, "(c) Ann");
    EXPECT_EQ(full.commentslab, "first light");
    EXPECT_EQ(full.keywordslab, "water, dawn");
    EXPECT_EQ(full.gpsDatelab, "2019:03:04");
    EXPECT_EQ(full.gpsTimelab, "04:06:07");
    EXPECT_EQ(full.gpsAitlab, "12.345"); // a 32-bit value by its own shortest text
    EXPECT_EQ(full.gpsLatilab, "-33.5");

    // A second photo without any group: only the file facts remain.
    const FileFacts small{QDateTime(QDate(2020, 7, 1), QTime(0, 0), Qt::UTC), 0};
    const DisplayFields bare = displayFields(PropertySet{{k::PixelWidth, 8}, {k::PixelHeight, 6}}, "b.png", small);
    // Starting from empty fields and filling in three makes the comparison cover the whole
    // structure, so text left in another field fails it.
    DisplayFields expected;
    expected.photoNamelab = "b.png";
    expected.photoCreateDatelab = "2020-07-01 00:00:00 +0000";
    expected.photoImageSizelab = "8 x 6"; // and no size text for 0 bytes
    EXPECT_EQ(bare, expected);
    // The comparison above just says that the two differ. This loop names the field that should
    // have been empty.
    for (const auto &[name, text] : bare.entries()) {
        if (name != "photoNamelab" && name != "photoCreateDatelab" && name != "photoImageSizelab") {
            EXPECT_EQ(text, QString()) << name.toStdString();
        }
    }
    // The count is fixed, so adding or removing a display field means updating it.
    EXPECT_EQ(DisplayFields::widgetNames().size(), 20);
    EXPECT_EQ(full.text("keywordslab"), "water, dawn");
}

TEST(DisplayRules, ValueTexts)
{
    struct Case
    {
        QVariant value;
        const char *text;
    };
    // Floating-point numbers use the shortest text that reads back to the same value in their own
    // width, so 0.1f gives "0.1" and a third gives 16 digits. The byte array is given its length,
    // 9, to include two trailing zero bytes, which are dropped. Maps, the null marker and an
    // invalid value give empty text.
    const Case cases[] = {
        {QString("text"), "text"},
        {42, "42"},
        {qint64(-7), "-7"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1200.0, "1200"},
        {QVariant::fromValue(0.1f), "0.1"},
        {QVariant::fromValue(-0.0), "0"},
        {1e20, "1e+20"},
        {true, "1"},
        {QVariantList{"a", 3, 2.5}, "a, 3, 2.5"},
        {QStringList{"x", "y"}, "x, y"},
        {QVariantList{}, ""},
        {QByteArray("comment\0\0", 9), "comment"},
        {QVariantMap{{"a", 1}}, ""},
        {imageio::nullMarker(), ""},
        {QVariant(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fieldText(c.value), QString::fromUtf8(c.text));
    }
}

TEST(DisplayRules, AltitudeBelowSeaLevelShowsItsSign)
{
    // Stored as a positive altitude with reference 1; the editor field is signed, so saving the
    // panel unchanged keeps the photo below sea level.
    const auto altitudeText = [](const QVariant &altitude, const QVariant &ref) {
        // The reference is added just when it is valid, which lets the third case below test an
        // altitude without one.
        PropertySet gps{{k::GPSAltitude, altitude}};
        if (ref.isValid())
            gps.insert(k::GPSAltitudeRef, ref);
        return displayFields(PropertySet{{k::GPSDictionary, gps}}, "x.jpg", {}).gpsAitlab;
    };
    EXPECT_EQ(altitudeText(12.5, 1), "-12.5");
    EXPECT_EQ(altitudeText(12.5, 0), "12.5");
    EXPECT_EQ(altitudeText(12.5, {}), "12.5");
    // Zero with reference 1 would negate to -0, and the text must not show that sign.
    EXPECT_EQ(altitudeText(0.0, 1), "0");
}
