#pragma once

#include <QByteArray>
#include <QString>

namespace Exiv2 {
class Image;
}

// Container type identifiers in the platform's style ("public.jpeg", "com.canon.cr2-raw-image", …).
namespace imageio {

namespace types {
inline const QString Jpeg = QStringLiteral("public.jpeg");
inline const QString Png = QStringLiteral("public.png");
inline const QString Tiff = QStringLiteral("public.tiff");
inline const QString Heic = QStringLiteral("public.heic");
inline const QString Heif = QStringLiteral("public.heif");
inline const QString Avif = QStringLiteral("public.avif");
inline const QString Gif = QStringLiteral("com.compuserve.gif");
inline const QString Bmp = QStringLiteral("com.microsoft.bmp");
inline const QString Jpeg2000 = QStringLiteral("public.jpeg-2000");
inline const QString Tga = QStringLiteral("com.truevision.tga-image");
inline const QString Psd = QStringLiteral("com.adobe.photoshop-image");
inline const QString WebP = QStringLiteral("org.webmproject.webp");
inline const QString Eps = QStringLiteral("com.adobe.encapsulated-postscript");
inline const QString Dng = QStringLiteral("com.adobe.raw-image");
inline const QString Cr2 = QStringLiteral("com.canon.cr2-raw-image");
inline const QString Cr3 = QStringLiteral("com.canon.cr3-raw-image");
inline const QString Crw = QStringLiteral("com.canon.crw-raw-image");
inline const QString Orf = QStringLiteral("com.olympus.raw-image");
inline const QString Nef = QStringLiteral("com.nikon.raw-image");
inline const QString Arw = QStringLiteral("com.sony.arw-raw-image");
inline const QString Pef = QStringLiteral("com.pentax.raw-image");
inline const QString Raf = QStringLiteral("com.fuji.raw-image");
inline const QString Rw2 = QStringLiteral("com.panasonic.rw2-raw-image");
inline const QString Mrw = QStringLiteral("com.konicaminolta.raw-image");
inline const QString Srw = QStringLiteral("com.samsung.raw-image");
inline const QString Hasselblad3fr = QStringLiteral("com.hasselblad.3fr-raw-image");
inline const QString LeafMos = QStringLiteral("com.leafamerica.raw-image");
} // namespace types

// True for camera RAW types (which a TIFF fallback may decode).
bool isRawType(const QString &type);
// True for the types of the HEIF container: HEIC, other HEIF and AVIF.
bool isHeifType(const QString &type);
// True when metadata can be written into files of this type (with that many images).
bool isWritableType(const QString &type, int count);

namespace internal {
// The identifier of an opened Exiv2 image (metadata already read); empty when it is no still image.
QString typeIdentifierOf(Exiv2::Image &image, const QByteArray &bytes);
} // namespace internal

} // namespace imageio
