// Reading real files through the image library: fixtures made here with Qt and tagged with
// exiftool, which also serves as the independent reader.
#include "photo/PhotoDisplay.h"
#include "platform/files/FileDates.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace photo;
using testsupport::runTool;

// The zone is fixed during static initialisation, so it is in force before gtest starts the first
// test.
static const bool zonePinned = testsupport::pinTimeZone();

namespace {

// Returns an empty path when saving or tagging fails, which callers must check before use. The
// tags go to exiftool as they are, and with no tags exiftool is not run, leaving the file as Qt
// wrote it.
QString makeJpeg(const QTemporaryDir &dir, const QString &name, const QStringList &tags)
{
    const QString path = dir.filePath(name);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path, "JPEG"))
        return {};
    if (!tags.isEmpty()) {
        // Without -overwrite_original exiftool would leave a backup copy beside the picture.
        const auto r = runTool("exiftool", QStringList{"-q", "-overwrite_original"} + tags + QStringList{path});
        if (!r.ok())
            return {};
    }
    return path;
}

} // namespace

TEST(PhotoReading, FieldsMatchWhatExiftoolReads)
{
    QTemporaryDir dir;
    // Giving Keywords twice in one command adds two values to the list, which the display joins as
    // "water, dawn". The two dates differ by a second to show which one is used.
    const QString path = makeJpeg(dir, "IMG_0001.JPG",
                                  {"-Make=Maker", "-Model=Model 7", "-Artist=Ann", "-ImageDescription=A lake",
                                   "-Copyright=(c) Ann", "-UserComment=first light", "-DateTimeOriginal=2019:03:04 05:06:07",
                                   "-CreateDate=2019:03:04 05:06:08", "-LensMake=LensCo", "-LensModel=L 50",
                                   "-GPSLatitude=33.5", "-GPSLatitudeRef=S", "-GPSLongitude=151.25", "-GPSLongitudeRef=E",
                                   "-GPSAltitude=120", "-GPSDateStamp=2019:03:04", "-GPSTimeStamp=04:06:07",
                                   "-IPTC:ObjectName=Lake", "-IPTC:Keywords=water", "-IPTC:Keywords=dawn"});
    ASSERT_FALSE(path.isEmpty());
    const QJsonObject tags = testsupport::exiftoolTags(path);

    const PhotoDisplay d = displayPhoto(path, "IMG_0001.JPG");
    ASSERT_TRUE(d.shown()) << d.error.toStdString();
    const DisplayFields &f = d.fields;
    EXPECT_EQ(f.photoNamelab, "IMG_0001.JPG");
    EXPECT_EQ(f.photoImageSizelab, "64 x 48");
    // The expected text comes from exiftool's reading of the same file, so the tag names here also
    // fix which directory each field is read from.
    EXPECT_EQ(f.cameraMakelab, tags.value("IFD0:Make").toString());
    EXPECT_EQ(f.cameraModelab, tags.value("IFD0:Model").toString());
    EXPECT_EQ(f.artistlab, tags.value("IFD0:Artist").toString());
    EXPECT_EQ(f.imageDescrilab, tags.value("IFD0:ImageDescription").toString());
    EXPECT_EQ(f.copyrightlab, tags.value("IFD0:Copyright").toString());
    EXPECT_EQ(f.commentslab, tags.value("ExifIFD:UserComment").toString());
    EXPECT_EQ(f.cameraDatelab, tags.value("ExifIFD:CreateDate").toString());
    // Like cameraDatelab, this shows CreateDate and not DateTimeOriginal, which ends in 07.
    EXPECT_EQ(f.photoModDatelab, "2019:03:04 05:06:08");
    EXPECT_EQ(f.titlelab, tags.value("IPTC:ObjectName").toString());
    EXPECT_EQ(f.keywordslab, "water, dawn");
    EXPECT_EQ(f.gpsLatilab, "-33.5");
    EXPECT_EQ(f.gpsLongtlab, "151.25");
    EXPECT_EQ(f.gpsAitlab, "120");
    EXPECT_EQ(f.gpsDatelab, "2019:03:04");
    EXPECT_EQ(f.gpsTimelab, "04:06:07");
    EXPECT_TRUE(d.hasGPS);
    // 33.5 and 151.25 are whole degrees plus 30 and 15 minutes, so storing them as EXIF fractions
    // loses nothing and the exact comparison holds.
    EXPECT_DOUBLE_EQ(d.coords.latitude, -33.5);
    EXPECT_DOUBLE_EQ(d.coords.longitude, 151.25);

    // Qt decides the compressed size, so the byte count is taken from exiftool and the rounded
    // part of the text is left unchecked.
    const qint64 size = tags.value("System:FileSize").toInteger();
    EXPECT_TRUE(f.photoFileSizelab.endsWith(QStringLiteral(" (%1 bytes)").arg(size))) << f.photoFileSizelab.toStdString();
    // The creation time cannot be known in advance, so the expectation is built from the file's
    // own dates.
    EXPECT_EQ(f.photoCreateDatelab, creationDateText(files::FileDates::read(path)->creation));
}

TEST(PhotoReading, PhotoWithoutMetadataShowsOnlyFileFacts)
{
    QTemporaryDir dir;
    // Clearing all tags also removes anything Qt may have written when it saved the picture.
    const QString path = makeJpeg(dir, "plain.jpg", {"-all="});
    ASSERT_FALSE(path.isEmpty());
    const PhotoDisplay d = displayPhoto(path, "plain.jpg");
    ASSERT_TRUE(d.shown()) << d.error.toStdString();
    EXPECT_FALSE(d.hasGPS);
    EXPECT_EQ(d.fields.photoImageSizelab, "64 x 48");
    EXPECT_FALSE(d.fields.photoFileSizelab.isEmpty());
    for (const QString &name : {"titlelab", "artistlab", "cameraMakelab", "cameraModelab", "gpsLatilab", "photoDPIlab"})
        EXPECT_EQ(d.fields.text(name), QString()) << name.toStdString();
}

// Unreadable means the bytes could not be obtained, as for a missing file or a folder. NotAnImage
// means they were read but hold no picture.
TEST(PhotoReading, UnreadableAndNonImageFiles)
{
    QTemporaryDir dir;
    EXPECT_EQ(displayPhoto(dir.filePath("missing.jpg"), "missing.jpg").outcome, PhotoDisplay::Outcome::Unreadable);
    EXPECT_EQ(displayPhoto(dir.path(), "folder").outcome, PhotoDisplay::Outcome::Unreadable);
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("notes.jpg"), "just some text, not a picture"));
    // The name ends in .jpg, so this outcome shows that the content decides and not the extension.
    const PhotoDisplay text = displayPhoto(dir.filePath("notes.jpg"), "notes.jpg");
    EXPECT_EQ(text.outcome, PhotoDisplay::Outcome::NotAnImage);
    EXPECT_TRUE(text.properties.isEmpty());
    // An empty file can be opened and read, so it counts as not an image rather than as
    // unreadable.
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("empty.jpg"), {}));
    EXPECT_EQ(displayPhoto(dir.filePath("empty.jpg"), "empty.jpg").outcome, PhotoDisplay::Outcome::NotAnImage);
}
