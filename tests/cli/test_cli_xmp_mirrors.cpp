// The dates and the position a photo's XMP restates follow the EXIF edits of the built lumetag-cli:
// exiftool reads the same values from both, and every other tag as it was.
#include "support/PinnedTimeZone.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "support/CliRunner.h"
#include "support/StorageWorkspace.h"

using testsupport::CliRun;
using testsupport::runCli;
using testsupport::runTool;

static const bool zonePinned = testsupport::pinTimeZone();

namespace {

// The tags that describe the photo (not the file and its layout, nor exiftool's own derived ones).
QJsonObject photoTags(const QString &path)
{
    QJsonObject tags = testsupport::exiftoolTags(path, {"-a"});
    for (const QString &key : tags.keys())
        if (key.startsWith("System:") || key.startsWith("File:") || key.startsWith("ExifTool:")
            || key.startsWith("Composite:") || key.startsWith("QuickTime:MediaData") || key == "SourceFile"
            || key == "XMP-x:XMPToolkit")
            tags.remove(key);
    return tags;
}

// Where the XMP has a mirror, it holds what the EXIF holds: the signed coordinate, the date with
// the offset the EXIF gives it.
void expectXmpAgreesWithExif(const QJsonObject &tags)
{
    const auto signedCoordinate = [&](const char *value, const char *ref, const char *negative) {
        const double v = tags.value(value).toDouble();
        return tags.value(ref).toString() == QLatin1String(negative) ? -v : v;
    };
    if (tags.contains("XMP-exif:GPSLatitude"))
        EXPECT_NEAR(tags.value("XMP-exif:GPSLatitude").toDouble(),
                    signedCoordinate("GPS:GPSLatitude", "GPS:GPSLatitudeRef", "S"), 1e-9);
    if (tags.contains("XMP-exif:GPSLongitude"))
        EXPECT_NEAR(tags.value("XMP-exif:GPSLongitude").toDouble(),
                    signedCoordinate("GPS:GPSLongitude", "GPS:GPSLongitudeRef", "W"), 1e-9);
    if (tags.contains("XMP-exif:GPSAltitude"))
        EXPECT_DOUBLE_EQ(tags.value("XMP-exif:GPSAltitude").toDouble(), tags.value("GPS:GPSAltitude").toDouble());
    if (tags.contains("XMP-exif:GPSAltitudeRef"))
        EXPECT_EQ(tags.value("XMP-exif:GPSAltitudeRef").toInt(), tags.value("GPS:GPSAltitudeRef").toInt());
    const auto withOffset = [&](const char *date, const char *offset) {
        return tags.value(date).toString() + tags.value(offset).toString();
    };
    const struct
    {
        const char *xmp, *date, *offset;
    } dates[] = {
        {"XMP-exif:DateTimeOriginal", "ExifIFD:DateTimeOriginal", "ExifIFD:OffsetTimeOriginal"},
        {"XMP-photoshop:DateCreated", "ExifIFD:DateTimeOriginal", "ExifIFD:OffsetTimeOriginal"},
        {"XMP-xmp:CreateDate", "ExifIFD:CreateDate", "ExifIFD:OffsetTimeDigitized"},
        {"XMP-xmp:ModifyDate", "IFD0:ModifyDate", "ExifIFD:OffsetTime"},
    };
    for (const auto &d : dates)
        if (tags.contains(d.xmp))
            EXPECT_EQ(tags.value(d.xmp).toString(), withOffset(d.date, d.offset)) << d.xmp;
}

// The tags whose value differs between the two sets, or that only one of them has.
QStringList differences(const QJsonObject &a, const QJsonObject &b)
{
    QStringList out;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    for (const QString &key : keys)
        if (a.value(key) != b.value(key))
            out << key;
    return out;
}

bool changedByTheOperation(const QString &key, const QStringList &changes)
{
    for (const QString &c : changes)
        if (c.endsWith(u':') ? key.startsWith(c) : key == c)
            return true;
    return false;
}

struct Case
{
    const char *name;
    QStringList arguments; // the source path follows
    QStringList changes;   // the tags (or groups, ending in ':') the operation may change
    QStringList xmpChanged; // the mirrors that must have new values
    bool template_ = false; // write a template with the arguments, then apply it
};

// Runs each case on the source and checks its output.
void runCases(const QString &source, const QList<Case> &cases)
{
    const QJsonObject before = photoTags(source);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::StorageWorkspace ws;
        const QString output = ws.output(QFileInfo(source).fileName());
        if (c.template_) {
            const CliRun made = runCli(QStringList{"--storage", ws.storage(), "template"} + c.arguments + QStringList{source});
            ASSERT_EQ(made.exitCode, 0) << made.errText().toStdString();
            const QString plist = ws.filePath("template.plist");
            ASSERT_TRUE(QFile::rename(ws.output("templatefile.plist"), plist));
            const CliRun r = runCli({"--storage", ws.storage(), "apply", "template", plist, source});
            ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
        } else {
            const CliRun r = runCli(QStringList{"--storage", ws.storage()} + c.arguments + QStringList{source});
            ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
        }
        const QJsonObject after = photoTags(output);
        expectXmpAgreesWithExif(after);
        for (const QString &key : c.xmpChanged)
            EXPECT_NE(after.value(key), before.value(key)) << key.toStdString() << " kept its old value";
        for (const QString &key : differences(before, after))
            EXPECT_TRUE(changedByTheOperation(key, c.changes))
                << key.toStdString() << ": " << before.value(key).toVariant().toString().toStdString() << " -> "
                << after.value(key).toVariant().toString().toStdString();
        const auto validation = [](const QString &path) {
            return testsupport::exiftoolTags(path, {"-validate", "-warning", "-a"});
        };
        EXPECT_EQ(validation(output).value("ExifTool:Validate"), validation(source).value("ExifTool:Validate"));
    }
}

const QStringList gpsChanges{"GPS:", "XMP-exif:GPSLatitude", "XMP-exif:GPSLongitude", "XMP-exif:GPSAltitude",
                             "XMP-exif:GPSAltitudeRef"};
const QStringList dateChanges{"ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate", "ExifIFD:OffsetTime",
                              "ExifIFD:OffsetTimeOriginal", "ExifIFD:OffsetTimeDigitized", "IFD0:ModifyDate",
                              "XMP-exif:DateTimeOriginal", "XMP-photoshop:DateCreated", "XMP-xmp:CreateDate"};

// A photo whose XMP restates some of its EXIF: both coordinates and the altitude, the original date
// twice, the digitized date; not the GPS time nor the modification date, which must not appear.
bool addMirroredTags(const QString &plain, const QString &path)
{
    return runTool("exiftool", {"-q", "-DateTimeOriginal=2019:03:04 05:06:07", "-CreateDate=2019:03:04 05:06:08",
                                "-OffsetTimeOriginal=+01:00", "-GPSLatitude=33.5", "-GPSLatitudeRef=S",
                                "-GPSLongitude=151.25", "-GPSLongitudeRef=E", "-GPSAltitude=120", "-GPSAltitudeRef=0",
                                "-GPSDateStamp=2019:03:04", "-GPSTimeStamp=04:06:07", "-Artist=Ann",
                                "-XMP-exif:GPSLatitude=-33.5", "-XMP-exif:GPSLongitude=151.25",
                                "-XMP-exif:GPSAltitude=120", "-XMP-exif:GPSAltitudeRef=0",
                                "-XMP-exif:DateTimeOriginal=2019:03:04 05:06:07+01:00",
                                "-XMP-photoshop:DateCreated=2019:03:04 05:06:07+01:00",
                                "-XMP-xmp:CreateDate=2019:03:04 05:06:08", "-IPTC:ObjectName=Harbour", "-XMP-dc:Title=Harbour",
                                "-o", path, plain})
        .ok();
}

} // namespace

// Each edit of a position or a date rewrites the XMP mirrors of what it changed and leaves every
// other tag, the mirrors of values it did not change among them, as they were.
TEST(CliXmpMirrors, GpsAndDateEditsRewriteTheirXmpMirrorsOnly)
{
    ASSERT_TRUE(zonePinned);
    const QTemporaryDir dir;
    const QString plain = dir.filePath("plain.jpg"), source = dir.filePath("IMG_1.JPG");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(plain, "JPEG"));
    ASSERT_TRUE(addMirroredTags(plain, source));
    const QStringList both = gpsChanges + dateChanges;
    runCases(source,
             {
                 {"gps",
                  {"gps", "--lat", "52.507", "--lon", "-0.1", "--alt", "-12.5", "--date", "2021:03:04", "--time", "05:06:07"},
                  gpsChanges,
                  {"XMP-exif:GPSLatitude", "XMP-exif:GPSLongitude", "XMP-exif:GPSAltitude", "XMP-exif:GPSAltitudeRef"}},
                 {"dates",
                  {"dates", "--original", "2021:07:04 18:30:15", "--digitized", "2021:07:04 18:30:16"},
                  dateChanges,
                  {"XMP-exif:DateTimeOriginal", "XMP-photoshop:DateCreated", "XMP-xmp:CreateDate"}},
                 {"batch-dates",
                  {"batch-dates", "--offset", "+0,0,0,1,0,0"},
                  dateChanges,
                  {"XMP-exif:DateTimeOriginal", "XMP-photoshop:DateCreated", "XMP-xmp:CreateDate"}},
                 {"edit", {"edit", "--lat", "10.25", "--camera-date", "2022:01:02 03:04:05"}, both,
                  {"XMP-exif:GPSLatitude", "XMP-exif:DateTimeOriginal", "XMP-xmp:CreateDate"}},
                 {"template", {"--lon", "-20.5"}, both + QStringList{"IFD0:", "ExifIFD:", "IPTC:"}, {"XMP-exif:GPSLongitude"},
                  true},
             });
}

// A title and description only the XMP holds are not in the editor's fields, so a template made
// from such a photo carries them empty. Applied, those empty fields are no new values: the XMP
// keeps its title and description (they were emptied, with exit 0).
TEST(CliXmpMirrors, ATemplateWithEmptyFieldsLeavesTheTitleOnlyTheXmpHolds)
{
    const QTemporaryDir dir;
    const QString plain = dir.filePath("plain.jpg"), source = dir.filePath("IMG_2.JPG");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(plain, "JPEG"));
    ASSERT_TRUE(runTool("exiftool", {"-q", "-XMP-dc:Title=Only in XMP", "-XMP-dc:Description=XMP text",
                                     "-DateTimeOriginal=2019:03:04 05:06:07", "-o", source, plain})
                    .ok());
    testsupport::StorageWorkspace ws;
    const CliRun made = runCli({"--storage", ws.storage(), "template", source});
    ASSERT_EQ(made.exitCode, 0) << made.errText().toStdString();
    const QString plist = ws.filePath("template.plist");
    ASSERT_TRUE(QFile::rename(ws.output("templatefile.plist"), plist));
    const CliRun r = runCli({"--storage", ws.storage(), "apply", "template", plist, source});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QJsonObject after = photoTags(ws.output("IMG_2.JPG"));
    EXPECT_EQ(after.value("XMP-dc:Title").toString(), "Only in XMP");
    EXPECT_EQ(after.value("XMP-dc:Description").toString(), "XMP text");
}

// A HEIC keeps its XMP in an item of its own; the same rule holds there.
TEST(CliXmpMirrors, AHeicGpsEditRewritesItsXmpMirrors)
{
    if (QStandardPaths::findExecutable("heif-enc").isEmpty())
        GTEST_SKIP() << "heif-enc missing (scripts/setup installs it)";
    const QTemporaryDir dir;
    const QString png = dir.filePath("pic.png"), plain = dir.filePath("plain.heic"), source = dir.filePath("pic.heic");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(png));
    ASSERT_TRUE(runTool("heif-enc", {png, "-o", plain}).ok());
    ASSERT_TRUE(addMirroredTags(plain, source));
    runCases(source, {{"gps",
                       {"gps", "--lat", "-1.5", "--lon", "2.25", "--alt", "3", "--date", "2021:03:04", "--time", "05:06:07"},
                       gpsChanges,
                       {"XMP-exif:GPSLatitude", "XMP-exif:GPSLongitude", "XMP-exif:GPSAltitude"}}});
}
