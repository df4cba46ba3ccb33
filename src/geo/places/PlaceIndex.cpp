/*
 * Finds the listed place nearest to a position. The constructor turns each valid position into a
 * point on the unit sphere, and build() orders those nodes in place as a balanced k-d tree.
 * nearest() converts its kilometre limit to a squared chord and lets search() narrow that bound,
 * then measures the winner with distanceKm(), which has the last word on the limit. After
 * construction the tree is only read, and search() relies on the same midpoint rule as build(), so
 * the two must change together.
 */
#include "geo/places/PlaceIndex.h"

#include "geo/places/GeonamesData.h"
#include "geo/places/PlaceCache.h"

#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace places {

namespace {

constexpr double EarthRadiusKm = 6371.0088;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

std::array<double, 3> unitVector(double latitude, double longitude)
{
    const double phi = radians(latitude), lambda = radians(longitude);
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

// Leaves out the square root because only the order matters: the squared chord grows with
// great-circle distance, from 0 for the same point to 4 for opposite ones.
double chord2(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

bool validPosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90
           && longitude >= -180 && longitude <= 180;
}

} // namespace

double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2)
{
    // Haversine: stable for the short distances that matter here.
    const double dPhi = radians(latitude2 - latitude1), dLambda = radians(longitude2 - longitude1);
    const double a = std::sin(dPhi / 2) * std::sin(dPhi / 2)
                     + std::cos(radians(latitude1)) * std::cos(radians(latitude2)) * std::sin(dLambda / 2)
                           * std::sin(dLambda / 2);
    // Rounding can push the root slightly above 1 for opposite points, where asin would give NaN;
    // the min prevents that.
    return 2 * EarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

PlaceIndex::PlaceIndex(QList<Place> places) : m_places(std::move(places))
{
    m_nodes.reserve(m_places.size());
    for (int i = 0; i < m_places.size(); ++i) {
        // A place with an invalid position gets no node and is never found, but it stays in
        // m_places and still counts in size().
        if (!validPosition(m_places[i].latitude, m_places[i].longitude))
            continue;
        // The place's index is stored in the node because build() reorders m_nodes while m_places
        // keeps its order.
        m_nodes.push_back({unitVector(m_places[i].latitude, m_places[i].longitude), i, 0});
    }
    build(0, int(m_nodes.size()));
}

const PlaceIndex &PlaceIndex::geonames()
{
    // The static makes the first caller pay for loading, while callers on other threads wait for
    // it to finish.
    static const PlaceIndex index([] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QList<Place> cities = internal::cachedPlaces(folder.isEmpty() ? QString() : folder + QStringLiteral("/places"),
                                                     internal::geonamesDataKey(), internal::readGeonamesCities);
        // Runs after cachedPlaces(), so it is applied in each process, also to places that came
        // from the cache file.
        internal::dropUnknownZones(cities);
        return cities;
    }());
    return index;
}

int PlaceIndex::build(int begin, int end)
{
    if (end - begin <= 0)
        return -1;
    // Split along the axis of widest spread: points on a sphere are far from uniform per axis.
    Point low{2, 2, 2}, high{-2, -2, -2};
    // The starting values 2 and -2 lie outside the -1 to 1 range of unit vectors, so the first
    // point replaces both.
    for (int i = begin; i < end; ++i)
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], m_nodes[i].point[a]);
            high[a] = std::max(high[a], m_nodes[i].point[a]);
        }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (high[a] - low[a] > high[axis] - low[axis])
            axis = a;
    // The range [0, 5) gets its root at slot 2 and its subtrees in [0, 2) and [3, 5); no child
    // links are stored.
    const int mid = begin + (end - begin) / 2;
    std::nth_element(m_nodes.begin() + begin, m_nodes.begin() + mid, m_nodes.begin() + end,
                     [axis](const Node &x, const Node &y) { return x.point[axis] < y.point[axis]; });
    m_nodes[mid].axis = axis;
    build(begin, mid);
    build(mid + 1, end);
    return mid;
}

void PlaceIndex::search(int begin, int end, const Point &target, int &best, double &bestChord2) const
{
    if (end - begin <= 0)
        return;
    const int mid = begin + (end - begin) / 2;
    const Node &node = m_nodes[mid];
    const double d2 = chord2(node.point, target);
    if (d2 < bestChord2) {
        bestChord2 = d2;
        best = mid;
    }
    // The signed distance to the splitting plane. Descending first into the target's own side
    // shrinks the bound early, so that the other side can more often be skipped.
    const double delta = target[node.axis] - node.point[node.axis];
    const bool leftFirst = delta < 0;
    if (leftFirst)
        search(begin, mid, target, best, bestChord2);
    else
        search(mid + 1, end, target, best, bestChord2);
    // No point across the plane can be closer than the plane itself, so the far side matters only
    // while that distance is under the bound. Points equal on the axis may lie on either side, and
    // a delta of 0 still reaches both.
    if (delta * delta < bestChord2) {
        if (leftFirst)
            search(mid + 1, end, target, best, bestChord2);
        else
            search(begin, mid, target, best, bestChord2);
    }
}

std::optional<NearbyPlace> PlaceIndex::nearest(double latitude, double longitude, double maxDistanceKm) const
{
    // Written as a negated comparison so that a NaN limit is rejected too.
    if (!validPosition(latitude, longitude) || !(maxDistanceKm >= 0) || m_nodes.empty())
        return std::nullopt;
    // The search bound as a squared chord of the unit sphere; a little slack so that a place just
    // inside the limit is not lost to rounding (the true distance decides below).
    const double angle = std::min(std::numbers::pi, maxDistanceKm / EarthRadiusKm);
    const double chord = 2 * std::sin(angle / 2) * (1 + 1e-9) + 1e-12;
    // For 50 km the angle is about 0.00785 and the bound about 0.0000616. With a limit of 0 the
    // added 1e-12 keeps the bound above zero, so a place at the very position is still found.
    double bestChord2 = chord * chord;
    int best = -1;
    search(0, int(m_nodes.size()), unitVector(latitude, longitude), best, bestChord2);
    if (best < 0)
        return std::nullopt;
    const Place &place = m_places[m_nodes[best].place];
    const double distance = distanceKm(latitude, longitude, place.latitude, place.longitude);
    if (distance > maxDistanceKm)
        return std::nullopt;
    return NearbyPlace{place, distance};
}

} // namespace places
