#pragma once

#include <QByteArray>

#include <optional>

// The metadata chunks of a WebP file (RIFF "WEBP"): EXIF and "XMP ", announced by the flags of the
// VP8X chunk. Edits replace those chunks and keep every other chunk's bytes.
namespace imageio::internal {

// The data of the file's EXIF chunk without the "Exif\0\0" prefix some writers put before the TIFF
// structure, or of its "XMP " chunk; none when it has none or is no WebP this reader can follow.
std::optional<QByteArray> webpExifChunk(const QByteArray &webp);
std::optional<QByteArray> webpXmpChunk(const QByteArray &webp);

// The WebP with its EXIF and XMP chunks changed: none keeps a chunk as it is, an empty array
// removes it, other data replaces it (in its place) or adds it (after the image data, EXIF before
// XMP). A simple file (a lone VP8 or VP8L chunk) that gains metadata becomes an extended one with
// a VP8X chunk stating its canvas size. Empty when the file is no WebP this writer can follow.
QByteArray webpWithMetadata(const QByteArray &webp, const std::optional<QByteArray> &exif,
                            const std::optional<QByteArray> &xmp);

} // namespace imageio::internal
