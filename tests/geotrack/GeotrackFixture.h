/*
 * Lets a test geotag the same photos twice, with lumetag-cli and with exiftool, and compare where
 * they end up. gpxFile writes the track and photos makes the JPEGs; geotag puts its outputs in the
 * storage folder, while exiftoolGeotagged tags copies in another folder, so neither run sees the
 * other's result. placesOf reads both sets back as signed degrees, and expectSamePlaces compares
 * them index by index. The lists of paths must therefore keep one order from photos to the
 * comparison. Everything lies in the workspace `dir`, which each test gets anew with its fixture.
 */
#pragma once

#include "support/CliRunner.h"
#include "support/ImageFixtures.h"
#include "support/StorageWorkspace.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Tracks written as GPX, photos tagged by exiftool, the built lumetag-cli run over them, and the
// same photos geotagged by exiftool as the independent reference.
struct GeotrackFixture : ::testing::Test
{
    struct Fix
    {
        // A borrowed pointer, copied into the GPX text as it stands: it must stay valid until
        // gpxFile returns.
        const char *time; // UTC, "2024-06-01T08:00:00Z"
        double latitude;
        double longitude;
        // Without a value the point gets no <ele> element, which is not the same as an altitude of
        // 0.
        std::optional<double> altitude;
    };
    using Segment = std::vector<Fix>;

    // When placed is false, the zeros in the coordinates mean nothing. The flag is needed because
    // 0, 0 is itself a valid position.
    struct Place
    {
        bool placed = false;
        double latitude = 0;
        double longitude = 0;
        std::optional<double> altitude;
    };

    testsupport::StorageWorkspace dir;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works in a
        // folder that is not there.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.sources()));
    }

    QString gpxFile(const QString &name, const std::vector<Segment> &segments)
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk>\n");
        // Each segment gets its own <trkseg>, so a break in the recording stays visible to both
        // programs.
        for (const Segment &segment : segments) {
            text += QStringLiteral("<trkseg>\n");
            for (const Fix &f : segment) {
                // Nine decimals keep the rounding in the file far below the 1e-6 degrees allowed
                // when positions are compared.
                text += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\">").arg(f.latitude, 0, 'f', 9).arg(f.longitude, 0, 'f', 9);
                if (f.altitude)
                    text += QStringLiteral("<ele>%1</ele>").arg(*f.altitude, 0, 'f', 3);
                text += QStringLiteral("<time>%1</time></trkpt>\n").arg(QLatin1String(f.time));
            }
            text += QStringLiteral("</trkseg>\n");
        }
        text += QStringLiteral("</trk>\n</gpx>\n");
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testsupport::writeAll(path, text.toUtf8()));
        return path;
    }

    // JPEGs tagged with one exiftool run (name → assignments), in the given order.
    QStringList photos(const QList<std::pair<QString, QStringList>> &tagged)
    {
        const QStringList paths = testsupport::makeTaggedJpegs(dir.sources(), tagged, QSize(16, 12));
        // A missing path would shift all later photos against their expected places.
        EXPECT_EQ(paths.size(), tagged.size());
        return paths;
    }

    // Copies of the photos in a folder of their own, geotagged by exiftool with the arguments.
    QStringList exiftoolGeotagged(const QStringList &sources, const QString &folder, const QStringList &arguments)
    {
        const QString into = dir.filePath(folder);
        EXPECT_TRUE(QDir().mkpath(into));
        QStringList copies;
        for (const QString &source : sources) {
            const QString copy = into + QLatin1Char('/') + QFileInfo(source).fileName();
            // QFile::copy does not overwrite, so a second reference run over the same photos in
            // one test needs another folder name.
            EXPECT_TRUE(QFile::copy(source, copy));
            copies << copy;
        }
        // exiftool leaves a photo it cannot place unwritten, with a warning: that is its answer.
        testsupport::runTool(QStringLiteral("exiftool"), QStringList{"-q", "-q", "-overwrite_original"} + arguments + copies);
        // Includes the copies exiftool left untagged, so the list still matches the sources one to
        // one.
        return copies;
    }

    static std::vector<Place> placesOf(const QStringList &paths)
    {
        // -n gives plain numbers instead of formatted text, and -G1 puts the group in front of the
        // tag names, as in the keys looked up below.
        const testsupport::ToolResult r =
            testsupport::runTool(QStringLiteral("exiftool"), QStringList{"-j", "-G1", "-n", "-GPS:all"} + paths);
        const QJsonArray array = QJsonDocument::fromJson(r.out).array();
        std::vector<Place> places;
        // Goes by the paths and not by exiftool's entries, so the result has one place per path in
        // the same order; a path without an entry or without a latitude stays unplaced.
        for (const QString &path : paths) {
            Place place;
            for (const QJsonValue &entry : array) {
                const QJsonObject o = entry.toObject();
                if (o.value(QStringLiteral("SourceFile")).toString() != path || !o.contains(QStringLiteral("GPS:GPSLatitude")))
                    continue;
                place.placed = true;
                // EXIF stores degrees without a sign and the hemisphere apart: 33.86 with "S"
                // becomes -33.86.
                const auto sign = [&](const char *ref, const char *negative) {
                    return o.value(QLatin1String(ref)).toString() == QLatin1String(negative) ? -1.0 : 1.0;
                };
                place.latitude = sign("GPS:GPSLatitudeRef", "S") * o.value(QStringLiteral("GPS:GPSLatitude")).toDouble();
                place.longitude = sign("GPS:GPSLongitudeRef", "W") * o.value(QStringLiteral("GPS:GPSLongitude")).toDouble();
                // A reference of 1 means below sea level, so 12 becomes -12. If the reference is
                // absent, toInt gives 0 and the altitude counts as above.
                if (o.contains(QStringLiteral("GPS:GPSAltitude")))
                    place.altitude = (o.value(QStringLiteral("GPS:GPSAltitudeRef")).toInt() == 1 ? -1.0 : 1.0)
                                     * o.value(QStringLiteral("GPS:GPSAltitude")).toDouble();
            }
            places.push_back(place);
        }
        return places;
    }

    // Our command over the photos; the outputs in the storage folder by the photos' names.
    testsupport::CliRun geotag(const QStringList &options, const QStringList &sources)
    {
        // The "--" ends the options, so a source is taken as a file whatever its name begins with.
        return testsupport::runCli(QStringList{"--storage", dir.storage(), "geotag"} + options + QStringList{"--"} + sources);
    }

    QStringList outputsOf(const QStringList &sources) const
    {
        QStringList outputs;
        // Only the file name counts: sources of the same name from different folders would map to
        // one output.
        for (const QString &source : sources)
            outputs << dir.output(QFileInfo(source).fileName());
        return outputs;
    }

    // Same photos placed, the same ones left out, positions within 1e-6 degrees.
    static void expectSamePlaces(const std::vector<Place> &ours, const std::vector<Place> &reference, const QStringList &names,
                                 const std::string &label)
    {
        // This returns from the helper only; the calling test goes on after the failure.
        ASSERT_EQ(ours.size(), reference.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            const std::string what = label + " " + names.value(qsizetype(i)).toStdString();
            EXPECT_EQ(ours[i].placed, reference[i].placed) << what;
            // If both left the photo out, they agree; if only one did, the line above has already
            // reported it.
            if (!ours[i].placed || !reference[i].placed)
                continue;
            EXPECT_NEAR(ours[i].latitude, reference[i].latitude, 1e-6) << what;
            // Near the date line, 179.9999999 and -179.9999999 differ by 359.9999998, which the
            // next line turns into 0.0000002, within the tolerance.
            double dLon = std::fabs(ours[i].longitude - reference[i].longitude);
            dLon = std::min(dLon, 360.0 - dLon); // 180 and -180 are one meridian
            EXPECT_LT(dLon, 1e-6) << what << " " << ours[i].longitude << " vs " << reference[i].longitude;
            EXPECT_EQ(ours[i].altitude.has_value(), reference[i].altitude.has_value()) << what;
            if (ours[i].altitude && reference[i].altitude)
                EXPECT_NEAR(*ours[i].altitude, *reference[i].altitude, 0.01) << what;
        }
    }

    // Output that is not a JSON array gives an empty one, not an error, so check the size before
    // using the rows.
    static QJsonArray jsonRows(const testsupport::CliRun &run)
    {
        return QJsonDocument::fromJson(run.out).array();
    }
};
