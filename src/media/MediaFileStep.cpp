/*
 * Picks a reader by the file's extension and runs it, after refusing paths that are not ordinary
 * files. The choice comes first, so a path with an unknown extension yields a null item without
 * the file being examined. A refusal comes back as a Failure, which keeps it apart from "no item".
 */
#include "media/MediaFileStep.h"

#include "catalogue/ExtensionTables.h"
#include "media/AudioReaders.h"
#include "platform/files/RegularFile.h"

namespace media {

MediaReaderChoice readerFor(const QString &path)
{
    // Kept in a local because constData() points into it during both table lookups.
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

files::Result<IKImageItemPtr> readMediaFile(const QString &path, ImportOrigin origin, const VideoReader &video)
{
    const MediaReaderChoice choice = readerFor(path);
    if (choice == MediaReaderChoice::None)
        return IKImageItemPtr();
    // Checked once here for every reader and library behind them: a named pipe would block the
    // import and a device would be read without end.
    if (QString problem = files::specialFileProblem(path); !problem.isEmpty())
        return files::Failure{std::move(problem)};
    // None has already returned above; its case is listed so that the switch names every choice
    // and a compiler can warn about a new one.
    switch (choice) {
    case MediaReaderChoice::Wav: return readSomeWAVAudioFileWithFilePath(path);
    case MediaReaderChoice::Aiff: return readSomeAiffAudioFileWithFilePath(path);
    case MediaReaderChoice::General: return readSomeMp3AudioFileWithFilePath(path);
    case MediaReaderChoice::Video: return video.readVideo(path, origin);
    case MediaReaderChoice::None: break;
    }
    return IKImageItemPtr();
}

} // namespace media
