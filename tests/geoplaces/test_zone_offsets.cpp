// The UTC offsets the date commands write for a photo with a position, and the shift into a
// time zone; exiftool reads them back. The test programs run in Europe/Berlin.
#include "GeoFixture.h"

#include "photo/PhotoDisplay.h"
#include "platform/imageio/PropertyKeys.h"

#include <QFileInfo>
#include <QTimeZone>

using testsupport::CliRun;

TEST_F(GeoFixture, DatesWriteTheOffsetsOfThePhotosZoneAtEachDate)
{
    const QString newYork = photo(QStringLiteral("ny.jpg"), at(40.71, -74.0) + QStringList{QStringLiteral("-ExifVersion=0221")});
    const QString nowhere = photo(QStringLiteral("nowhere.jpg"),
                                  {QStringLiteral("-OffsetTimeOriginal=+09:00"), QStringLiteral("-ExifVersion=0232")});
    // Summer and winter dates of one photo: each gets the offset in force at its own date.
    const CliRun r = cli({QStringLiteral("dates"), QStringLiteral("--original"), QStringLiteral("2024:07:15 13:00:00"),
                          QStringLiteral("--digitized"), QStringLiteral("2024-12-15 13:00:00"), newYork, nowhere});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QJsonObject ny = testsupport::exiftoolTags(out(QStringLiteral("ny.jpg")));
    EXPECT_EQ(text(ny, "ExifIFD:DateTimeOriginal"), QStringLiteral("2024:07:15 13:00:00"));
    EXPECT_EQ(text(ny, "ExifIFD:OffsetTimeOriginal"), QStringLiteral("-04:00"));
    EXPECT_EQ(text(ny, "ExifIFD:OffsetTimeDigitized"), QStringLiteral("-05:00"));
    EXPECT_EQ(text(ny, "ExifIFD:OffsetTime"), QStringLiteral("-04:00")); // with ModifyDate = the original
    // EXIF 2.21 has no offset tags: the set now says 2.31, and exiftool finds nothing amiss.
    EXPECT_EQ(text(ny, "ExifIFD:ExifVersion"), QStringLiteral("0231"));
    EXPECT_FALSE(ny.contains("ExifTool:Warning")) << text(ny, "ExifTool:Warning").toStdString();
    // No position, no zone: the photo's own offset stays as it was, none is added.
    const QJsonObject other = testsupport::exiftoolTags(out(QStringLiteral("nowhere.jpg")));
    EXPECT_EQ(text(other, "ExifIFD:OffsetTimeOriginal"), QStringLiteral("+09:00"));
    EXPECT_FALSE(other.contains("ExifIFD:OffsetTimeDigitized"));
    EXPECT_FALSE(other.contains("ExifIFD:OffsetTime"));
    EXPECT_EQ(text(other, "ExifIFD:ExifVersion"), QStringLiteral("0232"));
}

TEST_F(GeoFixture, DatesInTheHourTheLocalClockSkipsStillGetThePhotosOffset)
{
    // 02:30 on 31 March 2024 does not exist in Berlin (the test's own zone), but it does in
    // Athens, whose clocks go forward half an hour later: there it is still winter time.
    const QString athens = photo(QStringLiteral("athens.jpg"), at(37.98, 23.73));
    const CliRun r = cli({QStringLiteral("dates"), QStringLiteral("--original"), QStringLiteral("2024:03:31 02:30:00"),
                          QStringLiteral("--digitized"), QStringLiteral("2024:03:31 04:30:00"), athens});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QJsonObject tags = testsupport::exiftoolTags(out(QStringLiteral("athens.jpg")));
    EXPECT_EQ(text(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2024:03:31 02:30:00"));
    EXPECT_EQ(text(tags, "ExifIFD:OffsetTimeOriginal"), QStringLiteral("+02:00"));
    EXPECT_EQ(text(tags, "ExifIFD:OffsetTimeDigitized"), QStringLiteral("+03:00"));
}

TEST_F(GeoFixture, BatchOffsetAcrossTheClockChangeWritesTheNewOffset)
{
    // Munich, the day before Berlin's clocks go forward; one day later it is summer time.
    const QString source = photo(QStringLiteral("m.jpg"), at(48.14, 11.58)
                                                       + QStringList{QStringLiteral("-DateTimeOriginal=2024:03:30 12:00:00"),
                                                                     QStringLiteral("-CreateDate=2024:03:30 12:00:00"),
                                                                     QStringLiteral("-OffsetTimeOriginal=+01:00")});
    const CliRun r = cli({QStringLiteral("batch-dates"), QStringLiteral("--offset"), QStringLiteral("+0,0,1,0,0,0"), source});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QJsonObject tags = testsupport::exiftoolTags(out(QStringLiteral("m.jpg")));
    // A fixed 86400 s in local (Berlin) time lands at 13:00 on the far side of the change.
    EXPECT_EQ(text(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2024:03:31 13:00:00"));
    EXPECT_EQ(text(tags, "ExifIFD:OffsetTimeOriginal"), QStringLiteral("+02:00"));
    EXPECT_EQ(text(tags, "ExifIFD:OffsetTimeDigitized"), QStringLiteral("+02:00"));
}

TEST_F(GeoFixture, ShiftIntoZoneMovesHomeClockTimesToLocalTime)
{
    // A camera left on Brisbane time (UTC+10, no daylight saving) in Chicago's summer (UTC-5):
    // 10:30 on the camera is 19:30 the day before in Chicago.
    const QStringList dated{QStringLiteral("-DateTimeOriginal=2024:07:02 10:30:00"),
                            QStringLiteral("-CreateDate=2024:07:02 10:30:05"), QStringLiteral("-ModifyDate=2024:07:02 11:00:00")};
    const QString trip = photo(QStringLiteral("trip.jpg"), dated);
    const QStringList shift{QStringLiteral("batch-dates"), QStringLiteral("--into-zone"), QStringLiteral("America/Chicago"),
                            QStringLiteral("--clock-zone"), QStringLiteral("Australia/Brisbane")};
    const CliRun r = cli(shift + QStringList{trip});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QString output = out(QStringLiteral("trip.jpg"));
    const QJsonObject tags = testsupport::exiftoolTags(output);
    EXPECT_EQ(text(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2024:07:01 19:30:00"));
    EXPECT_EQ(text(tags, "ExifIFD:CreateDate"), QStringLiteral("2024:07:01 19:30:05"));
    EXPECT_EQ(text(tags, "IFD0:ModifyDate"), QStringLiteral("2024:07:01 20:00:00"));
    EXPECT_EQ(text(tags, "ExifIFD:OffsetTimeOriginal"), QStringLiteral("-05:00"));
    EXPECT_EQ(text(tags, "ExifIFD:OffsetTimeDigitized"), QStringLiteral("-05:00"));
    EXPECT_EQ(text(tags, "ExifIFD:OffsetTime"), QStringLiteral("-05:00"));
    // The moment itself did not change: the output's file date is 00:30 UTC on 2 July.
    EXPECT_EQ(QFileInfo(output).lastModified().toUTC(), QDateTime(QDate(2024, 7, 2), QTime(0, 30, 5), Qt::UTC));

    // The output now says its clock's offset: shifting it again into the same zone changes no date.
    const QString again = workspace.filePath(QStringLiteral("again"));
    ASSERT_TRUE(QDir().mkpath(again));
    ASSERT_TRUE(QFile::copy(output, again + QStringLiteral("/trip.jpg")));
    const CliRun second = cli(shift + QStringList{again + QStringLiteral("/trip.jpg")});
    ASSERT_EQ(second.exitCode, 0) << second.errText().toStdString();
    // (Same storage folder: the second output replaces the first.)
    EXPECT_EQ(text(testsupport::exiftoolTags(output), "ExifIFD:DateTimeOriginal"), QStringLiteral("2024:07:01 19:30:00"));
}

TEST_F(GeoFixture, ShiftIntoZoneRefusesUnknownZonesAndSkipsUndatedPhotos)
{
    const QString undated = photo(QStringLiteral("u.jpg"), {QStringLiteral("-Make=Acme")});
    const CliRun bad = cli({QStringLiteral("batch-dates"), QStringLiteral("--into-zone"), QStringLiteral("Mars/Olympus"), undated});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.errText().contains(QStringLiteral("Mars/Olympus: no such time zone")));
    const CliRun r = cli({QStringLiteral("batch-dates"), QStringLiteral("--into-zone"), QStringLiteral("Asia/Tokyo"), undated});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errText().contains(QStringLiteral("has no capture date to shift"))) << r.errText().toStdString();
    EXPECT_TRUE(workspace.storageEntries().isEmpty());
}

TEST(CaptureTimeDisplay, ShowsTheOffsetBesideTheDigitizedDate)
{
    namespace k = imageio::keys;
    const auto shown = [](const QVariantMap &exif) {
        return photo::displayFields(imageio::PropertySet{{k::ExifDictionary, exif}}, QStringLiteral("a.jpg"), {});
    };
    const QString date = QStringLiteral("2024:07:15 13:00:00");
    photo::DisplayFields f = shown({{k::ExifDateTimeDigitized, date}, {k::ExifOffsetTimeDigitized, QStringLiteral("-04:00")}});
    EXPECT_EQ(f.photoModDatelab, QStringLiteral("2024:07:15 13:00:00 -04:00"));
    EXPECT_EQ(f.cameraDatelab, date); // the field the editor writes back stays bare
    // The original's offset stands for the digitized date only when the two dates agree.
    f = shown({{k::ExifDateTimeDigitized, date}, {k::ExifDateTimeOriginal, date}, {k::ExifOffsetTimeOriginal, QStringLiteral("+09:00")}});
    EXPECT_EQ(f.photoModDatelab, QStringLiteral("2024:07:15 13:00:00 +09:00"));
    f = shown({{k::ExifDateTimeDigitized, date}, {k::ExifDateTimeOriginal, QStringLiteral("2024:07:15 12:00:00")},
               {k::ExifOffsetTimeOriginal, QStringLiteral("+09:00")}});
    EXPECT_EQ(f.photoModDatelab, date);
    EXPECT_TRUE(shown({{k::ExifOffsetTimeDigitized, QStringLiteral("+01:00")}}).photoModDatelab.isEmpty());
}
