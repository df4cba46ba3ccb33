/*
 * Tests the batch date window from its typed texts to the dates in the written photos. A window
 * state is filled in, turned into a prepared operation or a refusal, and run over real JPEGs,
 * whose tags and file times are then read back. The state picks one of three modes: a fixed
 * offset, the differences taken from a reference photo, or one set date. In each mode the EXIF
 * save is set against the file-date save, which must leave the bytes of the photo alone.
 */
#include "GpsBatchFixture.h"

#include "photo/BatchDates.h"

namespace {

// Leaves the set date and the reference empty, which keeps the state in offset mode. The offset
// fields run from years down to seconds.
batchdates::WindowState offsetState(batchdates::OffsetFields offset, bool add)
{
    batchdates::WindowState state;
    state.offset = std::move(offset);
    state.addTime = add;
    return state;
}

// A null argument leaves its tags out altogether, which is how a photo without that date is made.
// The digitized text goes into CreateDate and ModifyDate alike.
QStringList exifDates(const char *original, const char *digitized)
{
    QStringList tags;
    if (original)
        tags << QStringLiteral("-DateTimeOriginal=") + QString::fromUtf8(original);
    if (digitized)
        tags << QStringLiteral("-CreateDate=") + QString::fromUtf8(digitized)
             << QStringLiteral("-ModifyDate=") + QString::fromUtf8(digitized);
    return tags;
}

} // namespace

TEST_F(GpsBatchFixture, OffsetModeShiftsInstantsByFixedSeconds)
{
    struct Case
    {
        const char *digitized;
        batchdates::OffsetFields offset;
        bool add;
        const char *expected;
        qint64 seconds;
    };
    // A month counts as 30 days and a year as 365, whatever the calendar says: 31 January 2020
    // plus 2592000 seconds is 1 March, and 29 February 2020 plus 31536000 is 28 February 2021.
    // Negative or non-numeric fields count as zero, but a leading space or plus is accepted: " 1"
    // minute and "+45" seconds make 105. The daylight-saving rows hold only in a time zone that
    // changes its clocks on 29 March and 25 October 2020.
    const Case cases[] = {
        {"2020:01:01 23:30:00", {"", "", "", "1", "", ""}, true, "2020:01:02 00:30:00", 3600},
        {"2020:01:31 00:00:00", {"0", "1", "0", "0", "0", "0"}, true, "2020:03:01 00:00:00", 2592000},
        {"2020:02:29 00:00:00", {"1", "", "", "", "", ""}, true, "2021:02:28 00:00:00", 31536000},
        {"2020:05:05 05:05:05", {"-5", "abc", "-1", "x2", "0", "0"}, true, "2020:05:05 05:05:05", 0},
        // Across the daylight-saving changes the shown wall time moves by an hour more or less.
        {"2020:03:28 12:00:00", {"", "", "1", "", "", ""}, true, "2020:03:29 13:00:00", 86400},
        {"2020:10:25 12:00:00", {"", "", "1", "", "", ""}, false, "2020:10:24 13:00:00", -86400},
        {"2020:01:02 00:00:30", {"", "", "", "", " 1", "+45"}, false, "2020:01:01 23:58:45", -105},
    };
    // The original date is a fixed 1999 value, unlike any digitized one, so the results show which
    // date the shift starts from. The photos are tagged in one exiftool run and read back in
    // another, while the saves run one by one because each has its own offset.
    QList<std::pair<QString, QStringList>> tagged;
    for (const Case &c : cases)
        tagged.append({QStringLiteral("o%1.jpg").arg(tagged.size()), exifDates("1999:09:09 09:09:09", c.digitized)});
    const QStringList inputs = photos(tagged);
    QStringList outputs;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const Case &c = cases[i];
        const rewrite::Result result = run({inputs[i]}, batchdates::saveAsExifDates(offsetState(c.offset, c.add)));
        // Stopping here keeps outputs[i] paired with inputs[i] and cases[i] in the loop below.
        ASSERT_EQ(result.written.size(), 1) << c.digitized;
        outputs << result.written.first();
    }
    const QList<QJsonObject> written = exiftoolTagsOf(outputs);
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.digitized);
        // The shifted digitized date replaces the original date too: nothing of 1999 remains.
        EXPECT_EQ(tagText(written[i], "ExifIFD:DateTimeOriginal"), QString::fromUtf8(c.expected));
        EXPECT_EQ(tagText(written[i], "ExifIFD:CreateDate"), QString::fromUtf8(c.expected));
        EXPECT_EQ(tagText(written[i], "IFD0:ModifyDate"), QString::fromUtf8(c.expected));
        // The file time is shifted from the source file's creation time, not from its EXIF dates.
        EXPECT_EQ(QFileInfo(outputs[i]).lastModified(), sourceCreation(inputs[i]).addSecs(c.seconds));
    }
}

TEST_F(GpsBatchFixture, OffsetModeShiftsTheOriginalDateOfAPhotoWithoutDigitizedDate)
{
    // With no digitized date to start from, the shift falls back to the original date: 10:00 plus
    // two hours gives 12:00.
    const QString source = photo(QStringLiteral("d.jpg"), exifDates("2020:01:01 10:00:00", nullptr));
    const batchdates::WindowState state = offsetState({"", "", "", "2", "", ""}, true);
    ASSERT_EQ(run({source}, batchdates::saveAsExifDates(state)).written.size(), 1);
    const QJsonObject tags = testsupport::exiftoolTags(out("d.jpg"));
    EXPECT_EQ(tagText(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2020:01:01 12:00:00"));
    EXPECT_FALSE(tags.contains(QStringLiteral("ExifIFD:CreateDate"))); // no date the photo never had
    EXPECT_EQ(QFileInfo(out("d.jpg")).lastModified(), sourceCreation(source).addSecs(7200));

    // The file-date save leaves the metadata as it is.
    ASSERT_EQ(run({source}, batchdates::saveAsFileDates(state)).written.size(), 1);
    // This save wrote over the d.jpg of the EXIF save, so equal hashes also show that the earlier
    // shifted tags are gone.
    EXPECT_EQ(testsupport::sha256Of(out("d.jpg")), testsupport::sha256Of(source));
    EXPECT_EQ(QFileInfo(out("d.jpg")).lastModified(), sourceCreation(source).addSecs(7200));

    // Without any EXIF date the photo is copied with shifted file dates.
    const QString undated = photo(QStringLiteral("u.jpg"), {});
    ASSERT_EQ(run({undated}, batchdates::saveAsExifDates(state)).written.size(), 1);
    EXPECT_EQ(testsupport::sha256Of(out("u.jpg")), testsupport::sha256Of(undated));
}

// A field is refused when its value in seconds exceeds 2147483647, the largest signed 32-bit
// number. For years, 68 * 31536000 = 2144448000 fits and 69 * 31536000 = 2175984000 does not. The
// limit applies per field, not to the sum: the first case adds up to 12880546087, which needs the
// 64-bit result. A negative number counts as zero however long it is, so it is not refused.
TEST(BatchDates, OffsetFieldsBeyondTheirCapacityAreRefused)
{
    struct Case
    {
        batchdates::OffsetFields fields;
        bool add;
        std::optional<qint64> seconds; // none: refused
    };
    const Case cases[] = {
        {{"68", "828", "24855", "596523", "35791394", "2147483647"}, true,
         qint64(68) * 31536000 + qint64(828) * 2592000 + qint64(24855) * 86400 + qint64(596523) * 3600 +
             qint64(35791394) * 60 + 2147483647},
        {{"1", "1", "1", "1", "1", "1"}, false, -(31536000 + 2592000 + 86400 + 3600 + 60 + 1)},
        {{"69", "", "", "", "", ""}, true, std::nullopt},
        {{"", "", "", "", "35791395", ""}, true, std::nullopt},
        {{"", "", "", "", "", "99999999999999999999999"}, true, std::nullopt},
        {{"-99999999999999999999999", "", "", "", "", ""}, true, 0},
    };
    for (const Case &c : cases) {
        const auto r = batchdates::offsetSeconds(c.fields, c.add);
        if (c.seconds) {
            // The streamed message is evaluated only when the assertion fails, so std::get does
            // not throw on a result that holds seconds.
            ASSERT_TRUE(std::holds_alternative<qint64>(r)) << std::get<batchdates::Refusal>(r).information.toStdString();
            EXPECT_EQ(std::get<qint64>(r), *c.seconds);
        } else {
            ASSERT_TRUE(std::holds_alternative<batchdates::Refusal>(r));
            EXPECT_EQ(std::get<batchdates::Refusal>(r).message, QStringLiteral("Invalid time offset"));
        }
    }
    EXPECT_EQ(std::get<batchdates::Refusal>(batchdates::offsetSeconds({"69", "", "", "", "", ""}, true)).information,
              QStringLiteral("The years field can hold at most 68."));
    // The same limit stops the save while it is being prepared: 829 months are one too many, and
    // no photo is involved yet.
    EXPECT_TRUE(std::holds_alternative<batchdates::Refusal>(
        batchdates::saveAsExifDates(offsetState({"", "829", "", "", "", ""}, true))));
}

TEST_F(GpsBatchFixture, ReferenceModeShiftsEveryPhotoByTheTwoDifferences)
{
    const QStringList made = photos({{QStringLiteral("ref.jpg"), exifDates("2020:01:01 10:00:00", "2020:01:01 10:30:00")},
                                     {QStringLiteral("a.jpg"), exifDates("2019:05:05 08:00:00", "2019:05:05 08:00:00")},
                                     {QStringLiteral("b.jpg"), exifDates("2018:01:01 00:00:00", nullptr)}});
    const QString &reference = made[0], &both = made[1], &originalOnly = made[2];

    batchdates::WindowState state;
    // Choosing the reference fills both "before" texts from its EXIF dates; the user supplies the
    // "after" texts.
    ASSERT_TRUE(state.chooseReference(reference));
    EXPECT_EQ(state.beforeOriginal, QStringLiteral("2020:01:01 10:00:00"));
    EXPECT_EQ(state.beforeDigitized, QStringLiteral("2020:01:01 10:30:00"));
    state.afterOriginal = QStringLiteral("2020:01:01 12:00:00"); // two hours later
    // Dashes are accepted as well as colons, and the two differences are independent: here +7200
    // seconds for the original and -1800 for the digitized date.
    state.afterDigitized = QStringLiteral("2020-01-01 10:00:00"); // half an hour earlier
    ASSERT_EQ(state.mode(), batchdates::Mode::Reference);

    const rewrite::Result result = run({both, originalOnly}, batchdates::saveAsExifDates(state));
    ASSERT_EQ(result.written.size(), 2);
    const QList<QJsonObject> tags = exiftoolTagsOf({out("a.jpg"), out("b.jpg")});
    const QJsonObject &a = tags[0], &b = tags[1];
    EXPECT_EQ(tagText(a, "ExifIFD:DateTimeOriginal"), QStringLiteral("2019:05:05 10:00:00"));
    EXPECT_EQ(tagText(a, "ExifIFD:CreateDate"), QStringLiteral("2019:05:05 07:30:00"));
    // ModifyDate moves with the original's difference, 08:00 to 10:00, while the file's
    // modification time follows the digitized date to 07:30.
    EXPECT_EQ(tagText(a, "IFD0:ModifyDate"), QStringLiteral("2019:05:05 10:00:00"));
    EXPECT_EQ(QFileInfo(out("a.jpg")).lastModified(), localTime(2019, 5, 5, 7, 30, 0)) << "modification = new digitized";
    EXPECT_EQ(tagText(b, "ExifIFD:DateTimeOriginal"), QStringLiteral("2018:01:01 02:00:00"));
    // Unlike offset mode, this mode adds the missing digitized date: the original's 00:00:00 less
    // half an hour falls on the last day of 2017.
    EXPECT_EQ(tagText(b, "ExifIFD:CreateDate"), QStringLiteral("2017:12:31 23:30:00")) << "takes the original's value";

    const rewrite::Result copies = run({both}, batchdates::saveAsFileDates(state));
    ASSERT_EQ(copies.written.size(), 1);
    EXPECT_EQ(testsupport::sha256Of(out("a.jpg")), testsupport::sha256Of(both));
    // Without an EXIF write, the file time moves by the original's difference instead, two hours
    // from the source's creation time.
    EXPECT_EQ(QFileInfo(out("a.jpg")).lastModified(), sourceCreation(both).addSecs(7200));

    // Every one of the four texts must give a date: a shift from nothing would be arbitrary.
    for (QString batchdates::WindowState::*field : {&batchdates::WindowState::afterDigitized,
                                                    &batchdates::WindowState::afterOriginal,
                                                    &batchdates::WindowState::beforeOriginal}) {
        // A fresh copy each round means exactly one text is bad, so the refusal can only come from
        // that field.
        batchdates::WindowState broken = state;
        broken.*field = QStringLiteral("2020/01/01 12:00:00");
        const auto refused = batchdates::saveAsExifDates(broken);
        ASSERT_TRUE(std::holds_alternative<batchdates::Refusal>(refused));
        EXPECT_EQ(std::get<batchdates::Refusal>(refused).message, QStringLiteral("Invalid date format"));
    }
}

TEST_F(GpsBatchFixture, SetModeWritesOneColonFormDateIntoEveryPhoto)
{
    const QString a = photo(QStringLiteral("a.jpg"), exifDates("2019:05:05 08:00:00", "2019:05:05 08:00:00"));
    // A photo with no EXIF date at all must gain both dates, since nothing has to be there to
    // shift from.
    const QString b = photo(QStringLiteral("b.jpg"), {});
    batchdates::WindowState state;
    state.setDate = QStringLiteral("2021-05-06 07:08:09");
    state.offset.hours = QStringLiteral("5"); // set mode wins over the offset
    ASSERT_EQ(state.mode(), batchdates::Mode::Set);

    ASSERT_EQ(run({a, b}, batchdates::saveAsExifDates(state)).written.size(), 2);
    for (const char *name : {"a.jpg", "b.jpg"}) {
        const QJsonObject tags = testsupport::exiftoolTags(out(name));
        EXPECT_EQ(tagText(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2021:05:06 07:08:09")) << name;
        EXPECT_EQ(tagText(tags, "ExifIFD:CreateDate"), QStringLiteral("2021:05:06 07:08:09")) << name;
        // The file time becomes the set date itself, whatever the source's creation time was.
        EXPECT_EQ(QFileInfo(out(name)).lastModified(), localTime(2021, 5, 6, 7, 8, 9)) << name;
    }
    EXPECT_EQ(tagText(testsupport::exiftoolTags(out("a.jpg")), "IFD0:ModifyDate"), QStringLiteral("2021:05:06 07:08:09"));
    // Has to come before the next run, because the fixture's revealer is shared by all runs of the
    // test.
    EXPECT_EQ(revealer.calls().size(), 2) << "each output, no storage folder";

    ASSERT_EQ(run({a}, batchdates::saveAsFileDates(state)).written.size(), 1);
    EXPECT_EQ(testsupport::sha256Of(out("a.jpg")), testsupport::sha256Of(a));

    // A date without a time is refused, even for the save that touches only file dates.
    state.setDate = QStringLiteral("2021-05-06");
    EXPECT_TRUE(std::holds_alternative<batchdates::Refusal>(batchdates::saveAsFileDates(state)));
}

TEST_F(GpsBatchFixture, FinishingDiscardsTheReferencePhotoAndTheTexts)
{
    const QString reference = photo(QStringLiteral("ref.jpg"), exifDates("2020:01:01 10:00:00", "2020:01:01 10:30:00"));
    batchdates::WindowState state;
    state.addTime = true;
    ASSERT_TRUE(state.chooseReference(reference));
    // Neither text is a valid date: finishing clears them without checking them.
    state.afterOriginal = QStringLiteral("x");
    state.setDate = QStringLiteral("y");
    state.offset.days = QStringLiteral("3");
    state.finish();
    batchdates::WindowState clean;
    clean.addTime = true; // the add/subtract pair keeps its state
    EXPECT_EQ(state, clean);
    // With no reference and no set date left, the mode falls back to offset.
    EXPECT_EQ(state.mode(), batchdates::Mode::Offset);

    const QString text = sources + QStringLiteral("/notes.jpg");
    ASSERT_TRUE(testsupport::writeAll(text, "not a picture"));
    // A good reference is chosen first, so that the failed choice below can be seen to drop it:
    // the mode returns to offset rather than keeping the earlier photo.
    ASSERT_TRUE(state.chooseReference(reference));
    EXPECT_FALSE(state.chooseReference(text)) << "a file that shows no image is no reference";
    EXPECT_EQ(state.mode(), batchdates::Mode::Offset);
}
