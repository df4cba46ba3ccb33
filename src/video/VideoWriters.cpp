/*
 * Hands the media save its video functions: saving first, removal second.
 */
#include "video/VideoWriters.h"

#include "video/VideoMetadataWriter.h"

namespace video {

mediawriters::VideoWriters videoWriters()
{
    return mediawriters::VideoWriters{&saveChangedVideo, &removeVideoMetadata};
}

} // namespace video
