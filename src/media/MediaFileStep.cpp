#include "media/MediaFileStep.h"

#include "catalogue/ExtensionTables.h"
#include "media/AudioReaders.h"

namespace media {

MediaReaderChoice readerFor(const QString &path)
{
    const QByteArray ext = ExtensionTables::extensionOf(path);
    if (ExtensionTables::GetAudioType(ext.constData()) >= 0) {
        const QByteArray folded = ext.toLower();
        if (folded == "wav" || folded == "flac" || folded == "au")
            return MediaReaderChoice::Wav;
        if (folded == "aiff" || folded == "aif")
            return MediaReaderChoice::Aiff;
        return MediaReaderChoice::General;
    }
    if (ExtensionTables::GetViedoType(ext.constData()) >= 0)
        return MediaReaderChoice::Video;
    return MediaReaderChoice::None;
}

IKImageItemPtr readMediaFile(const QString &path, ImportOrigin origin, const VideoReader &video)
{
    switch (readerFor(path)) {
    case MediaReaderChoice::Wav: return readSomeWAVAudioFileWithFilePath(path);
    case MediaReaderChoice::Aiff: return readSomeAiffAudioFileWithFilePath(path);
    case MediaReaderChoice::General: return readSomeMp3AudioFileWithFilePath(path);
    case MediaReaderChoice::Video: return video.readVideo(path, origin);
    case MediaReaderChoice::None: break;
    }
    return nullptr;
}

} // namespace media
