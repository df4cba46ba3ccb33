/*
 * Applies overlays to property sets by copying the first set and letting the second one's entries
 * replace or remove its own.
 */
#include "platform/imageio/PropertyMerge.h"

namespace imageio {

namespace {

// Works in turn with withoutNullMarkers, which calls back here for each value it keeps, so
// dictionaries within dictionaries are cleaned too.
QVariant cleaned(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QVariantMap)
        return withoutNullMarkers(value.toMap());
    return value;
}

} // namespace

PropertySet withoutNullMarkers(const PropertySet &set)
{
    PropertySet out;
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        if (!isNullMarker(it.value()))
            out.insert(it.key(), cleaned(it.value()));
    return out;
}

PropertySet overlaid(const PropertySet &image, const PropertySet &overlay)
{
    PropertySet out = image;
    for (auto it = overlay.cbegin(); it != overlay.cend(); ++it) {
        // Removing a key the image does not have does nothing.
        if (isNullMarker(it.value()))
            out.remove(it.key());
        else
            out.insert(it.key(), cleaned(it.value()));
    }
    return out;
}

PropertySet combinedOverlay(const PropertySet &wholeFile, const PropertySet &perImage)
{
    // A later entry, null marker included, simply takes the earlier one's place.
    PropertySet out = wholeFile;
    for (auto it = perImage.cbegin(); it != perImage.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace imageio
