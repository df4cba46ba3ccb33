#pragma once

#include <QString>

// One populated place of the gazetteer, its names in the user's language where the data has them.
namespace places {

struct Place
{
    QString name;        // "Munich"
    QString state;       // first-level division, "Bavaria"; empty where the data names none
    QString country;     // "Germany"
    QString countryCode; // ISO 3166-1 alpha-2, "DE"
    QString timeZone;    // IANA zone name, "Europe/Berlin"
    double latitude = 0;
    double longitude = 0;
    quint32 population = 0;
};

// A place found for a position, and how far from it the position lies.
struct NearbyPlace
{
    Place place;
    double distanceKm = 0;
};

} // namespace places
