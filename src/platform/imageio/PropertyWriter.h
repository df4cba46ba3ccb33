#pragma once

#include "platform/imageio/PropertySet.h"

#include <QString>

namespace Exiv2 {
class Image;
}

namespace imageio::internal {

struct WriteEffects
{
    bool removeJfif = false; // the caller strips the JFIF segment itself
};

// Brings the Exiv2 metadata of one image from `before` (its set as read) to `after` (the set it must
// have). Only what differs is touched, so tags nobody changed keep their exact stored form.
WriteEffects applyChanges(Exiv2::Image &image, const PropertySet &before, const PropertySet &after,
                          const QString &type, int page);

} // namespace imageio::internal
