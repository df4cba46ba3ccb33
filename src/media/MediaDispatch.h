#pragma once

#include <QString>

// Which panel shows a media row. (Which writer saves it, its output path and its file dates are the
// writers' own: media/writers/MediaSave.h, MediaOutput.h, OutputDates.h.)
namespace media {

// The panel a selected row shows in (tableViewSelectionDidChange).
enum class MediaPanel { Audio, Video };

MediaPanel panelFor(const QString &filePath);

} // namespace media
