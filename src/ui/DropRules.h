#pragma once

#include <QList>
#include <QUrl>

class QMimeData;

// The rule the drop views share: a drag is taken (as a copy) only when it carries file names and
// the first file's extension is in the view's tables (for the media table, or it is a folder). Only
// the first file is tested; whatever travels behind it is delivered too.
namespace DropRules {

// PhotosAudioAndVideos: the photo grid, which hands audio and video on to the media import.
enum class Tables { ImagesAndVideos, AudioAndVideos, PhotosAudioAndVideos };

bool acceptsFirstFile(const QMimeData *mime, Tables tables);
// Every file address the drag carries, in order.
QList<QUrl> fileUrls(const QMimeData *mime);

} // namespace DropRules
