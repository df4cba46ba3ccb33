/*
 * Finds the populated place nearest to a photo's GPS position and puts its names into the IPTC
 * set. findPlace does the lookup for a photo given by path as well as for the rewrite operation,
 * so both follow the same rules and give the same reasons. The operation then skips the photo with
 * that reason or plans an IPTC set built by iptcWithPlace.
 */
#include "photo/PlaceFill.h"

#include "geo/places/CountryCodes.h"
#include "geo/places/PlaceIndex.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"

namespace placefill {

namespace keys = imageio::keys;

// Returns either a place or a reason. The position stays filled in when only the place is missing,
// so a caller can still show where the photo was taken.
Finding findPlace(const imageio::PropertySet &properties, double maxDistanceKm)
{
    Finding finding;
    finding.position = photo::signedCoordinates(properties);
    if (!finding.position) {
        finding.reason = QStringLiteral("has no GPS position");
        return finding;
    }
    const places::PlaceIndex &index = places::PlaceIndex::geonames();
    if (index.size() == 0) {
        // Said as such: "no place near" would blame the photo for a missing package.
        finding.reason = QStringLiteral("no place data is installed (the GeoNames cities of libgeonames-common)");
        return finding;
    }
    finding.place = index.nearest(finding.position->latitude, finding.position->longitude, maxDistanceKm);
    // A limit of 25 around 48.1, 11.5 reads "within 25 km of 48.10000, 11.50000".
    if (!finding.place)
        finding.reason = QStringLiteral("no populated place within %1 km of %2, %3")
                             .arg(maxDistanceKm)
                             .arg(finding.position->latitude, 0, 'f', 5)
                             .arg(finding.position->longitude, 0, 'f', 5);
    return finding;
}

Finding findPlaceOfPhoto(const QString &path, double maxDistanceKm)
{
    const auto source = imageio::ImageSource::createWithPath(path);
    if (!source) {
        Finding finding;
        finding.reason = QStringLiteral("cannot be read as an image");
        return finding;
    }
    return findPlace(source->propertiesAtIndex(0), maxDistanceKm);
}

// Starts from the photo's own IPTC entries, so that others such as title and keywords are still in
// the returned set.
imageio::PropertySet iptcWithPlace(const imageio::PropertySet &properties, const places::Place &place)
{
    imageio::PropertySet iptc = imageio::subset(properties, keys::IPTCDictionary);
    iptc.insert(keys::IPTCCity, place.name);
    if (place.state.isEmpty())
        iptc.remove(keys::IPTCProvinceState);
    else
        iptc.insert(keys::IPTCProvinceState, place.state);
    iptc.insert(keys::IPTCCountryPrimaryLocationName, place.country);
    iptc.insert(keys::IPTCCountryPrimaryLocationCode, places::alpha3CountryCode(place.countryCode));
    return iptc;
}

dateops::Prepared fillPlaces(double maxDistanceKm)
{
    dateops::Prepared prepared;
    prepared.choices.tiffFallback = true;
    // The operation takes both the position and the existing IPTC entries from input.properties.
    prepared.choices.readsProperties = true;
    prepared.choices.revealPerPhoto = rewrite::Reveal::InStorageFolder;
    prepared.choices.revealStorageFolderAfter = false;
    prepared.operation = [maxDistanceKm](const rewrite::PhotoInput &input) {
        const Finding finding = findPlace(input.properties, maxDistanceKm);
        if (!finding.place)
            return rewrite::PhotoPlan::skip(finding.reason);
        rewrite::PhotoPlan plan;
        plan.perImage.insert(keys::IPTCDictionary, iptcWithPlace(input.properties, finding.place->place));
        // Passing on the source's own dates is what keeps the file dates.
        plan.created = input.sourceCreated;
        plan.modified = input.sourceModified;
        return plan;
    };
    return prepared;
}

} // namespace placefill
