#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

// The picture size of a HEIF/AVIF file from its own boxes: the image spatial extent (ispe) of the
// primary item, which is what the file shows, whatever its EXIF claims. Every size, offset and
// count is checked against the bytes before use.
namespace imageio::internal {

std::optional<QSize> heifPrimaryItemSize(const QByteArray &bytes);
// The EXIF orientation (1 … 8) that the primary item's rotation (irot) and mirror (imir) make,
// applied in the order of its property associations (1 when it has neither: readers apply those
// properties and not the EXIF's value); none when its properties cannot be followed.
std::optional<int> heifPrimaryItemOrientation(const QByteArray &bytes);

} // namespace imageio::internal
