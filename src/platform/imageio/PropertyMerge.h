#pragma once

#include "platform/imageio/PropertySet.h"

// How overlays combine with an image's own property set when it is written.
//
// Order: the whole-file properties are applied first, then the per-image overlay, so a key given in
// both takes the per-image value. At each top-level key of an overlay:
//   - the null marker removes the entry or the whole sub-set of that key;
//   - any other value replaces the image's entry; a given sub-set replaces that whole sub-set, so keys
//     it lacks are dropped (null markers inside it drop their keys too);
//   - keys the overlay does not name stay as the image has them.
namespace imageio {

// The image's set with the overlay applied.
PropertySet overlaid(const PropertySet &image, const PropertySet &overlay);
// One overlay equivalent to applying wholeFile and then perImage.
PropertySet combinedOverlay(const PropertySet &wholeFile, const PropertySet &perImage);
// The set with every null marker removed, at any depth.
PropertySet withoutNullMarkers(const PropertySet &set);

} // namespace imageio
