#pragma once

#include "media/writers/MediaSave.h"

// The video writers as the media table's save and removal call them (AppDelegate's
// mediaVideoWriters): SaveChangedVideoExifDateAction and RemoveVideoExifDateAction.
namespace video {

mediawriters::VideoWriters videoWriters();

} // namespace video
