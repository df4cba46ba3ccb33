#pragma once

#include "catalogue/IKImageItem.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace mediawriters {

// An encoded picture and its MIME type.
struct EncodedPicture
{
    QByteArray data;
    QString mimeType;
    bool isEmpty() const { return data.isEmpty(); }
};

// The item's artwork as it goes into a tag (ID3 APIC, MP4 covr, FLAC PICTURE). Tags have no
// place for TIFF pictures (covr knows JPEG, PNG and BMP only, and players show no TIFF cover),
// so: the dropped file's own bytes when it is a JPEG or PNG that still decodes, otherwise the
// picture encoded as PNG, which keeps every pixel. Empty when the item has no picture.
EncodedPicture tagArtworkOf(const IKImageItem &item);

// Only the dropped file's own bytes (the picture the user put on the panel), when usable.
EncodedPicture droppedArtworkOf(const IKImageItem &item);

// The picture encoded in the given format ("png", "jpg", "tiff"); empty when it cannot be.
QByteArray encodeImage(const QImage &image, const char *format, int quality = -1);

} // namespace mediawriters
