#pragma once

#include "catalogue/IKImageItem.h"

#include <QString>
#include <QVariantMap>

namespace media {

// The file's search-index attributes (kMDItemDurationSeconds, kMDItemKind, …), measured by
// probing the container. Empty when there is no record: the file is gone. A file that exists
// but is no media container still has its display name, size and kind.
QVariantMap readSpotlightAttributes(const QString &path);

// The facts every media reader sets on a new item before its metadata: kind (initialKind, then
// the attributes' kind), name, path, size text, creation date and its text, duration and its
// text, bit rate, sample rate, channels; with withPixelSize also the pixel width and height.
// A fact whose source is missing leaves its field empty.
void setCommonFacts(IKImageItem &item, const QString &path, const QString &initialKind,
                    const QVariantMap &attributes, bool withPixelSize);

} // namespace media
