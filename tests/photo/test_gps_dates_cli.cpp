// The gps and batch-dates commands of the built lumetag-cli; exiftool reads what they wrote.
#include "GpsBatchFixture.h"


#include "support/CliRunner.h"

using testsupport::CliRun;
using testsupport::runCli;

TEST_F(GpsBatchFixture, CliGpsWritesTheSetOrRefusesTheValue)
{
    const QString source = photo(QStringLiteral("IMG_1.JPG"), {QStringLiteral("-Make=Acme")});
    // A latitude of 91 lies just past the limit of 90, so the command must stop with exit code 2
    // before any output exists.
    const CliRun refused = runCli({"--storage", storage, "gps", "--lat", "91", "--lon", "0", "--alt", "0", "--date",
                                   "2020:01:02", "--time", "03:04:05", source});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.errText().contains(QStringLiteral("Invalid latitude"))) << refused.errText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out("IMG_1.JPG"))) << "nothing written";

    // The same source goes through again with valid values. The minus on -33.8688 turns into the
    // reference S, and an altitude of -5 into reference 1.
    const CliRun r = runCli({"--storage", storage, "gps", "--lat", "-33.8688", "--lon", "151.2093", "--alt", "-5",
                             "--date", "2020:01:02", "--time", "03:04:05", source});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_EQ(r.outText(), out("IMG_1.JPG") + QLatin1Char('\n'));
    const QJsonObject tags = testsupport::exiftoolTags(out("IMG_1.JPG"));
    EXPECT_EQ(tagText(tags, "GPS:GPSLatitudeRef"), QStringLiteral("S"));
    EXPECT_EQ(tagText(tags, "GPS:GPSLongitudeRef"), QStringLiteral("E"));
    EXPECT_EQ(tags.value("GPS:GPSAltitudeRef").toInt(), 1);
    // The typed date and time also become the modification time of the output.
    EXPECT_EQ(QFileInfo(out("IMG_1.JPG")).lastModified(), localTime(2020, 1, 2, 3, 4, 5));
}

TEST_F(GpsBatchFixture, CliBatchDatesShiftsAndReportsSkips)
{
    const QString source = photo(QStringLiteral("a.jpg"), {QStringLiteral("-CreateDate=2020:01:01 23:30:00")});
    const QString text = sources + QStringLiteral("/b.jpg");
    ASSERT_TRUE(testsupport::writeAll(text, "not a picture"));

    // The first offset field is years, and 69 is one above its limit of 68.
    const CliRun refused = runCli({"--storage", storage, "batch-dates", "--offset", "69,0,0,0,0,0", source});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.errText().contains(QStringLiteral("The years field can hold at most 68."))) << refused.errText().toStdString();

    // The fourth field is hours, so 23:30:00 on 1 January plus one hour ends at 00:30:00 on 2
    // January. The text file cannot be shifted, but it does not stop the photo: the written path
    // goes to standard output, the skipped one to standard error, and the exit code is 1.
    const CliRun r = runCli({"--storage", storage, "batch-dates", "--offset", "+0,0,0,1,0,0", source, text});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), out("a.jpg") + QLatin1Char('\n'));
    EXPECT_TRUE(r.errText().contains(QStringLiteral("lumetag-cli: ") + text + QStringLiteral(": "))) << r.errText().toStdString();
    EXPECT_EQ(tagText(testsupport::exiftoolTags(out("a.jpg")), "ExifIFD:DateTimeOriginal"), QStringLiteral("2020:01:02 00:30:00"));
}
