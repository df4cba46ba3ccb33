/*
 * Places photos on a recorded track by their capture time and plans the metadata to write.
 * placeCameraTime() decides which zone the camera's time is read in, and placeWithZone() turns it
 * into an instant and matches that against the track. geotagPhotos() wraps this in an operation
 * that yields a plan for one photo, either a skip with its reason or GPS data, file dates and
 * perhaps offset tags. placePhoto() runs the same placement for a file path without planning a
 * change. settingsProblem() is not called by geotagPhotos(), so a caller that wants bad settings
 * refused asks it beforehand.
 */
#include "geo/tracks/Geotag.h"

#include "geo/places/TimeZones.h"
#include "photo/GpsReferences.h"
#include "photo/ZoneOffsets.h"
#include "photo/ValueText.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"

#include <QDateTime>

#include <algorithm>

namespace tracks {

namespace keys = imageio::keys;

namespace {

QString exifText(const imageio::PropertySet &exif, const QString &key)
{
    return photo::fieldText(exif.value(key));
}

// The fix nearest in time to an instant, whatever the distance.
const TrackPoint &nearestInTime(const TrackLog &track, qint64 utcMs)
{
    const auto &points = track.points;
    // The binary search needs the points sorted by timeMs, and there must be at least one, since
    // back() on an empty list is undefined.
    auto after = std::lower_bound(points.begin(), points.end(), utcMs,
                                  [](const TrackPoint &p, qint64 t) { return p.timeMs < t; });
    if (after == points.end())
        return points.back();
    if (after == points.begin())
        return *after;
    const auto before = after - 1;
    // With fixes at 1000 and 5000, instant 2500 takes the earlier one (1500 against 2500 away); at
    // 3000 the two tie and the later one is taken.
    return utcMs - before->timeMs < after->timeMs - utcMs ? *before : *after;
}

// Reads the camera time in one zone and looks the instant up in the track. When the time has its
// own offset, captureInstant() ignores the zone, and placement.zone stays unset to show that no
// zone was used.
Placement placeWithZone(const CameraTime &time, const QTimeZone &zone, const TrackLog &track,
                        const GeotagSettings &settings)
{
    Placement placement;
    placement.camera = time;
    placement.instant = captureInstant(time, zone, settings.clockOffsetSeconds);
    if (!time.offset)
        placement.zone = zone;
    placement.match = matchInstant(track, placement.instant->utcMs, settings.limits);
    placement.reason = placement.match.reason();
    return placement;
}

// Zone and position depend on each other: the zone is needed to find the position, and the
// position to find the zone. A rough position gives a first zone, and the match made with it can
// correct that zone once.
Placement placeWithAutoZone(const CameraTime &time, const TrackLog &track, const GeotagSettings &settings)
{
    Placement none;
    none.camera = time;
    // The empty check has to come before nearestInTime(), which needs a fix to return.
    if (!settings.zoneNear || track.empty()) {
        none.reason = QStringLiteral("the time zone of the place is not known");
        return none;
    }
    // The zone of where the track is when the camera's clock, read as UTC, says; a zone is at
    // most 14 hours off that, so the place found with it names the zone to read the time in.
    const TrackPoint &guess = nearestInTime(track, QDateTime(time.wallTime.date(), time.wallTime.time(), Qt::UTC)
                                                       .toMSecsSinceEpoch());
    std::optional<QTimeZone> zone = settings.zoneNear(guess.latitude, guess.longitude);
    if (!zone) {
        none.reason = QStringLiteral("no time zone is known near the track at that time");
        return none;
    }
    Placement placement = placeWithZone(time, *zone, track, settings);
    if (placement.match.position) {
        const std::optional<QTimeZone> there = settings.zoneNear(placement.match.position->latitude,
                                                                 placement.match.position->longitude);
        // If the guess gave Europe/Berlin but the match lies in Europe/London, the time is read
        // again as London time, normally an hour later as an instant. The second result replaces
        // the first even if it finds no match, and its zone is not checked again.
        if (there && there->id() != zone->id())
            placement = placeWithZone(time, *there, track, settings);
    }
    return placement;
}

// The offset tags of a photo that had none, in the zone its time was read in; the whole EXIF set
// goes with them, as an overlay replaces a set whole.
void insertCaptureOffsets(rewrite::PhotoPlan &plan, const imageio::PropertySet &properties, const Placement &placement)
{
    imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
    // Either tag being present is enough to leave the set alone, even if its text could not be
    // read as an offset.
    if (exif.contains(keys::ExifOffsetTimeOriginal) || exif.contains(keys::ExifOffsetTimeDigitized))
        return;
    // The full set goes into the plan before insertOffsets() runs, and is read back afterwards so
    // that the last insert keeps what that call put there.
    plan.perImage.insert(keys::ExifDictionary, exif);
    zoneoffsets::insertOffsets(plan, *placement.zone);
    // The offset the camera time was read with, so that the tag and the GPS stamps agree even in
    // the hour clocks skip.
    exif = imageio::subset(plan.perImage, keys::ExifDictionary);
    // Written last so that it wins over any value already under the tag. For 02:30 in Berlin on
    // the night clocks jump forward, the time was read with +01:00 and the GPS stamp says 01:30,
    // whereas asking the zone about that wall time would give +02:00.
    exif.insert(placement.camera.dateTag == keys::ExifDateTimeOriginal ? keys::ExifOffsetTimeOriginal
                                                                       : keys::ExifOffsetTimeDigitized,
                places::offsetText(placement.instant->offsetSeconds));
    plan.perImage.insert(keys::ExifDictionary, exif);
}

} // namespace

// The lambda lets zoneNear()'s default distance apply, as a ZoneLookup is called with a latitude
// and longitude only.
ZoneLookup placeZoneLookup()
{
    return [](double latitude, double longitude) { return places::zoneNear(latitude, longitude); };
}

CameraTime cameraTimeOfProperties(const imageio::PropertySet &properties)
{
    const imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
    return cameraTimeOf(exifText(exif, keys::ExifDateTimeOriginal), exifText(exif, QStringLiteral("OffsetTimeOriginal")),
                        exifText(exif, keys::ExifDateTimeDigitized), exifText(exif, QStringLiteral("OffsetTimeDigitized")));
}

// The photo's own offset comes before every zone choice, even a given one. The zone passed along
// in that case may be an invalid default, which does no harm because it is not looked at.
Placement placeCameraTime(const CameraTime &time, const TrackLog &track, const GeotagSettings &settings)
{
    if (!time.valid()) {
        Placement none;
        none.reason = QStringLiteral("no capture time (DateTimeOriginal)");
        return none;
    }
    if (time.offset || settings.zone.mode == ZoneChoice::Mode::Given)
        return placeWithZone(time, settings.zone.zone, track, settings);
    if (settings.zone.mode == ZoneChoice::Mode::Local)
        return placeWithZone(time, QTimeZone::systemTimeZone(), track, settings);
    return placeWithAutoZone(time, track, settings);
}

// Uses the properties of the file's first image. A file that cannot be opened gives an unmatched
// placement with the failure's text as its reason.
Placement placePhoto(const QString &path, const TrackLog &track, const GeotagSettings &settings)
{
    imageio::SourceFailure failure;
    const auto source = imageio::ImageSource::createWithPath(path, &failure);
    if (!source) {
        Placement none;
        none.reason = failure.text();
        return none;
    }
    return placeCameraTime(cameraTimeOfProperties(source->propertiesAtIndex(0)), track, settings);
}

// Answers the seconds to add to the camera's times, or the reason there are none. A camera that
// wrote 14:03:00 while the clock showed 14:05:30 gives 150.
std::variant<qint64, QString> clockOffsetFromPhoto(const QString &path, const QString &clockShowed)
{
    imageio::SourceFailure failure;
    const auto source = imageio::ImageSource::createWithPath(path, &failure);
    if (!source)
        return failure.text();
    const CameraTime camera = cameraTimeOfProperties(source->propertiesAtIndex(0));
    if (!camera.valid())
        return QStringLiteral("no capture time (DateTimeOriginal)");
    const std::optional<qint64> offset = clockOffsetFromText(camera.wallTime, clockShowed);
    if (!offset)
        return QStringLiteral("\"%1\" is no time of a clock: such as 14:05:30, 14:05 or 2024:06:01 14:05:30").arg(clockShowed);
    return *offset;
}

imageio::PropertySet gpsSetFor(const Position &position, qint64 utcMs)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    // The 0 only fills the argument of insertGpsReferences(); the altitude reference is removed
    // again below when the track has no altitude.
    const double altitude = position.altitude.value_or(0.0);
    // Coordinates are stored without a sign, so latitude -33.9 becomes 33.9. The signed values
    // therefore go to insertGpsReferences(), as the hemisphere can no longer be told from the
    // stored ones.
    imageio::PropertySet gps{
        {keys::GPSLatitude, std::fabs(position.latitude)},
        {keys::GPSLongitude, std::fabs(position.longitude)},
        {keys::GPSDateStamp, when.toString(QStringLiteral("yyyy:MM:dd"))},
        {keys::GPSTimeStamp, when.toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("MapDatum"), QStringLiteral("WGS-84")},
    };
    photo::insertGpsReferences(gps, position.latitude, position.longitude, altitude);
    // A track gives no speed or heading at the photo; zeros would claim the camera stood still.
    gps.remove(keys::GPSSpeed);
    // The removals must follow insertGpsReferences(), or entries it adds would stay in the set.
    gps.remove(keys::GPSSpeedRef);
    gps.remove(keys::GPSTrack);
    gps.remove(keys::GPSTrackRef);
    if (position.altitude)
        gps.insert(keys::GPSAltitude, std::fabs(*position.altitude));
    else
        gps.remove(keys::GPSAltitudeRef);
    return gps;
}

// Finds the settings no photo could be placed with sensibly, so that a run can be refused as a
// whole. Limits of 0 are accepted.
std::optional<dateops::Refusal> settingsProblem(const GeotagSettings &settings)
{
    if (settings.zone.mode == ZoneChoice::Mode::Auto && !settings.zoneNear)
        return dateops::Refusal{QStringLiteral("No place data"),
                                QStringLiteral("The time zone of each photo's place cannot be found: the place-name "
                                               "data is not available. Give the camera's time zone instead.")};
    if (settings.limits.maxGapSeconds < 0 || settings.limits.maxExtrapolationSeconds < 0)
        return dateops::Refusal{QStringLiteral("Invalid limit"),
                                QStringLiteral("The maximum gap and extrapolation cannot be negative.")};
    return std::nullopt;
}

dateops::Prepared geotagPhotos(std::shared_ptr<const TrackLog> track, const GeotagSettings &settings)
{
    dateops::Prepared prepared;
    prepared.choices.tiffFallback = false;
    prepared.choices.readsProperties = true;
    prepared.choices.revealPerPhoto = rewrite::Reveal::InStorageFolder;
    prepared.choices.revealStorageFolderAfter = true;
    // The operation holds its own copy of the settings and a share of the track, so both outlive
    // this call. The track must not be null, as it is dereferenced for each photo.
    prepared.operation = [track, settings](const rewrite::PhotoInput &input) {
        const Placement placement = placeCameraTime(cameraTimeOfProperties(input.properties), *track, settings);
        // Everything below dereferences the position and the instant without testing them again,
        // so unmatched photos have to leave here.
        if (!placement.matched())
            return rewrite::PhotoPlan::skip(QStringLiteral("no position: ") + placement.reason);
        rewrite::PhotoPlan plan;
        plan.perImage.insert(keys::GPSDictionary, gpsSetFor(*placement.match.position, placement.instant->utcMs));
        // In Local mode the computer's zone still decides the instant and thus the GPS stamps, but
        // no offset tag is written from it.
        const bool zoneKnown = settings.zone.mode != ZoneChoice::Mode::Local;
        if (zoneKnown && placement.zone && !placement.camera.offset)
            insertCaptureOffsets(plan, input.properties, placement);
        // The file dates are the capture instant itself: the stamps are UTC, so reading them as
        // local time, as typed GPS stamps are, would move every file by the zone's offset.
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(placement.instant->utcMs, Qt::UTC);
        plan.created = when;
        plan.modified = when;
        return plan;
    };
    return prepared;
}

} // namespace tracks
