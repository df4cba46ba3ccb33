#pragma once

#include <QByteArray>

namespace imageio::internal {

// True when the JPEG decoder reads the frame header of bytes (size, precision, components, up to
// the first scan): one it refuses is a picture nobody can show, whatever metadata it carries.
// The decoder is asked directly, without going through an image plugin, which would load every
// image format plugin on a batch's first photo while the other threads wait for it.
bool jpegDecoderReadsHeader(const QByteArray &bytes);

} // namespace imageio::internal
