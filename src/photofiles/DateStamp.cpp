#include "photofiles/DateStamp.h"

#include "photofiles/StampEncoding.h"
#include "platform/dates/DateText.h"
#include "platform/files/FileDates.h"
#include "platform/files/RegularFile.h"
#include "platform/imageio/HeifDecoder.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "platform/reveal/Revealer.h"
#include "platform/files/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

namespace datestamp {

namespace keys = imageio::keys;

namespace {

// Qt refuses to decode images above 256 MB by default; a large camera photo needs more, but a
// file that claims absurd dimensions must still be refused before it takes the memory.
constexpr int kDecodeLimitMegabytes = 1024;
// 72 dots per inch: canvas units are pixels, and a point of the font is one of them.
constexpr int kCanvasDotsPerMeter = 2835;

struct Decoded
{
    QImage pixels;  // owns the buffer
    QImage canvas;  // the same buffer, drawn on, carrying none of the file's own texts
    QString error;  // why the file was not opened
    QString decoderError; // the decoder's reason, when it opened but did not decode
};

bool isHeifFile(const QString &path)
{
    const auto source = imageio::ImageSource::createWithPath(path);
    return source && imageio::isHeifType(source->type());
}

// The photo upright as it is shown, in a format a painter draws on, without copying it again.
Decoded decode(const QString &path)
{
    Decoded d;
    QFile file;
    if (const files::Result<void> opened = files::openRegularFile(file, path); !opened) {
        d.error = opened.error();
        return d;
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    if (!reader.read(&d.pixels) || d.pixels.isNull()) {
        d.decoderError = reader.errorString();
        // Qt has no HEIF decoder here; libheif decodes HEIC, HEIF and AVIF, turned as they are shown.
        file.close();
        if (!isHeifFile(path))
            return d;
        files::Result<QImage> heif = imageio::decodeHeifPicture(path);
        if (!heif) {
            d.decoderError = heif.error();
            return d;
        }
        d.pixels = *std::move(heif);
    }
    // Sixteen-bit photos keep their depth; everything else is drawn on in 8 bits per channel.
    const bool deep = d.pixels.depth() == 64;
    const QImage::Format format = d.pixels.hasAlphaChannel()
        ? (deep ? QImage::Format_RGBA64_Premultiplied : QImage::Format_ARGB32_Premultiplied)
        : (deep ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    if (d.pixels.format() != format)
        d.pixels.convertTo(format);
    // A wrapped buffer has no text entries, so no comment of the source reaches the output.
    d.canvas = QImage(d.pixels.bits(), d.pixels.width(), d.pixels.height(), d.pixels.bytesPerLine(),
                      d.pixels.format());
    d.canvas.setDotsPerMeterX(kCanvasDotsPerMeter);
    d.canvas.setDotsPerMeterY(kCanvasDotsPerMeter);
    return d;
}

void drawText(QImage &canvas, const QString &text, const Style &style)
{
    QFont font(style.fontName);
    font.setPixelSize(style.fontSize > 0 ? style.fontSize : 12);
    const QFontMetricsF metrics(font, &canvas);
    const QSizeF measured(metrics.horizontalAdvance(text), text.isEmpty() ? 0 : metrics.height());
    const Box box = textBox(style.cornerTitle, canvas.size(), measured);
    // The box is given with y upwards from the bottom edge; the painter counts down from the top.
    const qreal top = canvas.height() - (box.lowerLeft.y() + box.size.height());
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(style.color);
    painter.drawText(QRectF(QPointF(box.lowerLeft.x(), top), box.size),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}

imageio::PropertySet basicProperties(const QImage &canvas)
{
    return {
        {keys::PixelWidth, qint64(canvas.width())},
        {keys::PixelHeight, qint64(canvas.height())},
        {keys::DPIWidth, 72},
        {keys::DPIHeight, 72},
        {keys::HasAlpha, canvas.hasAlphaChannel()},
    };
}

// The photo's first image's properties, none when its bytes are no image.
std::unique_ptr<imageio::ImageSource> openSource(const QString &path)
{
    QFile file;
    if (!files::openRegularFile(file, path))
        return nullptr;
    return imageio::ImageSource::createWithData(file.readAll());
}

imageio::PropertySet sourceProperties(const QString &path)
{
    std::unique_ptr<imageio::ImageSource> source = openSource(path);
    return source && source->count() > 0 ? source->propertiesAtIndex(0) : imageio::PropertySet();
}

// The sets a stamped copy carries over so it still sorts, maps and names its camera like the
// photo: dates, GPS, camera and IPTC texts. Its pixels are upright, so it says so; the sizes are
// the canvas's. Maker notes stay behind: they describe the camera's own encoding.
imageio::PropertySet stampedProperties(const imageio::PropertySet &photo, const QImage &canvas)
{
    imageio::PropertySet properties = basicProperties(canvas);
    for (const QString &set : {keys::ExifDictionary, keys::TIFFDictionary, keys::GPSDictionary, keys::IPTCDictionary}) {
        const QVariant value = photo.value(set);
        if (value.metaType().id() == QMetaType::QVariantMap)
            properties.insert(set, value);
    }
    properties.insert(keys::Orientation, 1);
    if (properties.contains(keys::TIFFDictionary)) {
        imageio::PropertySet tiff = imageio::subset(properties, keys::TIFFDictionary);
        if (tiff.contains(keys::Orientation))
            tiff.insert(keys::Orientation, 1);
        properties.insert(keys::TIFFDictionary, tiff);
    }
    if (properties.contains(keys::ExifDictionary)) {
        imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
        if (exif.contains(QStringLiteral("PixelXDimension")))
            exif.insert(QStringLiteral("PixelXDimension"), qint64(canvas.width()));
        if (exif.contains(QStringLiteral("PixelYDimension")))
            exif.insert(QStringLiteral("PixelYDimension"), qint64(canvas.height()));
        properties.insert(keys::ExifDictionary, exif);
    }
    return properties;
}

// The capture date: DateTimeOriginal, else DateTimeDigitized; empty when the photo has neither.
QString captureDateOf(const imageio::PropertySet &photo)
{
    const imageio::PropertySet exif = imageio::subset(photo, keys::ExifDictionary);
    for (const QString &key : {keys::ExifDateTimeOriginal, keys::ExifDateTimeDigitized}) {
        const QVariant value = exif.value(key);
        if (!imageio::isNullMarker(value) && !value.toString().trimmed().isEmpty())
            return value.toString();
    }
    return QString();
}

} // namespace

const QStringList &layoutTitles()
{
    static const QStringList titles{QStringLiteral("MM/DD/YYYY HH:MM"), QStringLiteral("DD/MM/YYYY HH:MM"),
                                    QStringLiteral("YYYY/MM/DD HH:MM")};
    return titles;
}

const QStringList &cornerTitles()
{
    static const QStringList titles{QStringLiteral("Upper left corner"), QStringLiteral("Upper right corner"),
                                    QStringLiteral("Lower left corner"), QStringLiteral("Lower right corner")};
    return titles;
}

QString dateTextOf(const QString &path)
{
    std::unique_ptr<imageio::ImageSource> source = openSource(path);
    if (!source || source->count() < 1)
        return dates::fileDateText(QDateTime::currentDateTime());
    const QString capture = captureDateOf(source->propertiesAtIndex(0));
    if (!capture.isEmpty())
        return capture;
    const std::optional<files::FileDates> fileDates = files::FileDates::read(path);
    return dates::fileDateText(fileDates ? fileDates->creation : QDateTime::currentDateTime());
}

QString applyLayout(const QString &text, const QString &layoutTitle)
{
    const int layout = int(layoutTitles().indexOf(layoutTitle));
    if (layout < 0)
        return text;
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < 2)
        return text;
    const QString datePart = parts.at(0);
    const QString timePart = parts.at(1);
    const QStringList ymd = datePart.split(datePart.contains(QLatin1Char(':')) ? QLatin1Char(':') : QLatin1Char('-'));
    if (ymd.size() != 3)
        return datePart + QLatin1Char(' ') + timePart;
    const QString &y = ymd.at(0), &m = ymd.at(1), &d = ymd.at(2);
    switch (layout) {
    case 0: return QStringLiteral("%1/%2/%3 %4").arg(m, d, y, timePart);
    case 1: return QStringLiteral("%1/%2/%3 %4").arg(d, m, y, timePart);
    default: return QStringLiteral("%1/%2/%3 %4").arg(y, m, d, timePart);
    }
}

Box textBox(const QString &cornerTitle, const QSizeF &canvas, const QSizeF &text)
{
    const qreal W = canvas.width(), H = canvas.height();
    const qreal tw = text.width(), th = text.height();
    const int corner = int(cornerTitles().indexOf(cornerTitle));
    if (tw > 0 && th > 0 && corner >= 0) {
        const QSizeF size(tw + 20, th + 20);
        switch (corner) {
        case 0: return {{50, H - th - 30}, size};
        case 1: return {{W - tw - 20, H - th - 30}, size};
        case 2: return {{50, th + 10}, size};
        default: return {{W - tw - 20, th + 10}, size};
        }
    }
    const QSizeF size(400, 50);
    switch (corner) {
    case 0: return {{50, H - 50}, size};
    case 1: return {{W - 400, H - 50}, size};
    case 3: return {{W - 400, 30}, size};
    default: return {{50, 30}, size};
    }
}

QString outputPathFor(const QString &storageFolder, const QString &fileName)
{
    // Only the last component of the record's name: it never leads out of the storage folder.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    return QStringLiteral("%1/%2_date.%3").arg(storageFolder, base, extension);
}

Result AddDateOnPhoto(const QList<IKImageItemPtr> &catalogue, const QList<int> &selection,
                      const QString &storageFolder, const Style &style, reveal::Revealer *revealer)
{
    Result result;
    for (int index = 0; index < catalogue.size(); ++index) {
        if (!selection.contains(index))
            continue;
        const IKImageItemPtr &item = catalogue.at(index);
        const QString text = applyLayout(dateTextOf(item->filePath), style.layoutTitle);
        EncodeResult encoded;
        {
            // Everything of this photo lives in this scope and is gone before the next starts.
            Decoded decoded = decode(item->filePath);
            if (decoded.canvas.isNull()) {
                result.skipped.append({item->filePath, !decoded.error.isEmpty()
                                                           ? QStringLiteral("cannot be read: %1").arg(decoded.error)
                                                           : decoded.decoderError.isEmpty()
                                                           ? QStringLiteral("the image cannot be loaded")
                                                           : QStringLiteral("the image cannot be loaded: %1").arg(decoded.decoderError)});
                continue;
            }
            drawText(decoded.canvas, text, style);
            Intermediate intermediate;
            intermediate.properties = stampedProperties(sourceProperties(item->filePath), decoded.canvas);
            intermediate.created = QDateTime::currentDateTime();
            intermediate.canvas = decoded.canvas;
            encoded = compressPhotowithFilePath(intermediate, {outputPathFor(storageFolder, item->fileName),
                                                               item->filePath});
        }
        if (!encoded.file.written()) {
            result.skipped.append({item->filePath, encoded.file.error});
            continue;
        }
        result.written.append(outputPathFor(storageFolder, item->fileName));
        result.creationDatesUnsupported |= encoded.creationDateUnsupported;
    }
    if (revealer)
        revealer->revealFolder(storageFolder);
    return result;
}

} // namespace datestamp
