/*
 * Checks both directions between typed GPS texts and a photo's GPS tags. On the way out, the texts
 * are either refused or turned into a prepared rewrite, which the fixture runs on real photos
 * before exiftool reads the outputs back. On the way in, a photo's tags and capture time are
 * merged with the texts already in the window. The sign of a number and its reference letter carry
 * the same information, so the tests follow it in both directions. One test changes the time zone
 * of the whole process and has to put it back.
 */
#include "GpsBatchFixture.h"

#include "photo/GpsEdit.h"
#include "support/PinnedTimeZone.h"

#include <cmath>

namespace {

// The default date and time are valid, so a test that varies the position does not run into the
// refusal of empty values. Filling the members by name keeps the argument order here independent
// of the order in which the struct declares them.
gpsedit::GpsFields fields(const char *lat, const char *lon, const char *alt, const char *date = "2020:01:02",
                          const char *time = "03:04:05")
{
    gpsedit::GpsFields f;
    f.latitude = QString::fromUtf8(lat);
    f.longitude = QString::fromUtf8(lon);
    f.altitude = QString::fromUtf8(alt);
    f.dateStamp = QString::fromUtf8(date);
    f.timeStamp = QString::fromUtf8(time);
    return f;
}

// The starting tags mix three kinds: position keys that a save overwrites, two GPS keys that it
// does not write and so must drop, and Make, which lies outside the GPS set and must survive.
const QStringList oldGps = {
    QStringLiteral("-GPSLatitude=1"),       QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSImgDirection=12"),
    QStringLiteral("-GPSSatellites=7"),     QStringLiteral("-Make=Acme"),
};

} // namespace

TEST_F(GpsBatchFixture, SaveReplacesTheGpsSetWithSignsAsReferences)
{
    // The first three members are the typed texts. The rest is what the file should hold:
    // magnitudes without a sign, and the sign moved into the references.
    struct Case
    {
        const char *lat, *lon, *alt;
        double latitude;
        const char *latRef;
        double longitude;
        const char *lonRef;
        double altitude;
        int altRef;
    };
    // A text counts by its leading number, so "12.5 m" is 12.5 and "abc" is 0 rather than an
    // error. Zero takes the positive side: N, E and altitude reference 0. For -70.25 the file
    // holds 70.25 with W.
    const Case cases[] = {
        {"-33.8688", "151.2093", "-5", 33.8688, "S", 151.2093, "E", 5, 1},
        {"0", "0", "0", 0, "N", 0, "E", 0, 0},
        {"abc", "-70.25", "12.5 m", 0, "N", 70.25, "W", 12.5, 0},
        {"22.534781", "-0.5", "3", 22.534781, "N", 0.5, "W", 3, 0},
    };
    const QString source = photo(QStringLiteral("p.jpg"), oldGps);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lat);
        // The source stays the same for every case, so each save again meets the old GPS keys.
        const rewrite::Result result = run({source}, gpsedit::saveChangeGPS(fields(c.lat, c.lon, c.alt)));
        ASSERT_EQ(result.written.size(), 1);
        const QJsonObject tags = testsupport::exiftoolTags(result.written.first());
        // Doubles from the field to the file: 151.2093 stays 151.2093 (a float would give 151.2093048).
        EXPECT_NEAR(tagNumber(tags, "GPS:GPSLatitude"), c.latitude, 1e-9);
        // The tolerance must stay this tight: the float error in the example above is about
        // 0.0000048, which a tolerance of 1e-5 would let through.
        EXPECT_NEAR(tagNumber(tags, "GPS:GPSLongitude"), c.longitude, 1e-9);
        EXPECT_NEAR(tagNumber(tags, "GPS:GPSAltitude"), c.altitude, 1e-6);
        EXPECT_EQ(tagText(tags, "GPS:GPSLatitudeRef"), QString::fromUtf8(c.latRef));
        EXPECT_EQ(tagText(tags, "GPS:GPSLongitudeRef"), QString::fromUtf8(c.lonRef));
        EXPECT_EQ(tags.value("GPS:GPSAltitudeRef").toInt(), c.altRef);
        EXPECT_EQ(tagText(tags, "GPS:GPSVersionID"), QStringLiteral("2 2 0 0"));
        EXPECT_EQ(tagText(tags, "GPS:GPSDateStamp"), QStringLiteral("2020:01:02"));
        EXPECT_EQ(tagText(tags, "GPS:GPSTimeStamp"), QStringLiteral("03:04:05"));
        // No field supplies speed or track. The save adds them itself, as zeros with their
        // references.
        EXPECT_EQ(tagText(tags, "GPS:GPSSpeedRef"), QStringLiteral("K"));
        EXPECT_EQ(tagNumber(tags, "GPS:GPSSpeed"), 0);
        EXPECT_EQ(tagText(tags, "GPS:GPSTrackRef"), QStringLiteral("T"));
        EXPECT_EQ(tagNumber(tags, "GPS:GPSTrack"), 0);
        EXPECT_FALSE(tags.contains("GPS:GPSImgDirection")) << "keys the new set does not name are dropped";
        EXPECT_FALSE(tags.contains("GPS:GPSSatellites"));
        EXPECT_EQ(tagText(tags, "IFD0:Make"), QStringLiteral("Acme")) << "other sets stay";
    }
}

TEST_F(GpsBatchFixture, DateAndTimeStampsBecomeEveryOutputsFileDates)
{
    // One photo starts without GPS arguments and the other with an old set, to show that the
    // starting tags make no difference to the result.
    const QString a = photo(QStringLiteral("a.jpg"), {});
    const QString b = photo(QStringLiteral("b.jpg"), oldGps);

    rewrite::Result result = run({a, b}, gpsedit::saveChangeGPS(fields("10", "20", "30")));
    ASSERT_EQ(result.written.size(), 2);
    for (const QString &output : result.written) {
        EXPECT_EQ(QFileInfo(output).lastModified(), localTime(2020, 1, 2, 3, 4, 5)) << output.toStdString();
        EXPECT_NEAR(tagNumber(testsupport::exiftoolTags(output), "GPS:GPSLatitude"), 10, 1e-6) << "the same set for all";
    }
    using Call = reveal::RecordingRevealer::Call;
    // The comparison includes the order: one call per output, in the order of the sources, then a
    // single call for the storage folder.
    EXPECT_EQ(revealer.calls(), (QList<Call>{{Call::FileInFolder, {out("a.jpg")}, storage},
                                             {Call::FileInFolder, {out("b.jpg")}, storage},
                                             {Call::Folder, {storage}, {}}}));

    // Fractions of a second do not parse: the outputs keep the time of writing and are not revealed.
    revealer.clear();
    // The five seconds leave room for file times that are stored more coarsely than the clock. The
    // first run left a.jpg dated 2020, so a time after this one proves that the second run neither
    // kept that date nor applied the stamp.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    // The text is not empty, so the save is accepted and the photo is written. The unparsable time
    // affects just the file dates and the reveal call for the output.
    result = run({a}, gpsedit::saveChangeGPS(fields("10", "20", "30", "2020:01:02", "03:04:05.5")));
    ASSERT_EQ(result.written.size(), 1);
    EXPECT_GT(QFileInfo(out("a.jpg")).lastModified(), before);
    EXPECT_EQ(revealer.calls(), (QList<Call>{{Call::Folder, {storage}, {}}}));
}

TEST(GpsEdit, EmptyFieldsAndImpossiblePositionsAreRefused)
{
    struct Case
    {
        gpsedit::GpsFields fields;
        const char *message; // nullptr: accepted
    };
    // Blanks alone count as empty. The range check works on the leading number, so "-181 W" is
    // refused as -181. The limits themselves are valid, as -90 and 180 show. Altitude gets no such
    // limit at -9000, and "abc" passes because it is not empty.
    const Case cases[] = {
        {fields("1", "2", ""), "Vaule Error"},
        {fields("1", "2", "3", "2020:01:02", ""), "Vaule Error"},
        {fields("  ", "2", "3"), "Vaule Error"},
        {fields("91", "2", "3"), "Invalid latitude"},
        {fields("-90.5", "2", "3"), "Invalid latitude"},
        {fields("1", "180.1", "3"), "Invalid longitude"},
        {fields("1", "-181 W", "3"), "Invalid longitude"},
        {fields("-90", "180", "-9000"), nullptr},
        {fields("90", "-180", "abc"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields.latitude.toStdString() + " " + c.fields.longitude.toStdString());
        const gpsedit::PrepareResult r = gpsedit::saveChangeGPS(c.fields);
        // The pointer is null when the result holds a prepared save instead of a refusal, so null
        // means accepted.
        const auto *refusal = std::get_if<gpsedit::Refusal>(&r);
        if (!c.message) {
            EXPECT_EQ(refusal, nullptr);
            // Without this the code below would demand a refusal for an accepted case.
            continue;
        }
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(gpsedit::emptyValueRefusal().information, QStringLiteral("Each value cannot be empty."));
}

TEST_F(GpsBatchFixture, OpeningShowsThePhotosGpsSetSigned)
{
    // The # after GPSAltitudeRef makes exiftool take 1 as the raw stored value instead of looking
    // it up as descriptive text.
    const QString tagged = photo(QStringLiteral("t.jpg"), {
        QStringLiteral("-GPSLatitude=33.5"), QStringLiteral("-GPSLatitudeRef=S"), QStringLiteral("-GPSLongitude=70.25"),
        QStringLiteral("-GPSLongitudeRef=W"), QStringLiteral("-GPSAltitude=5"), QStringLiteral("-GPSAltitudeRef#=1"),
        QStringLiteral("-GPSDateStamp=2019:03:04"), QStringLiteral("-GPSTimeStamp=05:06:07"),
    });
    const QString noLatitude = photo(QStringLiteral("n.jpg"), {QStringLiteral("-GPSLongitude=8"), QStringLiteral("-GPSLongitudeRef=E")});
    const QString bare = photo(QStringLiteral("b.jpg"), {});
    // These texts stand for what the window already shows. They differ from the photo's tags in
    // every field, so each expected value reveals where it came from.
    const gpsedit::GpsFields previous = fields("12", "13", "14", "2000:01:01", "01:01:01");

    const gpsedit::Opening edit = gpsedit::openForEditing(tagged, previous);
    ASSERT_EQ(edit.outcome, gpsedit::Opening::Outcome::Opened);
    // The references turn back into signs: 33.5 with S becomes -33.5, 70.25 with W becomes -70.25,
    // and altitude 5 with reference 1 becomes -5.
    EXPECT_EQ(edit.fields, fields("-33.5", "-70.25", "-5", "2019:03:04", "05:06:07"));
    ASSERT_TRUE(edit.preview);
    EXPECT_EQ(edit.preview->latitude, -33.5);
    EXPECT_EQ(edit.preview->longitude, -70.25);

    // Saving the window unchanged gives back the same position.
    const imageio::PropertySet again = gpsedit::gpsSet(edit.fields);
    EXPECT_EQ(again.value("LatitudeRef").toString(), QStringLiteral("S"));
    EXPECT_EQ(again.value("AltitudeRef").toInt(), 1);

    const gpsedit::Opening partial = gpsedit::openForEditing(noLatitude, previous);
    EXPECT_EQ(partial.fields.latitude, QStringLiteral("12")) << "a missing key keeps the field's text";
    EXPECT_EQ(partial.fields.longitude, QStringLiteral("8"));

    // A readable photo without GPS tags refuses to open for editing and supplies the alert to
    // show.
    const gpsedit::Opening refused = gpsedit::openForEditing(bare, previous);
    EXPECT_EQ(refused.outcome, gpsedit::Opening::Outcome::NoGpsData);
    EXPECT_EQ(refused.alert.message, QStringLiteral("No GPS Data"));
    EXPECT_EQ(refused.alert.information, QStringLiteral("The selected photo does not contain GPS information."));

    // A path that cannot be read is a different case from a photo without GPS tags: the window
    // still opens, with the earlier texts untouched.
    const gpsedit::Opening unreadable = gpsedit::openForEditing(sources + QStringLiteral("/missing.jpg"), previous);
    EXPECT_EQ(unreadable.outcome, gpsedit::Opening::Outcome::Opened);
    EXPECT_EQ(unreadable.fields, previous);

    // Adding keeps altitude and position; date and time come from the photo, or are left for the hints.
    const gpsedit::Opening addTagged = gpsedit::openForAdding(tagged, previous);
    EXPECT_EQ(addTagged.fields, fields("12", "13", "14", "2019:03:04", "05:06:07"));
    // The earlier date 2000:01:01 is not carried over. This photo offers no date either, so both
    // stamps end up empty and the placeholders show the expected form.
    const gpsedit::Opening addBare = gpsedit::openForAdding(bare, previous);
    EXPECT_EQ(addBare.fields, fields("12", "13", "14", "", ""));
    EXPECT_EQ(addBare.dateStampPlaceholder, QStringLiteral("YYYY:MM:DD"));
    EXPECT_EQ(addBare.timeStampPlaceholder, QStringLiteral("HH:MM:SS"));
    EXPECT_FALSE(gpsedit::openForAdding(bare, {}).preview) << "nothing to point at";
}

// Moving a photo needs no typed date: the GPS date and time start from its capture time, in UTC
// (GPS stamps are UTC; EXIF dates are local wall times unless an offset tag says otherwise).
TEST_F(GpsBatchFixture, DateAndTimeStartFromTheCaptureTimeInUtc)
{
    // An unset TZ and an empty one are different states, so the flag is kept beside the old value
    // for the restore at the end.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray oldZone = qgetenv("TZ");
    // The zone must be pinned before the first photo is opened, because the expected times below
    // depend on the Berlin offsets.
    testsupport::pinTimeZone(); // Europe/Berlin: +01:00 in winter, +02:00 in summer
    const gpsedit::GpsFields previous = fields("12", "13", "14", "2000:01:01", "01:01:01");
    struct Case
    {
        const char *name;
        QStringList tags;
        const char *date;
        const char *time;
    };
    // In summer 08:09:10 less two hours is 06:09:10. Half past midnight on New Year's Day less one
    // hour falls into the previous year. An offset tag of -05:00 overrides the pinned zone, giving
    // 13:09:10. Without an original date the digitized one is used, 12:00 in winter becoming
    // 11:00.
    const Case cases[] = {
        {"summer.jpg", {QStringLiteral("-EXIF:DateTimeOriginal=2021:06:07 08:09:10")}, "2021:06:07", "06:09:10"},
        {"newyear.jpg", {QStringLiteral("-EXIF:DateTimeOriginal=2021:01:01 00:30:00")}, "2020:12:31", "23:30:00"},
        {"offset.jpg",
         {QStringLiteral("-EXIF:DateTimeOriginal=2021:06:07 08:09:10"), QStringLiteral("-EXIF:OffsetTimeOriginal=-05:00")},
         "2021:06:07", "13:09:10"},
        {"digitized.jpg", {QStringLiteral("-EXIF:CreateDate=2021:03:04 12:00:00")}, "2021:03:04", "11:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const gpsedit::Opening adding = gpsedit::openForAdding(photo(QLatin1String(c.name), c.tags), previous);
        EXPECT_EQ(adding.fields, fields("12", "13", "14", c.date, c.time));
    }
    // A GPS set with both stamps keeps them; one without them is filled from the capture time.
    const QString stamped = photo(QStringLiteral("stamped.jpg"),
                                  {QStringLiteral("-EXIF:DateTimeOriginal=2021:06:07 08:09:10"),
                                   QStringLiteral("-GPSLatitude=1"), QStringLiteral("-GPSLatitudeRef=N"),
                                   QStringLiteral("-GPSDateStamp=2019:03:04"), QStringLiteral("-GPSTimeStamp=05:06:07")});
    EXPECT_EQ(gpsedit::openForAdding(stamped, previous).fields.timeStamp, QStringLiteral("05:06:07"));
    const QString unstamped = photo(QStringLiteral("unstamped.jpg"),
                                    {QStringLiteral("-EXIF:DateTimeOriginal=2021:06:07 08:09:10"),
                                     QStringLiteral("-GPSLatitude=1"), QStringLiteral("-GPSLatitudeRef=N")});
    // Editing follows the same rule as adding: the position lets the window open, and the summer
    // time 08:09:10 fills the empty stamps as 06:09:10.
    const gpsedit::Opening editing = gpsedit::openForEditing(unstamped, previous);
    EXPECT_EQ(editing.fields.dateStamp, QStringLiteral("2021:06:07"));
    EXPECT_EQ(editing.fields.timeStamp, QStringLiteral("06:09:10"));
    // Later tests in this process would otherwise run in Berlin time, and tzset makes the C
    // library read TZ again. The checks above are of the EXPECT kind, which do not return; a
    // failing ASSERT in this test would leave before the restore.
    if (hadZone)
        qputenv("TZ", oldZone);
    else
        qunsetenv("TZ");
    ::tzset();
}

TEST(GpsEdit, PreviewPositionReadsTheLeadingNumbers)
{
    // The letter after the number does not alter its sign, text without a number counts as 0, and
    // the empty altitude plays no part. A latitude of 95 is out of range and gives no position.
    const auto shown = gpsedit::previewPosition(fields("-33.8688 S?", "abc", ""));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->latitude, -33.8688);
    EXPECT_EQ(shown->longitude, 0);
    EXPECT_FALSE(gpsedit::previewPosition(fields("95", "0", "")));
}
