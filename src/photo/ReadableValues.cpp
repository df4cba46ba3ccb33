/*
 * Turns a stored property number into readable text in three steps: the value is parsed to an
 * integer, the group and key pick a decoder, and the decoder's text is joined with the number. An
 * empty string means "no meaning known" at every level, so a decoder needs no separate error
 * result. Nothing is kept between calls apart from the two constant group names.
 */
#include "photo/ReadableValues.h"

#include <QCoreApplication>
#include <QStringList>

#include <map>
#include <optional>

namespace photo {

namespace {

const QString kExif = QStringLiteral("{Exif}");
const QString kTiff = QStringLiteral("{TIFF}");

// A whole number stored as a number or as its decimal text; lists and data are not numbers.
std::optional<qint64> storedNumber(const QVariant &value)
{
    // These types are refused before the text conversion below, because Qt would turn a byte array
    // or a one-element string list into text that could pass for a number.
    switch (value.metaType().id()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QVariantMap:
        return std::nullopt;
    default:
        break;
    }
    bool ok = false;
    // The whole text must be a decimal integer in 64-bit range: " 6 " gives 6, while "2.5",
    // "0x10", "true" and empty text give no number.
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString tr(const char *text) { return QCoreApplication::translate("ReadableValues", text); }

QString fromTable(const std::map<qint64, const char *> &table, qint64 n)
{
    // A number missing from the table gives an empty string, which the caller treats as nothing to
    // show.
    const auto it = table.find(n);
    return it == table.end() ? QString() : tr(it->second);
}

// Exif 2.3, ColorSpace (0xA001).
QString colorSpace(qint64 n) { return fromTable({{1, "sRGB"}, {0xFFFF, "Uncalibrated"}}, n); }

// Exif 2.3, MeteringMode (0x9207).
QString meteringMode(qint64 n)
{
    return fromTable({{0, "Unknown"},
                      {1, "Average"},
                      {2, "Center-weighted average"},
                      {3, "Spot"},
                      {4, "Multi-spot"},
                      {5, "Pattern"},
                      {6, "Partial"},
                      {255, "Other"}},
                     n);
}

// Exif 2.3, ExposureProgram (0x8822).
QString exposureProgram(qint64 n)
{
    return fromTable({{0, "Not defined"},
                      {1, "Manual"},
                      {2, "Normal program"},
                      {3, "Aperture priority"},
                      {4, "Shutter priority"},
                      {5, "Creative program"},
                      {6, "Action program"},
                      {7, "Portrait mode"},
                      {8, "Landscape mode"}},
                     n);
}

// TIFF 6.0 / Exif, Orientation (0x0112): how the stored rows must be turned to be upright.
QString orientation(qint64 n)
{
    return fromTable({{1, "Normal"},
                      {2, "Mirrored horizontally"},
                      {3, "Rotated 180°"},
                      {4, "Mirrored vertically"},
                      {5, "Mirrored horizontally, rotated 90° counter-clockwise"},
                      {6, "Rotated 90° clockwise"},
                      {7, "Mirrored horizontally, rotated 90° clockwise"},
                      {8, "Rotated 90° counter-clockwise"}},
                     n);
}

// Exif 2.3, Flash (0x9209): a bit field of fired, return light, mode, function and red-eye.
QString flash(qint64 n)
{
    // Only seven bits are decoded below; a larger or negative number would otherwise yield a
    // plausible text from its low bits.
    if (n < 0 || n > 0x7F)
        return {};
    // This bit overrides the rest, so 0x20 and 0x21 read the same.
    if (n & 0x20)
        return tr("No flash function");
    QStringList parts{(n & 0x01) ? tr("Fired") : tr("Did not fire")};
    // Bits 3 and 4 hold the mode. For 25 (binary 0011001) they give 3 and the return-light bits
    // give 0, so the text is "Fired, auto mode".
    switch ((n >> 3) & 0x3) {
    case 1: parts << tr("compulsory flash firing"); break;
    case 2: parts << tr("compulsory flash suppression"); break;
    case 3: parts << tr("auto mode"); break;
    default: break;
    }
    switch ((n >> 1) & 0x3) {
    case 2: parts << tr("return light not detected"); break;
    case 3: parts << tr("return light detected"); break;
    default: break; // 0: no detection function; 1 is reserved
    }
    if (n & 0x40)
        parts << tr("red-eye reduction");
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString readableValueText(const QString &group, const QString &key, const QVariant &value)
{
    const std::optional<qint64> n = storedNumber(value);
    if (!n)
        return {};
    QString meaning;
    // An Orientation key inside the Exif group gets no text, since this branch excludes the one
    // below.
    if (group == kExif) {
        if (key == QLatin1String("ColorSpace"))
            meaning = colorSpace(*n);
        else if (key == QLatin1String("Flash"))
            meaning = flash(*n);
        else if (key == QLatin1String("MeteringMode"))
            meaning = meteringMode(*n);
        else if (key == QLatin1String("ExposureProgram"))
            meaning = exposureProgram(*n);
    } else if ((group == kTiff || group.isEmpty()) && key == QLatin1String("Orientation")) {
        meaning = orientation(*n);
    }
    // The parsed number is shown, not the original text: a stored " 06" becomes "Rotated 90°
    // clockwise (6)" when untranslated.
    return meaning.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(meaning).arg(*n);
}

} // namespace photo
