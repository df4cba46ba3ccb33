#pragma once

#include "platform/imageio/PropertySet.h"

namespace photo {

// What every GPS set we write carries beside its numbers: the version, the hemisphere letters and
// altitude reference taken from the signs (the numbers themselves are stored without sign), and a
// speed and track of zero in km/h and true degrees.
void insertGpsReferences(imageio::PropertySet &gps, double latitude, double longitude, double altitude);

} // namespace photo
