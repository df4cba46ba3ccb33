#pragma once

#include "platform/mediaasset/MetadataItem.h"
#include "platform/mediaasset/Mp4Metadata.h"

namespace mediaasset {

// The common key ("title", "artwork", …) an item's identifier stands for; empty when none.
QString commonKeyFor(const QString &identifier);

// The common view of a list: one common/<key> item for each item that has a common key, in list
// order, with the item's value.
MetadataItems commonMetadata(const MetadataItems &items);

// The identifier under which an item is written into an ISO container. Identifiers of the
// container's own key spaces (itsk, mdta, udta, uiso, itlk) stay; common, ID3 and audio-file
// identifiers go to their counterpart by meaning (iTunes atoms in M4A/M4V, QuickTime keys in a
// movie; the creation date and location as uiso/date and uiso/loci in M4A/M4V, artwork always
// as itsk/covr, the places the media readers look); empty when there is none.
QString isoIdentifierFor(const QString &identifier, mp4::Container container);

} // namespace mediaasset
