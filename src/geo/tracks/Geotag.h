#pragma once

#include "geo/tracks/CaptureTime.h"
#include "geo/tracks/TrackMatch.h"
#include "photo/DateOperations.h"
#include "platform/imageio/PropertySet.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// Placing photos on a GPS track by their capture times and writing the positions found, through
// the rewrite walk every photo edit shares.
namespace tracks {

// The zone of a position, when the place data knows one.
using ZoneLookup = std::function<std::optional<QTimeZone>(double latitude, double longitude)>;

// The zone of the nearest populated place of the offline place data (none out at sea).
ZoneLookup placeZoneLookup();

struct GeotagSettings
{
    ZoneChoice zone;
    qint64 clockOffsetSeconds = 0; // added to the camera's times: positive when its clock was behind
    MatchLimits limits;
    ZoneLookup zoneNear;           // needed for ZoneChoice::Mode::Auto
};

// Where one photo goes and how its time was read.
struct Placement
{
    CameraTime camera;
    std::optional<CaptureInstant> instant; // none: the photo has no capture time
    std::optional<QTimeZone> zone;         // the zone the wall time was read in (none: its own offset)
    Match match;
    QString reason; // why there is no position ("" when there is one)
    bool matched() const { return match.matched() && instant.has_value(); }
};

// A photo's camera time from its properties (the {Exif} set of image 0).
CameraTime cameraTimeOfProperties(const imageio::PropertySet &properties);

// Places one camera time on the track with the settings.
Placement placeCameraTime(const CameraTime &time, const TrackLog &track, const GeotagSettings &settings);

// The photo at path read (metadata only) and placed; a photo that cannot be read has the
// reader's reason.
Placement placePhoto(const QString &path, const TrackLog &track, const GeotagSettings &settings);

// The camera clock's error from a photo of a clock (read as the preview reads it) and the time
// that clock shows, as clockOffsetFromText takes it. The reason when the photo cannot be read,
// has no capture time, or the text is no time.
std::variant<qint64, QString> clockOffsetFromPhoto(const QString &path, const QString &clockShowed);

// The GPS set written for a position found at an instant: version 2.2.0.0, the position with its
// hemisphere letters, the altitude when the track has one, date and time stamps of the instant
// in UTC, datum WGS-84.
imageio::PropertySet gpsSetFor(const Position &position, qint64 utcMs);

// The settings' refusal, when there is one: auto zones without place data.
std::optional<dateops::Refusal> settingsProblem(const GeotagSettings &settings);

// The walk's operation: each photo placed, its GPS set replaced by the one found (keys of the old
// set dropped, as the GPS window's save does), its file dates set to its capture instant; a photo
// the track does not place is skipped with the reason. A photo without offset tags read in a zone
// the user named (or the zone of its place) gets them: OffsetTimeOriginal (or -Digitized) is the
// offset its time was read with, the other dates' offsets are the zone's. The computer's own zone
// is only an assumption and writes none. Revealed as the GPS window's save reveals.
dateops::Prepared geotagPhotos(std::shared_ptr<const TrackLog> track, const GeotagSettings &settings);

} // namespace tracks
