// Runs the built lumetag-cli on photos made and tagged here; exiftool is the independent reader.
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/CliRunner.h"

using testsupport::CliRun;
using testsupport::runCli;

using testsupport::runTool;

// The initializer runs before main, so the call is made before any test tags a photo or starts the
// program. The variable only gives the call a place to run.
static const bool zonePinned = testsupport::pinTimeZone();

namespace {

// Gives the path of a new 40 x 30 photo, or an empty string if saving or tagging failed, so
// callers must check it before use.
QString taggedJpeg(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    if (!image.save(path, "JPEG"))
        return {};
    // "-overwrite_original" keeps exiftool from leaving a backup copy in the folder. The two dates
    // differ by one second, so a mix-up of them shows in the comparisons.
    const auto r = runTool("exiftool", {"-q", "-overwrite_original", "-Make=Maker", "-Model=Model 7", "-Artist=Ann",
                                        "-CreateDate=2019:03:04 05:06:08", "-DateTimeOriginal=2019:03:04 05:06:07",
                                        "-GPSLatitude=33.5", "-GPSLatitudeRef=S", "-GPSLongitude=151.25",
                                        "-GPSLongitudeRef=W", "-GPSAltitude=120", "-ISO=640",
                                        "-IPTC:Keywords=water", "-IPTC:Keywords=dawn", "-IPTC:ObjectName=Lake", path});
    return r.ok() ? path : QString();
}

} // namespace

TEST(CliShow, PrintsPropertiesAndDisplayFieldsAsExiftoolReadsThem)
{
    QTemporaryDir dir;
    const QString path = taggedJpeg(dir, "IMG_0001.JPG");
    ASSERT_FALSE(path.isEmpty());
    // Read only after tagging. Most properties are compared with what exiftool reads back, not
    // with the values passed to it, so a difference in notation is not mistaken for a wrong value.
    const QJsonObject tags = testsupport::exiftoolTags(path);

    const CliRun r = runCli({"show", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QJsonArray array = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(array.size(), 1) << r.out.toStdString();
    const QJsonObject entry = array.at(0).toObject();
    EXPECT_EQ(entry.value("path").toString(), path);

    const QJsonObject props = entry.value("properties").toObject();
    EXPECT_EQ(props.value("PixelWidth").toInteger(), tags.value("File:ImageWidth").toInteger());
    EXPECT_EQ(props.value("PixelHeight").toInteger(), tags.value("File:ImageHeight").toInteger());
    const QJsonObject tiff = props.value("{TIFF}").toObject();
    EXPECT_EQ(tiff.value("Make").toString(), tags.value("IFD0:Make").toString());
    EXPECT_EQ(tiff.value("Model").toString(), tags.value("IFD0:Model").toString());
    const QJsonObject exif = props.value("{Exif}").toObject();
    EXPECT_EQ(exif.value("DateTimeDigitized").toString(), tags.value("ExifIFD:CreateDate").toString());
    EXPECT_EQ(exif.value("DateTimeOriginal").toString(), tags.value("ExifIFD:DateTimeOriginal").toString());
    // The property is an array even for one value: an ISO of 640 is expected as [640].
    EXPECT_EQ(exif.value("ISOSpeedRatings").toArray(), QJsonArray{tags.value("ExifIFD:ISO").toInt()});
    const QJsonObject gps = props.value("{GPS}").toObject();
    // The property holds the bare magnitude, 33.5, and LatitudeRef the hemisphere, so a sign in
    // exiftool's number is dropped first.
    EXPECT_DOUBLE_EQ(gps.value("Latitude").toDouble(), std::abs(tags.value("GPS:GPSLatitude").toDouble()));
    EXPECT_EQ(gps.value("LatitudeRef").toString(), tags.value("GPS:GPSLatitudeRef").toString());
    EXPECT_DOUBLE_EQ(gps.value("Altitude").toDouble(), tags.value("GPS:GPSAltitude").toDouble());
    // Both keywords must survive as separate entries, in the order they were written.
    EXPECT_EQ(props.value("{IPTC}").toObject().value("Keywords").toArray(), (QJsonArray{"water", "dawn"}));

    const QJsonObject display = entry.value("display").toObject();
    // Pins the number of fields, since the checks below look at only some of them; a field added
    // to the output has to be counted here.
    EXPECT_EQ(display.size(), 20);
    EXPECT_EQ(display.value("photoNamelab").toString(), "IMG_0001.JPG");
    EXPECT_EQ(display.value("photoImageSizelab").toString(), "40 x 30");
    EXPECT_EQ(display.value("cameraMakelab").toString(), "Maker");
    EXPECT_EQ(display.value("photoDPIlab").toString(), "Model 7");
    // Ends in 08, so this is the CreateDate; DateTimeOriginal ends in 07.
    EXPECT_EQ(display.value("cameraDatelab").toString(), "2019:03:04 05:06:08");
    // Unlike the properties, the display fields fold the hemisphere into the sign: 33.5 with S
    // becomes -33.5, and 151.25 with W becomes -151.25.
    EXPECT_EQ(display.value("gpsLatilab").toString(), "-33.5");
    EXPECT_EQ(display.value("gpsLongtlab").toString(), "-151.25");
    EXPECT_EQ(display.value("gpsAitlab").toString(), "120");
    EXPECT_EQ(display.value("keywordslab").toString(), "water, dawn");
    EXPECT_EQ(display.value("titlelab").toString(), "Lake");
    EXPECT_EQ(display.value("commentslab").toString(), "");
    // Only the exact byte count at the end is compared; the text in front of it is left open.
    EXPECT_TRUE(display.value("photoFileSizelab").toString().endsWith(
        QStringLiteral(" (%1 bytes)").arg(tags.value("System:FileSize").toInteger())));
    EXPECT_TRUE(display.value("photoCreateDatelab").toString().endsWith(" +0000"));
}

TEST(CliShow, SkipsWhatItCannotReadAndPrintsTheRest)
{
    QTemporaryDir dir;
    const QString good = taggedJpeg(dir, "good.jpg");
    ASSERT_FALSE(good.isEmpty());
    const QString missing = dir.filePath("missing.jpg");
    // The name looks like a photo's, so the file has to be refused for its content.
    const QString text = dir.filePath("notes.jpg");
    ASSERT_TRUE(testsupport::writeAll(text, "not a picture"));

    // The readable photo stands between the two bad files, which shows that a failure neither
    // stops the run nor hides later files.
    const CliRun r = runCli({"show", missing, good, "--", text});
    // One skipped file is enough for exit code 1, even though the good photo was printed.
    EXPECT_EQ(r.exitCode, 1);
    const QJsonArray array = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(array.size(), 1) << r.out.toStdString();
    EXPECT_EQ(array.at(0).toObject().value("path").toString(), good);
    const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    // One line for each skipped file, in the order of the command line: the missing file first,
    // then the text file.
    ASSERT_EQ(lines.size(), 2) << r.err.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith("lumetag-cli: " + missing + ": ")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("lumetag-cli: " + text + ": ")) << lines.at(1).toStdString();
}

TEST(CliUsage, ExitCodesAndHelp)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    // Three outcomes are told apart: 2 for a command line that cannot be used, 1 for a valid one
    // whose file cannot be read, and 0 for help, with or without a command.
    const Case cases[] = {
        {{}, 2},
        {{"no-such-command", "a.jpg"}, 2},
        {{"show"}, 2},                       // no FILE
        {{"show", "--nope", "a.jpg"}, 2},
        {{"--storage"}, 2},
        {{"--bogus", "show", "a.jpg"}, 2},
        {{"--help"}, 0},
        {{"show", "--help"}, 0},
        {{"show", "/nonexistent/a.jpg"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun r = runCli(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // Only usage errors are held to the prefix here; for the other codes the exit code alone
        // is checked.
        if (c.exitCode == 2)
            EXPECT_TRUE(r.err.startsWith("lumetag-cli: ")) << r.err.toStdString();
    }
    // Help that was asked for goes to standard output, not to the error stream.
    const CliRun help = runCli({"show", "--help"});
    EXPECT_TRUE(help.out.contains("Usage: lumetag-cli [--storage DIR] show")) << help.out.toStdString();
    EXPECT_TRUE(runCli({"--help"}).out.contains("show"));
}
