/*
 * Turns a stamped canvas into image bytes in memory and then hands them to one whole-file write.
 * The PNG path writes the encoder's bytes as they are. The JPEG path opens its encoded bytes again
 * as an image source and passes them with a property set through an image destination, so the
 * metadata is in place before anything reaches the disk. File dates are set last, on the finished
 * output. A failure at an earlier step returns its reason and leaves the output path untouched.
 */
#include "photofiles/StampEncoding.h"

#include "platform/dates/DateText.h"
#include "platform/files/AtomicFile.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace datestamp {

namespace keys = imageio::keys;

namespace {

struct Encoded
{
    QByteArray bytes; // empty when the encoder failed
    QString error;    // then the encoder's reason
};

// A negative quality leaves the writer's default in force, which is how the PNG path calls it.
Encoded encoded(const QImage &image, const char *format, int quality)
{
    Encoded result;
    QBuffer buffer(&result.bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.setProgressiveScanWrite(false);
    // A failed write may leave part of an image in the buffer, so the bytes are cleared: callers
    // test only for emptiness.
    if (!writer.write(image) || result.bytes.isEmpty()) {
        result.bytes.clear();
        result.error = QStringLiteral("the stamped photo could not be encoded as %1: %2")
                           .arg(QString::fromLatin1(format).toUpper(), writer.errorString());
    }
    return result;
}

EncodeResult failed(const QString &why)
{
    return {files::FileResult::failure(why), false};
}

EncodeResult writeOut(const OutputTarget &output, const QByteArray &bytes)
{
    files::WriteOptions options;
    options.sourcePath = output.photoPath; // never onto the photo itself
    return {files::AtomicFile::writeWhole(output.path, bytes, options), false};
}

} // namespace

EncodeResult compressPhotowithFilePath(const Intermediate &intermediate, const OutputTarget &output)
{
    // The output's suffix decides: "a.PNG" takes the PNG path, a name without a suffix the JPEG
    // one.
    if (QFileInfo(output.path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return CompressPngWithImageData(intermediate.canvas, output);
    // The intermediate carries no EXIF set, so its own properties go with the JPEG.
    return CompressJpgWithImageData(intermediate.canvas, output, intermediate.properties, intermediate.created);
}

EncodeResult CompressJpgWithImageData(const QImage &image, const OutputTarget &output,
                                      const imageio::PropertySet &metaData, const QDateTime &fallbackCreated)
{
    const Encoded jpeg = encoded(image, "jpeg", JpegQuality);
    if (jpeg.bytes.isEmpty())
        return failed(jpeg.error);
    const auto source = imageio::ImageSource::createWithData(jpeg.bytes);
    if (!source)
        return failed(QStringLiteral("the stamped JPEG cannot be read back"));

    // The image is drawn upright: its sizes are its own and no viewer may turn it again.
    imageio::PropertySet properties = metaData;
    // These three go in after the copy, so they replace whatever size or orientation the caller's
    // set carried.
    properties.insert(keys::PixelWidth, qint64(image.width()));
    properties.insert(keys::PixelHeight, qint64(image.height()));
    properties.insert(keys::Orientation, 1);

    const imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
    QString dateText = exif.value(keys::ExifDateTimeOriginal).toString();
    // A blank text counts as missing: with DateTimeOriginal "  " the digitized date is tried, then
    // the fallback. A text that is not blank ends the search even if it fails to parse, which
    // leaves the file dates as written.
    if (dateText.trimmed().isEmpty())
        dateText = exif.value(keys::ExifDateTimeDigitized).toString();
    if (dateText.trimmed().isEmpty())
        dateText = dates::fileDateText(fallbackCreated);
    const std::optional<QDateTime> when = dates::parseDateText(dateText);

    QByteArray bytes;
    const auto destination = imageio::ImageDestination::createWithData(&bytes, source->type(), source->count());
    if (!destination)
        return failed(QStringLiteral("no JPEG encoder"));
    for (int i = 0; i < source->count(); ++i)
        destination->addImageFromSource(*source, i, properties);
    // The destination fills the byte array through the pointer it was given, so the array is
    // complete only after finalize.
    if (!destination->finalize() || bytes.isEmpty()) {
        const QString why = destination->failureReason();
        return failed(why.isEmpty() ? QStringLiteral("the stamped photo's metadata could not be written")
                                    : QStringLiteral("the stamped photo's metadata could not be written: ") + why);
    }

    EncodeResult result = writeOut(output, bytes);
    // The dates need an existing file, and setting them before the write would be undone by it.
    if (result.file.written() && when) {
        const files::FileDatesWrite set = files::setFileDates(output.path, *when, *when);
        result.creationDateUnsupported = set.creationUnsupported;
    }
    return result;
}

EncodeResult CompressPngWithImageData(const QImage &image, const OutputTarget &output)
{
    // Qt writes no gAMA chunk unless asked, and never interlaces.
    const Encoded png = encoded(image, "png", -1);
    if (png.bytes.isEmpty())
        return failed(png.error);
    return writeOut(output, png.bytes);
}

} // namespace datestamp
