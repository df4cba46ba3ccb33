#pragma once

#include "media/writers/AudioPanel.h"
#include "media/writers/WriteOutcome.h"

#include "catalogue/IKImageItem.h"
#include "platform/mediaasset/MetadataItem.h"

#include <QString>

// Audio other than MP3 and FLAC: a passthrough export (streams copied, never re-encoded) into an
// M4A file under the source's own name, with the changed items first and the source's own items
// after them. Audio an M4A file cannot carry by stream copy (PCM) is written instead as a copy in
// its own container when that is WAV or AIFF; any other such file is refused, with no output.
namespace mediawriters::exportsave {

// The items of the changed fields, in table order, then the artwork item when the panel shows
// artwork (the item's own picture).
mediaasset::MetadataItems changedItems(const IKImageItem &item, const AudioPanel &panel);

// changed, then every source item that lands somewhere in an M4A file where none of the changed
// items does (a changed field replaces every old item of the same meaning), in source order.
mediaasset::MetadataItems withSourceItems(const mediaasset::MetadataItems &changed,
                                          const mediaasset::MetadataItems &source);

ItemResult save(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder);
// The export with an empty item list: no metadata, no artwork.
ItemResult removeMetadata(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder);

} // namespace mediawriters::exportsave
