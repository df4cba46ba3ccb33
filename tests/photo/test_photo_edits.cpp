/*
 * Runs date saves, copy actions, editor saves and GPS saves on real images and reads the results
 * back with exiftool. An operation comes with the choices it needs, and both go through the
 * fixture's request into the same rewrite, which writes outputs and leaves the sources for
 * comparison. Saves that take typed text may return a refusal instead, while copy actions and
 * editor saves give their operation directly. Expected values that a test does not set itself,
 * such as the 2018 dates, come from the tags the fixture puts on its JPEG. The later part
 * assembles an EXIF block byte by byte to get an unusual layout.
 */
#include "RewriteTestUtil.h"

#include "photo/DateOperations.h"
#include "photo/EditorSave.h"
#include "photo/GpsEdit.h"
#include "platform/dates/DateText.h"
#include "platform/files/FileDates.h"

#include <QFileInfo>

namespace {

// File times are set and compared as local wall times, so the expectations hold in whatever zone
// the tests run.
QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Unwraps a prepared save and runs it. A refusal is recorded as a failure and gives an empty
// result, so the caller's check on the number of written files stops the test. ASSERT cannot be
// used here, because it needs a function that returns void.
rewrite::Result runPrepared(RewriteFixture &f, const QStringList &paths, const dateops::PrepareResult &prepared)
{
    const auto *ready = std::get_if<dateops::Prepared>(&prepared);
    EXPECT_NE(ready, nullptr);
    if (!ready)
        return {};
    return rewrite::run(f.request(paths, ready->choices, ready->operation));
}

} // namespace

TEST_F(RewriteFixture, SavingDashFormDatesWritesColonFormAndSetsTheFileDates)
{
    const QString photo = taggedJpeg(QStringLiteral("d.jpg"));
    // Both texts name the same moment, so one expected value serves the three date tags and the
    // file date.
    const rewrite::Result result = runPrepared(*this, {photo},
        dateops::saveAsExifDates(QStringLiteral("2019-03-04 05:06:07"), QStringLiteral("2019-03-04 05:06:07")));
    ASSERT_EQ(result.written.size(), 1);
    const QJsonObject tags = testsupport::exiftoolTags(result.written.first());
    EXPECT_EQ(tagText(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2019:03:04 05:06:07"));
    EXPECT_EQ(tagText(tags, "ExifIFD:CreateDate"), QStringLiteral("2019:03:04 05:06:07"));
    // The call passes two dates, yet the modify date in IFD0 is brought into line as well.
    EXPECT_EQ(tagText(tags, "IFD0:ModifyDate"), QStringLiteral("2019:03:04 05:06:07"));
    EXPECT_EQ(tagText(tags, "IFD0:Make"), QStringLiteral("Acme")) << "other sets stay";
    EXPECT_EQ(tagText(tags, "GPS:GPSLatitudeRef"), QStringLiteral("S"));
    EXPECT_EQ(QFileInfo(result.written.first()).lastModified(), local(2019, 3, 4, 5, 6, 7));
    EXPECT_EQ(revealer.calls().size(), 2); // the output, then the storage folder
}

TEST_F(RewriteFixture, InvalidDateTextsAreRefusedBeforeAnythingIsWritten)
{
    // Every row has exactly one bad text: slashes as separators, seconds left out, or no date at
    // all. The other text is valid, so the refusal can come from the bad one alone.
    for (const auto &[original, digitized] : std::initializer_list<std::pair<const char *, const char *>>{
             {"2019:03:04 05:06:07", "2019/03/04 05:06:07"},
             {"2019:03:04 05:06:07", "2019:03:04 05:06"},
             {"yesterday", "2019:03:04 05:06:07"}, // the original date is checked as well
         }) {
        const dateops::PrepareResult r = dateops::saveAsExifDates(QString::fromUtf8(original), QString::fromUtf8(digitized));
        const auto *refusal = std::get_if<dateops::Refusal>(&r);
        ASSERT_NE(refusal, nullptr) << original << " / " << digitized;
        EXPECT_EQ(refusal->message, QStringLiteral("Invalid date format"));
    }
    // Saving file dates takes a single text and is just as strict about slashes.
    EXPECT_TRUE(std::holds_alternative<dateops::Refusal>(dateops::saveAsFileDates(QStringLiteral("2019/03/04 05:06:07"))));
}

TEST_F(RewriteFixture, APhotoWithoutExifGetsOneWithTheTwoDates)
{
    const QString bare = sources + QStringLiteral("/bare.jpg");
    ASSERT_TRUE(testsupport::makeImage(bare, "jpg"));
    // The two dates differ by one second, so a mix-up of the original and digitized tags would
    // show.
    const rewrite::Result result = runPrepared(*this, {bare},
        dateops::saveAsExifDates(QStringLiteral("2020:01:02 03:04:05"), QStringLiteral("2020:01:02 03:04:06")));
    ASSERT_EQ(result.written.size(), 1);
    const QJsonObject tags = testsupport::exiftoolTags(result.written.first());
    EXPECT_EQ(tagText(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2020:01:02 03:04:05"));
    EXPECT_EQ(tagText(tags, "ExifIFD:CreateDate"), QStringLiteral("2020:01:02 03:04:06"));
}

TEST_F(RewriteFixture, FileDateSaveCopiesTheBytesAndSetsTheDates)
{
    const QString photo = taggedJpeg(QStringLiteral("f.jpg"));
    const rewrite::Result result = runPrepared(*this, {photo}, dateops::saveAsFileDates(QStringLiteral("2021-06-07 08:09:10")));
    ASSERT_EQ(result.written.size(), 1);
    // The new date lives in the file system and not in the image, so the output must match the
    // source byte for byte.
    EXPECT_EQ(testsupport::sha256Of(result.written.first()), testsupport::sha256Of(photo));
    EXPECT_EQ(QFileInfo(result.written.first()).lastModified(), local(2021, 6, 7, 8, 9, 10));
}

TEST_F(RewriteFixture, CurrentDatesComeFromExifElseFromTheFile)
{
    const QString photo = taggedJpeg(QStringLiteral("c.jpg"));
    const dateops::CurrentDates tagged = dateops::currentDatesOf(photo);
    // The fixture's two dates are also one second apart, which tells the tags apart.
    EXPECT_EQ(tagged.original, QStringLiteral("2018:07:08 09:10:11"));
    EXPECT_EQ(tagged.digitized, QStringLiteral("2018:07:08 09:10:12"));

    const QString bare = sources + QStringLiteral("/bare.png");
    ASSERT_TRUE(testsupport::makeImage(bare, "png"));
    // Creation and modification get the same value, so the expected text does not depend on which
    // of them is read.
    ASSERT_TRUE(files::setFileDates(bare, local(2017, 1, 2, 3, 4, 5), local(2017, 1, 2, 3, 4, 5)).ok);
    const dateops::CurrentDates fromFile = dateops::currentDatesOf(bare);
    // Text taken from the file has dashes, while the EXIF text above keeps its colons.
    EXPECT_EQ(fromFile.digitized, QStringLiteral("2017-01-02 03:04:05"));
}

TEST_F(RewriteFixture, CopyActions)
{
    const QString photo = taggedJpeg(QStringLiteral("IMG_0001.JPG"));
    const QString dotted = taggedJpeg(QStringLiteral("a.b.jpg"));
    // These dates differ from the 2018 dates in the tags, so the checks below can tell a file date
    // from an EXIF date.
    ASSERT_TRUE(files::setFileDates(photo, local(2016, 5, 6, 7, 8, 9), local(2016, 5, 6, 7, 8, 9)).ok);

    // A copy action has no typed text to refuse, so it returns the prepared save itself and needs
    // no unwrapping.
    const dateops::Prepared names = dateops::copyAction(dateops::Copy::FileNameToComments);
    ASSERT_EQ(rewrite::run(request({photo, dotted}, names.choices, names.operation)).written.size(), 2);
    EXPECT_EQ(tagText(testsupport::exiftoolTags(out("IMG_0001.JPG")), "ExifIFD:UserComment"), QStringLiteral("IMG_0001"));
    EXPECT_EQ(tagText(testsupport::exiftoolTags(out("a.b.jpg")), "ExifIFD:UserComment"), QStringLiteral("a.b"));
    EXPECT_EQ(QFileInfo(out("IMG_0001.JPG")).lastModified(), local(2016, 5, 6, 7, 8, 9)) << "dates are kept";

    // The seconds show which tag is used: 11 belongs to the original date, 12 to the digitized
    // one. The output from the step before contained a comment, so a hash equal to the source
    // proves that it was replaced by a fresh copy.
    const dateops::Prepared exifToFile = dateops::copyAction(dateops::Copy::ExifDateToFileDates);
    ASSERT_EQ(rewrite::run(request({photo}, exifToFile.choices, exifToFile.operation)).written.size(), 1);
    EXPECT_EQ(QFileInfo(out("IMG_0001.JPG")).lastModified(), local(2018, 7, 8, 9, 10, 11));
    EXPECT_EQ(testsupport::sha256Of(out("IMG_0001.JPG")), testsupport::sha256Of(photo));

    const dateops::Prepared toCamera = dateops::copyAction(dateops::Copy::CreatedDateToCameraDate);
    ASSERT_EQ(rewrite::run(request({photo}, toCamera.choices, toCamera.operation)).written.size(), 1);
    // The creation date is read back instead of being assumed to be the 2016 value, since not
    // every system lets a creation time be set.
    const QString creationText = dates::colonText(files::FileDates::read(photo)->creation);
    EXPECT_EQ(tagText(testsupport::exiftoolTags(out("IMG_0001.JPG")), "ExifIFD:DateTimeOriginal"), creationText);

    // An output already there is kept; only its modification date changes.
    const QByteArray keptHash = testsupport::sha256Of(out("IMG_0001.JPG"));
    // The order of the steps matters here. The output present now carries the camera date written
    // just above, which differs from the source, so an unchanged hash shows that this action did
    // not copy the source again.
    const dateops::Prepared createdToModified = dateops::copyAction(dateops::Copy::CreatedDateToModifyDate);
    ASSERT_EQ(rewrite::run(request({photo}, createdToModified.choices, createdToModified.operation)).written.size(), 1);
    EXPECT_EQ(testsupport::sha256Of(out("IMG_0001.JPG")), keptHash);
    EXPECT_EQ(QFileInfo(out("IMG_0001.JPG")).lastModified(), files::FileDates::read(photo)->creation);
}

TEST(DateOperations, CommentNameDropsOnlyTheLastExtension)
{
    EXPECT_EQ(dateops::baseNameForComment(QStringLiteral("IMG_0001.JPG")), QStringLiteral("IMG_0001"));
    EXPECT_EQ(dateops::baseNameForComment(QStringLiteral("a.b.jpg")), QStringLiteral("a.b"));
    // A name without a dot comes back whole.
    EXPECT_EQ(dateops::baseNameForComment(QStringLiteral("README")), QStringLiteral("README"));
}

namespace {

// Models an editor window nobody has typed in: each field has the same string as its current text
// and as the text first shown. A test makes an edit by changing the text alone, and the difference
// between the two marks the field as changed.
editorsave::EditorFields shownFields()
{
    editorsave::EditorFields f;
    auto same = [](const char *text) { return editorsave::Field{QString::fromUtf8(text), QString::fromUtf8(text)}; };
    f.title = same("Harbour");
    f.keywords = same("sea, boat");
    f.artist = same("Ann");
    f.description = same("Bay");
    f.copyright = same("(c) Ann");
    f.cameraMake = same("Acme");
    f.cameraModel = same("Snap 1");
    f.cameraDate = same("2018:07:08 09:10:12");
    f.comments = same("");
    f.latitude = same("-33.5");
    f.longitude = same("-70.25");
    f.altitude = same("12");
    f.gpsDate = same("");
    f.gpsTime = same("");
    return f;
}

} // namespace

TEST_F(RewriteFixture, EditorWritesOnlyChangedFieldsOfOpenGroups)
{
    const QString a = taggedJpeg(QStringLiteral("a.jpg"));
    const QString b = taggedJpeg(QStringLiteral("b.jpg"));
    // The window shows Ann while this photo says Bob. Artist is not edited below, so a save that
    // wrote unchanged fields would overwrite Bob with Ann.
    ASSERT_TRUE(testsupport::exiftoolSet(b, {QStringLiteral("-Artist=Bob")}));
    // The second date is the modification time, which the last check expects to find on the
    // output.
    ASSERT_TRUE(files::setFileDates(a, local(2015, 1, 1, 1, 1, 1), local(2015, 2, 2, 2, 2, 2)).ok);

    editorsave::EditorFields fields = shownFields();
    fields.title.text = QStringLiteral("New title");
    fields.description.text = QStringLiteral("New bay");
    fields.keywords.text = QStringLiteral("a, b, c");
    fields.cameraMake.text = QStringLiteral("Zeta");
    // Typing something and then restoring it leaves the text equal to the one shown, so the field
    // counts as unchanged.
    fields.copyright.text = QStringLiteral("changed and restored");
    fields.copyright.text = fields.copyright.shown;
    editorsave::Flags flags;
    flags.basicInfoChange = true;

    const rewrite::Result result = rewrite::run(request({a, b}, editorsave::choices(), editorsave::operation(fields, flags)));
    ASSERT_EQ(result.written.size(), 2);
    for (const char *name : {"a.jpg", "b.jpg"}) {
        const QJsonObject tags = testsupport::exiftoolTags(out(name));
        EXPECT_EQ(tagText(tags, "IPTC:ObjectName"), QStringLiteral("New title"));
        EXPECT_EQ(tagText(tags, "IFD0:ImageDescription"), QStringLiteral("New bay"));
        EXPECT_EQ(tagText(tags, "IPTC:Keywords"), QStringLiteral("a, b, c"));
        EXPECT_EQ(tagText(tags, "IFD0:Make"), QStringLiteral("Zeta"));
        // The camera make goes into two tags, Make and LensMake, and the basic group flag is
        // enough to get it written.
        EXPECT_EQ(tagText(tags, "ExifIFD:LensMake"), QStringLiteral("Zeta"));
        EXPECT_EQ(tagText(tags, "IFD0:Copyright"), QStringLiteral("(c) Ann"));
        EXPECT_EQ(tagText(tags, "GPS:GPSLatitude").toDouble(), 33.5) << "the GPS gate is closed";
    }
    EXPECT_EQ(tagText(testsupport::exiftoolTags(out("b.jpg")), "IFD0:Artist"), QStringLiteral("Bob")) << "each photo keeps its own";
    EXPECT_EQ(QFileInfo(out("a.jpg")).lastModified(), local(2015, 2, 2, 2, 2, 2)) << "file dates kept";
}

TEST_F(RewriteFixture, EditorCameraDateAndGpsGate)
{
    const QString photo = taggedJpeg(QStringLiteral("g.jpg"));
    editorsave::EditorFields fields = shownFields();
    // One edited camera date feeds the original tag, the digitized tag and the file date.
    fields.cameraDate.text = QStringLiteral("2020:05:06 07:08:09");
    fields.latitude.text = QStringLiteral("12.5");
    fields.altitude.text = QStringLiteral("-5 m");
    editorsave::Flags flags;
    flags.cameraInfoChange = true;
    // The GPS date and time are empty in these fields. The GPS window's save refuses that, but the
    // editor goes ahead and writes the position.
    flags.gpsInfoChange = true;
    const rewrite::Result result = rewrite::run(request({photo}, editorsave::choices(), editorsave::operation(fields, flags)));
    ASSERT_EQ(result.written.size(), 1);
    const QJsonObject tags = testsupport::exiftoolTags(result.written.first());
    EXPECT_EQ(tagText(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2020:05:06 07:08:09"));
    EXPECT_EQ(tagText(tags, "ExifIFD:CreateDate"), QStringLiteral("2020:05:06 07:08:09"));
    EXPECT_EQ(QFileInfo(result.written.first()).lastModified(), local(2020, 5, 6, 7, 8, 9));
    EXPECT_DOUBLE_EQ(tags.value("GPS:GPSLatitude").toDouble(), 12.5);
    // The shown latitude was -33.5, so the reference has to flip from S to N along with the new
    // number.
    EXPECT_EQ(tagText(tags, "GPS:GPSLatitudeRef"), QStringLiteral("N"));
    // Longitude was not edited, and its -70.25 must still come out as W.
    EXPECT_EQ(tagText(tags, "GPS:GPSLongitudeRef"), QStringLiteral("W"));
    // Of "-5 m" the unit is ignored, the 5 is stored, and the minus becomes reference 1.
    EXPECT_DOUBLE_EQ(tags.value("GPS:GPSAltitude").toDouble(), 5);
    EXPECT_EQ(tags.value("GPS:GPSAltitudeRef").toInt(), 1);
    EXPECT_EQ(tagText(tags, "GPS:GPSVersionID"), QStringLiteral("2 2 0 0"));
    EXPECT_EQ(tagText(tags, "GPS:GPSSpeedRef"), QStringLiteral("K"));
}

TEST_F(RewriteFixture, EditorStoresADashFormCameraDateInColonForm)
{
    const QString photo = taggedJpeg(QStringLiteral("dash.jpg"));
    editorsave::EditorFields fields = shownFields();
    // The dashes must be understood as a date rather than copied as text, since both the colon
    // form in the tag and the file date depend on it.
    fields.cameraDate.text = QStringLiteral("2020-05-06 07:08:09");
    editorsave::Flags flags;
    flags.cameraInfoChange = true;
    ASSERT_EQ(rewrite::run(request({photo}, editorsave::choices(), editorsave::operation(fields, flags))).written.size(), 1);
    const QJsonObject tags = testsupport::exiftoolTags(out("dash.jpg"));
    EXPECT_EQ(tagText(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2020:05:06 07:08:09"));
    EXPECT_EQ(QFileInfo(out("dash.jpg")).lastModified(), local(2020, 5, 6, 7, 8, 9));
}

namespace {

// Low byte first: 0x8769 becomes 69 87. The casts to char drop everything above the lowest 16
// bits.
QByteArray le16(quint32 v) { return QByteArray(1, char(v)) + char(v >> 8); }
// Two 16-bit halves, low half first, so 98 becomes 62 00 00 00 in hexadecimal.
QByteArray le32(quint32 v) { return le16(v & 0xffff) + le16(v >> 16); }
// A directory entry takes 12 bytes: 2 for the tag, 2 for the type, 4 for the count and 4 for the
// value. Shorter values are padded with zeros, but longer ones are not cut, so a caller must pass
// at most four bytes or the offsets after it shift. Longer data is stored elsewhere and the entry
// holds its offset.
QByteArray entry(quint16 tag, quint16 type, quint32 count, const QByteArray &value)
{
    return le16(tag) + le16(type) + le32(count) + value.leftJustified(4, '\0');
}

// A phone's EXIF block laid out as some phones write it: IFD0, then IFD1 and its thumbnail, and only
// after the thumbnail the EXIF directory, at an odd offset.
QByteArray phoneExifBlock(const QByteArray &thumbnail)
{
    // Offsets count from the first byte of the block. The header takes 8 bytes, and a directory of
    // three entries takes 2 + 3 * 12 + 4 = 42. That puts the make text at 50, IFD1 six bytes later
    // at 56 and the thumbnail at 98. Adding an entry to either directory moves everything behind
    // it by 12.
    const quint32 makeAt = 50, ifd1At = 56, thumbAt = 98;
    // Leaves at least one byte after the thumbnail and then steps to an odd number. A thumbnail of
    // 600 bytes gives 699, which stays; one of 601 gives 700, which becomes 701.
    quint32 exifAt = thumbAt + quint32(thumbnail.size()) + 1;
    if (exifAt % 2 == 0)
        ++exifAt;
    // The length is given because the literal contains a zero byte, at which the plain constructor
    // would stop. The 8 that follows is the offset of IFD0, right behind this header.
    QByteArray b = QByteArray("II*\0", 4) + le32(8);
    b += le16(3) + entry(0x010f, 2, 6, le32(makeAt)) + entry(0x0112, 3, 1, le16(1)) + entry(0x8769, 4, 1, le32(exifAt))
         + le32(ifd1At);
    b += QByteArray("Phone\0", 6);
    // The last two entries give the thumbnail's offset and size, and the closing zero says that no
    // further directory follows.
    b += le16(3) + entry(0x0103, 3, 1, le16(6)) + entry(0x0201, 4, 1, le32(thumbAt))
         + entry(0x0202, 4, 1, le32(quint32(thumbnail.size()))) + le32(0);
    b += thumbnail;
    // One or two zero bytes fill the gap, so that the directory starts exactly where IFD0 points.
    b += QByteArray(int(exifAt - b.size()), '\0');
    // Four entries take 2 + 4 * 12 + 4 = 54 bytes, so the first value stands at 54. Each of the
    // two fractions takes 8 bytes, which gives 62 and 70 for the next ones. The text "0231" fits
    // into its entry and needs no offset.
    b += le16(4) + entry(0x829a, 5, 1, le32(exifAt + 54)) + entry(0x829d, 5, 1, le32(exifAt + 62))
         + entry(0x9000, 7, 4, "0231") + entry(0x9003, 2, 20, le32(exifAt + 70)) + le32(0);
    // The values must follow in the order of the offsets above: 1/60, then 28/10, then the 20
    // bytes of date text with its final zero.
    b += le32(1) + le32(60) + le32(28) + le32(10) + QByteArray("2019:01:02 03:04:05\0", 20);
    return b;
}

} // namespace

// The phone layout once lost its whole EXIF directory to the date and GPS saves, which still
// reported success: both keep it, and the thumbnail, whole.
TEST_F(RewriteFixture, APhonesExifDirectoryAfterItsThumbnailSurvivesDatesAndGps)
{
    const QString thumbPath = dir.filePath(QStringLiteral("thumb.jpg"));
    // The thumbnail is tiny because the whole block has to fit into one JPEG segment, whose length
    // field has 16 bits.
    ASSERT_TRUE(testsupport::makeImage(thumbPath, "jpg", QSize(16, 12)));
    const QByteArray thumbnail = testsupport::readAll(thumbPath);
    const QString plainPath = dir.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(testsupport::makeImage(plainPath, "jpg"));
    const QByteArray plain = testsupport::readAll(plainPath);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + phoneExifBlock(thumbnail);
    // The segment length includes its own two bytes but not the marker. It is stored high byte
    // first, unlike the numbers inside the block: a payload of 900 bytes gives 902, written as 03
    // 86.
    const QByteArray app1 = QByteArray("\xFF\xE1", 2) + char((payload.size() + 2) >> 8) + char((payload.size() + 2) & 0xff);
    const QString photo = sources + QStringLiteral("/phone.jpg");
    // The segment goes right behind the two-byte marker that opens a JPEG, and the rest of the
    // plain image follows unchanged.
    ASSERT_TRUE(testsupport::writeAll(photo, plain.left(2) + app1 + payload + plain.mid(2)));
    // Makes sure that exiftool can read the hand-built block, so that a failure further down
    // points to the save and not to the layout.
    ASSERT_EQ(tagText(testsupport::exiftoolTags(photo), "ExifIFD:ExifVersion"), QStringLiteral("0231"));

    // The struct is filled in the order date, time, altitude, latitude, longitude.
    gpsedit::GpsFields gps{QStringLiteral("2021:03:04"), QStringLiteral("05:06:07"), QStringLiteral("-12.5"),
                           QStringLiteral("-33.8568"), QStringLiteral("151.2153")};
    // Both kinds of save fit the same result type, so one loop can run them and apply the same
    // checks.
    const std::pair<const char *, dateops::PrepareResult> saves[] = {
        {"dates", dateops::saveAsExifDates(QStringLiteral("2021:03:04 05:06:07"), QStringLiteral("2021:03:04 05:06:08"))},
        {"gps", gpsedit::saveChangeGPS(gps)},
    };
    for (const auto &[name, prepared] : saves) {
        SCOPED_TRACE(name);
        // Each save starts without an output, so its checks cannot pass on the file that the other
        // one left behind.
        QFile::remove(out("phone.jpg"));
        const rewrite::Result result = runPrepared(*this, {photo}, prepared);
        ASSERT_EQ(result.written, QStringList{out("phone.jpg")});
        const QJsonObject tags = testsupport::exiftoolTags(out("phone.jpg"));
        EXPECT_EQ(tagText(tags, "ExifIFD:ExifVersion"), QStringLiteral("0231"));
        // This and the next value come from the fractions in the block, 1/60 and 28/10. They are
        // stored behind the directory, so they survive only if their offsets still lead to the
        // right bytes.
        EXPECT_NEAR(tags.value("ExifIFD:ExposureTime").toDouble(), 1.0 / 60, 1e-9);
        EXPECT_DOUBLE_EQ(tags.value("ExifIFD:FNumber").toDouble(), 2.8);
        // The dates save replaces this value, so the shared check asks just that a date is there.
        EXPECT_FALSE(tagText(tags, "ExifIFD:DateTimeOriginal").isEmpty());
        EXPECT_EQ(tagText(tags, "IFD0:Make"), QStringLiteral("Phone"));
        EXPECT_EQ(testsupport::runTool(QStringLiteral("exiftool"), {"-b", "-ThumbnailImage", out("phone.jpg")}).out, thumbnail);
    }
    // The GPS save runs last, so the output left after the loop is its own; -33.8568 must have
    // become S.
    EXPECT_EQ(tagText(testsupport::exiftoolTags(out("phone.jpg")), "GPS:GPSLatitudeRef"), QStringLiteral("S"));
}

TEST(EditorSave, LeadingNumber)
{
    // Leading blanks are skipped and reading stops at the first character that cannot continue the
    // number, so " 7 m" is 7. An exponent belongs to the number, which makes "1e2x" 100. Text
    // without a number gives 0, just like empty text.
    const struct { const char *text; double value; } cases[] = {
        {"12.5", 12.5}, {"-33.8688", -33.8688}, {"abc", 0}, {"", 0}, {" 7 m", 7}, {"-5", -5}, {".5", 0.5}, {"1e2x", 100},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(editorsave::leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}
