/*
 * Checks the search for the nearest place, both on the real GeoNames data and on lists made up
 * here. The tests on real data ask for known cities, open sea and impossible coordinates, and test
 * the distance limit from both sides. The tests on made-up lists build their own index through
 * placeAt, so the right answer can be worked out by hand or found by a full scan. The last two
 * tests stand apart from the search and cover the offset texts of time zones and the three-letter
 * country codes. Apart from the index that geonames() returns, the tests share no state.
 */
#include "geo/places/CountryCodes.h"
#include "geo/places/PlaceIndex.h"
#include "geo/places/TimeZones.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>

using places::Place;
using places::PlaceIndex;

namespace {

// The rows below fill this by position, so a new field must be added to them in the same place.
// The texts are UTF-8, as in Île-de-France, and have to be compared through fromUtf8.
struct KnownPlace
{
    double latitude, longitude;
    const char *name, *state, *country, *code, *zone;
};

// Positions a short way off each centre, with the names, divisions and zones GeoNames lists.
const KnownPlace kKnown[] = {
    {48.1400, 11.5800, "Munich", "Bavaria", "Germany", "DE", "Europe/Berlin"},
    {-33.8600, 151.2100, "Sydney", "New South Wales", "Australia", "AU", "Australia/Sydney"},
    {35.6890, 139.6920, "Tokyo", "Tokyo", "Japan", "JP", "Asia/Tokyo"},
    {27.7010, 85.3210, "Kathmandu", "Bagmati Province", "Nepal", "NP", "Asia/Kathmandu"},
    {64.1350, -21.8950, "Reykjavik", "Capital Region", "Iceland", "IS", "Atlantic/Reykjavik"},
    {-22.9060, -43.1820, "Rio de Janeiro", "Rio de Janeiro", "Brazil", "BR", "America/Sao_Paulo"},
    {48.8534, 2.3488, "Paris", "Île-de-France Region", "France", "FR", "Europe/Paris"},
    {-18.1416, 178.4415, "Suva", "Central", "Fiji", "FJ", "Pacific/Fiji"},
    // The data's zone name is an older one that the zone database keeps only as a link.
    {50.4547, 30.5238, "Kyiv", "Kyiv City", "Ukraine", "UA", "Europe/Kiev"},
};

TEST(PlaceLookup, KnownCoordinatesGiveTheirPlace)
{
    const PlaceIndex &index = PlaceIndex::geonames();
    // Guards the data itself: if much of it failed to load, the cities below could resolve to some
    // distant neighbour, which would be harder to understand.
    ASSERT_GT(index.size(), 20000);
    for (const KnownPlace &k : kKnown) {
        SCOPED_TRACE(k.name);
        const auto found = index.nearest(k.latitude, k.longitude);
        // Fatal, because the lines below dereference the result.
        ASSERT_TRUE(found);
        EXPECT_EQ(found->place.name, QString::fromUtf8(k.name));
        EXPECT_EQ(found->place.state, QString::fromUtf8(k.state));
        EXPECT_EQ(found->place.country, QString::fromUtf8(k.country));
        EXPECT_EQ(found->place.countryCode, QString::fromUtf8(k.code));
        EXPECT_EQ(found->place.timeZone, QString::fromUtf8(k.zone));
        // Besides the right name, the place must lie where the data says it does: the positions
        // are only a short way off the centres.
        EXPECT_LT(found->distanceKm, 2.0);
        // The zone lookup is a separate function, so it is held to the same answer as the place's
        // own timeZone field.
        const auto zone = places::zoneNear(k.latitude, k.longitude);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->id(), QByteArray(k.zone));
    }
}

TEST(PlaceLookup, OpenSeaAndNonPositionsGiveNothing)
{
    const PlaceIndex &index = PlaceIndex::geonames();
    // Points in the Atlantic, the South and North Pacific and the far south of the Indian Ocean.
    const std::pair<double, double> sea[] = {{0.0, -30.0}, {-45.0, -120.0}, {30.0, 160.0}, {-60.0, 60.0}};
    for (const auto &[lat, lon] : sea) {
        SCOPED_TRACE(testing::Message() << lat << "," << lon);
        EXPECT_FALSE(index.nearest(lat, lon));
        // The zone search reaches further than the place search, but it has an end too: in
        // mid-ocean there is no zone.
        EXPECT_FALSE(places::zoneNear(lat, lon));
    }
    // Off the coast: too far for a town, near enough for its zone.
    EXPECT_FALSE(index.nearest(54.5, 4.0));
    // Only that some zone is found is required, not which of the coasts it belongs to.
    const auto northSea = places::zoneNear(54.5, 4.0);
    ASSERT_TRUE(northSea);
    // Just out of range in latitude and in longitude, then values that are no numbers. NaN needs
    // its own case because comparisons such as lat > 90 are false for it, so a range check written
    // that way lets it through.
    for (const auto &[lat, lon] : {std::pair{91.0, 0.0}, {0.0, 180.5}, {NAN, 0.0}, {0.0, INFINITY}})
        EXPECT_FALSE(index.nearest(lat, lon));
}

TEST(PlaceLookup, DistanceLimitIsTheGreatCircleDistance)
{
    const PlaceIndex &index = PlaceIndex::geonames();
    // South of Munich: whichever town is nearest, a limit just below its distance drops it.
    const auto found = index.nearest(48.05, 11.58, 500);
    ASSERT_TRUE(found);
    // The limit is moved 10 m to either side of the distance reported. Just above it the town is
    // found; just below it nothing is, since other towns are no nearer.
    EXPECT_TRUE(index.nearest(48.05, 11.58, found->distanceKm + 0.01));
    const auto tighter = index.nearest(48.05, 11.58, found->distanceKm - 0.01);
    EXPECT_FALSE(tighter);
}

// Sets only what the search needs; state, country and zone keep their defaults.
Place placeAt(const char *name, double latitude, double longitude)
{
    places::Place p;
    p.name = QString::fromLatin1(name);
    p.latitude = latitude;
    p.longitude = longitude;
    return p;
}

} // namespace

TEST(PlaceIndexSearch, NoSeamAtTheDateLineOrThePoles)
{
    // Longitude jumps from 180 to -180 at the date line and loses its meaning at the poles, so a
    // search that compares plain degrees would go wrong at these points.
    const PlaceIndex index({placeAt("east", 0.0, -179.95), placeAt("west", 0.0, 178.0),
                            placeAt("pole-a", 89.9, 0.0), placeAt("pole-b", 89.0, 90.0)});
    EXPECT_EQ(index.nearest(0.0, 179.95, 1000)->place.name, QStringLiteral("east"));
    // From 179.95 to -179.95 is 0.1° across the date line, and at about 111.2 km per degree that
    // makes 11.1 km. Subtracting the longitudes would give 359.9°.
    EXPECT_NEAR(index.nearest(0.0, 179.95, 1000)->distanceKm, 11.1, 0.1);
    // From the other side: "east" is 1.45° away, "west" 3.5° across the line.
    EXPECT_EQ(index.nearest(0.0, -178.5, 1000)->place.name, QStringLiteral("east"));
    // Across the pole: 180° of longitude away but only 0.2° of arc.
    EXPECT_EQ(index.nearest(89.9, 180.0, 1000)->place.name, QStringLiteral("pole-a"));
    // 0.2° of arc at about 111.2 km per degree is 22.2 km.
    EXPECT_NEAR(index.nearest(89.9, 180.0, 1000)->distanceKm, 22.2, 0.1);
}

TEST(PlaceIndexSearch, AgreesWithAScanOfEveryPlace)
{
    // Clustered places, as towns are: the tree must find exactly what a full scan finds.
    QRandomGenerator random(16);
    QList<Place> list;
    for (int c = 0; c < 40; ++c) {
        const double lat = random.bounded(170.0) - 85.0, lon = random.bounded(360.0) - 180.0;
        // Each place lies within 1° of its cluster's centre. remainder brings a longitude that
        // runs over the date line back into range: 180.5 becomes -179.5.
        for (int i = 0; i < 50; ++i)
            list << placeAt("p", std::clamp(lat + random.bounded(2.0) - 1.0, -90.0, 90.0),
                            std::remainder(lon + random.bounded(2.0) - 1.0, 360.0));
    }
    for (int i = 0; i < list.size(); ++i)
        list[i].name = QString::number(i);
    const PlaceIndex index(list);
    for (int q = 0; q < 2000; ++q) {
        const double lat = random.bounded(180.0) - 90.0, lon = random.bounded(360.0) - 180.0;
        // Odd queries reach almost half way round the globe and so nearly always find something;
        // even ones stop at 300 km and often find nothing, which tests the empty answer as well.
        const double limit = q % 2 ? 20000.0 : 300.0;
        int best = -1;
        // Starting at the limit makes the scan apply it without a further check: best stays -1
        // unless some place is within it.
        double bestKm = limit;
        for (int i = 0; i < list.size(); ++i) {
            // The scan measures with the library's own distance function, so this test judges the
            // search and not the formula; the distances worked out above cover that.
            const double d = places::distanceKm(lat, lon, list[i].latitude, list[i].longitude);
            if (d <= bestKm) {
                bestKm = d;
                best = i;
            }
        }
        const auto found = index.nearest(lat, lon, limit);
        ASSERT_EQ(found.has_value(), best >= 0) << lat << "," << lon;
        // Distances are compared, not names, as two places equally far away are both right.
        if (found)
            EXPECT_NEAR(found->distanceKm, bestKm, 1e-6) << lat << "," << lon;
    }
}

TEST(ZoneOffsets, OffsetTextsOfWallTimes)
{
    const QTimeZone berlin("Europe/Berlin"), newYork("America/New_York"), kathmandu("Asia/Kathmandu");
    const struct
    {
        // Built without a zone, which Qt takes as local time; the text expected is the offset of
        // the zone in the next field.
        QDateTime wall;
        QTimeZone zone;
        const char *text;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 15), QTime(12, 0)), berlin, "+01:00"},
        {QDateTime(QDate(2024, 7, 15), QTime(12, 0)), berlin, "+02:00"},
        {QDateTime(QDate(2024, 7, 15), QTime(12, 0)), newYork, "-04:00"},
        {QDateTime(QDate(2024, 12, 15), QTime(12, 0)), newYork, "-05:00"},
        {QDateTime(QDate(2024, 7, 15), QTime(12, 0)), kathmandu, "+05:45"},
        // The hour Berlin's clocks skip (31 March 2024, 02:00 → 03:00) and the one they pass twice.
        {QDateTime(QDate(2024, 3, 31), QTime(2, 30)), berlin, "+02:00"},
        {QDateTime(QDate(2024, 3, 31), QTime(1, 59)), berlin, "+01:00"},
        {QDateTime(QDate(2024, 10, 27), QTime(3, 0)), berlin, "+01:00"},
    };
    // In the skipped hour, 02:30 gets the offset in force after the change. On 27 October the
    // clocks go back from 03:00 to 02:00, so 03:00 already has the winter offset.
    for (const auto &c : cases)
        EXPECT_EQ(places::offsetText(c.wall, c.zone), QLatin1String(c.text)) << c.wall.toString().toStdString();
    // -34200 s is 9 h 30 min behind UTC: the sign belongs to the whole, so hours and minutes have
    // to be taken from the absolute value.
    EXPECT_EQ(places::offsetText(-9 * 3600 - 30 * 60), QStringLiteral("-09:30"));
    EXPECT_EQ(places::offsetText(0), QStringLiteral("+00:00"));
}

TEST(CountryCodes, ThreeLetterCodesForIptc)
{
    // Lower case is accepted, and a code without a three-letter form, such as ZZ, comes back
    // unchanged.
    const std::pair<const char *, const char *> codes[] = {
        {"DE", "DEU"}, {"jp", "JPN"}, {"GB", "GBR"}, {"XK", "XKX"}, {"ZZ", "ZZ"}, {"", ""}};
    for (const auto &[two, three] : codes)
        EXPECT_EQ(places::alpha3CountryCode(QLatin1String(two)), QLatin1String(three)) << two;
}
