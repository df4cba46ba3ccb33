#include "media/MediaDispatch.h"

#include "catalogue/ExtensionTables.h"
#include "platform/dates/DateText.h"

#include <QDir>
#include <QFileInfo>

namespace media {

namespace {

bool isAudio(const QByteArray &ext) { return ExtensionTables::GetAudioType(ext.constData()) >= 0; }
bool isVideo(const QByteArray &ext) { return ExtensionTables::GetViedoType(ext.constData()) >= 0; }

} // namespace

MediaSaveWriter saveWriterFor(const QString &filePath)
{
    const QByteArray ext = ExtensionTables::extensionOf(filePath);
    const QByteArray folded = ext.toLower();
    if (isAudio(ext)) {
        if (folded == "mp3")
            return MediaSaveWriter::Mp3;
        if (folded == "flac")
            return MediaSaveWriter::Flac;
        return MediaSaveWriter::AudioExport;
    }
    if (isVideo(ext))
        return folded == "mxf" ? MediaSaveWriter::MxfCopy : MediaSaveWriter::VideoExport;
    return MediaSaveWriter::None;
}

MediaRemovalWriter removalWriterFor(const QString &filePath)
{
    const QByteArray ext = ExtensionTables::extensionOf(filePath);
    if (isAudio(ext))
        return ext.toLower() == "mp3" ? MediaRemovalWriter::Mp3 : MediaRemovalWriter::Audio;
    if (isVideo(ext))
        return MediaRemovalWriter::Video;
    return MediaRemovalWriter::None;
}

MediaPanel panelFor(const QString &filePath)
{
    return isAudio(ExtensionTables::extensionOf(filePath)) ? MediaPanel::Audio : MediaPanel::Video;
}

QString mediaOutputPath(const QString &storageFolder, const IKImageItem &item)
{
    const QString name = QFileInfo(item.fileName).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return QDir(storageFolder).filePath(name);
}

OutputDates outputDatesFor(const QString &rememberedText, const QString &shownText, const OutputDates &sourceDates)
{
    if (rememberedText == shownText)
        return sourceDates;
    if (const auto date = dates::parseDateText(shownText))
        return {*date, *date};
    return sourceDates;
}

} // namespace media
