#pragma once

#include "geo/places/Place.h"
#include "photo/DateOperations.h"
#include "photo/PhotoDisplay.h"
#include "platform/imageio/PropertySet.h"

#include <QString>

#include <optional>

// Place names from a photo's position: the nearest populated place of the offline gazetteer fills
// the IPTC location (city, state, country and its code, with their XMP twins). No network.
namespace placefill {

// What the fill finds for one photo: its position and the place, or why it writes nothing.
struct Finding
{
    std::optional<photo::Coordinates> position;
    std::optional<places::NearbyPlace> place;
    QString reason; // when there is no place: readable on its own, "has no GPS position"
};

Finding findPlace(const imageio::PropertySet &properties, double maxDistanceKm);
// The same for the photo at path (read afresh); a file that is no image says so.
Finding findPlaceOfPhoto(const QString &path, double maxDistanceKm);

// The IPTC set of the photo with the place's four location values (the country code in the
// three letters IIM asks for, "DEU"); a place without a state removes an earlier state, so that
// the four always name the same place.
imageio::PropertySet iptcWithPlace(const imageio::PropertySet &properties, const places::Place &place);

// Rewrites every selected photo that has a position with its place; photos without a position or
// without a place near it are skipped with the reason. File dates are kept.
dateops::Prepared fillPlaces(double maxDistanceKm);

} // namespace placefill
