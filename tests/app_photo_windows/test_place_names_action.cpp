// Fill Place Names from GPS through the real menu: located photos get their place, the others are
// reported in the walk's summary.
#include "support/AppFixture.h"

// Both photos go through one menu run, so the same run has to write one file and skip the other
// without either outcome stopping the walk.
TEST_F(PhotoWindowTest, FillPlaceNamesWritesLocatedPhotosAndReportsTheOthers)
{
    const QString tokyo = datedPhoto(QStringLiteral("tokyo.jpg"), "2024:04:01 10:00:00");
    // EXIF keeps latitude and longitude without a sign and puts the hemisphere in the Ref tags, so
    // N and E are needed to place 35.689, 139.692 in Tokyo.
    ASSERT_TRUE(testsupport::exiftoolSet(tokyo, {"-GPSLatitude=35.689", "-GPSLatitudeRef=N", "-GPSLongitude=139.692",
                                                 "-GPSLongitudeRef=E"}));
    const QString unplaced = datedPhoto(QStringLiteral("unplaced.jpg"), "2024:04:01 10:00:00");
    auto app = launchWith({tokyo, unplaced});
    select(*app, {0, 1});
    trigger(*app, "fillPlacesMenuItem");
    settle();
    // The list is compared whole, so a copy of unplaced.jpg in the storage folder would fail here
    // as well.
    EXPECT_EQ(filesIn(storage), QStringList{QStringLiteral("tokyo.jpg")});
    const QJsonObject tags = testsupport::exiftoolTags(storage + QStringLiteral("/tokyo.jpg"));
    EXPECT_EQ(tags.value(QStringLiteral("IPTC:City")).toString(), QStringLiteral("Tokyo"));
    EXPECT_EQ(tags.value(QStringLiteral("XMP-photoshop:Country")).toString(), QStringLiteral("Japan"));
    // Adding the place must leave the capture time as datedPhoto set it.
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(), QStringLiteral("2024:04:01 10:00:00"));
    const QString status = widget<QLabel>(*app, "walkStatuslab")->text();
    EXPECT_TRUE(status.contains(QStringLiteral("1 file written")) && status.contains(QStringLiteral("1 skipped")))
        << status.toStdString();
}
