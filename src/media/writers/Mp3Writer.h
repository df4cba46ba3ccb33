#pragma once

#include "media/writers/AudioPanel.h"
#include "media/writers/WriteOutcome.h"

#include "catalogue/IKImageItem.h"
#include "platform/id3/Id3Writer.h"

#include <QString>

// MP3 files get a fresh ID3v2 tag in a copy in the storage folder; every old tag is stripped.
namespace mediawriters::mp3 {

// The tag of a save: with basicInfoChange the basic rows, with cameraInfoChange the second
// rows, each in table order when the field is not empty (unchanged fields too: the old tag is
// gone, so a group whose flag is clear is left out altogether); the item's picture as front
// cover when the panel shows artwork.
id3::TagContent saveContent(const IKImageItem &item, const AudioPanel &panel);

// The tag of a removal: an empty frame for every row whose field is not empty, whatever the
// flags; the picture again when the panel shows artwork.
id3::TagContent removalContent(const IKImageItem &item, const AudioPanel &panel);

// Write the copy with that tag and give it the dates of the created-date rule.
ItemResult save(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder);
ItemResult removeMetadata(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder);

} // namespace mediawriters::mp3
