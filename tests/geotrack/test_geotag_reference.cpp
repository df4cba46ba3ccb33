// Positions against exiftool -geotag with the same limits: the same photos placed, the same ones
// left out, positions within 1e-6 degrees.
#include "GeotrackFixture.h"

namespace {

// A trip in three segments: a 20-minute break, then a 2-hour one; irregular spacing and
// coordinates with more digits than a rounding would keep.
const std::vector<GeotrackFixture::Segment> Trip = {
    {{"2024-06-01T08:00:00Z", 48.137154321, 11.576124987, 519.25},
     {"2024-06-01T08:01:00Z", 48.138911777, 11.579333111, 521.5},
     {"2024-06-01T08:03:30Z", 48.141235813, 11.574444123, 518.0},
     {"2024-06-01T08:10:00Z", 48.150000001, 11.590000009, 530.75}},
    {{"2024-06-01T08:30:00Z", 48.170123457, 11.610987654, 540.0},
     {"2024-06-01T08:31:00Z", 48.171234568, 11.612098765, 541.0},
     {"2024-06-01T08:32:00Z", 48.172345679, 11.613209876, 539.0}},
    {{"2024-06-01T10:32:00Z", 48.401112223, 11.899988877, 610.0},
     {"2024-06-01T10:33:00Z", 48.402223334, 11.901119988, 612.0},
     {"2024-06-01T10:40:00Z", 48.409990001, 11.910000002, 600.0}},
};

// Capture times in Europe/Berlin summer time (UTC+2): the test process's zone.
const QList<std::pair<QString, QString>> Shots = {
    {"first_point.jpg", "2024:06:01 10:00:00"},   {"on_point.jpg", "2024:06:01 10:01:00"},
    {"between.jpg", "2024:06:01 10:02:17"},       {"segment_break.jpg", "2024:06:01 10:20:00"},
    {"gap_near.jpg", "2024:06:01 10:37:00"},      {"gap_middle.jpg", "2024:06:01 11:32:00"},
    {"gap_late.jpg", "2024:06:01 12:20:00"},      {"before_near.jpg", "2024:06:01 09:50:00"},
    {"before_far.jpg", "2024:06:01 09:00:00"},    {"after_near.jpg", "2024:06:01 12:55:00"},
    {"after_far.jpg", "2024:06:01 14:00:00"},     {"last_point.jpg", "2024:06:01 12:40:00"},
};

} // namespace

// Each row of limits sends the same twelve photos through geotag and through exiftool, and the
// results are matched by order, so names, sources and both output lists must keep the order of
// Shots. In UTC the shots are two hours earlier than written: segment_break.jpg is 08:20, halfway
// through the 1200 s break and 600 s from the fix on either side.
TEST_F(GeotrackFixture, PositionsMatchExiftoolForEveryGapSetting)
{
    const QString track = gpxFile(QStringLiteral("trip.gpx"), Trip);
    QList<std::pair<QString, QStringList>> tagged;
    QStringList names;
    for (const auto &[name, when] : Shots) {
        tagged.append({name, {QStringLiteral("-DateTimeOriginal=") + when}});
        names << name;
    }
    const QStringList sources = photos(tagged);

    // Several shots sit exactly on a limit, where a strict and an inclusive comparison would
    // differ: gap_near.jpg is 300 s after a fix (third row), after_near.jpg 900 s after the last
    // fix (second row), and in the last row before_far.jpg is 3600 s before the first fix and
    // gap_middle.jpg lies in a gap of 7200 s.
    const struct
    {
        // Longest time in seconds between two fixes that is still interpolated; exiftool gets the
        // same number as GeoMaxIntSecs.
        int maxGap;
        // Greatest number of seconds from a fix at which its position is still used without
        // interpolation; exiftool gets it as GeoMaxExtSecs.
        int maxExtrapolation;
    } limits[] = {{1800, 1800}, {600, 900}, {3600, 300}, {0, 120}, {7200, 3600}};
    for (const auto &l : limits) {
        const std::string label = "gap " + std::to_string(l.maxGap) + " ext " + std::to_string(l.maxExtrapolation);
        // A storage folder per row, such as ours-600-900, because a photo counts as left out when
        // its output is missing: a file from an earlier row would otherwise pass for a placement
        // in this one.
        const QString storage = dir.filePath(QStringLiteral("ours-%1-%2").arg(l.maxGap).arg(l.maxExtrapolation));
        const testsupport::CliRun run = testsupport::runCli(
            QStringList{"--storage", storage, "geotag", "--track", track, "--max-gap", QString::number(l.maxGap),
                        "--max-extrapolation", QString::number(l.maxExtrapolation), "--"}
            + sources);
        ASSERT_NE(run.exitCode, -1) << label;
        // Exit code 2 is a refused run. It has to stop the test here, since the missing outputs
        // would read as photos that were merely left out.
        ASSERT_NE(run.exitCode, 2) << label << run.errText().toStdString();
        QStringList ours;
        for (const QString &name : names)
            ours << storage + QLatin1Char('/') + name;
        // A photo we do not place has no output; its place reads as not placed.
        const QStringList reference = exiftoolGeotagged(
            sources, QStringLiteral("ref-%1-%2").arg(l.maxGap).arg(l.maxExtrapolation),
            {"-api", QStringLiteral("GeoMaxIntSecs=%1").arg(l.maxGap), "-api",
             QStringLiteral("GeoMaxExtSecs=%1").arg(l.maxExtrapolation), "-geotag", track});
        const std::vector<Place> ourPlaces = placesOf(ours);
        expectSamePlaces(ourPlaces, placesOf(reference), names, label);
        // The expected exit code follows from our own places, which the line above has just
        // compared with exiftool's: 1 as soon as one photo is left out, else 0. after_far.jpg is
        // 12:00 UTC, 4800 s past the last fix and beyond the largest extrapolation limit of 3600
        // s.
        const bool anyLeftOut = std::any_of(ourPlaces.begin(), ourPlaces.end(), [](const Place &p) { return !p.placed; });
        EXPECT_EQ(run.exitCode, anyLeftOut ? 1 : 0) << label;
    }
}

// The offset is added to the camera's time, with the same sign in both programs. a.jpg is 08:01:13
// UTC: +97 moves it to 08:02:50, 110 s into the 150 s between two fixes, and -45 to 08:00:28.
// b.jpg is 07:36:00 UTC, and +3300 puts it exactly on the fix at 08:31:00.
TEST_F(GeotrackFixture, ClockOffsetMatchesExiftoolGeosync)
{
    const QString track = gpxFile(QStringLiteral("trip.gpx"), Trip);
    // The camera ran 97 s slow and 55 min slow: the second is only placed once corrected.
    const QStringList sources = photos({{"a.jpg", {"-DateTimeOriginal=2024:06:01 10:01:13"}},
                                        {"b.jpg", {"-DateTimeOriginal=2024:06:01 09:36:00"}}});
    for (const int offset : {97, 3300, -45}) {
        const QString storage = dir.filePath(QStringLiteral("ours%1").arg(offset));
        const testsupport::CliRun run = testsupport::runCli(
            QStringList{"--storage", storage, "geotag", "--track", track, "--clock-offset", QString::number(offset), "--"}
            + sources);
        ASSERT_NE(run.exitCode, 2) << run.errText().toStdString();
        const QStringList reference = exiftoolGeotagged(sources, QStringLiteral("ref%1").arg(offset),
                                                        {"-geosync=" + QString::number(offset), "-geotag", track});
        expectSamePlaces(placesOf({storage + "/a.jpg", storage + "/b.jpg"}), placesOf(reference), {"a", "b"},
                         "offset " + std::to_string(offset));
    }
}

TEST_F(GeotrackFixture, ClockPhotoOffsetMatchesExiftoolGeosyncFromTheSamePhoto)
{
    const QString track = gpxFile(QStringLiteral("trip.gpx"), Trip);
    const QStringList sources = photos({{"a.jpg", {"-DateTimeOriginal=2024:06:01 10:01:13"}},
                                        {"b.jpg", {"-DateTimeOriginal=2024:06:01 09:36:00"}},
                                        {"clock.jpg", {"-DateTimeOriginal=2024:06:01 09:30:00"}},
                                        {"midnight.jpg", {"-DateTimeOriginal=2024:05:31 23:59:30"}}});
    // Only a.jpg and b.jpg are geotagged; clock.jpg and midnight.jpg just supply an offset.
    const QStringList shots = sources.mid(0, 2);
    const struct
    {
        int photo;         // the clock photo among the sources
        const char *shows; // what its clock shows
        const char *offset;
        // Null means exiftool gets the same text as our command.
        const char *exiftoolShows = nullptr; // where exiftool needs the seconds
    } cases[] = {
        {2, "09:31:37", "+97"},
        {2, "10:25", "+3300", "10:25:00"},
        {0, "2024:06:01 10:00:28", "-45"},     // a photo being geotagged, a date with the time
        {3, "00:01:10", "+100"},               // the clock past midnight, the camera before it
        {2, "2024:06:01 09:30:00", "+0"},
    };
    for (const auto &c : cases) {
        const std::string label = std::string(c.shows) + " in " + QFileInfo(sources[c.photo]).fileName().toStdString();
        const QString folder = QStringLiteral("ours%1").arg(&c - cases);
        const QString storage = dir.filePath(folder);
        const testsupport::CliRun run = testsupport::runCli(
            QStringList{"--storage", storage, "geotag", "--track", track, "--clock-photo", sources[c.photo], "--clock-shows",
                        QLatin1String(c.shows), "--"}
            + shots);
        ASSERT_NE(run.exitCode, 2) << label << run.errText().toStdString();
        // The offset is also checked as printed, sign included, so a wrong one shows up directly
        // and not just as a shifted position.
        EXPECT_TRUE(run.errText().contains(QStringLiteral("camera clock offset %1 s from ").arg(QLatin1String(c.offset))))
            << label << run.errText().toStdString();
        const QStringList reference =
            exiftoolGeotagged(shots, QStringLiteral("ref%1").arg(&c - cases),
                              {QStringLiteral("-geosync=%1@%2").arg(QLatin1String(c.exiftoolShows ? c.exiftoolShows : c.shows), sources[c.photo]), "-geotag", track});
        expectSamePlaces(placesOf({storage + "/a.jpg", storage + "/b.jpg"}), placesOf(reference), {"a", "b"}, label);
    }
}

namespace {

QByteArray nmeaSentence(const QByteArray &body)
{
    // The checksum is the XOR of the bytes between $ and *. The cast to uchar keeps it within 0 to
    // 255 where char is signed, so two hex digits are enough: 10 becomes "0A".
    int sum = 0;
    for (char c : body)
        sum ^= uchar(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// "ddmm.mmmm" / "dddmm.mmmm" with the hemisphere letter.
QByteArray nmeaAngle(double value, int degreeDigits, char positive, char negative)
{
    // The sign goes into the letter alone, and the minutes are padded to two digits before the
    // point. With two degree digits, -22.9068 becomes 22 degrees and 0.9068 * 60 = 54.408 minutes,
    // written "2254.40800,S".
    const double magnitude = std::fabs(value);
    const int degrees = int(magnitude);
    const double minutes = (magnitude - degrees) * 60.0;
    return QByteArray::number(degrees).rightJustified(degreeDigits, '0')
           + QByteArray::number(minutes, 'f', 5).rightJustified(8, '0') + ',' + (value < 0 ? negative : positive);
}

} // namespace

TEST_F(GeotrackFixture, NmeaLogPositionsMatchExiftool)
{
    // A logger's RMC and GGA sentences a minute apart across midnight UTC, south and west.
    QByteArray log;
    for (int i = 0; i < 8; ++i) {
        // Fixes 0 and 1 are 23:58 and 23:59 on 31 May, fixes 2 to 7 are 00:00 to 00:05 on 1 June;
        // hour and date must switch at the same i.
        const int minute = (58 + i) % 60, hour = i < 2 ? 23 : 0;
        const QByteArray time = QByteArray::number(hour).rightJustified(2, '0') + QByteArray::number(minute).rightJustified(2, '0')
                                + "00.00";
        const QByteArray date = i < 2 ? "310524" : "010624";
        // The square makes the latitude step differ from minute to minute, so interpolating
        // between the wrong pair of fixes gives a visibly different position.
        const QByteArray lat = nmeaAngle(-22.9068 - 0.0013 * i * i, 2, 'N', 'S');
        const QByteArray lon = nmeaAngle(-43.1729 + 0.0021 * i, 3, 'E', 'W');
        log += nmeaSentence("GPRMC," + time + ",A," + lat + "," + lon + ",1.0,90.0," + date + ",,");
        // GGA has the altitude but no date, RMC the date but no altitude, so a complete fix needs
        // both sentences of the same time.
        log += nmeaSentence("GPGGA," + time + "," + lat + "," + lon + ",1,08,0.9," + QByteArray::number(10 + 3 * i) + ".0,M,0.0,M,,");
    }
    const QString track = dir.filePath(QStringLiteral("log.nmea"));
    ASSERT_TRUE(testsupport::writeAll(track, log));
    // Berlin summer time, UTC+2.
    const QStringList sources = photos({{"before_midnight.jpg", {"-DateTimeOriginal=2024:06:01 01:58:40"}},
                                        {"across.jpg", {"-DateTimeOriginal=2024:06:01 01:59:59"}},
                                        {"after.jpg", {"-DateTimeOriginal=2024:06:01 02:03:21"}},
                                        {"on_fix.jpg", {"-DateTimeOriginal=2024:06:01 02:05:00"}},
                                        {"late.jpg", {"-DateTimeOriginal=2024:06:01 03:00:00"}}});
    const testsupport::CliRun run = geotag({"--track", track}, sources);
    ASSERT_EQ(run.exitCode, 1) << run.errText().toStdString();
    const std::vector<Place> ours = placesOf(outputsOf(sources));
    // late.jpg is 01:00 UTC, 55 minutes after the last fix, and is the one left out; that is also
    // why the exit code is 1.
    EXPECT_EQ(std::count_if(ours.begin(), ours.end(), [](const Place &p) { return p.placed; }), 4);
    ASSERT_TRUE(ours[1].altitude);
    // across.jpg is 23:59:59 UTC, 59 s after fix 1 at 13 m and 1 s before fix 2 at 16 m, which
    // gives 15.95 m.
    EXPECT_NEAR(*ours[1].altitude, 13.0 + 3.0 * 59.0 / 60.0, 1e-6) << "altitudes from the GGA sentences";
    expectSamePlaces(ours, placesOf(exiftoolGeotagged(sources, QStringLiteral("ref"), {"-geotag", track})),
                     {"before_midnight", "across", "after", "on_fix", "late"}, "nmea");
}
