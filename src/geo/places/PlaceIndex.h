#pragma once

#include "geo/places/Place.h"

#include <QList>

#include <array>
#include <optional>
#include <vector>

// Nearest-place search over a fixed list of places: a k-d tree of their positions as points on the
// unit sphere, so that distances are true great-circle distances, with no seam at the date line
// and none at the poles. Built once; lookups take microseconds and may run on any thread.
namespace places {

// A photo farther than this from every listed place (out at sea, deep in the wilderness) gets no
// place name: a town 50 km away is not where it was taken.
inline constexpr double DefaultPlaceDistanceKm = 50.0;

class PlaceIndex
{
public:
    explicit PlaceIndex(QList<Place> places);

    // The index of every city of the GeoNames data, built on first use: from the places kept in
    // the user's cache folder when they are of this data and language, else from the data (and
    // then kept for the next process).
    static const PlaceIndex &geonames();

    // The place nearest to the position within maxDistanceKm; none when there is none, or when
    // the position is no position (out of range, not a number).
    std::optional<NearbyPlace> nearest(double latitude, double longitude,
                                       double maxDistanceKm = DefaultPlaceDistanceKm) const;

    qsizetype size() const { return m_places.size(); }
    const QList<Place> &places() const { return m_places; }

private:
    using Point = std::array<double, 3>;
    struct Node
    {
        Point point;
        int place = -1; // into m_places
        int axis = 0;
    };

    int build(int begin, int end); // over m_nodes[begin, end), answers the root's slot
    void search(int begin, int end, const Point &target, int &best, double &bestChord2) const;

    QList<Place> m_places;
    std::vector<Node> m_nodes; // the tree laid out in place: the median of each range is its root
};

// Great-circle distance in kilometres on a sphere of the Earth's mean radius.
double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2);

} // namespace places
