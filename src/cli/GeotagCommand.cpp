/*
 * Finds where each FILE was taken by matching its capture time with GPS track logs, then prints
 * the placements or writes them. run() first fills one GeotagSettings from the options and merges
 * the logs into one track; a problem there ends the run before any output is written. The FILEs
 * are then split into photos and videos. A dry run joins both again in command-line order and
 * prints them through rowJson(); otherwise each kind goes to its own writer, and the context
 * carries the skips to the final status.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "catalogue/ExtensionTables.h"
#include "cli/JsonOutput.h"
#include "cli/MediaWriterRun.h"
#include "cli/PhotoWalk.h"
#include "geo/places/TimeZones.h"
#include "geo/tracks/GeotagPreview.h"
#include "geo/tracks/TrackFiles.h"
#include "geo/tracks/VideoGeotag.h"
#include "platform/mediaasset/LibraryLog.h"

#include <memory>

namespace cli {

namespace {

// A whole number of seconds, signed only where allowed; none for anything else.
std::optional<qint64> secondsValue(const QString &text, bool signedValue)
{
    // Trimming comes before the sign test: toLongLong() ignores outer spaces, so an untrimmed "
    // -5" would slip past the test and be read as -5.
    const QString t = text.trimmed();
    // A plus sign is refused as well: "+60" is a valid clock offset but not a valid gap.
    if (!signedValue && (t.startsWith(u'-') || t.startsWith(u'+')))
        return std::nullopt;
    bool ok = false;
    // Text such as "1.5" or "1e3", an empty text and a number beyond 64 bits all clear ok.
    const qint64 value = t.toLongLong(&ok);
    // A century either way is beyond any camera clock's error or any gap a person means.
    if (!ok || value < -3'155'760'000LL || value > 3'155'760'000LL)
        return std::nullopt;
    // The bounds themselves pass: 3,155,760,000 is 36,525 days of 86,400 seconds.
    return value;
}

// The path, time and offset keys are in every row, with null for what is not known. The position
// keys appear only in a matched row and reason only in an unmatched one, so a reader can tell the
// two apart by their keys.
QJsonObject rowJson(const tracks::PreviewRow &row)
{
    const tracks::Placement &p = row.placement;
    QJsonObject entry;
    entry.insert(QStringLiteral("path"), row.path);
    // A default QJsonValue is null, and insert() keeps the key with it. The camera time and the
    // instant are tested separately, so a row can show a cameraTime beside a null timeUsed.
    entry.insert(QStringLiteral("cameraTime"), p.camera.valid() ? QJsonValue(tracks::cameraTimeText(p)) : QJsonValue());
    entry.insert(QStringLiteral("timeUsed"), p.instant ? QJsonValue(tracks::timeUsedText(p)) : QJsonValue());
    entry.insert(QStringLiteral("offset"), p.instant ? QJsonValue(places::offsetText(p.instant->offsetSeconds)) : QJsonValue());
    entry.insert(QStringLiteral("offsetFrom"), p.instant ? QJsonValue(p.instant->offsetSource) : QJsonValue());
    if (p.matched()) {
        // position may be dereferenced only because matched() was true.
        const tracks::Position &position = *p.match.position;
        entry.insert(QStringLiteral("latitude"), position.latitude);
        entry.insert(QStringLiteral("longitude"), position.longitude);
        // A missing altitude becomes null, since 0 would read as sea level.
        entry.insert(QStringLiteral("altitude"), position.altitude ? QJsonValue(*position.altitude) : QJsonValue());
        entry.insert(QStringLiteral("distance"), p.match.distanceMetres);
        entry.insert(QStringLiteral("secondsToTrackPoint"), p.match.secondsToFix);
        entry.insert(QStringLiteral("interpolated"), p.match.kind == tracks::Match::Kind::Interpolated);
    } else {
        entry.insert(QStringLiteral("reason"), p.reason);
    }
    return entry;
}

// Places each photo on the track logs by its capture time and writes the positions found.
class GeotagCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s;
        s.name = QStringLiteral("geotag");
        s.summary = QStringLiteral("place each photo on GPS track logs by its capture time");
        s.options = {
            {QStringLiteral("track"), QStringLiteral("FILE"), QStringLiteral("a GPX or NMEA track log; give it once per log")},
            {QStringLiteral("tz"), QStringLiteral("ZONE"),
             QStringLiteral("zone of the camera's clock for photos without an offset tag: a name (Europe/Berlin), an offset (+10:00), local (default) or auto")},
            {QStringLiteral("clock-offset"), QStringLiteral("SECONDS"),
             QStringLiteral("added to the camera's times: positive when its clock was behind")},
            {QStringLiteral("clock-photo"), QStringLiteral("PHOTO"),
             QStringLiteral("a photo of a clock, taken by the camera: the clock offset is the time the clock shows minus its capture time")},
            {QStringLiteral("clock-shows"), QStringLiteral("TIME"),
             QStringLiteral("the time the clock in --clock-photo shows: HH:MM:SS, HH:MM, or a date and time")},
            {QStringLiteral("max-gap"), QStringLiteral("S"), QStringLiteral("track points further apart are not interpolated (default 1800)")},
            {QStringLiteral("max-extrapolation"), QStringLiteral("S"),
             QStringLiteral("how far in time a photo may lie from the nearest track point otherwise (default 1800)")},
            {QStringLiteral("dry-run"), QString(), QStringLiteral("print the preview as JSON and write nothing")},
        };
        s.details = QStringLiteral(
            "Each photo's DateTimeOriginal is read in the zone of its OffsetTimeOriginal when it has\n"
            "one, else in the --tz zone; the clock offset is added, and the instant is placed on the\n"
            "logs (every file and segment merged in time order) by linear interpolation between the\n"
            "two neighbouring points. Neighbours further apart than the maximum gap, or a photo before,\n"
            "after or inside a gap of the track further than the maximum extrapolation from the nearest\n"
            "point, get no position; within it they take that point's. The photo's GPS set is replaced\n"
            "by the position, the altitude where the log has one, the date and time stamps in UTC, and\n"
            "the datum WGS-84; the outputs' file dates are the capture instant. Photos without a\n"
            "position are skipped with the reason. A log that cannot be read refuses the whole run.\n"
            "Instead of --clock-offset, --clock-photo and --clock-shows give the offset that makes the\n"
            "photo of a clock taken at the time the clock shows (a time alone is taken on the day nearest\n"
            "the photo's capture time); the PHOTO need not be one of the FILEs.\n"
            "A photo without offset tags read in the --tz zone (a name, an offset, or auto) gets them:\n"
            "OffsetTimeOriginal is the offset its time was read with; with the local zone none is written.\n"
            "With --dry-run a JSON array is printed, one object per photo: path, cameraTime, timeUsed\n"
            "(UTC), offset, offsetFrom, and latitude, longitude, altitude, distance (metres to the\n"
            "nearest track point), secondsToTrackPoint, interpolated; or reason.\n"
            "Videos (MP4, QuickTime) are placed by their QuickTime or 3GPP creation date, else the\n"
            "movie header's time (UTC), and get the location item of the video panel's save.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // Options that are not given leave the defaults of GeotagSettings in place. The 1800 in
        // the option texts is written by hand and has to follow those defaults.
        tracks::GeotagSettings settings;
        if (invocation.has(QStringLiteral("tz"))) {
            const auto zone = tracks::parseZoneChoice(invocation.value(QStringLiteral("tz")));
            if (const QString *problem = std::get_if<QString>(&zone))
                return context.usageError(*problem);
            settings.zone = std::get<tracks::ZoneChoice>(zone);
        }
        // Each option is paired with the address of the field it fills, so the loop writes
        // straight into settings.
        const std::pair<const char *, qint64 *> numbers[] = {
            {"clock-offset", &settings.clockOffsetSeconds},
            {"max-gap", &settings.limits.maxGapSeconds},
            {"max-extrapolation", &settings.limits.maxExtrapolationSeconds},
        };
        for (const auto &[option, target] : numbers) {
            const QString name = QLatin1String(option);
            if (!invocation.has(name))
                continue;
            // Only the clock offset may be negative: -90 is accepted for it, while --max-gap -90
            // is refused with "(0 or more)".
            const bool signedValue = name == QLatin1String("clock-offset");
            const auto value = secondsValue(invocation.value(name), signedValue);
            if (!value)
                return context.usageError(QStringLiteral("--%1: \"%2\" is no whole number of seconds%3")
                                              .arg(name, invocation.value(name),
                                                   signedValue ? QString() : QStringLiteral(" (0 or more)")));
            *target = *value;
        }
        const bool clockPhoto = invocation.has(QStringLiteral("clock-photo"));
        // Unequal answers mean that exactly one of the pair was given.
        if (clockPhoto != invocation.has(QStringLiteral("clock-shows")))
            return context.usageError(QStringLiteral("--clock-photo and --clock-shows go together"));
        // Both ways set clockOffsetSeconds, and the photo's result is stored last, so without this
        // refusal a typed offset would be silently lost.
        if (clockPhoto && invocation.has(QStringLiteral("clock-offset")))
            return context.usageError(QStringLiteral("give either --clock-offset or --clock-photo with --clock-shows"));
        if (clockPhoto) {
            const QString photo = invocation.value(QStringLiteral("clock-photo"));
            // The offset is the time shown minus the capture time: a clock showing 10:05:30 in a
            // photo stamped 10:05:00 gives 30, which is then added to the camera's times.
            const auto offset = tracks::clockOffsetFromPhoto(photo, invocation.value(QStringLiteral("clock-shows")));
            if (const QString *problem = std::get_if<QString>(&offset))
                return context.usageError(QStringLiteral("--clock-photo %1: %2").arg(photo, *problem));
            settings.clockOffsetSeconds = std::get<qint64>(offset);
            // The note goes to stderr and so stays out of the JSON of a dry run. %+lld prints the
            // sign of positive values too, as in +30. The two-argument arg() fills both places in
            // one pass, so a "%1" in the photo's name is left alone.
            context.message(QStringLiteral("note: camera clock offset %1 s from %2")
                                .arg(QString::asprintf("%+lld", static_cast<long long>(settings.clockOffsetSeconds)), photo));
        }
        settings.zoneNear = tracks::placeZoneLookup();
        // The check takes the settings as a whole, so it has to come after the last field is set.
        if (const auto problem = tracks::settingsProblem(settings))
            return refuse(context, problem->message, problem->information);

        // An option maps to the list of its values, which is how --track can be repeated; an
        // absent one gives an empty list.
        const QStringList trackFiles = invocation.options.value(QStringLiteral("track"));
        if (trackFiles.isEmpty())
            return context.usageError(QStringLiteral("geotag needs at least one --track FILE"));
        files::Result<tracks::LoadedTracks> loaded = tracks::loadTrackFiles(trackFiles);
        if (!loaded)
            return context.usageError(loaded.error());
        for (const QString &note : loaded->notes)
            context.message(QStringLiteral("note: ") + note);
        // The log is moved out, so loaded->log must not be read after this line. Shared ownership
        // lets the photo operation hold the track as well, and const keeps its users from changing
        // it.
        const auto track = std::make_shared<const tracks::TrackLog>(std::move(loaded->log));

        // Videos go to the video writer, everything else to the photo walk.
        QStringList photoFiles, videoFiles;
        // A negative type means no known video extension, so a FILE of unknown kind lands among
        // the photos. Both lists keep the order of the command line, which the dry run depends on.
        for (const QString &file : invocation.files)
            (ExtensionTables::videoTypeOf(file) >= 0 ? videoFiles : photoFiles) << file;
        mediaasset::logOnlyFatalLibraryErrors();

        if (invocation.has(QStringLiteral("dry-run"))) {
            const QList<tracks::PreviewRow> photoRows = tracks::previewPhotos(photoFiles, *track, settings);
            qsizetype nextPhoto = 0;
            QJsonArray rows;
            for (const QString &file : invocation.files) {
                // The photo index advances only for photos. With a.jpg, b.mp4, c.jpg, photoRows
                // holds a and c: row 0 is taken for a, b is placed on the spot, and row 1 is taken
                // for c. This needs previewPhotos() to give one row per photo, in order.
                const tracks::PreviewRow row = videoFiles.contains(file)
                                                   ? tracks::PreviewRow{file, tracks::placeVideo(file, *track, settings)}
                                                   : photoRows.at(nextPhoto++);
                rows.append(rowJson(row));
                // An unplaced FILE stays in the JSON with its reason and also counts as a skip, so
                // even a dry run can end with ExitSkipped.
                if (!row.placement.matched())
                    context.skip(row.path, QStringLiteral("no position: ") + row.placement.reason);
            }
            json::print(context.out(), rows);
            return context.status();
        }
        if (!photoFiles.isEmpty()) {
            // The copy keeps the options and narrows the FILEs to the photos, so the photo walk
            // does not meet the videos.
            Invocation photos = invocation;
            photos.files = photoFiles;
            const dateops::Prepared prepared = tracks::geotagPhotos(track, settings);
            // Only ExitUsage stops the run here. Skipped photos do not keep the videos from being
            // handled; the context remembers them for the status at the end.
            if (runPhotoOperation(photos, context, prepared.choices, prepared.operation) == ExitUsage)
                return ExitUsage;
        }
        if (!videoFiles.isEmpty()) {
            // The context resolves the folder once and keeps the answer, so asking here cannot
            // lead to a different folder than an earlier call in the same run.
            const StorageFolder storage = context.storageFolder();
            if (!storage.ok())
                return context.usageError(storage.error);
            const QList<IKImageItemPtr> videos = mediaCatalogueOf(videoFiles, context);
            reportMediaOutcome(tracks::geotagVideos(videos, *track, settings, storage.path), context);
        }
        // The skip count spans both kinds: one skipped photo gives ExitSkipped even if each video
        // was written.
        return context.status();
    }
};

} // namespace

LUMETAG_CLI_COMMAND(GeotagCommand)

} // namespace cli
