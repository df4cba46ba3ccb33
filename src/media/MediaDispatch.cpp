/*
 * Sends a path to the audio panel when GetAudioType gives its extension 0 or more, otherwise to
 * video.
 */
#include "media/MediaDispatch.h"

#include "catalogue/ExtensionTables.h"

namespace media {

namespace {

bool isAudio(const QByteArray &ext) { return ExtensionTables::GetAudioType(ext.constData()) >= 0; }

} // namespace

MediaPanel panelFor(const QString &filePath)
{
    return isAudio(ExtensionTables::extensionOf(filePath)) ? MediaPanel::Audio : MediaPanel::Video;
}

} // namespace media
