#pragma once

#include "media/writers/AudioPanel.h"
#include "media/writers/WriteOutcome.h"

#include "catalogue/IKImageItem.h"
#include "platform/audioinfo/AudioInfo.h"

#include <QString>

#include <optional>

// FLAC files: the changed fields set in a copy's info dictionary (Vorbis comments), every key
// not touched kept; the picture replaced when the panel shows artwork.
namespace mediawriters::flac {

// Info-dictionary keys of the changed fields, in table order (publisher and band have no key).
audioinfo::InfoDictionary changedKeys(const AudioPanel &panel);

// The picture a Vorbis-comment save writes: one dropped on the panel, or the shown one when the
// source has none; none (the source's pictures stay as they are) otherwise.
std::optional<QByteArray> newArtwork(const IKImageItem &item, const AudioPanel &panel);

// The copy always gets the source's own two dates: the created-date rule does not apply here.
ItemResult save(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder);

} // namespace mediawriters::flac
