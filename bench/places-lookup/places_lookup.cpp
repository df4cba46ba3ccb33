// Times the place index: building it once (from the GeoNames data, or from the places a former
// start kept in the cache folder), then the nearest place and the zone for 1,000 photo positions
// (near towns, and anywhere on the globe), best of 25 rounds.
#include "geo/places/PlaceIndex.h"
#include "geo/places/TimeZones.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The fastest round is kept because other load on the machine can only make a round slower. With
// no rounds the result stays 1e300.
template<typename F>
double bestOf(int rounds, F &&f)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        f();
        best = std::min(best, msSince(start));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto start = Clock::now();
    // Timed on the first call in this process, before any lookup uses the index.
    const places::PlaceIndex &index = places::PlaceIndex::geonames();
    const double buildMs = msSince(start);

    // A fixed seed gives the same positions on every run over the same places, so timings can be
    // compared.
    QRandomGenerator random(1000);
    std::vector<std::pair<double, double>> nearTowns, anywhere;
    for (int i = 0; i < 1000; ++i) {
        const places::Place &p = index.places().at(random.bounded(int(index.size())));
        // Shifts each coordinate by up to 0.2 degrees either way. Near a pole that could leave the
        // range, so 89.9 + 0.2 is held at 90.
        nearTowns.emplace_back(std::clamp(p.latitude + random.bounded(0.4) - 0.2, -90.0, 90.0),
                               std::clamp(p.longitude + random.bounded(0.4) - 0.2, -180.0, 180.0));
        anywhere.emplace_back(random.bounded(180.0) - 90.0, random.bounded(360.0) - 180.0);
    }
    // Reset in each round, so it ends as the count of one pass, not of 25. It must be read before
    // the next bestOf overwrites it.
    int found = 0;
    const auto lookups = [&](const std::vector<std::pair<double, double>> &positions) {
        found = 0;
        for (const auto &[lat, lon] : positions)
            found += index.nearest(lat, lon).has_value();
    };
    const double nearMs = bestOf(25, [&] { lookups(nearTowns); });
    const int nearFound = found;
    const double anywhereMs = bestOf(25, [&] { lookups(anywhere); });
    const int anywhereFound = found;
    int zones = 0;
    const double zoneMs = bestOf(25, [&] {
        zones = 0;
        for (const auto &[lat, lon] : nearTowns)
            zones += places::zoneNear(lat, lon).has_value();
    });

    std::printf("places indexed             %8lld\n", static_cast<long long>(index.size()));
    std::printf("index build (once)         %8.2f ms\n", buildMs);
    // The total in milliseconds for 1,000 lookups equals the microseconds for one, so the same
    // value is printed twice: 0.8 ms is 0.80 us each.
    std::printf("1000 lookups near towns    %8.3f ms  (%d found, %.2f us each)\n", nearMs, nearFound, nearMs);
    std::printf("1000 lookups anywhere      %8.3f ms  (%d found, %.2f us each)\n", anywhereMs, anywhereFound, anywhereMs);
    std::printf("1000 zones near towns      %8.3f ms  (%d found)\n", zoneMs, zones);
    std::printf("build + 1000 lookups       %8.2f ms  (target < 50)\n", buildMs + nearMs);
    // Only the build and the lookups near towns count: 42 ms and 3 ms pass, exactly 50 fails.
    return buildMs + nearMs < 50 ? 0 : 1;
}
