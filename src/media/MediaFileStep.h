#pragma once

#include "catalogue/IKImageItem.h"
#include "platform/files/Result.h"
#include "media/VideoReader.h"

#include <QString>

namespace media {

// Which reader the per-file step hands a path to, by its extension.
enum class MediaReaderChoice {
    Wav,     // wav, flac, au (any case)
    Aiff,    // aif, aiff
    General, // every other audio extension
    Video,   // the video table (the audio table wins)
    None,    // neither table: no item
};

MediaReaderChoice readerFor(const QString &path);

// The per-file step: the item the chosen reader makes (null when the extension is in neither table
// or the reader makes none), or the reason the path is refused: a named pipe, a device or a
// socket. Safe to call for different files on several threads at once.
files::Result<IKImageItemPtr> readMediaFile(const QString &path, ImportOrigin origin, const VideoReader &video);

} // namespace media
