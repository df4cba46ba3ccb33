#pragma once

#include "platform/imageio/PropertySet.h"

#include <QString>
#include <QVariantMap>

// The template import's rules: single values of a flat template dictionary set into a photo's
// own EXIF, TIFF, IPTC and GPS sets, every other key of those sets kept.
namespace templatemerge {

// Empty when every key the merge reads holds a value of a usable type; otherwise the reason.
QString checkTemplate(const QVariantMap &templ);

// The photo's property set with the four sets merged in that order (EXIF, TIFF, IPTC, GPS); only
// those four sets are in the result, each complete, so it can serve as an overlay.
imageio::PropertySet mergedSets(const imageio::PropertySet &photo, const QVariantMap &templ);

} // namespace templatemerge
