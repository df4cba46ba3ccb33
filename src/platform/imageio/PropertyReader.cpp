/*
 * Builds the property set of one image page from several sources in a fixed order: the tags Exiv2
 * has loaded, then a scan of the container itself, then Qt's decoder for what is still absent, and
 * last the ICC profile's name. The order decides which source wins. A container scan may replace
 * what the tags gave, while the later fallbacks test for a key before they set it. The helpers all
 * write into the same set, and a source that cannot be read simply adds nothing.
 */
#include "platform/imageio/PropertyReader.h"

#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/HeifItems.h"
#include "platform/imageio/LibraryInit.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/TagTable.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "platform/imageio/ValueConversion.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QStringDecoder>

#include <exiv2/exiv2.hpp>

#include <cmath>

namespace imageio::internal {

namespace {

// Sub-sets are held by value, so one is copied out, changed and stored back; changing the copy
// alone would have no effect. A group not there yet reads as an empty map and is created by the
// store.
void addEntry(PropertySet &set, const QString &group, const QString &key, const QVariant &value)
{
    // A value that reads as nothing leaves its key out; the set itself is still there.
    QVariantMap sub = set.value(group).toMap();
    if (value.isValid())
        sub.insert(key, value);
    set.insert(group, sub);
}

// Sorts each tag by its Exiv2 group. Maker notes, "Photo" and "GPSInfo" belong to the file as a
// whole and are read for the first page only; a later page gets just the tags of its own IFD.
void readExif(PropertySet &set, const Exiv2::ExifData &exif, const std::string &pageGroup, bool firstPage)
{
    for (const Exiv2::Exifdatum &d : exif) {
        const std::string group = d.groupName();
        if (Exiv2::ExifTags::isMakerGroup(group)) {
            if (!firstPage)
                continue;
            const QString maker = makerGroupFor(group);
            if (maker.isEmpty())
                continue;
            // Sub-directories of one maker note can reuse a tag name; the first keeps the plain name.
            QString key = QString::fromStdString(d.tagName());
            // For example, if one group has already given Quality, a Quality from the group
            // CanonCs is stored as "CanonCs.Quality".
            if (set.value(maker).toMap().contains(key))
                key = QString::fromStdString(group) + u'.' + key;
            addEntry(set, maker, key, toProperty(d.value(), ValueForm::Auto));
            continue;
        }
        std::string key = d.key();
        // The tag table is asked with the first page's names, so "Exif.Image2.Make" of page 2 is
        // looked up as "Exif.Image.Make". This test must come before the next one, which skips
        // "Image" when another page is being read.
        if (group == pageGroup) {
            key = "Exif.Image." + d.tagName();
        } else if (group == "Image" || !firstPage || (group != "Photo" && group != "GPSInfo")) {
            continue; // other pages, thumbnails, interoperability
        }
        const auto tag = tagForExiv2Key(key);
        if (!tag)
            continue;
        addEntry(set, tag->group, tag->key, toProperty(d.value(), tag->form));
    }
}

// IIM text that is not UTF-8 is in the Latin code page older writers used (and readers assume when
// no character set is declared): read as UTF-8 it would turn into replacement characters, which a
// later write would keep instead of the letters.
QString latinText(const std::string &bytes)
{
    // Windows-1252 where it differs from ISO 8859-1 (0x80-0x9f); 0 marks the five unassigned codes.
    static const char16_t high[32] = {0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0, 0x017d, 0, 0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
                                      0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178};
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (const char c : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // miss the range test below.
        const auto b = static_cast<unsigned char>(c);
        // 0x80 takes the first table entry, 0x20ac; 0x81 has a 0 there and stays 0x0081; 0xe9 lies
        // outside the table's range and stays 0x00e9.
        out.append(QChar(b >= 0x80 && b < 0xa0 && high[b - 0x80] ? high[b - 0x80] : char16_t(b)));
    }
    return out;
}

// Gives back the converted value untouched unless the raw dataset is text with invalid UTF-8; only
// then is the text rebuilt from the raw bytes, since the converted value has already lost them.
QVariant latinIfNotUtf8(const QVariant &value, const Exiv2::Value &raw)
{
    if (raw.typeId() != Exiv2::string)
        return value;
    const std::string bytes = raw.toString();
    // Stateless makes a sequence cut off at the end of the text count as an error instead of being
    // held for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: converting its result to a QString is what runs it. Without this
    // unused variable hasError would have nothing to report.
    const QString decoded = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    Q_UNUSED(decoded);
    if (!utf8.hasError())
        return value;
    // Trimmed as the text reader trims: trailing NULs and spaces, and whatever follows a NUL.
    QString latin = latinText(bytes);
    while (!latin.isEmpty() && (latin.back() == u'\0' || latin.back() == u' '))
        latin.chop(1);
    if (const qsizetype nul = latin.indexOf(u'\0'); nul >= 0)
        latin.truncate(nul);
    // The replacement keeps the type of the value, so readIptc can still append a list; other
    // types, such as dates, pass through unchanged.
    if (value.metaType().id() == QMetaType::QStringList)
        return QStringList{latin};
    return value.metaType().id() == QMetaType::QString ? QVariant(latin) : value;
}

// IIM repeats a dataset to express a list, so entries in list form are joined in file order: "a"
// and then "b" under one key give ["a", "b"].
void readIptc(PropertySet &set, const Exiv2::IptcData &iptc)
{
    for (const Exiv2::Iptcdatum &d : iptc) {
        const auto tag = tagForExiv2Key(d.key());
        if (!tag)
            continue;
        QVariantMap sub = set.value(tag->group).toMap();
        const QVariant value = latinIfNotUtf8(toProperty(d.value(), tag->form), d.value());
        if (tag->form == ValueForm::TextList && sub.contains(tag->key))
            sub.insert(tag->key, sub.value(tag->key).toStringList() + value.toStringList());
        else if (!sub.contains(tag->key)) // a repeated non-list dataset keeps its first value
            sub.insert(tag->key, value);
        set.insert(tag->group, sub);
    }
}

void readXmp(PropertySet &set, const Exiv2::XmpData &xmp)
{
    for (const Exiv2::Xmpdatum &d : xmp) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Properties of other XMP namespaces are not read.
        if (d.key().rfind("Xmp.aux.", 0) != 0)
            continue;
        if (const auto tag = tagForExiv2Key(d.key()))
            addEntry(set, tag->group, tag->key, toProperty(d.value(), tag->form));
    }
}

// The fallback covers both a missing tag and one without components; for a tag with several,
// toLong takes the first.
long exifLong(const Exiv2::ExifData &exif, const std::string &key, long fallback)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() || it->count() == 0 ? fallback : it->toLong();
}

// Zero stands for a missing tag, an empty one and a zero denominator alike; the caller's test for
// a positive resolution rejects all three.
double exifReal(const Exiv2::ExifData &exif, const std::string &key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0)
        return 0;
    const Exiv2::Rational r = it->toRational();
    return r.second == 0 ? 0 : double(r.first) / double(r.second);
}

// Pixel layout of a TIFF page from its own IFD.
void readTiffLayout(PropertySet &set, const Exiv2::ExifData &exif, const std::string &g)
{
    const std::string p = "Exif." + g + ".";
    // A missing or zero extent leaves its key out, so that the fallback in readProperties can
    // still supply the size.
    if (const long w = exifLong(exif, p + "ImageWidth", 0))
        set.insert(keys::PixelWidth, int(w));
    if (const long h = exifLong(exif, p + "ImageLength", 0))
        set.insert(keys::PixelHeight, int(h));
    // The default of 1 is TIFF's own for a missing BitsPerSample. With one value per channel the
    // first is taken: 8, 8, 8 gives 8.
    set.insert(keys::Depth, int(exifLong(exif, p + "BitsPerSample", 1)));
    const long photometric = exifLong(exif, p + "PhotometricInterpretation", 2);
    // 0 and 1 are the two grey forms (white or black as zero). Values not named here, palette and
    // YCbCr among them, count as RGB, as does a missing tag.
    const char *model = photometric <= 1 ? "Gray" : photometric == 5 ? "CMYK" : photometric == 8 ? "Lab" : "RGB";
    set.insert(keys::ColorModel, QString::fromLatin1(model));
    const auto extra = exif.findKey(Exiv2::ExifKey(p + "ExtraSamples"));
    // The presence of an extra channel is enough; what kind it is does not matter here.
    set.insert(keys::HasAlpha, extra != exif.end() && extra->count() > 0);
}

// Collects the whole set in one pass over the chunks. Alpha is gathered in a local and stored
// after the loop, because either the colour type in IHDR or a later tRNS chunk can establish it.
void readPng(PropertySet &set, const QByteArray &bytes)
{
    const auto chunks = pngChunks(bytes);
    if (!chunks)
        return;
    QVariantMap png;
    bool alpha = false;
    for (const PngChunk &c : *chunks) {
        const QByteArray d = c.data();
        if (c.type == "IHDR" && d.size() >= 13) {
            const int depth = uchar(d[8]), colour = uchar(d[9]);
            // PNG numbers are big-endian: the bytes 00 00 04 00 give 1024. The top byte is widened
            // to unsigned first so that the shift by 24 cannot overflow an int.
            set.insert(keys::PixelWidth, int(quint32(uchar(d[0])) << 24 | uchar(d[1]) << 16 | uchar(d[2]) << 8 | uchar(d[3])));
            set.insert(keys::PixelHeight, int(quint32(uchar(d[4])) << 24 | uchar(d[5]) << 16 | uchar(d[6]) << 8 | uchar(d[7])));
            set.insert(keys::Depth, depth);
            set.insert(keys::ColorModel, colour == 0 || colour == 4 ? QStringLiteral("Gray") : QStringLiteral("RGB"));
            // Colour types 4 and 6 are grey and RGB with an alpha channel. A palette image (3) has
            // none of its own but gains it through tRNS.
            alpha = colour == 4 || colour == 6;
            png.insert(QStringLiteral("InterlaceType"), int(uchar(d[12])));
        } else if (c.type == "tRNS") {
            alpha = true;
        } else if (c.type == "gAMA" && d.size() == 4) {
            // The file stores gamma times 100000, so 45455 reads as 0.45455.
            png.insert(QStringLiteral("Gamma"), double(quint32(uchar(d[0])) << 24 | uchar(d[1]) << 16 | uchar(d[2]) << 8 | uchar(d[3])) / 100000.0);
        } else if (c.type == "sRGB" && d.size() == 1) {
            png.insert(QStringLiteral("sRGBIntent"), int(uchar(d[0])));
        } else if (c.type == "pHYs" && d.size() == 9 && d[8] == 1) {
            // Returning double lets counts above the int range be compared before they are
            // narrowed.
            auto u32 = [&](int at) { return double(quint32(uchar(d[at])) << 24 | uchar(d[at + 1]) << 16 | uchar(d[at + 2]) << 8 | uchar(d[at + 3])); };
            // The format limits both counts to 2^31 - 1: larger ones are damage, and no int.
            if (u32(0) > 0x7fffffff || u32(4) > 0x7fffffff)
                continue;
            png.insert(QStringLiteral("XPixelsPerMeter"), int(u32(0)));
            png.insert(QStringLiteral("YPixelsPerMeter"), int(u32(4)));
            // An inch is 0.0254 m: 2835 pixels per metre give 72.009, rounded to 72. This replaces
            // a resolution already taken from the EXIF.
            set.insert(keys::DPIWidth, std::round(u32(0) * 0.0254));
            set.insert(keys::DPIHeight, std::round(u32(4) * 0.0254));
        } else if (c.type == "tEXt" || c.type == "iTXt") {
            const qsizetype nul = d.indexOf('\0');
            // Skips chunks without a terminator and those with an empty keyword.
            if (nul <= 0)
                continue;
            const QString keyword = QString::fromLatin1(d.left(nul));
            static const QStringList known{"Author", "Comment", "Copyright", "Creation Time", "Description", "Disclaimer",
                                           "Software", "Source", "Title", "Warning"};
            if (!known.contains(keyword))
                continue;
            if (c.type == "tEXt") {
                // PNG defines tEXt as Latin-1 and iTXt as UTF-8, hence the two decodings. When a
                // keyword occurs twice, the later text wins.
                png.insert(keyword, QString::fromLatin1(d.mid(nul + 1)));
            } else if (nul + 2 < d.size() && d[nul + 1] == 0) { // uncompressed iTXt
                const qsizetype lang = d.indexOf('\0', nul + 3);
                const qsizetype translated = lang < 0 ? -1 : d.indexOf('\0', lang + 1);
                if (translated > 0)
                    png.insert(keyword, QString::fromUtf8(d.mid(translated + 1)));
            }
        }
    }
    set.insert(keys::HasAlpha, alpha);
    set.insert(keys::PNGDictionary, png);
}

void readJpeg(PropertySet &set, const QByteArray &bytes)
{
    const auto layout = scanJpeg(bytes);
    if (!layout)
        return;
    set.insert(keys::Depth, layout->precision);
    set.insert(keys::ColorModel, layout->components == 1   ? QStringLiteral("Gray")
                                 : layout->components == 4 ? QStringLiteral("CMYK")
                                                           : QStringLiteral("RGB"));
    set.insert(keys::HasAlpha, false);
    if (!layout->hasJfif)
        return;
    QVariantMap jfif;
    // The minor version is split into its two decimal digits: major 1 with minor 2, written 1.02,
    // gives 1, 0, 2.
    jfif.insert(QStringLiteral("JFIFVersion"), QVariantList{layout->jfifMajor, layout->jfifMinor / 10, layout->jfifMinor % 10});
    jfif.insert(QStringLiteral("DensityUnit"), layout->densityUnit);
    jfif.insert(QStringLiteral("XDensity"), layout->xDensity);
    jfif.insert(QStringLiteral("YDensity"), layout->yDensity);
    jfif.insert(QStringLiteral("IsProgressive"), layout->progressive);
    set.insert(keys::JFIFDictionary, jfif);
    // A resolution from the EXIF, stored before this runs, takes precedence. Unit 1 is per inch
    // and 2 per centimetre, so 28 becomes 71.12 and rounds to 71; unit 0 is only an aspect ratio.
    if (!set.contains(keys::DPIWidth) && (layout->densityUnit == 1 || layout->densityUnit == 2)) {
        const double factor = layout->densityUnit == 2 ? 2.54 : 1.0;
        set.insert(keys::DPIWidth, std::round(layout->xDensity * factor));
        set.insert(keys::DPIHeight, std::round(layout->yDensity * factor));
    }
}

// The canvas size goes into the GIF set only; the top-level pixel size is left to the later
// fallbacks. LoopCount is left out when the scan found none, which keeps that case apart from a
// stored 0.
void readGif(PropertySet &set, const QByteArray &bytes)
{
    const auto info = scanGif(bytes);
    if (!info)
        return;
    QVariantMap gif;
    gif.insert(QStringLiteral("CanvasPixelWidth"), info->width);
    gif.insert(QStringLiteral("CanvasPixelHeight"), info->height);
    gif.insert(QStringLiteral("HasGlobalColorMap"), info->hasGlobalColorMap);
    if (info->loopCount)
        gif.insert(QStringLiteral("LoopCount"), *info->loopCount);
    set.insert(keys::GIFDictionary, gif);
}

// Size and pixel format from the decoder's header reading, where nothing else gave them.
void readWithDecoder(PropertySet &set, const QByteArray &bytes)
{
    // QBuffer takes a pointer to a non-const array. The copy shares its data with bytes, and it
    // must outlive both the buffer and the reader.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A header the decoder could not read tells nothing more; Qt's JPEG handler then even answers
    // an uninitialised pixel format, so the format is asked only after a good header.
    if (!size.isValid())
        return;
    // Width and height are set as a pair, so both come from the same source.
    if (!set.contains(keys::PixelWidth)) {
        set.insert(keys::PixelWidth, size.width());
        set.insert(keys::PixelHeight, size.height());
    }
    const QImage::Format format = reader.imageFormat();
    if (format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
        return;
    const QPixelFormat pf = QImage::toPixelFormat(format);
    if (!set.contains(keys::Depth)) {
        // Only the formats listed here count as 16 bits per channel; others are reported as 8.
        const bool sixteen = format == QImage::Format_RGBA64 || format == QImage::Format_RGBX64
                             || format == QImage::Format_Grayscale16 || format == QImage::Format_RGBA64_Premultiplied;
        set.insert(keys::Depth, sixteen ? 16 : 8);
    }
    if (!set.contains(keys::ColorModel))
        set.insert(keys::ColorModel, pf.colorModel() == QPixelFormat::Grayscale ? QStringLiteral("Gray")
                                     : pf.colorModel() == QPixelFormat::CMYK   ? QStringLiteral("CMYK")
                                                                                : QStringLiteral("RGB"));
    if (!set.contains(keys::HasAlpha))
        set.insert(keys::HasAlpha, pf.alphaUsage() == QPixelFormat::UsesAlpha);
}

} // namespace

// Builds IPTC datasets from the XMP properties that Exiv2 maps to them. The lock is held in a
// named variable so that it lasts through the conversion.
Exiv2::IptcData iptcMirroredIn(const Exiv2::XmpData &xmp)
{
    Exiv2::IptcData iptc;
    const auto lock = lockXmpToolkit();
    Exiv2::copyXmpToIptc(xmp, iptc);
    return iptc;
}

// Exiv2 calls a TIFF's second IFD "Thumbnail", so page 1 has that name, not "Image1". A page
// outside 0 to 3 gives an empty string, for which readProperties returns an empty set.
std::string exifGroupOfPage(int page)
{
    static const char *groups[] = {"Image", "Thumbnail", "Image2", "Image3"};
    return page >= 0 && page < 4 ? groups[page] : std::string();
}

// Expects an image whose metadata has already been loaded, since nothing here calls readMetadata;
// bytes must be the same file, as the container scans read it directly.
PropertySet readProperties(Exiv2::Image &image, const QByteArray &bytes, const QString &type, int page)
{
    PropertySet set;
    const bool pagedTiff = type == types::Tiff;
    // Only TIFF pages have IFDs of their own; for other types the page number merely turns off
    // what belongs to the first page.
    const std::string pageGroup = pagedTiff ? exifGroupOfPage(page) : std::string("Image");
    if (pageGroup.empty())
        return set;
    const Exiv2::ExifData &exif = image.exifData();
    readExif(set, exif, pageGroup, page == 0);
    if (page == 0) {
        // The WebP container has no place for IPTC, so its datasets are derived from the XMP.
        // Datasets that are present anyway are used as they are.
        if (type == types::WebP && image.iptcData().empty())
            readIptc(set, iptcMirroredIn(image.xmpData()));
        else
            readIptc(set, image.iptcData());
        readXmp(set, image.xmpData());
    }

    const std::string p = "Exif." + pageGroup + ".";
    // Tested for presence first, because the fallback of 1 would otherwise report an orientation
    // the file does not state.
    if (exif.findKey(Exiv2::ExifKey(p + "Orientation")) != exif.end())
        set.insert(keys::Orientation, int(exifLong(exif, p + "Orientation", 1)));
    // A missing unit means inches (2), the TIFF default; 3 is the centimetre, so 100 per
    // centimetre becomes 254 DPI. Unit 1 names no length and sets nothing. Both resolutions must
    // be positive, and unlike the JFIF and PNG densities they are not rounded.
    const long unit = exifLong(exif, p + "ResolutionUnit", 2);
    const double xres = exifReal(exif, p + "XResolution"), yres = exifReal(exif, p + "YResolution");
    if (xres > 0 && yres > 0 && (unit == 2 || unit == 3)) {
        const double factor = unit == 3 ? 2.54 : 1.0;
        set.insert(keys::DPIWidth, xres * factor);
        set.insert(keys::DPIHeight, yres * factor);
    }

    // Must follow the resolution step above: readJpeg checks for an existing DPI, and readPng
    // replaces it.
    if (type == types::Jpeg)
        readJpeg(set, bytes);
    else if (type == types::Png)
        readPng(set, bytes);
    else if (type == types::Gif)
        readGif(set, bytes);
    else if (pagedTiff)
        readTiffLayout(set, exif, pageGroup);
    else if (isHeifType(type)) {
        // The picture's own extent, not the EXIF's claim (which an editor may have left stale).
        if (const auto size = heifPrimaryItemSize(bytes)) {
            set.insert(keys::PixelWidth, size->width());
            set.insert(keys::PixelHeight, size->height());
        }
        // Decoders turn the picture by its rotation and mirror properties, whatever the EXIF says
        // (with neither, they show it as stored); the EXIF's own value stays in the TIFF set.
        if (const auto orientation = heifPrimaryItemOrientation(bytes))
            set.insert(keys::Orientation, *orientation);
    }

    // Exiv2 reads a BMP's size as the 32-bit fields of the Windows header, which an OS/2 header
    // does not have: the decoder below reads those right.
    if (page == 0 && type != types::Bmp && !set.contains(keys::PixelWidth) && image.pixelWidth() > 0
        && image.pixelHeight() > 0) {
        set.insert(keys::PixelWidth, image.pixelWidth());
        set.insert(keys::PixelHeight, image.pixelHeight());
    }
    // Qt has no reader for the HEIF container (libheif decodes it where pixels are needed): asking
    // would only load every image plugin to hear so, for each phone photo.
    if (page == 0 && !isRawType(type) && !isHeifType(type))
        readWithDecoder(set, bytes);

    // An invalid profile or one with an empty description leaves the name out instead of storing
    // an empty text.
    if (page == 0 && image.iccProfileDefined()) {
        const Exiv2::DataBuf *icc = image.iccProfile();
        const QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char *>(icc->pData_), int(icc->size_)));
        if (space.isValid() && !space.description().isEmpty())
            set.insert(keys::ProfileName, space.description());
    }
    return set;
}

} // namespace imageio::internal
