#include "geo/places/GeonamesData.h"

#include <QHash>
#include <QTimeZone>

// GIO's headers name a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <geonames.h>
#pragma pop_macro("signals")

#include <cmath>

namespace places::internal {

namespace {

// States, countries and zones repeat thousands of times: one shared string each.
class Interned
{
public:
    QString operator()(const char *text)
    {
        const QByteArray bytes(text ? text : "");
        auto it = m_seen.constFind(bytes);
        if (it == m_seen.constEnd())
            it = m_seen.insert(bytes, QString::fromUtf8(bytes).trimmed());
        return *it;
    }

private:
    QHash<QByteArray, QString> m_seen;
};

bool usablePosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90
           && longitude >= -180 && longitude <= 180;
}

// Listed zones are known at once; opening one costs far more, so only the others are opened.
bool zoneExists(const QByteArray &id)
{
    return !id.isEmpty() && (QTimeZone::isTimeZoneIdAvailable(id) || QTimeZone(id).isValid());
}

} // namespace

QList<Place> readGeonamesCities()
{
    QList<Place> cities;
    const int count = geonames_get_n_cities();
    if (count <= 0)
        return cities;
    cities.reserve(count);
    Interned intern;
    QHash<QString, bool> zoneKnown;
    for (int i = 0; i < count; ++i) {
        GeonamesCity *city = geonames_get_city(i);
        if (!city)
            continue;
        Place place;
        place.name = QString::fromUtf8(geonames_city_get_name(city)).trimmed();
        place.state = intern(geonames_city_get_state(city));
        place.country = intern(geonames_city_get_country(city));
        place.countryCode = intern(geonames_city_get_country_code(city));
        place.timeZone = intern(geonames_city_get_timezone(city));
        place.latitude = geonames_city_get_latitude(city);
        place.longitude = geonames_city_get_longitude(city);
        place.population = geonames_city_get_population(city);
        geonames_city_free(city);
        if (place.name.isEmpty() || !usablePosition(place.latitude, place.longitude))
            continue;
        // A zone the system's database does not know gives no offset: keep the place, not the zone.
        // The data uses older names too (Europe/Kiev), which the database keeps as links but does
        // not list: only opening the zone tells.
        auto known = zoneKnown.constFind(place.timeZone);
        if (known == zoneKnown.constEnd())
            known = zoneKnown.insert(place.timeZone, zoneExists(place.timeZone.toUtf8()));
        if (!*known)
            place.timeZone.clear();
        cities.append(std::move(place));
    }
    return cities;
}

} // namespace places::internal
