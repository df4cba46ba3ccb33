// Reading the camera's clock in the right zone: its offset tag, the zone given, the hour clocks
// change (the tests run in Europe/Berlin), and a track across the 180th meridian.
#include "GeotrackFixture.h"

#include "geo/tracks/CaptureTime.h"

TEST_F(GeotrackFixture, CameraOnHomeTimeAbroadIsReadInTheZoneGivenUnlessItsOffsetTagSaysOtherwise)
{
    // In Chicago in July (UTC-5), the camera still on Brisbane time (UTC+10, no daylight saving).
    const QString track = gpxFile(QStringLiteral("chicago.gpx"),
                                  {{{"2024-07-01T15:00:00Z", 41.878113, -87.629799, 181.0},
                                    {"2024-07-01T15:40:00Z", 41.882702, -87.619392, 179.0},
                                    {"2024-07-01T16:00:00Z", 41.891551, -87.607375, 176.0}}});
    // 15:30 UTC is 01:30 the next day in Brisbane and 10:30 in Chicago.
    const QStringList home = photos({{"home.jpg", {"-DateTimeOriginal=2024:07:02 01:30:00"}}});
    const QStringList tagged = photos({{"tagged.jpg", {"-DateTimeOriginal=2024:07:02 01:30:00", "-OffsetTimeOriginal=+10:00"}}});
    const std::vector<Place> reference = placesOf(
        exiftoolGeotagged(home, QStringLiteral("ref"), {"-geotag", track, "-geotime<${DateTimeOriginal}+10:00"}));
    ASSERT_TRUE(reference[0].placed);

    for (const char *zone : {"Australia/Brisbane", "+10:00", "UTC+10"}) {
        const testsupport::CliRun run = geotag({"--track", track, "--tz", QLatin1String(zone), "--dry-run"}, home);
        ASSERT_EQ(run.exitCode, 0) << zone << run.errText().toStdString();
        const QJsonObject row = jsonRows(run).at(0).toObject();
        EXPECT_EQ(row.value("timeUsed").toString(), QStringLiteral("2024-07-01T15:30:00Z")) << zone;
        EXPECT_NEAR(row.value("latitude").toDouble(), reference[0].latitude, 1e-6) << zone;
        EXPECT_NEAR(row.value("longitude").toDouble(), reference[0].longitude, 1e-6) << zone;
    }
    // Read in the zone of where the photo was taken, the camera's home time lands the next day.
    const testsupport::CliRun wrong = geotag({"--track", track, "--tz", "America/Chicago", "--dry-run"}, home);
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(jsonRows(wrong).at(0).toObject().value("timeUsed").toString(), QStringLiteral("2024-07-02T06:30:00Z"));
    EXPECT_TRUE(wrong.errText().contains(QStringLiteral("after the track ends"))) << wrong.errText().toStdString();
    // The photo's own offset tag wins over the zone given.
    const testsupport::CliRun own = geotag({"--track", track, "--tz", "America/Chicago"}, tagged);
    ASSERT_EQ(own.exitCode, 0) << own.errText().toStdString();
    expectSamePlaces(placesOf(outputsOf(tagged)), reference, {"tagged"}, "offset tag");
}

TEST_F(GeotrackFixture, AutoZoneReadsEachPhotoInTheZoneOfThePlaceTheTrackPutsItAt)
{
    // One trip, two zones: Chicago (UTC-5 in July), then Tokyo (UTC+9), the camera's clock set to
    // local time at each; a last fix out in the Pacific, where no zone is known.
    const QString track = gpxFile(QStringLiteral("trip.gpx"),
                                  {{{"2024-07-01T15:00:00Z", 41.878113, -87.629799, {}},
                                    {"2024-07-01T15:20:00Z", 41.882702, -87.619392, {}}},
                                   {{"2024-07-03T03:00:00Z", 35.681236, 139.767125, {}},
                                    {"2024-07-03T03:20:00Z", 35.689487, 139.691706, {}}},
                                   {{"2024-07-05T00:00:00Z", 30.0, -160.0, {}}}});
    const QStringList sources = photos({{"chicago.jpg", {"-DateTimeOriginal=2024:07:01 10:10:00"}},
                                        {"tokyo.jpg", {"-DateTimeOriginal=2024:07:03 12:10:00"}},
                                        {"sea.jpg", {"-DateTimeOriginal=2024:07:05 00:00:00"}}});
    const testsupport::CliRun run = geotag({"--track", track, "--tz", "auto", "--dry-run"}, sources);
    EXPECT_EQ(run.exitCode, 1) << run.errText().toStdString();
    const QJsonArray rows = jsonRows(run);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).toObject().value("timeUsed").toString(), QStringLiteral("2024-07-01T15:10:00Z"));
    EXPECT_EQ(rows.at(0).toObject().value("offsetFrom").toString(), QStringLiteral("America/Chicago"));
    EXPECT_TRUE(rows.at(0).toObject().value("interpolated").toBool());
    EXPECT_EQ(rows.at(1).toObject().value("timeUsed").toString(), QStringLiteral("2024-07-03T03:10:00Z"));
    EXPECT_EQ(rows.at(1).toObject().value("offset").toString(), QStringLiteral("+09:00"));
    EXPECT_EQ(rows.at(2).toObject().value("reason").toString(), QStringLiteral("no time zone is known near the track at that time"));
}

TEST_F(GeotrackFixture, TrackAcrossTheDateLineIsInterpolatedTheShortWay)
{
    // A ship sailing east over the 180th meridian; the camera on Fiji time (UTC+12) by its tag,
    // so its date is a day ahead of part of the track's.
    const QString track = gpxFile(QStringLiteral("dateline.gpx"),
                                  {{{"2024-03-10T11:50:00Z", -17.80, 179.90, 0.0},
                                    {"2024-03-10T12:10:00Z", -17.82, -179.94, 0.0},
                                    {"2024-03-10T12:30:00Z", -17.85, -179.70, 0.0}}});
    const QStringList sources = photos({
        {"west.jpg", {"-DateTimeOriginal=2024:03:10 23:55:00", "-OffsetTimeOriginal=+12:00"}},
        {"east.jpg", {"-DateTimeOriginal=2024:03:11 00:06:00", "-OffsetTimeOriginal=+12:00"}},
        {"later.jpg", {"-DateTimeOriginal=2024:03:11 00:20:00", "-OffsetTimeOriginal=+12:00"}},
    });
    const testsupport::CliRun run = geotag({"--track", track}, sources);
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const std::vector<Place> ours = placesOf(outputsOf(sources));
    expectSamePlaces(ours, placesOf(exiftoolGeotagged(sources, QStringLiteral("ref"),
                                                      {"-geotag", track, "-geotime<${DateTimeOriginal}${OffsetTimeOriginal}"})),
                     {"west", "east", "later"}, "date line");
    // 23:55 at +12 is 11:55Z, a quarter of the way: 179.90 + 0.04 = 179.94, not towards 0.
    EXPECT_NEAR(ours[0].longitude, 179.94, 1e-9);
    EXPECT_NEAR(ours[1].longitude, -179.972, 1e-9);
    const QJsonObject tags = testsupport::exiftoolTags(outputsOf(sources).at(0));
    EXPECT_EQ(tags.value("GPS:GPSDateStamp").toString(), QStringLiteral("2024:03:10")) << "stamps are UTC";
    EXPECT_EQ(tags.value("GPS:GPSTimeStamp").toString(), QStringLiteral("11:55:00"));
}

TEST_F(GeotrackFixture, PhotosInTheHourClocksChangeAreReadAsEveryDateTextIs)
{
    // In Europe/Berlin: 02:30 on 27 October 2024 happens twice (the first, summer time, is
    // taken); 02:30 on 31 March 2024 never happens (read with the offset before the jump).
    const QString track = gpxFile(QStringLiteral("berlin.gpx"),
                                  {{{"2024-03-31T00:00:00Z", 52.5, 13.4, {}}, {"2024-03-31T02:00:00Z", 52.7, 13.6, {}}},
                                   {{"2024-10-27T00:00:00Z", 52.5, 13.4, {}}, {"2024-10-27T02:00:00Z", 52.7, 13.6, {}}}});
    const QStringList sources = photos({{"spring.jpg", {"-DateTimeOriginal=2024:03:31 02:30:00"}},
                                        {"autumn.jpg", {"-DateTimeOriginal=2024:10:27 02:30:00"}},
                                        {"autumn_after.jpg", {"-DateTimeOriginal=2024:10:27 03:30:00"}}});
    const testsupport::CliRun run = geotag({"--track", track, "--max-gap", "7200", "--dry-run"}, sources);
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QJsonArray rows = jsonRows(run);
    const struct
    {
        const char *utc;
        const char *offset;
        double latitude;
    } expected[] = {{"2024-03-31T01:30:00Z", "+01:00", 52.65}, {"2024-10-27T00:30:00Z", "+02:00", 52.55},
                    {"2024-10-27T02:30:00Z", "+01:00", 52.7}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject row = rows.at(i).toObject();
        EXPECT_EQ(row.value("timeUsed").toString(), QLatin1String(expected[i].utc)) << i;
        EXPECT_EQ(row.value("offset").toString(), QLatin1String(expected[i].offset)) << i;
        EXPECT_EQ(row.value("offsetFrom").toString(), QStringLiteral("Europe/Berlin")) << i;
        EXPECT_NEAR(row.value("latitude").toDouble(), expected[i].latitude, 1e-9) << i;
    }
    // The same rule for a zone given by name that is not the computer's.
    EXPECT_EQ(tracks::instantOfWallTime(QDateTime(QDate(2024, 3, 10), QTime(2, 30)), QTimeZone("America/New_York")),
              QDateTime(QDate(2024, 3, 10), QTime(7, 30), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(tracks::instantOfWallTime(QDateTime(QDate(2024, 11, 3), QTime(1, 30)), QTimeZone("America/New_York")),
              QDateTime(QDate(2024, 11, 3), QTime(5, 30), Qt::UTC).toMSecsSinceEpoch());
}

TEST(GeotagZoneChoice, ZoneTextsAreNamesOffsetsLocalOrAuto)
{
    using tracks::ZoneChoice;
    const struct
    {
        const char *text;
        std::optional<ZoneChoice::Mode> mode; // none: refused
        int offsetInJanuary;
    } cases[] = {
        {"Europe/Berlin", ZoneChoice::Mode::Given, 3600}, {"-05:00", ZoneChoice::Mode::Given, -18000},
        {"UTC-5", ZoneChoice::Mode::Given, -18000},       {"+0530", ZoneChoice::Mode::Given, 19800},
        {"UTC", ZoneChoice::Mode::Given, 0},              {"local", ZoneChoice::Mode::Local, 0},
        {"auto", ZoneChoice::Mode::Auto, 0},              {"Mars/Olympus", std::nullopt, 0},
        {"../../etc/passwd", std::nullopt, 0},            {"+15:00", std::nullopt, 0},
    };
    for (const auto &c : cases) {
        const auto parsed = tracks::parseZoneChoice(QLatin1String(c.text));
        const auto *choice = std::get_if<ZoneChoice>(&parsed);
        ASSERT_EQ(choice != nullptr, c.mode.has_value()) << c.text;
        if (!choice)
            continue;
        EXPECT_EQ(choice->mode, *c.mode) << c.text;
        if (choice->mode == ZoneChoice::Mode::Given)
            EXPECT_EQ(choice->zone.offsetFromUtc(QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC)), c.offsetInJanuary)
                << c.text;
    }
}

TEST(GeotagClockOffset, FromWhatAClockInAPhotoShowed)
{
    const QDateTime camera(QDate(2024, 6, 1), QTime(23, 59, 0), Qt::UTC);
    EXPECT_EQ(tracks::clockOffsetFromText(camera, QStringLiteral("23:58:30")), -30);
    EXPECT_EQ(tracks::clockOffsetFromText(camera, QStringLiteral("00:01")), 120) << "past midnight, not a day back";
    EXPECT_EQ(tracks::clockOffsetFromText(camera, QStringLiteral("2024:06:03 00:00:00")), 86400 + 60);
    EXPECT_EQ(tracks::clockOffsetFromText(camera, QStringLiteral("2024-06-01 22:59:00")), -3600);
    EXPECT_FALSE(tracks::clockOffsetFromText(camera, QStringLiteral("noon")));
    EXPECT_FALSE(tracks::clockOffsetFromText(camera, QStringLiteral("25:00")));
}
