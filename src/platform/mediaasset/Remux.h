#pragma once

#include "platform/files/FileResult.h"
#include "platform/mediaasset/Mp4Metadata.h"

#include <QString>

namespace mediaasset {

// Copies the audio and video streams of input into a new container file at output without
// re-encoding (cover pictures stored as video streams, data and subtitle streams are left out;
// their metadata travels as items). No container metadata is carried over. Fails when the
// container cannot hold a stream's codec (PCM in M4A). output is written directly: callers pass
// a temporary path.
files::FileResult remuxPassthrough(const QString &input, const QString &output, mp4::Container container);

} // namespace mediaasset
