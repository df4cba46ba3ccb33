#pragma once

#include "catalogue/IKImageItem.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Which writer handles which media item, and the rules every media writer shares: the output
// path and the output's file dates. Pure functions: the window and lumetag-cli call the same.
namespace media {

// SaveMeidaFileChangesAction, by the extension of the item's filePath.
enum class MediaSaveWriter {
    Mp3,         // SaveChangedMp3MetadateItem: audio table, "mp3"
    Flac,        // SaveChangedFlaCAuidoExifItem: audio table, "flac"
    AudioExport, // SaveChangedAuidoExifDateItem: any other audio extension
    MxfCopy,     // the plain copy: video table, "mxf"
    VideoExport, // SaveChangedVideoExifDateAction: any other video extension
    None,        // neither table: nothing is written
};

// RemoveSelectedMediaFileAction / RemoveAllMediaFileAction, by the same extension.
enum class MediaRemovalWriter {
    Mp3,   // RemoveMp3metadataItem
    Audio, // RemoveAuidoExifDateItem
    Video, // RemoveVideoExifDateAction
    None,
};

// The panel a selected row shows in (tableViewSelectionDidChange).
enum class MediaPanel { Audio, Video };

MediaSaveWriter saveWriterFor(const QString &filePath);
MediaRemovalWriter removalWriterFor(const QString &filePath);
MediaPanel panelFor(const QString &filePath);

// The media output file: the item's file name in the storage folder. The name is reduced to its
// last component, so a name with separators cannot point elsewhere.
QString mediaOutputPath(const QString &storageFolder, const IKImageItem &item);

struct OutputDates
{
    QDateTime creation;
    QDateTime modification;
};

// The created-date rule: when the shown text is still the remembered one, the source's dates;
// otherwise the shown text read as a date text (colon form, then dash form, local time) becomes
// both dates; when it reads as neither, the source's dates.
OutputDates outputDatesFor(const QString &rememberedText, const QString &shownText, const OutputDates &sourceDates);

} // namespace media
