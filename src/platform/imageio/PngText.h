#pragma once

#include <QByteArray>

#include <optional>

// IPTC in a PNG. The format has no place for it; readers and writers agree on a text chunk
// "Raw profile type iptc" (usually zTXt) whose text is a newline, the profile's name, its length in
// bytes and the bytes in hex, with the IPTC datasets inside a Photoshop IPTC resource. Bounds-checked:
// the chunk comes from the file.
namespace imageio::internal {

// The IPTC datasets of the PNG's first IPTC profile chunk; none when it has none or the chunk cannot
// be read.
std::optional<QByteArray> pngIptcBlock(const QByteArray &png);

// The PNG with its IPTC profile chunks replaced by one holding the datasets iptc, where the first
// old one stood (else before the image data), compressed; an empty iptc only removes them. Every
// other chunk keeps its bytes. Empty result when the bytes are no PNG.
QByteArray pngWithIptcChunk(const QByteArray &png, const QByteArray &iptc);

} // namespace imageio::internal
