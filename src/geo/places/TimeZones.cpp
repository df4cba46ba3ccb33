/*
 * Answers a position's time zone from the nearest place in PlaceIndex::geonames(), and writes UTC
 * offsets as text.
 */
#include "geo/places/TimeZones.h"

#include "geo/places/PlaceIndex.h"

#include <cstdlib>

namespace places {

std::optional<QTimeZone> zoneNear(double latitude, double longitude, double maxDistanceKm)
{
    const std::optional<NearbyPlace> found = PlaceIndex::geonames().nearest(latitude, longitude, maxDistanceKm);
    if (!found || found->place.timeZone.isEmpty())
        return std::nullopt;
    const QTimeZone zone(found->place.timeZone.toUtf8());
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

QString offsetText(int secondsEastOfUtc)
{
    // The sign is written apart from the digits: -19800 gives 330 minutes and "-05:30". Seconds
    // short of a full minute are dropped.
    const int minutes = std::abs(secondsEastOfUtc) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(secondsEastOfUtc < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString offsetText(const QDateTime &wallTime, const QTimeZone &zone)
{
    // Takes only wallTime's date and clock reading; the zone it carries itself is ignored.
    const QDateTime there(wallTime.date(), wallTime.time(), zone);
    return offsetText(zone.offsetFromUtc(there));
}

} // namespace places
