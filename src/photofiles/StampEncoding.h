#pragma once

#include "platform/files/FileDates.h"
#include "platform/files/FileResult.h"
#include "platform/imageio/PropertySet.h"

#include <QDateTime>
#include <QImage>
#include <QString>

// Encoding a stamped canvas into its output file. The canvas stays in memory: it is never written
// into the storage folder, and the output is written whole or not at all.
namespace datestamp {

// JPEG quality on Qt's 0–100 scale. A stamp must not spoil the photo it is put on.
inline constexpr int JpegQuality = 90;

// The stamped canvas with its own basic properties (size and resolution; no EXIF, GPS or IPTC),
// and the moment it was made, which stands for its creation date.
struct Intermediate
{
    QImage canvas;
    imageio::PropertySet properties;
    QDateTime created;
};

struct EncodeResult
{
    files::FileResult file;
    bool creationDateUnsupported = false;
};

// Everything a write must leave alone: the photo the canvas came from.
struct OutputTarget
{
    QString path;
    QString photoPath;
};

// The intermediate to the output: PNG when the photo's extension is png (any case), else JPEG.
EncodeResult compressPhotowithFilePath(const Intermediate &intermediate, const OutputTarget &output);

// JPEG at JpegQuality, not progressive, the property set handed to the encoder (Orientation 1
// and the image's own sizes, since its pixels are upright); the output's file dates become
// the set's EXIF capture date (DateTimeOriginal, else DateTimeDigitized), else fallbackCreated.
EncodeResult CompressJpgWithImageData(const QImage &image, const OutputTarget &output,
                                      const imageio::PropertySet &metaData, const QDateTime &fallbackCreated);

// PNG without interlacing, no metadata, no gamma; file dates as written.
EncodeResult CompressPngWithImageData(const QImage &image, const OutputTarget &output);

} // namespace datestamp
