#pragma once

#include <QImage>
#include <QString>

namespace imageio {

// The primary picture of a HEIF or AVIF file, decoded by libheif and turned as the file's rotation
// and mirror properties say (with its alpha, when it has one): for the drawing that needs pixels
// (the date stamp). A null image, and the reason in error, when it cannot be decoded.
QImage decodeHeifPicture(const QString &path, QString *error = nullptr);

} // namespace imageio
