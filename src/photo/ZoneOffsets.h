#pragma once

#include "photo/RewritePipeline.h"
#include "platform/imageio/PropertySet.h"

#include <QTimeZone>

#include <optional>

// The UTC offsets a date edit writes beside the dates: known when the photo has a position, from
// the time zone of the place nearest to it. The offset is the zone's at each new wall time, so a
// photo's summer and winter dates get different offsets.
namespace zoneoffsets {

// The zone of the photo's position; none without a position or with no place near it.
std::optional<QTimeZone> zoneOfPhoto(const imageio::PropertySet &properties);

// Sets OffsetTimeOriginal and OffsetTimeDigitized for the dates of the plan's EXIF set, and
// OffsetTime for the DateTime of its TIFF set, in the given zone. A date the plan's sets lack
// keeps the offset it has; a text that is no date gets none. An EXIF version below 2.31, which
// has no offset tags, is raised to 2.31.
void insertOffsets(rewrite::PhotoPlan &plan, const QTimeZone &zone);

// insertOffsets with the zone of the photo's position, when it has one.
void insertOffsetsOfPosition(rewrite::PhotoPlan &plan, const imageio::PropertySet &properties);

} // namespace zoneoffsets
