#pragma once

#include "media/writers/AudioPanel.h"
#include "media/writers/WriteOutcome.h"

#include "catalogue/IKImageItem.h"
#include "platform/audioinfo/AudioInfo.h"

#include <QString>

// FLAC files: the changed fields set in a copy's info dictionary (Vorbis comments), every key
// not touched kept; the picture replaced when the panel shows artwork.
namespace mediawriters::flac {

// Info-dictionary keys of the changed fields, in table order (publisher and band have no key).
audioinfo::InfoDictionary changedKeys(const AudioPanel &panel);

// The copy always gets the source's own two dates: the created-date rule does not apply here.
ItemResult save(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder);

} // namespace mediawriters::flac
