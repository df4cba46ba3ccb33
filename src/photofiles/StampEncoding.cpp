/*
 * Encodes a stamped canvas as PNG or JPEG in memory and then writes the bytes to the output path.
 * compressPhotowithFilePath picks the format; both encoders get their pixels from encoded and end
 * in writeOut. The JPEG route has a second pass that attaches the property set, and it sets the
 * file dates after the write. A failure on the way returns an EncodeResult with an error text and
 * written left false.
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

// Returns nothing when the writer fails or leaves no bytes. A negative quality keeps the writer's
// default.
std::optional<QByteArray> encoded(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Carries over only the write's outcome; creationDateUnsupported stays false until the JPEG route
// sets dates.
EncodeResult writeOut(const OutputTarget &output, const QByteArray &bytes)
{
    EncodeResult result;
    files::WriteOptions options;
    options.sourcePath = output.photoPath; // never onto the photo itself
    const files::FileResult written = files::AtomicFile::writeWhole(output.path, bytes, options);
    result.written = written.written();
    result.error = written.error;
    return result;
}

} // namespace

// The suffix of the output path decides: "scan.PNG" gives PNG, while another suffix, or none,
// gives JPEG.
EncodeResult compressPhotowithFilePath(const Intermediate &intermediate, const OutputTarget &output)
{
    if (QFileInfo(output.path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return CompressPngWithImageData(intermediate.canvas, output);
    // The intermediate carries no EXIF set, so its own properties go with the JPEG.
    return CompressJpgWithImageData(intermediate.canvas, output, intermediate.properties, intermediate.created);
}

EncodeResult CompressJpgWithImageData(const QImage &image, const OutputTarget &output,
                                      const imageio::PropertySet &metaData, const QDateTime &fallbackCreated)
{
    EncodeResult result;
    const std::optional<QByteArray> jpeg = encoded(image, "jpeg", JpegQuality);
    if (!jpeg) {
        result.error = QStringLiteral("the stamped photo could not be encoded as JPEG");
        return result;
    }
    // The fresh JPEG is read back as a source because the properties are attached while its images
    // are added to a destination.
    const auto source = imageio::ImageSource::createWithData(*jpeg);
    if (!source) {
        result.error = QStringLiteral("the stamped JPEG cannot be read back");
        return result;
    }

    // The image is drawn upright: its sizes are its own and no viewer may turn it again.
    imageio::PropertySet properties = metaData;
    properties.insert(keys::PixelWidth, qint64(image.width()));
    properties.insert(keys::PixelHeight, qint64(image.height()));
    properties.insert(keys::Orientation, 1);

    // The capture date is looked up in order, and a text of blanks counts as missing: with
    // DateTimeOriginal "  " the DateTimeDigitized text is used, and with both blank the fallback
    // is.
    const imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
    QString dateText = exif.value(keys::ExifDateTimeOriginal).toString();
    if (dateText.trimmed().isEmpty())
        dateText = exif.value(keys::ExifDateTimeDigitized).toString();
    if (dateText.trimmed().isEmpty())
        dateText = dates::fileDateText(fallbackCreated);
    // A text that does not parse leaves this empty, and the file then keeps the dates it got when
    // written.
    const std::optional<QDateTime> when = dates::parseDateText(dateText);

    QByteArray bytes;
    const auto destination = imageio::ImageDestination::createWithData(&bytes, source->type(), source->count());
    if (!destination) {
        result.error = QStringLiteral("no JPEG encoder");
        return result;
    }
    for (int i = 0; i < source->count(); ++i)
        destination->addImageFromSource(*source, i, properties);
    // The bytes are complete only after finalize, so nothing may be written to disk before it
    // succeeds.
    if (!destination->finalize() || bytes.isEmpty()) {
        qWarning("CGImageDestinationFinalize failed");
        result.error = QStringLiteral("the stamped photo could not be encoded");
        return result;
    }

    result = writeOut(output, bytes);
    // Dates are set last, since writing the file would give it new ones, and only on a file that
    // was really written.
    if (result.written && when) {
        const files::FileDatesWrite set = files::setFileDates(output.path, *when, *when);
        result.creationDateUnsupported = set.creationUnsupported;
    }
    return result;
}

// Passes -1 so that encoded sets no quality. There are no properties to attach, so the bytes go
// straight to writeOut.
EncodeResult CompressPngWithImageData(const QImage &image, const OutputTarget &output)
{
    // Qt writes no gAMA chunk unless asked, and never interlaces.
    const std::optional<QByteArray> png = encoded(image, "png", -1);
    if (!png) {
        EncodeResult result;
        result.error = QStringLiteral("the stamped photo could not be encoded as PNG");
        return result;
    }
    return writeOut(output, *png);
}

} // namespace datestamp
