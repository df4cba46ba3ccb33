// Runs the built lumetag-cli photo commands on photos made and tagged here; exiftool reads the results.
#include "support/ImageFixtures.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"
#include "support/SpecialFiles.h"
#include "support/Tools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/CliRunner.h"
#include "support/StorageWorkspace.h"

using testsupport::CliRun;
using testsupport::runCli;

using testsupport::exiftoolTags;
using testsupport::runTool;
using testsupport::sha256Of;

static const bool zonePinned = testsupport::pinTimeZone();

namespace {

QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// A small JPEG with EXIF, GPS, TIFF and IPTC entries; tagged once per artist, then copied.
QByteArray taggedBytes(const QString &artist)
{
    static QHash<QString, QByteArray> made;
    if (!made.contains(artist)) {
        const QTemporaryDir dir;
        const QString path = dir.filePath("seed.jpg");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        if (!image.save(path, "JPEG"))
            return {};
        const auto r = runTool("exiftool", {"-q", "-overwrite_original", "-Make=Maker", "-Model=Model 7", "-Artist=" + artist,
                                            "-ImageDescription=Shore", "-DateTimeOriginal=2019:03:04 05:06:07",
                                            "-CreateDate=2019:03:04 05:06:08", "-ISO=640", "-GPSLatitude=33.5",
                                            "-GPSLatitudeRef=S", "-GPSLongitude=151.25", "-GPSLongitudeRef=W",
                                            "-GPSAltitude=120", "-IPTC:ObjectName=Lake", "-IPTC:Keywords=water", path});
        if (!r.ok())
            return {};
        made.insert(artist, testsupport::readAll(path));
    }
    return made.value(artist);
}

// The tagged JPEG at folder/name, its modification date set to a known time.
QString taggedJpeg(const QString &folder, const QString &name, const QString &artist = QStringLiteral("Ann"))
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    const QByteArray bytes = taggedBytes(artist);
    if (bytes.isEmpty() || !testsupport::writeAll(path, bytes))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(local(2018, 7, 1, 12, 0, 0), QFileDevice::FileModificationTime))
        return {};
    return path;
}

// The tags that say something about the photo, without the ones that describe the file itself.
QJsonObject photoTags(const QString &path)
{
    QJsonObject tags = exiftoolTags(path);
    for (const QString &key : tags.keys()) {
        if (key.startsWith("System:") || key.startsWith("File:") || key.startsWith("ExifTool:")
            || key == "SourceFile" || key == "File:CurrentIPTCDigest")
            tags.remove(key);
    }
    return tags;
}

// The storage folder is left to the command to make.
struct Workspace : testsupport::StorageWorkspace
{
    Workspace()
        : StorageWorkspace(Storage::Missing)
    {
    }
};

} // namespace

// Each removal drops its sets and keeps the others; the source stays as it was.
TEST(CliPhotoStrip, EachRemovalDropsItsSetsOnly)
{
    struct Case
    {
        const char *what;
        bool exif, gps, iptc, tiff;
    };
    const Case cases[] = {
        {"exif", false, true, true, true},   {"gps", true, false, true, true},
        {"iptc", true, true, false, true},   {"exif+gps", false, false, true, true},
        {"all", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Workspace ws;
        const QString source = taggedJpeg(ws.sources(), "IMG_0001.JPG");
        ASSERT_FALSE(source.isEmpty());
        const QByteArray before = sha256Of(source);

        const CliRun r = runCli({"--storage", ws.storage(), "strip", c.what, source});
        ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
        EXPECT_EQ(r.outLines(), QStringList{ws.output("IMG_0001.JPG")});
        EXPECT_EQ(sha256Of(source), before);

        const QJsonObject tags = exiftoolTags(ws.output("IMG_0001.JPG"));
        EXPECT_EQ(tags.contains("ExifIFD:DateTimeOriginal"), c.exif);
        EXPECT_EQ(tags.contains("ExifIFD:ISO"), c.exif);
        EXPECT_EQ(tags.contains("GPS:GPSLatitude"), c.gps);
        EXPECT_EQ(tags.contains("IPTC:ObjectName"), c.iptc);
        EXPECT_EQ(tags.contains("IFD0:Make"), c.tiff);
        EXPECT_EQ(tags.value("File:ImageWidth").toInt(), 40);
        EXPECT_EQ(tags.value("File:ImageHeight").toInt(), 30);
    }
}

// The date commands write the typed date (either form) into the EXIF and TIFF dates or the file dates.
TEST(CliPhotoDates, DatesLandInExifAndFileDates)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        QString exifOriginal; // "" when the bytes must be the source's
        QString exifDigitized;
        QDateTime modified;
    };
    const Case cases[] = {
        {"dash form", {"dates", "--original", "2019-03-04 05:06:07", "--digitized", "2019-03-04 05:06:07"},
         "2019:03:04 05:06:07", "2019:03:04 05:06:07", local(2019, 3, 4, 5, 6, 7)},
        {"colon form, digitized differs",
         {"dates", "--original", "2021:05:06 07:08:09", "--digitized", "2021:05:06 07:08:10"},
         "2021:05:06 07:08:09", "2021:05:06 07:08:10", local(2021, 5, 6, 7, 8, 9)},
        // Without options the fields hold the first photo's own dates.
        {"dates not given", {"dates"}, "2019:03:04 05:06:07", "2019:03:04 05:06:08", local(2019, 3, 4, 5, 6, 7)},
        {"file dates", {"file-dates", "--date", "2020-01-02 03:04:05"}, "", "", local(2020, 1, 2, 3, 4, 5)},
        {"exif to file", {"copy", "exif-to-file"}, "", "", local(2019, 3, 4, 5, 6, 7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        const QString source = taggedJpeg(ws.sources(), "IMG_0002.JPG");
        ASSERT_FALSE(source.isEmpty());
        const QByteArray before = sha256Of(source);

        const CliRun r = runCli(QStringList{"--storage", ws.storage()} + c.arguments + QStringList{source});
        ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
        const QString output = ws.output("IMG_0002.JPG");
        EXPECT_EQ(r.outLines(), QStringList{output});
        EXPECT_EQ(sha256Of(source), before);
        // Linux keeps no settable creation date: one warning, not a skip.
        EXPECT_EQ(r.errLines().size(), 1) << r.errText().toStdString();
        EXPECT_TRUE(r.errText().startsWith("lumetag-cli: warning: ")) << r.errText().toStdString();

        EXPECT_EQ(QFileInfo(output).lastModified(), c.modified);
        if (c.exifOriginal.isEmpty()) {
            EXPECT_EQ(sha256Of(output), before);
            continue;
        }
        const QJsonObject tags = exiftoolTags(output);
        EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), c.exifOriginal);
        EXPECT_EQ(tags.value("ExifIFD:CreateDate").toString(), c.exifDigitized);
        EXPECT_EQ(tags.value("IFD0:ModifyDate").toString(), c.exifOriginal);
        EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), "Lake");
        EXPECT_EQ(tags.value("GPS:GPSLatitude").toDouble(), 33.5);
    }
}

// An invalid date is the window's alert: status 2, the alert text, and no file and no folder written.
TEST(CliPhotoDates, InvalidDateWritesNothing)
{
    const QStringList cases[] = {
        {"dates", "--original", "2019:03:04 05:06:07", "--digitized", "2019/03/04 05:06:07"},
        {"dates", "--original", "2019:03:04 05:06", "--digitized", "2019:03:04 05:06:07"},
        {"file-dates", "--date", "yesterday"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        Workspace ws;
        const QString source = taggedJpeg(ws.sources(), "IMG_0003.JPG");
        ASSERT_FALSE(source.isEmpty());
        const CliRun r = runCli(QStringList{"--storage", ws.storage()} + arguments + QStringList{source});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.outText().isEmpty()) << r.outText().toStdString();
        EXPECT_TRUE(r.errText().contains("Invalid date format")) << r.errText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(ws.storage()));
    }
}

// A bad file among good ones is named on stderr; the good ones are still written; status 1.
TEST(CliPhotoFiles, BadFilesAreSkippedAndTheRestWritten)
{
    const QStringList commands[] = {
        {"strip", "gps"},
        {"dates", "--original", "2019:03:04 05:06:07", "--digitized", "2019:03:04 05:06:07"},
        {"edit", "--title", "X"},
        {"copy", "name-to-comment"},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        Workspace ws;
        const QString first = taggedJpeg(ws.sources(), "first.jpg");
        const QString last = taggedJpeg(ws.sources(), "last.jpg");
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(last.isEmpty());
        const QString empty = ws.sources() + "/empty.jpg";
        const QString text = ws.sources() + "/notes.jpg";
        const QString missing = ws.sources() + "/missing.jpg";
        ASSERT_TRUE(testsupport::writeAll(empty, {}));
        ASSERT_TRUE(testsupport::writeAll(text, "not a photo at all\n"));
        const QStringList bad{empty, text, missing};

        const CliRun r = runCli(QStringList{"--storage", ws.storage()} + command + QStringList{first} + bad + QStringList{last});
        EXPECT_EQ(r.exitCode, 1) << r.errText().toStdString();
        EXPECT_EQ(r.outLines(), (QStringList{ws.output("first.jpg"), ws.output("last.jpg")}));
        for (const QString &path : bad) {
            EXPECT_TRUE(r.errText().contains("lumetag-cli: " + path + ": ")) << r.errText().toStdString();
            EXPECT_FALSE(QFileInfo::exists(ws.output(QFileInfo(path).fileName())));
        }
        EXPECT_TRUE(exiftoolTags(ws.output("last.jpg")).contains("ExifIFD:DateTimeOriginal"));
    }
}

// A file the metadata library refuses is skipped with the library's own words, as its own command
// line tool reports them, not with a fixed text of ours.
TEST(CliPhotoFiles, ACorruptPhotoIsSkippedWithTheLibrarysReason)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut.tif", QByteArray("II*\0\x08\0\0\0\x05\0", 10)},              // its first directory ends early
        {"cut.webp", QByteArray("RIFF\x20\0\0\0WEBPVP8X\x0a\0\0\0", 20)}, // the header chunk ends early
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        const QString photo = ws.source(c.name);
        ASSERT_TRUE(testsupport::writeAll(photo, c.bytes));
        const testsupport::ToolResult exiv2 = runTool("exiv2", {"-pa", photo});
        const QStringList said = QString::fromUtf8(exiv2.err).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(exiv2.ok());
        ASSERT_GE(said.size(), 2) << exiv2.err.toStdString(); // "Exiv2 exception in … for file …:", then the text
        const QString libraryText = said.last().trimmed();

        const CliRun r = runCli({"--storage", ws.storage(), "strip", "gps", photo});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.errText().contains("lumetag-cli: " + photo + ": not an image: " + libraryText))
            << r.errText().toStdString() << "expected: " << libraryText.toStdString();
    }
}

// Named pipes and links to devices under photo names: every command refuses them with a reason,
// instead of waiting on the pipe for ever or reading the device until memory runs out, and goes on
// with the files after them.
TEST(NotRegularFiles, EveryPhotoCommandSkipsThemAndGoesOn)
{
    const QStringList commands[] = {
        {"show"}, {"strip", "gps"}, {"edit", "--title", "X"}, {"export", "all"}, {"stamp"},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        Workspace ws;
        const QString last = taggedJpeg(ws.sources(), "last.jpg");
        ASSERT_FALSE(last.isEmpty());
        const QString pipe = ws.sources() + "/pipe.jpg";
        const QString zero = ws.sources() + "/zero.jpg";
        ASSERT_TRUE(testsupport::makeFifo(pipe));
        ASSERT_TRUE(testsupport::makeLinkToDevZero(zero));

        const CliRun r = runCli(QStringList{"--storage", ws.storage()} + command + QStringList{pipe, zero, last});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.errText().contains(pipe + ": ") && r.err.contains("not a regular file: a named pipe")) << r.err.toStdString();
        EXPECT_TRUE(r.errText().contains(zero + ": ") && r.err.contains("not a regular file: a device")) << r.err.toStdString();
        if (command.first() == "show") {
            const QJsonArray shown = QJsonDocument::fromJson(r.out).array();
            ASSERT_EQ(shown.size(), 1) << r.out.toStdString();
            EXPECT_EQ(shown[0].toObject()["path"].toString(), last);
        } else if (command.first() == "export") {
            EXPECT_TRUE(testsupport::readAll(r.outText().trimmed()).contains("<key>last.jpg</key>"));
        } else {
            ASSERT_EQ(r.outLines().size(), 1) << r.out.toStdString();
            EXPECT_TRUE(r.outLines()[0].startsWith(ws.output("last"))) << r.out.toStdString(); // the stamp adds "_date"
        }
        EXPECT_FALSE(QFileInfo::exists(ws.output("pipe.jpg")));
        EXPECT_FALSE(QFileInfo::exists(ws.output("zero.jpg")));
    }
}

// The editor's apply: only the typed fields are written, over what the first photo shows.
TEST(CliPhotoEdit, WritesOnlyTheTypedFields)
{
    struct Case
    {
        const char *name;
        QStringList options;
        QJsonObject changed; // exiftool -n values that must differ from the source's
        QDateTime modified;  // invalid: the source's kept
    };
    const Case cases[] = {
        {"title", {"--title", "X"}, {{"IPTC:ObjectName", "X"}}, {}},
        {"position",
         {"--lat", "-33.8688", "--lon", "151.2093", "--alt", "-5"},
         {{"GPS:GPSLatitude", 33.8688}, {"GPS:GPSLongitude", 151.2093}, {"GPS:GPSLongitudeRef", "E"},
          {"GPS:GPSAltitude", 5}, {"GPS:GPSAltitudeRef", 1}, {"GPS:GPSVersionID", "2 2 0 0"},
          {"GPS:GPSSpeedRef", "K"}, {"GPS:GPSSpeed", 0}, {"GPS:GPSTrackRef", "T"}, {"GPS:GPSTrack", 0}},
         {}},
        {"camera date and comments",
         {"--camera-date", "2020:05:06 07:08:09", "--comments", "hello"},
         {{"ExifIFD:DateTimeOriginal", "2020:05:06 07:08:09"}, {"ExifIFD:CreateDate", "2020:05:06 07:08:09"},
          {"ExifIFD:UserComment", "hello"}},
         local(2020, 5, 6, 7, 8, 9)},
        {"make", {"--make", "Other"}, {{"IFD0:Make", "Other"}, {"ExifIFD:LensMake", "Other"}}, {}},
        // Typed back to the shown text: nothing changes.
        {"title as shown", {"--title", "Lake"}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        const QString source = taggedJpeg(ws.sources(), "IMG_0004.JPG");
        ASSERT_FALSE(source.isEmpty());
        const QByteArray before = sha256Of(source);
        const CliRun r = runCli(QStringList{"--storage", ws.storage(), "edit"} + c.options + QStringList{source});
        ASSERT_NE(r.exitCode, 2) << r.errText().toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.errText().toStdString();
        const QString output = ws.output("IMG_0004.JPG");
        EXPECT_EQ(r.outLines(), QStringList{output});
        EXPECT_EQ(sha256Of(source), before);

        QJsonObject expected = photoTags(source);
        for (auto it = c.changed.begin(); it != c.changed.end(); ++it)
            expected.insert(it.key(), it.value());
        QJsonObject actual = photoTags(output);
        // exiftool's derived tags follow the ones written.
        for (const QString &key : actual.keys()) {
            if (key.startsWith("Composite:")) {
                actual.remove(key);
                expected.remove(key);
            }
        }
        for (const QString &key : {QString("GPS:GPSLatitude"), QString("GPS:GPSLongitude")}) {
            if (c.changed.contains(key)) {
                EXPECT_NEAR(actual.value(key).toDouble(), c.changed.value(key).toDouble(), 1e-4);
                actual.remove(key);
                expected.remove(key);
            }
        }
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(QFileInfo(output).lastModified(), c.modified.isValid() ? c.modified : local(2018, 7, 1, 12, 0, 0));
    }
}

// Every FILE gets the fields typed over the first one; each keeps its own other fields.
TEST(CliPhotoEdit, AppliesToEveryFileKeepingTheirOwnFields)
{
    Workspace ws;
    const QString first = taggedJpeg(ws.sources(), "one.jpg", "Ann");
    const QString second = taggedJpeg(ws.sources() + "/more", "two.jpg", "Bob");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    const CliRun r = runCli({"--storage", ws.storage(), "edit", "--title", "Harbour", first, second});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_EQ(r.outLines(), (QStringList{ws.output("one.jpg"), ws.output("two.jpg")}));
    EXPECT_EQ(exiftoolTags(ws.output("one.jpg")).value("IFD0:Artist").toString(), "Ann");
    const QJsonObject tags = exiftoolTags(ws.output("two.jpg"));
    EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), "Harbour");
    EXPECT_EQ(tags.value("IFD0:Artist").toString(), "Bob");
}

// The file name without its extension becomes the comment; the file dates are the source's.
TEST(CliPhotoCopy, NameToCommentTakesTheNameWithoutItsExtension)
{
    Workspace ws;
    const QString plain = taggedJpeg(ws.sources(), "IMG_0001.JPG");
    const QString dotted = taggedJpeg(ws.sources(), "a.b.jpg");
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_FALSE(dotted.isEmpty());
    const CliRun r = runCli({"--storage", ws.storage(), "copy", "name-to-comment", plain, dotted});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_EQ(r.outLines(), (QStringList{ws.output("IMG_0001.JPG"), ws.output("a.b.jpg")}));
    const std::pair<QString, QString> expected[] = {{"IMG_0001.JPG", "IMG_0001"}, {"a.b.jpg", "a.b"}};
    for (const auto &[name, comment] : expected) {
        const QJsonObject tags = exiftoolTags(ws.output(name));
        EXPECT_EQ(tags.value("ExifIFD:UserComment").toString(), comment) << name.toStdString();
        EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), "Lake");
        EXPECT_EQ(QFileInfo(ws.output(name)).lastModified(), local(2018, 7, 1, 12, 0, 0));
    }
}

// Words the commands do not know are usage errors.
TEST(CliPhotoUsage, UnknownModesAreUsageErrors)
{
    Workspace ws;
    const QString source = taggedJpeg(ws.sources(), "x.jpg");
    ASSERT_FALSE(source.isEmpty());
    for (const QStringList &arguments : {QStringList{"strip", "xmp", source}, QStringList{"copy", "sideways", source},
                                         QStringList{"edit", "--colour", "red", source}, QStringList{"strip", "gps"}}) {
        const CliRun r = runCli(QStringList{"--storage", ws.storage()} + arguments);
        EXPECT_EQ(r.exitCode, 2) << r.errText().toStdString() << arguments.join(' ').toStdString();
        EXPECT_TRUE(r.outText().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(ws.storage()));
    }
}

// A type that cannot be rewritten: copied unchanged with a warning where the action has the
// fallback, skipped where it has none; never an empty file.
TEST(CliPhotoFiles, UnwritableTypeIsCopiedWithAWarningOrSkipped)
{
    Workspace ws;
    QDir().mkpath(ws.sources());
    const QString source = ws.sources() + "/pic.bmp";
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(source, "bmp"));
    const QString output = ws.output("pic.bmp");

    const CliRun copied = runCli({"--storage", ws.storage(), "strip", "gps", source});
    EXPECT_EQ(copied.exitCode, 0) << copied.errText().toStdString();
    EXPECT_EQ(copied.outLines(), QStringList{output});
    EXPECT_EQ(copied.errLines(), QStringList{"lumetag-cli: warning: " + output
                                             + ": copied unchanged, this file type cannot be rewritten"});
    EXPECT_EQ(sha256Of(output), sha256Of(source));

    QFile::remove(output);
    const CliRun skipped = runCli({"--storage", ws.storage(), "strip", "iptc", source});
    EXPECT_EQ(skipped.exitCode, 1);
    EXPECT_TRUE(skipped.outText().isEmpty());
    EXPECT_TRUE(skipped.errText().startsWith("lumetag-cli: " + source + ": ")) << skipped.errText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(output));
}

// A removal on a type that cannot be rewritten, where an unchanged copy would still hold what it
// removes (a JPEG 2000 with its position in EXIF): no copy, the reason, exit 1. A removal of a set
// the file does not have is the copy with the warning.
TEST(CliPhotoFiles, ARemovalThatACopyCannotHoldIsASkipWithTheReason)
{
    Workspace ws;
    QDir().mkpath(ws.sources());
    const QString source = ws.sources() + "/pic.jp2";
    if (!runTool(testsupport::imageMagickConvert(), {"-size", "16x12", "gradient:red-blue", source}).ok())
        GTEST_SKIP() << "ImageMagick writes no JPEG 2000 here";
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-GPSLatitude=10.5", "-GPSLatitudeRef=N",
                                     "-GPSLongitude=20", "-GPSLongitudeRef=E", source}).ok());
    ASSERT_TRUE(testsupport::exiftoolTags(source).contains("GPS:GPSLatitude"));
    const QString output = ws.output("pic.jp2");

    const CliRun refused = runCli({"--storage", ws.storage(), "strip", "gps", source});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.outText().isEmpty());
    EXPECT_EQ(refused.errLines(), QStringList{"lumetag-cli: " + source +
                                              ": this file type cannot be written, and a copy would keep its GPS data"});
    EXPECT_FALSE(QFileInfo::exists(output));

    // It has no EXIF set beyond the position's directory: an unchanged copy holds nothing strip exif takes.
    const CliRun copied = runCli({"--storage", ws.storage(), "strip", "exif", source});
    EXPECT_EQ(copied.exitCode, 0) << copied.errText().toStdString();
    EXPECT_EQ(copied.errLines(), QStringList{"lumetag-cli: warning: " + output
                                             + ": copied unchanged, this file type cannot be rewritten"});
    EXPECT_EQ(sha256Of(output), sha256Of(source));
}

// A HEIC photo is rewritten like a JPEG: every strip, and a position, without a warning; a broken one
// is skipped with the reason and leaves nothing.
TEST(CliPhotoFiles, HeicPhotosAreRewrittenAndBrokenOnesSkippedWithTheReason)
{
    if (QStandardPaths::findExecutable("heif-enc").isEmpty())
        GTEST_SKIP() << "heif-enc missing (scripts/setup installs it)";
    Workspace ws;
    QDir().mkpath(ws.sources());
    const QString png = ws.sources() + "/pic.png";
    ASSERT_TRUE(runTool(testsupport::imageMagickConvert(), {"-size", "40x30", "gradient:red-blue", png}).ok());
    const QString plain = ws.sources() + "/plain.heic", source = ws.sources() + "/pic.heic";
    ASSERT_TRUE(runTool("heif-enc", {png, "-o", plain}).ok());
    ASSERT_TRUE(runTool("exiftool", {"-q", "-GPSLatitude=52.5", "-GPSLatitudeRef=N", "-XMP-exif:GPSLatitude=52.5",
                                     "-Artist=Ann", "-o", source, plain}).ok());
    const QString output = ws.output("pic.heic");
    for (const char *what : {"gps", "exif", "iptc", "exif+gps", "all"}) {
        QFile::remove(output);
        const CliRun r = runCli({"--storage", ws.storage(), "strip", what, source});
        EXPECT_EQ(r.exitCode, 0) << what << r.errText().toStdString();
        EXPECT_EQ(r.outLines(), QStringList{output}) << what;
        EXPECT_TRUE(r.errText().isEmpty()) << what << r.errText().toStdString();
        const QJsonObject tags = testsupport::exiftoolTags(output, {"-a"});
        EXPECT_FALSE(tags.contains("GPS:GPSLatitude") && QLatin1String(what) != "exif" && QLatin1String(what) != "iptc") << what;
        EXPECT_FALSE(tags.contains("XMP-exif:GPSLatitude") && QLatin1String(what) != "exif" && QLatin1String(what) != "iptc") << what;
    }

    // Dates, a position and the editor's fields, each read back by exiftool.
    struct Edit
    {
        QStringList arguments;
        const char *tag;
        QVariant value;
    };
    const Edit edits[] = {
        {{"dates", "--original", "2021:07:04 18:30:15", "--digitized", "2021:07:04 18:30:15"},
         "ExifIFD:DateTimeOriginal", "2021:07:04 18:30:15"},
        {{"gps", "--lat", "-33.5", "--lon", "151.25", "--alt", "12", "--date", "2021:03:04", "--time", "05:06:07"},
         "GPS:GPSLatitude", 33.5}, // exiftool gives the magnitude; the sign is the reference
        {{"edit", "--artist", "Bea", "--description", "Harbour"}, "IFD0:Artist", "Bea"},
    };
    for (const Edit &e : edits) {
        QFile::remove(output);
        const CliRun r = runCli(QStringList{"--storage", ws.storage()} + e.arguments + QStringList{source});
        EXPECT_EQ(r.exitCode, 0) << e.tag << r.errText().toStdString();
        const QJsonObject tags = testsupport::exiftoolTags(output, {"-a"});
        EXPECT_EQ(tags.value(e.tag).toVariant(), e.value) << e.tag;
        EXPECT_EQ(testsupport::exiftoolTags(output, {"-validate"}).value("ExifTool:Validate").toString(), "0 0 0") << e.tag;
    }

    // The first item's data claimed to run far past the end: refused, with the reason, and no output.
    QFile::remove(output);
    const QByteArray whole = testsupport::readAll(source);
    const QString broken = ws.sources() + "/broken.heic";
    QByteArray forged = whole;
    forged.replace(forged.indexOf("iloc") + 28, 4, QByteArray("\x7f\xff\xff\xff", 4)); // an extent far past the end
    ASSERT_TRUE(testsupport::writeAll(broken, forged));
    const CliRun r = runCli({"--storage", ws.storage(), "strip", "gps", broken});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errText().startsWith("lumetag-cli: " + broken + ": ")) << r.errText().toStdString();
    EXPECT_TRUE(r.errText().contains("past the end")) << r.errText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(ws.output("broken.heic")));
}
