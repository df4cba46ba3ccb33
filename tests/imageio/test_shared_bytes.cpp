// The rewrite shares a photo's bytes between the read buffer, the image source and the writer
// instead of copying them; a writer that edited them in place would corrupt the source it was given.
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"
#include "support/ImageFixtures.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keys = imageio::keys;

TEST(CliPhotoSharedBytes, WritingLeavesTheSourceBytesAsTheyWere)
{
    for (const char *format : {"jpg", "png", "tif"}) {
        SCOPED_TRACE(format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.") + QLatin1String(format));
        ASSERT_TRUE(testsupport::makeImage(path, format));
        ASSERT_TRUE(testsupport::exiftoolSet(path, {"-Artist=Ann", "-DateTimeOriginal=2019:03:04 05:06:07",
                                                    "-GPSLatitude=33.5", "-GPSLatitudeRef=S"}));
        const QByteArray original = testsupport::readAll(path);
        const QByteArray shared = original; // what the walk's read buffer holds
        auto source = imageio::ImageSource::createWithData(shared);
        ASSERT_TRUE(source);
        const imageio::PropertySet before = source->propertiesAtIndex(0);

        QByteArray out;
        auto destination = imageio::ImageDestination::createWithData(&out, source->type(), source->count());
        ASSERT_TRUE(destination);
        imageio::PropertySet tiff = imageio::subset(before, keys::TIFFDictionary);
        // Values of the same size: the edit a writer could make in place.
        tiff.insert(keys::TIFFArtist, QStringLiteral("Bob"));
        imageio::PropertySet exif = imageio::subset(before, keys::ExifDictionary);
        exif.insert(keys::ExifDateTimeOriginal, QStringLiteral("2020:01:01 00:00:00"));
        destination->setProperties({{keys::TIFFDictionary, tiff}});
        destination->addImageFromSource(*source, 0, {{keys::ExifDictionary, exif}});
        ASSERT_TRUE(destination->finalize());
        ASSERT_NE(out, original);

        EXPECT_EQ(shared, testsupport::readAll(path));
        EXPECT_EQ(source->data(), testsupport::readAll(path));
        // A second writer over the same source starts from the photo as it was.
        auto again = imageio::ImageSource::createWithData(source->data());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->propertiesAtIndex(0), before);
    }
}
