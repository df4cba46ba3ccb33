/*
 * These tests check that place data kept in a cache file gives the same results as reading it
 * afresh. cachedPlaces takes a folder, a key and a function that reads the data; it calls the
 * function only when the file for that key cannot be used, so counting the calls shows whether the
 * cache served. The key has two roles: its first line decides the file's name, and the whole of it
 * must match what the file was written with. Tests of damage use a small fixed list, the others
 * the machine's real data.
 */
#include "geo/places/GeonamesData.h"
#include "geo/places/PlaceCache.h"
#include "geo/places/PlaceIndex.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using places::Place;
using places::PlaceIndex;
namespace internal = places::internal;

namespace {

// The order counts, and coordinates are compared exactly: the cache has to return the very same
// doubles, not close ones.
bool samePlaces(const QList<Place> &a, const QList<Place> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Place &x = a[i], &y = b[i];
        if (x.name != y.name || x.state != y.state || x.country != y.country || x.countryCode != y.countryCode
            || x.timeZone != y.timeZone || x.latitude != y.latitude || x.longitude != y.longitude
            || x.population != y.population)
            return false;
    }
    return true;
}

// The places through the cache in folder; counts the reads of the data itself.
QList<Place> throughCache(const QString &folder, const QByteArray &key, int &reads)
{
    return internal::cachedPlaces(folder, key, [&reads] {
        ++reads;
        return internal::readGeonamesCities();
    });
}

Place place(const char *name, const char *zone, double latitude, double longitude)
{
    Place p;
    p.name = QString::fromUtf8(name);
    p.state = QStringLiteral("State");
    p.country = QStringLiteral("Country");
    p.countryCode = QStringLiteral("CC");
    p.timeZone = QString::fromLatin1(zone);
    p.latitude = latitude;
    p.longitude = longitude;
    p.population = 1234;
    return p;
}

} // namespace

TEST(PlaceCache, AWarmStartGivesWhatTheDataGives)
{
    const QByteArray key = internal::geonamesDataKey();
    // An empty key turns caching off, as the last test shows, and the count after the second start
    // would then be wrong.
    ASSERT_FALSE(key.isEmpty());
    QTemporaryDir cache;
    int reads = 0;
    const QList<Place> cold = throughCache(cache.path(), key, reads);
    ASSERT_EQ(reads, 1);
    ASSERT_TRUE(QFile::exists(internal::placeCachePath(cache.path(), key)));
    const QList<Place> warm = throughCache(cache.path(), key, reads);
    EXPECT_EQ(reads, 1) << "the second start read the data again";
    EXPECT_TRUE(samePlaces(cold, warm));
    // This compares with an independent read, in case both passes through the cache share the same
    // mistake.
    EXPECT_TRUE(samePlaces(warm, internal::readGeonamesCities()));

    // The same answers, zones included, from an index of either.
    QList<Place> coldZones = cold, warmZones = warm;
    // The function changes its list in place, hence the copies.
    internal::dropUnknownZones(coldZones);
    internal::dropUnknownZones(warmZones);
    const PlaceIndex fromData(coldZones), fromCache(warmZones);
    // The position at 0, -30 lies in the open Atlantic, so a search that may find nothing within
    // 300 km is compared too.
    const std::pair<double, double> positions[] = {{48.14, 11.58}, {50.4547, 30.5238}, {-18.14, 178.44}, {0.0, -30.0},
                                                   {64.135, -21.895}, {-33.86, 151.21}, {35.689, 139.692}};
    for (const auto &[lat, lon] : positions) {
        SCOPED_TRACE(testing::Message() << lat << "," << lon);
        const auto a = fromData.nearest(lat, lon, 300), b = fromCache.nearest(lat, lon, 300);
        // Both must find a place or both must not; stopping here keeps the lines below from
        // reading an empty result.
        ASSERT_EQ(a.has_value(), b.has_value());
        if (a) {
            EXPECT_EQ(a->place.name, b->place.name);
            EXPECT_EQ(a->place.timeZone, b->place.timeZone);
            EXPECT_EQ(a->distanceKm, b->distanceKm);
        }
    }
}

TEST(PlaceCache, OtherDataOrALanguageChangeIsReadAfresh)
{
    QTemporaryDir cache;
    int reads = 0;
    const QByteArray key = internal::geonamesDataKey();
    throughCache(cache.path(), key, reads);
    // The same language (first line) with another library: the same file, not trusted.
    QByteArray newerData = key;
    // The edit touches a later line of the key, so the file name stays while the stored key no
    // longer matches.
    newerData.replace("library=", "library=/elsewhere");
    EXPECT_EQ(internal::placeCachePath(cache.path(), newerData), internal::placeCachePath(cache.path(), key));
    throughCache(cache.path(), newerData, reads);
    EXPECT_EQ(reads, 2);
    // Another language has a file of its own.
    const QByteArray german = "LANGUAGE=de" + key;
    EXPECT_NE(internal::placeCachePath(cache.path(), german), internal::placeCachePath(cache.path(), key));
    throughCache(cache.path(), german, reads);
    EXPECT_EQ(reads, 3);
    throughCache(cache.path(), german, reads);
    // The second read overwrote the shared file with the newer key, so that key is now served
    // without another read.
    throughCache(cache.path(), newerData, reads);
    EXPECT_EQ(reads, 3);
}

TEST(PlaceCache, ADamagedFileIsIgnoredAndWrittenAgain)
{
    // The list includes a name outside ASCII and a negative latitude, which a careless encoding
    // would damage.
    const QList<Place> list = {place("Kyiv", "Europe/Kiev", 50.45, 30.52), place("München", "Europe/Berlin", 48.14, 11.58),
                               place("Suva", "Pacific/Fiji", -18.14, 178.44)};
    const QByteArray key = "test\nkey\n";
    const QByteArray good = internal::encodePlaceCache(list, key);
    ASSERT_TRUE(internal::decodePlaceCache(good, key));
    EXPECT_TRUE(samePlaces(*internal::decodePlaceCache(good, key), list));

    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x20);
    QByteArray newerVersion = good;
    // The case relies on byte 8 of a good file holding something other than 2. If the format comes
    // to store 2 there, this copy equals the good one and another value is needed.
    newerVersion[8] = char(2);
    const struct
    {
        const char *what;
        QByteArray bytes;
    } damaged[] = {
        {"empty", QByteArray()},
        {"cut short", good.first(good.size() - 9)},
        {"cut by one byte", good.first(good.size() - 1)},
        {"one byte more", good + 'x'},
        {"a bit flipped", flipped},
        {"another version", newerVersion},
        {"not ours", QByteArray("PK\x03\x04") + QByteArray(200, 'z')},
        {"another key's", internal::encodePlaceCache(list, "other\nkey\n")},
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.what);
        EXPECT_FALSE(internal::decodePlaceCache(d.bytes, key));
        QTemporaryDir cache;
        // The damaged bytes go exactly where the cache will look, so the call below meets them as
        // an earlier run's file.
        QFile file(internal::placeCachePath(cache.path(), key));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(d.bytes);
        file.close();
        int builds = 0;
        const QList<Place> got = internal::cachedPlaces(cache.path(), key, [&] {
            ++builds;
            return list;
        });
        EXPECT_EQ(builds, 1);
        EXPECT_TRUE(samePlaces(got, list));
        // Rebuilt and written whole: the next start reads it.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Comparing with good also requires that encoding the same list and key gives the same
        // bytes each time.
        EXPECT_EQ(file.readAll(), good);
    }
    // Every prefix of a good file is refused.
    for (qsizetype n = 0; n < good.size(); ++n)
        ASSERT_FALSE(internal::decodePlaceCache(good.first(n), key)) << n;
}

TEST(PlaceCache, NoKeyOrAnUnwritableFolderStillGivesThePlaces)
{
    const QList<Place> list = {place("Kyiv", "Europe/Kiev", 50.45, 30.52)};
    int builds = 0;
    const auto build = [&] {
        ++builds;
        return list;
    };
    // Nobody can create a folder under /proc, not even root, so storing fails wherever the test
    // runs.
    EXPECT_TRUE(samePlaces(internal::cachedPlaces(QStringLiteral("/proc/no-such-folder"), "k", build), list));
    QTemporaryDir cache;
    EXPECT_TRUE(samePlaces(internal::cachedPlaces(cache.path(), QByteArray(), build), list));
    EXPECT_TRUE(QDir(cache.path()).isEmpty());
    // One build for each call: neither case found a cache, and neither built twice.
    EXPECT_EQ(builds, 2);
}
