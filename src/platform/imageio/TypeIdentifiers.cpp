/*
 * Gives an image opened by Exiv2 its type identifier, and answers from such an identifier whether
 * the type is RAW, HEIF or writable. typeIdentifierOf maps most Exiv2 types one to one. Two need a
 * closer look: TIFF is split by its Exif tags in tiffBasedType, and the bmff container by its
 * brand. The predicates compare the identifier text alone, so a new type is not writable until
 * isWritableType names it.
 */
#include "platform/imageio/TypeIdentifiers.h"

#include "platform/imageio/ContainerScan.h"

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

namespace imageio {

bool isRawType(const QString &type)
{
    // Goes by the ending, so both "com.nikon.raw-image" and "com.canon.cr2-raw-image" match.
    return type == types::Dng || type.endsWith(QLatin1String("raw-image"));
}

bool isHeifType(const QString &type)
{
    return type == types::Heic || type == types::Heif || type == types::Avif;
}

bool isWritableType(const QString &type, int count)
{
    if (count < 1)
        return false;
    if (isHeifType(type))
        return true; // every item is copied, whatever the count
    // Exiv2 rewrites a TIFF from its parsed tree, which holds four pages at most.
    if (type == types::Tiff)
        return count <= 4;
    // Writable only with exactly one image. RAW types left out here, such as types::Srw and
    // types::Cr3, are recognised but not writable.
    static const QString single[] = {types::Jpeg, types::Png, types::Dng, types::Nef, types::Arw, types::Pef,
                                     types::Cr2, types::Orf, types::WebP, types::Psd};
    for (const QString &t : single)
        if (type == t)
            return count == 1;
    return false;
}

namespace internal {

namespace {

bool hasKeyWithPrefix(const Exiv2::ExifData &exif, const char *prefix)
{
    // rfind from position 0 tests only the start of the key, without searching the rest.
    for (const auto &d : exif)
        if (d.key().rfind(prefix, 0) == 0)
            return true;
    return false;
}

// A TIFF-structured file counts as a camera RAW when it carries sensor data or a maker note;
// a scanner TIFF with a camera maker's name does not.
bool looksRaw(const Exiv2::ExifData &exif)
{
    for (const auto &d : exif) {
        if (Exiv2::ExifTags::isMakerGroup(d.groupName()) || d.key() == "Exif.Photo.MakerNote")
            return true;
        // Compared by tag name without the group, so a match in a sub-image counts as well as one
        // in the main directory.
        if (d.tagName() == "PhotometricInterpretation") {
            const long p = d.toLong();
            if (p == 32803 || p == 34892)
                return true;
        }
    }
    // The prefix has no number, so keys of any numbered sub-image group match, such as those under
    // "Exif.SubImage1".
    return hasKeyWithPrefix(exif, "Exif.SubImage");
}

QString tiffBasedType(const Exiv2::ExifData &exif)
{
    // Must come before the maker test: a DNG from a Nikon camera would otherwise be named
    // types::Nef.
    if (exif.findKey(Exiv2::ExifKey("Exif.Image.DNGVersion")) != exif.end())
        return types::Dng;
    const auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    if (make == exif.end() || !looksRaw(exif))
        return types::Tiff;
    // Trimmed and upper-cased, then matched by its start, so "Nikon" and "NIKON CORPORATION" both
    // give types::Nef. A maker not listed below stays types::Tiff, even when looksRaw is true.
    const QString m = QString::fromStdString(make->toString()).trimmed().toUpper();
    if (m.startsWith(QLatin1String("NIKON")))
        return types::Nef;
    if (m.startsWith(QLatin1String("SONY")))
        return types::Arw;
    if (m.startsWith(QLatin1String("PENTAX")) || m.startsWith(QLatin1String("RICOH")))
        return types::Pef;
    if (m.startsWith(QLatin1String("SAMSUNG")))
        return types::Srw;
    if (m.startsWith(QLatin1String("HASSELBLAD")))
        return types::Hasselblad3fr;
    if (m.startsWith(QLatin1String("LEAF")))
        return types::LeafMos;
    return types::Tiff;
}

} // namespace

QString typeIdentifierOf(Exiv2::Image &image, const QByteArray &bytes)
{
    switch (image.imageType()) {
    case Exiv2::ImageType::jpeg: return types::Jpeg;
    case Exiv2::ImageType::png: return types::Png;
    case Exiv2::ImageType::gif: return types::Gif;
    case Exiv2::ImageType::bmp: return types::Bmp;
    case Exiv2::ImageType::jp2: return types::Jpeg2000;
    case Exiv2::ImageType::tga: return types::Tga;
    case Exiv2::ImageType::psd: return types::Psd;
    case Exiv2::ImageType::webp: return types::WebP;
    case Exiv2::ImageType::eps: return types::Eps;
    case Exiv2::ImageType::crw: return types::Crw;
    case Exiv2::ImageType::cr2: return types::Cr2;
    case Exiv2::ImageType::orf: return types::Orf;
    case Exiv2::ImageType::mrw: return types::Mrw;
    case Exiv2::ImageType::raf: return types::Raf;
    case Exiv2::ImageType::rw2: return types::Rw2;
    // Needs the metadata read beforehand: with no Exif data, a DNG or RAW file would come out as
    // types::Tiff.
    case Exiv2::ImageType::tiff: return tiffBasedType(image.exifData());
    case Exiv2::ImageType::bmff: {
        // Exiv2 has one type for this whole container family, so the brand decides. Brands are
        // four characters long, hence the space in "crx ". An unlisted brand gives no identifier.
        const QByteArray brand = bmffBrand(bytes);
        if (brand == "avif" || brand == "avis")
            return types::Avif;
        if (brand == "crx ")
            return types::Cr3;
        if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc"
            || brand == "hevx")
            return types::Heic;
        if (brand == "mif1" || brand == "msf1" || brand == "mif2")
            return types::Heif;
        return {};
    }
    default:
        return {}; // sidecars, video containers
    }
}

} // namespace internal

} // namespace imageio
