// What the geotag command writes, where, and when it writes nothing.
#include "GeotrackFixture.h"

#include "support/QtPrinters.h"

namespace {

const std::vector<GeotrackFixture::Segment> Walk = {
    {{"2024-06-01T08:00:00Z", -33.8688, 151.2093, -5.0}, {"2024-06-01T08:10:00Z", -33.8700, 151.2100, -7.0}}};

} // namespace

// The photo's 10:05 Berlin summer time is 08:05 UTC, the middle of the walk. It starts out with a
// GPS position of its own, so the test can tell a replaced set from a merged one.
TEST_F(GeotrackFixture, WritesOneCompleteGpsSetAndLeavesTheSourceAsItWas)
{
    const QString track = gpxFile(QStringLiteral("walk.gpx"), Walk);
    // An old position with keys the new set does not name.
    const QStringList sources = photos({{"IMG_1.JPG",
                                         {"-DateTimeOriginal=2024:06:01 10:05:00", "-GPSLatitude=1", "-GPSLatitudeRef=N",
                                          "-GPSImgDirection=90", "-GPSSpeed=12", "-Artist=Ann"}}});
    // The hash has to be taken before the run; it is compared afterwards to show that the source's
    // bytes did not change.
    const QByteArray before = testsupport::sha256Of(sources.first());
    const testsupport::CliRun run = geotag({"--track", track}, sources);
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QString output = dir.output(QStringLiteral("IMG_1.JPG"));
    // Standard output is compared whole: one line with the path of the output and nothing else.
    EXPECT_EQ(run.outText(), output + QLatin1Char('\n'));
    EXPECT_EQ(testsupport::sha256Of(sources.first()), before);

    const QJsonObject tags = testsupport::exiftoolTags(output);
    EXPECT_EQ(tags.value("GPS:GPSVersionID").toString(), QStringLiteral("2 2 0 0"));
    // EXIF stores latitude and altitude without a sign and puts it in the Ref tag: -33.8694 is
    // 33.8694 with S, and -6 m is 6.0 with altitude reference 1, below sea level.
    EXPECT_EQ(tags.value("GPS:GPSLatitudeRef").toString(), QStringLiteral("S"));
    EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 33.8694, 1e-7);
    EXPECT_EQ(tags.value("GPS:GPSLongitudeRef").toString(), QStringLiteral("E"));
    EXPECT_NEAR(tags.value("GPS:GPSLongitude").toDouble(), 151.20965, 1e-7);
    EXPECT_EQ(tags.value("GPS:GPSAltitudeRef").toInt(), 1);
    EXPECT_NEAR(tags.value("GPS:GPSAltitude").toDouble(), 6.0, 1e-6);
    EXPECT_EQ(tags.value("GPS:GPSDateStamp").toString(), QStringLiteral("2024:06:01"));
    // The GPS stamps are UTC, so the camera's 10:05 appears as 08:05:00.
    EXPECT_EQ(tags.value("GPS:GPSTimeStamp").toString(), QStringLiteral("08:05:00"));
    EXPECT_EQ(tags.value("GPS:GPSMapDatum").toString(), QStringLiteral("WGS-84"));
    EXPECT_FALSE(tags.contains("GPS:GPSImgDirection")) << "the old set is replaced, not merged";
    EXPECT_FALSE(tags.contains("GPS:GPSSpeed")) << "a track gives no speed at the photo";
    EXPECT_EQ(tags.value("IFD0:Artist").toString(), QStringLiteral("Ann")) << "nothing else changes";
    EXPECT_EQ(QFileInfo(output).lastModified().toUTC(), QDateTime(QDate(2024, 6, 1), QTime(8, 5), Qt::UTC))
        << "the file date is the capture instant";
}

// One photo is placed and three inputs fail in different ways: late.jpg is 09:00 UTC, 50 minutes
// after the walk's end at 08:10, undated.jpg has no time to look up, and notes.txt cannot be read
// as a photo. A failed input must not stop the others, so in.jpg is still written and the exit
// code is 1, not 2.
TEST_F(GeotrackFixture, PhotosTheTrackCannotPlaceAreSkippedWithTheirReason)
{
    const QString track = gpxFile(QStringLiteral("walk.gpx"), Walk);
    const QStringList sources = photos({{"in.jpg", {"-DateTimeOriginal=2024:06:01 10:01:00"}},
                                        {"late.jpg", {"-DateTimeOriginal=2024:06:01 11:00:00"}},
                                        {"undated.jpg", {}}});
    const QString text = dir.source(QStringLiteral("notes.txt"));
    ASSERT_TRUE(testsupport::writeAll(text, "not a photo"));
    const testsupport::CliRun run = geotag({"--track", track}, sources + QStringList{text});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.outText(), dir.output(QStringLiteral("in.jpg")) + QLatin1Char('\n'));
    EXPECT_TRUE(run.errText().contains(sources[1] + QStringLiteral(": no position: 50 min after the track ends")))
        << run.errText().toStdString();
    EXPECT_TRUE(run.errText().contains(sources[2] + QStringLiteral(": no position: no capture time"))) << run.errText().toStdString();
    // Only the path and the colon are checked here, so the wording of the reason for an unreadable
    // file is left open.
    EXPECT_TRUE(run.errText().contains(text + QStringLiteral(": "))) << run.errText().toStdString();
    EXPECT_EQ(dir.storageEntries(), QStringList{"in.jpg"}) << "no output and no temporary file for the others";
}

// A dry run reports like a real one, with exit code 1 because b.jpg has no position, but its rows
// go to standard output as JSON in the order of the photos.
TEST_F(GeotrackFixture, DryRunPrintsThePreviewAndWritesNothing)
{
    const QString track = gpxFile(QStringLiteral("walk.gpx"), Walk);
    const QStringList sources = photos({{"a.jpg", {"-DateTimeOriginal=2024:06:01 10:02:30"}},
                                        {"b.jpg", {"-DateTimeOriginal=2024:06:01 07:00:00"}}});
    const testsupport::CliRun run = geotag({"--track", track, "--dry-run"}, sources);
    EXPECT_EQ(run.exitCode, 1);
    // The storage folder may be absent or present but empty; both count as nothing written.
    EXPECT_FALSE(QFileInfo::exists(dir.storage()) && !dir.storageEntries().isEmpty());
    const QJsonArray rows = jsonRows(run);
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject a = rows.at(0).toObject();
    EXPECT_EQ(a.value("path").toString(), sources[0]);
    EXPECT_EQ(a.value("cameraTime").toString(), QStringLiteral("2024:06:01 10:02:30"));
    EXPECT_EQ(a.value("timeUsed").toString(), QStringLiteral("2024-06-01T08:02:30Z"));
    EXPECT_EQ(a.value("offset").toString(), QStringLiteral("+02:00"));
    EXPECT_NEAR(a.value("latitude").toDouble(), -33.8691, 1e-9);
    EXPECT_NEAR(a.value("altitude").toDouble(), -5.5, 1e-9);
    // The nearer fix counts: 08:02:30 is 150 s after the first and 450 s before the second.
    EXPECT_EQ(a.value("secondsToTrackPoint").toInt(), 150);
    EXPECT_TRUE(a.value("interpolated").toBool());
    // A quarter of the way from the first point: about 36 m of the 144 m walked.
    EXPECT_NEAR(a.value("distance").toDouble(), 36, 2);
    const QJsonObject b = rows.at(1).toObject();
    // A row without a position leaves the coordinate out instead of giving 0, which would be a
    // real place, and carries a reason. b.jpg is 05:00 UTC, three hours before 08:00.
    EXPECT_FALSE(b.contains("latitude"));
    EXPECT_EQ(b.value("reason").toString(), QStringLiteral("3 h before the track starts"));
}

// Exit code 2 means the whole run is refused, unlike 1, where single photos are skipped. The same
// photo is used in each case and fits the walk, so a missing output comes from the refusal and not
// from a photo without a position.
TEST_F(GeotrackFixture, BadSettingsAndLogsRefuseTheRunBeforeAnythingIsWritten)
{
    const QString track = gpxFile(QStringLiteral("walk.gpx"), Walk);
    const QString broken = dir.filePath(QStringLiteral("broken.gpx"));
    // The second point is a minute earlier than the first. In its case below the file comes after
    // a good track, so one bad log is enough to refuse the run.
    ASSERT_TRUE(testsupport::writeAll(broken, "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"1\"><time>2024-06-01T08:05:00Z</time>"
                                              "</trkpt><trkpt lat=\"1\" lon=\"2\"><time>2024-06-01T08:04:00Z</time></trkpt>"));
    const QStringList sources = photos({{"a.jpg", {"-DateTimeOriginal=2024:06:01 10:02:30"}}});
    // This photo serves only as a clock photo: without a capture time there is nothing to subtract
    // from what its clock shows.
    const QString undated = photos({{"undated.jpg", {}}}).first();
    const struct
    {
        QStringList options;
        // A part of the expected error text, not all of it; it also labels the case when a check
        // fails.
        std::string message;
    } cases[] = {
        {{}, "at least one --track FILE"},
        {{"--track", track, "--tz", "Atlantis/Capital"}, "is no time zone"},
        {{"--track", track, "--max-gap", "-5"}, "--max-gap: \"-5\" is no whole number of seconds"},
        {{"--track", track, "--clock-offset", "1.5"}, "--clock-offset: \"1.5\""},
        {{"--track", track, "--track", broken}, "the times go back"},
        {{"--track", dir.filePath(QStringLiteral("missing.gpx"))}, "missing.gpx: "},
        {{"--track", track, "--clock-photo", sources[0]}, "--clock-photo and --clock-shows go together"},
        {{"--track", track, "--clock-shows", "10:00"}, "--clock-photo and --clock-shows go together"},
        {{"--track", track, "--clock-offset", "5", "--clock-photo", sources[0], "--clock-shows", "10:00"},
         "either --clock-offset or --clock-photo"},
        {{"--track", track, "--clock-photo", sources[0], "--clock-shows", "25:61"}, "\"25:61\" is no time of a clock"},
        {{"--track", track, "--clock-photo", undated, "--clock-shows", "10:00"}, "undated.jpg: no capture time"},
        {{"--track", track, "--clock-photo", track, "--clock-shows", "10:00"}, "--clock-photo " + track.toStdString() + ": "},
    };
    for (const auto &c : cases) {
        const testsupport::CliRun run = geotag(c.options, sources);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_TRUE(run.errText().contains(QString::fromStdString(c.message))) << c.message << ": " << run.errText().toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.message;
        EXPECT_FALSE(QFileInfo::exists(dir.output(QStringLiteral("a.jpg")))) << c.message;
    }
}

// Three one-second clips go through the same track as the photos: header.mp4 falls at 08:05 UTC,
// phone.mov at 10:02:30+0200, which is 08:02:30 UTC, and late.mp4 50 minutes past the end.
TEST_F(GeotrackFixture, VideosArePlacedByTheirRecordingTimeAndGetTheLocationItem)
{
    const QString track = gpxFile(QStringLiteral("walk.gpx"), Walk);
    // One by the movie header's time (UTC), one by its QuickTime creation date with an offset,
    // one past the track.
    const struct
    {
        const char *name;
        // Extra ffmpeg arguments that set the recording time. The .mov needs use_metadata_tags, or
        // the muxer would not write the com.apple.quicktime key.
        QStringList metadata;
    } clips[] = {
        {"header.mp4", {"-metadata", "creation_time=2024-06-01T08:05:00Z"}},
        {"phone.mov", {"-movflags", "use_metadata_tags", "-metadata", "com.apple.quicktime.creationdate=2024-06-01T10:02:30+0200"}},
        {"late.mp4", {"-metadata", "creation_time=2024-06-01T09:00:00Z"}},
    };
    QStringList sources;
    for (const auto &clip : clips) {
        const QString path = dir.source(QLatin1String(clip.name));
        const testsupport::ToolResult made = testsupport::runTool(
            QStringLiteral("ffmpeg"), QStringList{"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5",
                                                  "-t", "1", "-c:v", "libx264"}
                                          + clip.metadata + QStringList{path});
        ASSERT_TRUE(made.ok()) << made.err.toStdString();
        sources << path;
    }
    const testsupport::CliRun run = geotag({"--track", track}, sources);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errText().contains(sources[2] + QStringLiteral(": no position: 50 min after the track ends")))
        << run.errText().toStdString();
    const QStringList outputs = outputsOf(sources);
    // The output paths appear in input order, and the late clip has no line.
    EXPECT_EQ(run.outLines(), outputs.mid(0, 2));
    const struct
    {
        // The halfway and quarter points of Walk, in the order of the first two clips.
        double latitude, longitude, altitude;
    } expected[] = {{-33.8694, 151.20965, -6.0}, {-33.8691, 151.209475, -5.5}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject tags = testsupport::exiftoolTags(outputs[i]);
        // The 3GPP location box holds 16.16 fixed-point degrees.
        EXPECT_NEAR(tags.value("Composite:GPSLatitude").toDouble(), expected[i].latitude, 2e-5) << i;
        // One step of the fixed-point value is 1/65536 degree, about 1.5e-5, so 2e-5 accepts a
        // value rounded either way but not one two steps off.
        EXPECT_NEAR(tags.value("Composite:GPSLongitude").toDouble(), expected[i].longitude, 2e-5) << i;
        // The altitude is read without its sign, so reference 1 turns 6 back into -6 before the
        // comparison.
        EXPECT_NEAR((tags.value("Composite:GPSAltitudeRef").toInt() == 1 ? -1 : 1) * tags.value("Composite:GPSAltitude").toDouble(),
                    expected[i].altitude, 0.01)
            << i;
        // Every stream is kept.
        EXPECT_EQ(testsupport::runTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_name", "-of",
                                                                  "csv=p=0", outputs[i]})
                      .out.trimmed(),
                  QByteArray("h264"))
            << i;
    }
}

// Each photo's time comes out as 08:05 UTC, but by a different route: the zone given, the photo's
// own offset tag, or the zone of the computer. Which route was used decides whether offset tags
// are written.
TEST_F(GeotrackFixture, PhotosReadInANamedZoneGetOffsetTagsAndNothingElseOfTheirExifChanges)
{
    const QString track = gpxFile(QStringLiteral("walk.gpx"), Walk);
    // The camera on Chicago summer time (UTC-5), in its own shot a time the zone gives.
    const QStringList sources = photos({
        {"named.jpg", {"-DateTimeOriginal=2024:06:01 03:05:00", "-CreateDate=2024:06:01 03:05:01", "-ExifVersion=0230",
                       "-FNumber=2.8", "-ISO=200", "-UserComment=kept", "-Make=Acme"}},
        {"own.jpg", {"-DateTimeOriginal=2024:06:01 17:05:00", "-OffsetTimeOriginal=+09:00"}},
        {"berlin.jpg", {"-DateTimeOriginal=2024:06:01 10:05:00"}},
    });
    // berlin.jpg is left for a run of its own: read in Chicago time, its 10:05 would be 15:05 UTC,
    // hours after the walk.
    const testsupport::CliRun run = geotag({"--track", track, "--tz", "America/Chicago"}, sources.mid(0, 2));
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QStringList outputs = outputsOf(sources);

    QJsonObject before = testsupport::exiftoolTags(sources[0], {"-EXIF:all"});
    QJsonObject after = testsupport::exiftoolTags(outputs[0], {"-EXIF:all"});
    EXPECT_EQ(after.value("ExifIFD:OffsetTimeOriginal").toString(), QStringLiteral("-05:00"));
    EXPECT_EQ(after.value("ExifIFD:OffsetTimeDigitized").toString(), QStringLiteral("-05:00"));
    EXPECT_EQ(after.value("ExifIFD:ExifVersion").toVariant().toString(), QStringLiteral("0231")) << "offset tags need 2.31";
    // These keys are expected to differ or were checked above, so they are taken out of both
    // sides. SourceFile is the path of the file read.
    for (const char *key : {"SourceFile", "ExifIFD:OffsetTimeOriginal", "ExifIFD:OffsetTimeDigitized", "ExifIFD:ExifVersion"}) {
        before.remove(QLatin1String(key));
        after.remove(QLatin1String(key));
    }
    // The loop header has no increment because erase already returns the next entry; advancing
    // again would skip one. The GPS tags go because writing them is the purpose of the run.
    for (auto it = after.begin(); it != after.end();)
        it = it.key().startsWith(QLatin1String("GPS:")) ? after.erase(it) : it + 1;
    for (auto it = before.begin(); it != before.end();)
        it = it.key().startsWith(QLatin1String("GPS:")) ? before.erase(it) : it + 1;
    // QJsonObject keeps its keys sorted, so the order in which exiftool lists the tags does not
    // matter, and comparing text shows the differing tag on failure.
    EXPECT_EQ(QJsonDocument(after).toJson().toStdString(), QJsonDocument(before).toJson().toStdString());

    const QJsonObject own = testsupport::exiftoolTags(outputs[1]);
    EXPECT_EQ(own.value("ExifIFD:OffsetTimeOriginal").toString(), QStringLiteral("+09:00")) << "its own offset stays";
    // own.jpg has no CreateDate, so there is no digitized time for an offset to belong to, unlike
    // in named.jpg.
    EXPECT_FALSE(own.contains("ExifIFD:OffsetTimeDigitized"));
    // 17:05 at +09:00 is 08:05 UTC. Had the zone given been used, it would be 22:05 UTC and the
    // photo would have no position.
    EXPECT_EQ(own.value("GPS:GPSTimeStamp").toString(), QStringLiteral("08:05:00"));

    // In the computer's zone, which is only assumed, no offset is written.
    const testsupport::CliRun local = testsupport::runCli(
        QStringList{"--storage", dir.filePath(QStringLiteral("local")), "geotag", "--track", track, "--"} + sources.mid(2));
    ASSERT_EQ(local.exitCode, 0) << local.errText().toStdString();
    const QJsonObject berlin = testsupport::exiftoolTags(dir.filePath(QStringLiteral("local/berlin.jpg")));
    // Checked first so that the missing offset tag below cannot be explained by a missing output.
    EXPECT_TRUE(berlin.contains("GPS:GPSLatitude"));
    EXPECT_FALSE(berlin.contains("ExifIFD:OffsetTimeOriginal"));
}
