#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// The time zone of a position: the zone of the nearest populated place. Zones cover far more than
// a town, so this reaches farther than a place name does; out at sea beyond that, no zone.
namespace places {

inline constexpr double DefaultZoneDistanceKm = 300.0;

std::optional<QTimeZone> zoneNear(double latitude, double longitude, double maxDistanceKm = DefaultZoneDistanceKm);

// The EXIF offset text of a wall time in a zone, "+02:00" / "-05:00" / "+05:45". A wall time the
// zone skips (clocks jump forward) takes the offset in force after the jump, as the zone gives it.
QString offsetText(const QDateTime &wallTime, const QTimeZone &zone);
// The EXIF offset text of a number of seconds east of UTC.
QString offsetText(int secondsEastOfUtc);

} // namespace places
