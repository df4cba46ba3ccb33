#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/WriteOutcome.h"
#include "platform/mediaasset/MetadataItem.h"
#include "media/writers/VideoPanel.h"

#include <QString>

// Writing a video's metadata into the storage folder: the file is written again with its moov's
// metadata boxes rebuilt and every other byte copied (mediaasset::mp4::rewriteMovieMetadata), so
// every stream and track reaches the output unchanged.
namespace video {

using mediawriters::PanelField;
using mediawriters::VideoPanel;

// The items SaveChangedVideoExifDateAction builds from the panel, in order: the basic group's
// changed fields (when basicInfoChange), the second group's (when cameraInfoChange), the location
// when both position fields hold text, the artwork when the panel shows one.
mediaasset::MetadataItems savedItems(const IKImageItem &item, const VideoPanel &panel);

// The location item's value: latitude, longitude and altitude texts, each with a "+" put in
// front unless it holds a "-" (an empty altitude gives a lone "+").
QString locationValue(const QString &latitude, const QString &longitude, const QString &altitude);

// What is written over the source's items: the saved items, less those whose panel field the
// source's items already fill with the same value (their boxes are kept as they are: a save with
// nothing edited changes nothing), plus — for every other item of the source that means the
// same (the same panel field or common key: a phone's QuickTime creation date or location beside
// the 3GPP date or location written, a movie's user-data title) with another value — that item
// with the new value in its own form, so that every reader of the file finds the edit.
mediaasset::MetadataItems reconciledItems(const mediaasset::MetadataItems &saved, const mediaasset::MetadataItems &source);

// The items RemoveVideoExifDateAction builds from the item's fields, in table order: an empty
// item for each field that holds text (the location when both magnitudes are above 0, the
// artwork when there is a picture).
mediaasset::MetadataItems removalItems(const IKImageItem &item);

// SaveChangedVideoExifDateAction for one video: the output under the item's name in the storage
// folder, with the new items and every other item of the source carried over; its dates by the
// created-date rule. When the file cannot be rewritten exactly, the output is an unchanged copy
// of the source (with the created-date rule's dates) and the result says so (copiedUnchanged).
mediawriters::ItemResult saveChangedVideo(const IKImageItem &item, const VideoPanel &panel, const QString &storageFolder);

// RemoveVideoExifDateAction for one video: the output's metadata is exactly the removal items.
// Dates by the created-date rule; an unchanged copy keeps the source's own dates.
mediawriters::ItemResult removeVideoMetadata(const IKImageItem &item, const VideoPanel &panel,
                                             const QString &storageFolder);

} // namespace video
