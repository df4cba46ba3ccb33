#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace devices {

// The longest side of a camera thumbnail, in pixels.
inline constexpr int kThumbnailSide = 160;

// The picture in bytes (a device's preview, or a whole photo when the device has no preview),
// scaled to fit kThumbnailSide and turned upright by its orientation; null when it cannot be
// decoded.
QImage thumbnailFromBytes(const QByteArray &bytes);

// The picture as TIFF bytes (PNG where Qt has no TIFF writer), as thumbnail files are kept.
QByteArray thumbnailFileBytes(const QImage &picture);

// The picture an item shows until, or when never, a thumbnail comes: a dark tile with a sign of
// its kind (a play sign for movies).
QImage placeholderThumbnail(const QString &typeIdentifier);

} // namespace devices
