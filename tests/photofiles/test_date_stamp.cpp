// The date stamp: date texts and layouts, the text box, output names, and the stamped pixels.
#include "PhotofilesTestUtil.h"

#include "photofiles/DateStamp.h"
#include "platform/dates/DateText.h"
#include "platform/files/FileDates.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QStandardPaths>

using namespace datestamp;

// Checks the date stamp from its pure helpers up to whole runs that write files. The DateStampText
// tests pass strings and sizes straight to applyLayout, textBox and outputPathFor. The
// DateStampTest tests write photos to disk, run AddDateOnPhoto over them with a storage folder,
// and open the copies named in its result to check bytes, pixels and metadata. Most photos are one
// flat dark colour stamped in white, so a grey threshold of 200 separates text from background.
// Where a pixel test needs the text's position, it works it out from the metrics of the font that
// style() asks for, so the two must stay in step.
TEST(DateStampText, LayoutsRearrangeTheDateAndKeepTheSeconds)
{
    struct Case
    {
        const char *text;
        const char *layout;
        const char *want;
    };
    // The date part is reordered while the time part passes through, which is why the seconds
    // survive a layout whose title stops at HH:MM. Colons and hyphens both separate the date's
    // components. Titles are matched exactly, so the lower-case one rearranges nothing, and a text
    // that does not split into a three-component date and a time comes back as it was.
    const QList<Case> cases{
        {"2021:07:04 18:30:15", "DD/MM/YYYY HH:MM", "04/07/2021 18:30:15"},
        {"2021:07:04 18:30:15", "MM/DD/YYYY HH:MM", "07/04/2021 18:30:15"},
        {"2021:07:04 18:30:15", "YYYY/MM/DD HH:MM", "2021/07/04 18:30:15"},
        {"2021-07-04 18:30:15", "MM/DD/YYYY HH:MM", "07/04/2021 18:30:15"},
        {"2021:07:04 18:30:15", "yyyy/mm/dd", "2021:07:04 18:30:15"},        // other titles: as found
        {"2021:07:04 18:30:15 +0000", "MM/DD/YYYY HH:MM", "07/04/2021 18:30:15"}, // further parts dropped
        {"2021:07 18:30:15", "MM/DD/YYYY HH:MM", "2021:07 18:30:15"},         // not three components
        {"20210704", "MM/DD/YYYY HH:MM", "20210704"},                          // one part
        {"", "MM/DD/YYYY HH:MM", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(applyLayout(QLatin1String(c.text), QLatin1String(c.layout)), QLatin1String(c.want)) << c.text << " / " << c.layout;
}

// The y of a box counts up from the bottom edge of the canvas, so the lower corners have the small
// values and the upper corners the large ones.
TEST(DateStampText, BoxPerCornerAndTheFallbackBox)
{
    const QSizeF canvas(4000, 3000);
    const QSizeF text(300, 40);
    // The box is the text plus 20 in each direction, so 300 by 40 gives 320 by 60. On the right, x
    // is 4000 - 300 - 20 = 3680; on the left it is a fixed 50.
    EXPECT_EQ(textBox(QStringLiteral("Lower right corner"), canvas, text), (Box{{3680, 50}, {320, 60}}));
    // An upper box starts at 3000 - 40 - 30 = 2930 and, being 60 high, ends at 2990, which is 10
    // short of the top edge.
    EXPECT_EQ(textBox(QStringLiteral("Upper left corner"), canvas, text), (Box{{50, 2930}, {320, 60}}));
    EXPECT_EQ(textBox(QStringLiteral("Lower left corner"), canvas, text), (Box{{50, 50}, {320, 60}}));
    EXPECT_EQ(textBox(QStringLiteral("Upper right corner"), canvas, text), (Box{{3680, 2930}, {320, 60}}));
    // A title that matches no corner gets a fixed box of 400 by 50 at (50, 30), whatever the text
    // measures.
    EXPECT_EQ(textBox(QStringLiteral("lower left corner"), canvas, text), (Box{{50, 30}, {400, 50}})) << "case counts";
    // A text that measures nothing.
    EXPECT_EQ(textBox(QStringLiteral("Upper right corner"), canvas, {0, 40}), (Box{{3600, 2950}, {400, 50}}));
    // One zero side is enough to switch to the 400 by 50 size, but the corner still counts: x is
    // 4000 - 400 = 3600, and y is 30 for a lower corner or 3000 - 50 = 2950 for an upper one.
    EXPECT_EQ(textBox(QStringLiteral("Lower right corner"), canvas, {300, 0}), (Box{{3600, 30}, {400, 50}}));
}

TEST(DateStampText, OutputNamesCarryDateBeforeTheExtension)
{
    EXPECT_EQ(outputPathFor(QStringLiteral("/s"), QStringLiteral("IMG_0001.JPG")), QStringLiteral("/s/IMG_0001_date.JPG"));
    // Only the last dot starts the extension; earlier ones belong to the name.
    EXPECT_EQ(outputPathFor(QStringLiteral("/s"), QStringLiteral("a.b.png")), QStringLiteral("/s/a.b_date.png"));
    // A name without an extension still gets the dot, so the output ends in a bare one. The test
    // of output formats below expects the same name on disk.
    EXPECT_EQ(outputPathFor(QStringLiteral("/s"), QStringLiteral("photo")), QStringLiteral("/s/photo_date."));
    // Directory parts of the given name are dropped, so the output lands directly in the given
    // folder even when the name tries to climb out of it.
    EXPECT_EQ(outputPathFor(QStringLiteral("/s"), QStringLiteral("../../x.jpg")), QStringLiteral("/s/x_date.jpg"));
}

struct DateStampTest : PhotofilesFixture
{
    // A flat dark photo, so that drawn text and JPEG noise are easy to tell apart.
    QString flatPhoto(const QString &name, QSize size = QSize(640, 480), const char *format = "JPEG")
    {
        // The colour has a grey value of (40 * 11 + 60 * 16 + 80 * 5) / 32 = 56 by qGray, far
        // below the 200 that the pixel counts take as text.
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 60, 80));
        const QString path = pathIn(name);
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a string. A failed save is recorded here, but the calling test carries on with the path.
        EXPECT_TRUE(image.save(path, format, 95));
        return path;
    }

    // The date layout is left at Style's default. The pixel test measures the text "07/04/2021
    // 18:30:15", so it relies on that default putting the month first.
    Style style(const QString &corner = QStringLiteral("Lower left corner"))
    {
        Style s;
        s.cornerTitle = corner;
        s.fontName = QStringLiteral("DejaVu Sans");
        s.fontSize = 40;
        s.color = Qt::white;
        return s;
    }
};

TEST_F(DateStampTest, TheDateIsTheCaptureDateElseTheFileElseNow)
{
    const QString both = flatPhoto(QStringLiteral("both.jpg"));
    // The two dates lie one second apart so that the result shows which tag was read: the original
    // date wins over the digitized one.
    ASSERT_TRUE(testsupport::exiftoolSet(both, {QStringLiteral("-DateTimeOriginal=2021:07:04 18:30:15"),
                                                QStringLiteral("-CreateDate=2021:07:04 18:30:16")}));
    EXPECT_EQ(dateTextOf(both), QStringLiteral("2021:07:04 18:30:15"));

    // A photo with only one of the two EXIF dates is still dated by it, never by the file.
    const QString originalOnly = flatPhoto(QStringLiteral("original.jpg"));
    ASSERT_TRUE(testsupport::exiftoolSet(originalOnly, {QStringLiteral("-DateTimeOriginal=2021:07:04 18:30:15")}));
    EXPECT_EQ(dateTextOf(originalOnly), QStringLiteral("2021:07:04 18:30:15"));
    const QString digitizedOnly = flatPhoto(QStringLiteral("digitized.jpg"));
    ASSERT_TRUE(testsupport::exiftoolSet(digitizedOnly, {QStringLiteral("-CreateDate=2021:07:04 18:30:16")}));
    EXPECT_EQ(dateTextOf(digitizedOnly), QStringLiteral("2021:07:04 18:30:16"));

    const QString undated = flatPhoto(QStringLiteral("undated.jpg"));
    // With no EXIF date in the photo, the expected text is built from the file's creation date,
    // not its modification date.
    const auto fileDates = files::FileDates::read(undated);
    ASSERT_TRUE(fileDates);
    EXPECT_EQ(dateTextOf(undated), dates::fileDateText(fileDates->creation));

    const QString text = pathIn(QStringLiteral("text.jpg"));
    // This file has a creation date too, but its content is no image, so the current time is
    // expected in place of the file's date.
    testsupport::writeAll(text, "no image");
    const auto now = dates::parseDateText(dateTextOf(text));
    ASSERT_TRUE(now);
    // The clock moves on between the call and this comparison, so a few seconds of difference are
    // allowed.
    EXPECT_LE(std::abs(now->secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(DateStampTest, TheStampedJpegHasThePhotosSizeAndChangesOnlyTheTextBox)
{
    const QString photo = flatPhoto(QStringLiteral("IMG_0001.JPG"));
    ASSERT_TRUE(testsupport::exiftoolSet(photo, {QStringLiteral("-DateTimeOriginal=2021:07:04 18:30:15"),
                                                 QStringLiteral("-CreateDate=2021:07:04 18:30:16"),
                                                 QStringLiteral("-GPSLatitude=10"), QStringLiteral("-Artist=Ann")}));
    // The hash is taken after exiftool has written its tags, so a later difference could only come
    // from the stamping run.
    const QByteArray before = testsupport::sha256Of(photo);
    // A file under the photo's own name in the storage folder is not the stamp's to touch.
    const QString bystander = out(QStringLiteral("IMG_0001.JPG"));
    ASSERT_TRUE(testsupport::writeAll(bystander, "keep me"));

    // The index list picks entries of the items list, here its only one. The revealer records what
    // would be shown to the user; other calls pass nullptr and reveal nothing.
    const Result r = AddDateOnPhoto(items({photo}), {0}, storage, style(), &revealer);
    ASSERT_EQ(r.written, QStringList{out(QStringLiteral("IMG_0001_date.JPG"))});
    EXPECT_TRUE(r.skipped.isEmpty());
    EXPECT_EQ(testsupport::readAll(bystander), QByteArray("keep me"));
    EXPECT_EQ(testsupport::sha256Of(photo), before);
    ASSERT_EQ(revealer.calls().size(), 1);
    EXPECT_EQ(revealer.calls().at(0).kind, reveal::RecordingRevealer::Call::Folder);

    const QString output = r.written.first();
    // FF D8 are the bytes that open every JPEG stream, so this checks the format actually written
    // and not just the name.
    EXPECT_TRUE(testsupport::readAll(output).startsWith("\xff\xd8"));
    const QImage source(photo);
    const QImage stamped(output);
    ASSERT_EQ(stamped.size(), source.size());

    // Where the text lies: 50 px from the left, its bottom th + 30 px above the bottom edge.
    QFont font(QStringLiteral("DejaVu Sans"));
    // Size and family must equal those in style(), or the region computed below would miss the
    // drawn text.
    font.setPixelSize(40);
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("07/04/2021 18:30:15");
    const int tw = int(metrics.horizontalAdvance(text)), th = int(metrics.height());
    // Image rows count down from the top, so the distance from the bottom is subtracted. If th
    // were 46, the text would fill the rows from 480 - (2 * 46 + 30) = 358 up to, but not
    // including, 404.
    const int top = source.height() - (2 * th + 30);
    int bright = 0;
    for (int y = top; y < top + th; ++y)
        for (int x = 50; x < 50 + tw; ++x)
            bright += qGray(stamped.pixel(x, y)) > 200;
    // Glyphs cover only part of their box, so one bright pixel in twenty is enough to show that
    // text was drawn there.
    EXPECT_GT(bright, tw * th / 20) << "white text in the box";
    // The strip left of the text, in the same rows, must match the photo. Its width stops at 45, 5
    // px short of the text, and 12 grey levels are allowed for JPEG loss.
    for (int y = top; y < top + th; ++y)
        for (int x = 0; x < 45; ++x)
            ASSERT_LE(std::abs(qGray(stamped.pixel(x, y)) - qGray(source.pixel(x, y))), 12) << x << "," << y;
    // Above the text every third pixel in each direction is compared, which keeps the loop short.
    // The 10 rows next to the text are left out because JPEG blocks spread its edges into their
    // surroundings.
    for (int y = 0; y < top - 10; y += 3) {
        for (int x = 0; x < source.width(); x += 3) {
            const QRgb a = stamped.pixel(x, y), b = source.pixel(x, y);
            ASSERT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 24)
                << "far from the text at " << x << "," << y;
        }
    }

    // The copy keeps the photo's metadata, so it sorts and maps with it, and its file dates are the capture date.
    const QJsonObject tags = testsupport::exiftoolTags(output);
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(), QStringLiteral("2021:07:04 18:30:15"));
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:CreateDate")).toString(), QStringLiteral("2021:07:04 18:30:16"));
    EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 10.0, 1e-6);
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Artist")).toString(), QStringLiteral("Ann"));
    const auto dates = files::FileDates::read(output);
    ASSERT_TRUE(dates);
    EXPECT_EQ(dates->modification, dates::parseDateText(QStringLiteral("2021:07:04 18:30:15")));

    // A second stamp replaces the first.
    const Result again = AddDateOnPhoto(items({photo}), {0}, storage, style(QStringLiteral("Upper right corner")), nullptr);
    ASSERT_EQ(again.written.size(), 1);
    const QImage replaced(output);
    // The second stamp uses the opposite corner, so the old region must hold no bright pixel at
    // all. That shows the new copy was made from the photo and not from the earlier stamp.
    int topRight = 0, bottomLeft = 0;
    for (int y = 0; y < 10 + th; ++y)
        for (int x = source.width() - 20 - tw; x < source.width(); ++x)
            topRight += qGray(replaced.pixel(x, y)) > 200;
    for (int y = top; y < top + th; ++y)
        for (int x = 50; x < 50 + tw; ++x)
            bottomLeft += qGray(replaced.pixel(x, y)) > 200;
    EXPECT_GT(topRight, tw * th / 20);
    EXPECT_EQ(bottomLeft, 0);
    // The two files are the bystander and the one stamp: the second run overwrote its output and
    // added no numbered copy.
    EXPECT_EQ(QDir(storage).entryList(QDir::Files).size(), 2);
}

TEST_F(DateStampTest, PngByExtensionJpegOtherwiseEvenWithoutExtension)
{
    const QStringList photos{flatPhoto(QStringLiteral("holiday.png"), QSize(200, 150), "PNG"),
                             flatPhoto(QStringLiteral("beach.PNG"), QSize(200, 150), "PNG"),
                             flatPhoto(QStringLiteral("photo"), QSize(200, 150), "JPEG"),
                             flatPhoto(QStringLiteral("scan.tif"), QSize(200, 150), "TIFF")};
    const Result r = AddDateOnPhoto(items(photos), all(photos), storage, style(), nullptr);
    // Each extension keeps its spelling and case, even where the data inside is of another type,
    // as with scan_date.tif.
    ASSERT_EQ(r.written, (QStringList{out(QStringLiteral("holiday_date.png")), out(QStringLiteral("beach_date.PNG")),
                                      out(QStringLiteral("photo_date.")), out(QStringLiteral("scan_date.tif"))}));
    for (int i = 0; i < 2; ++i) {
        const QByteArray png = testsupport::readAll(r.written[i]);
        // The first two outputs are the PNG ones, and beach_date.PNG shows that the extension is
        // matched without regard to case.
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        EXPECT_FALSE(png.contains("gAMA")) << "no gamma written";
        EXPECT_FALSE(png.contains("tEXt"));
        EXPECT_EQ(QImage(r.written[i]).size(), QSize(200, 150));
    }
    EXPECT_TRUE(testsupport::readAll(r.written[2]).startsWith("\xff\xd8"));
    // A sixteen-bit PNG stays sixteen-bit (the IHDR bit depth).
    QImage deep(120, 90, QImage::Format_RGBX64);
    deep.fill(QColor(10, 20, 30));
    const QString deepPath = pathIn(QStringLiteral("deep.png"));
    ASSERT_TRUE(deep.save(deepPath, "PNG"));
    // The bit depth is at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then
    // 4 each for width and height. Checking the input first makes sure the later check compares
    // sixteen bits with sixteen.
    ASSERT_EQ(testsupport::readAll(deepPath).at(24), 16);
    const Result d = AddDateOnPhoto(items({deepPath}), {0}, storage, style(), nullptr);
    ASSERT_EQ(d.written.size(), 1);
    EXPECT_EQ(testsupport::readAll(d.written.first()).at(24), 16);
    EXPECT_TRUE(testsupport::readAll(r.written[3]).startsWith("\xff\xd8")) << "a TIFF takes the JPEG route";
}

TEST_F(DateStampTest, LargePhotosOneAfterAnotherAndUnloadableOnesSkipped)
{
    const QString broken = pathIn(QStringLiteral("broken.jpg"));
    testsupport::writeAll(broken, "no image at all");
    // A PNG header claiming 60000 by 60000 pixels is refused before its pixels are allocated.
    const QString claims = pathIn(QStringLiteral("claims.png"));
    // The script writes a PNG with valid checksums but only 1000 bytes of pixel data before
    // compression, so the file stays tiny. At 4 bytes a pixel the claimed size would need 60000 *
    // 60000 * 4 = 14.4 billion bytes.
    const auto made = testsupport::runTool(QStringLiteral("python3"), {QStringLiteral("-c"),
        QStringLiteral("import struct,sys,zlib\n"
                       "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
                       "ihdr=struct.pack('>IIBBBBB',60000,60000,8,2,0,0,0)\n"
                       "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',ihdr)"
                       "+chunk(b'IDAT',zlib.compress(b'\\0'*1000))+chunk(b'IEND',b''))"), claims});
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    // Reading the size needs only the header. This proves the file is accepted as a PNG, so the
    // skip below is due to its dimensions or data and not to a malformed header.
    ASSERT_EQ(QImageReader(claims).size(), QSize(60000, 60000));
    // The two unloadable files stand between the large ones, so big2.jpg is written only if the
    // run continues after a skip. Both result lists keep the order of the selection.
    const QStringList photos{flatPhoto(QStringLiteral("big1.jpg"), QSize(4000, 3000)), broken, claims,
                             flatPhoto(QStringLiteral("big2.jpg"), QSize(3000, 4000))};
    const Result r = AddDateOnPhoto(items(photos), all(photos), storage, style(), nullptr);
    ASSERT_EQ(r.written.size(), 2);
    ASSERT_EQ(r.skipped.size(), 2);
    EXPECT_EQ(r.skipped.at(0).path, broken);
    EXPECT_EQ(r.skipped.at(1).path, claims);
    EXPECT_EQ(QImageReader(r.written[0]).size(), QSize(4000, 3000));
    EXPECT_EQ(QImageReader(r.written[1]).size(), QSize(3000, 4000));
}

TEST_F(DateStampTest, AQuarterTurnPhotoIsStampedUpright)
{
    const QString photo = flatPhoto(QStringLiteral("turned.jpg"), QSize(300, 200));
    // Orientation 6 asks a viewer for a quarter turn, so the stored 300 by 200 pixels are seen as
    // 200 by 300. The # makes exiftool take the 6 as a raw number.
    ASSERT_TRUE(testsupport::exiftoolSet(photo, {QStringLiteral("-Orientation#=6"), QStringLiteral("-Make=Quillcam"),
                                                 QStringLiteral("-ExifImageWidth=300"), QStringLiteral("-ExifImageHeight=200")}));
    const Result r = AddDateOnPhoto(items({photo}), {0}, storage, style(), nullptr);
    ASSERT_EQ(r.written.size(), 1);
    QImageReader reader(r.written.first());
    reader.setAutoTransform(false);
    EXPECT_EQ(reader.size(), QSize(200, 300));
    // Upright pixels say so: a viewer must not turn them again.
    const QJsonObject tags = testsupport::exiftoolTags(r.written.first());
    // A missing tag reads as 1 here, since having no orientation also means that the pixels are
    // upright.
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Orientation")).toInt(1), 1);
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Make")).toString(), QStringLiteral("Quillcam"));
    // The size tags have to be swapped along with the pixels, or they would describe the picture
    // before its turn.
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:ExifImageWidth")).toInt(), 200);
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:ExifImageHeight")).toInt(), 300);
}

TEST_F(DateStampTest, TheStampedJpegKeepsThePhotosQuality)
{
    // A gradient shows compression loss; away from the text the stamped copy stays close to it
    // (at the lowest qualities the mean error is several times this bound).
    const QString photo = pathIn(QStringLiteral("gradient.jpg"));
    ASSERT_TRUE(testsupport::makeImage(photo, "jpg", QSize(640, 480)));
    const Result r = AddDateOnPhoto(items({photo}), {0}, storage, style(), nullptr);
    ASSERT_EQ(r.written.size(), 1);
    const QImage source(photo), stamped(r.written.first());
    double error = 0;
    // Only the upper 240 rows are compared, as the default style puts the text at the lower left.
    // The sum is divided by 240 * 640 * 3 = 460800 channel values, giving the mean error per
    // channel.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 640; ++x) {
            const QRgb a = stamped.pixel(x, y), b = source.pixel(x, y);
            error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    EXPECT_LT(error / (240 * 640 * 3), 2.0);
}

// A HEIC photo has no Qt decoder here: libheif decodes it, and the stamped copy is JPEG data under
// the photo's own extension, as for every type but PNG.
TEST_F(DateStampTest, AHeicPhotoIsDecodedAndStampedAsJpeg)
{
    if (QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty())
        GTEST_SKIP() << "heif-enc missing (scripts/setup installs it)";
    const QString png = flatPhoto(QStringLiteral("phone.png"), QSize(320, 240), "PNG");
    const QString heic = pathIn(QStringLiteral("phone.HEIC"));
    ASSERT_TRUE(testsupport::runTool(QStringLiteral("heif-enc"), {png, QStringLiteral("-o"), heic}).ok());
    const Result r = AddDateOnPhoto(items({heic}), {0}, storage, style(), nullptr);
    ASSERT_EQ(r.written, QStringList{out(QStringLiteral("phone_date.HEIC"))});
    EXPECT_TRUE(testsupport::readAll(r.written.first()).startsWith("\xff\xd8"));
    // The format is named because the file's suffix says HEIC while its data is JPEG.
    QImageReader reader(r.written.first(), "jpeg");
    const QImage stamped = reader.read();
    // This has to stop the test on a failed decode, because the pixel reads below need a valid
    // image.
    ASSERT_EQ(stamped.size(), QSize(320, 240));
    // The photo's colour away from the text, and the text's white.
    const QColor far = stamped.pixelColor(300, 20);
    // The colour has been through two encoders, HEIC and then JPEG, hence the tolerance of 12.
    EXPECT_NEAR(far.red(), 40, 12);
    EXPECT_NEAR(far.blue(), 80, 12);
    int white = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            white += qGray(stamped.pixel(x, y)) > 200;
    EXPECT_GT(white, 50);
}
