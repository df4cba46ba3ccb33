/*
 * Adds the reference entries to a GPS set the caller owns; the coordinates and altitude are read
 * for their signs alone.
 */
#include "photo/GpsReferences.h"

#include "platform/imageio/PropertyKeys.h"

#include <QVariantList>

namespace photo {

namespace keys = imageio::keys;

void insertGpsReferences(imageio::PropertySet &gps, double latitude, double longitude, double altitude)
{
    gps.insert(keys::GPSVersion, QVariantList{2, 2, 0, 0});
    // Zero counts as positive: latitude 0 gives "N", -33.9 gives "S".
    gps.insert(keys::GPSLatitudeRef, latitude < 0 ? QStringLiteral("S") : QStringLiteral("N"));
    gps.insert(keys::GPSLongitudeRef, longitude < 0 ? QStringLiteral("W") : QStringLiteral("E"));
    gps.insert(keys::GPSAltitudeRef, altitude < 0 ? 1 : 0);
    gps.insert(keys::GPSSpeedRef, QStringLiteral("K"));
    gps.insert(keys::GPSSpeed, 0.0f);
    gps.insert(keys::GPSTrackRef, QStringLiteral("T"));
    gps.insert(keys::GPSTrack, 0.0f);
}

} // namespace photo
