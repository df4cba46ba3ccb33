#include "platform/imageio/ImageDestination.h"

#include "platform/files/AtomicFile.h"
#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/ExifXmpMirror.h"
#include "platform/imageio/HeifMetadataRead.h"
#include "platform/imageio/HeifMetadataWriter.h"
#include "platform/imageio/HeifRewritePlan.h"
#include "platform/imageio/IptcBlock.h"
#include "platform/imageio/LibraryInit.h"
#include "platform/imageio/MetadataSplice.h"
#include "platform/imageio/PhotoshopResources.h"
#include "platform/imageio/PngText.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/PropertyMerge.h"
#include "platform/imageio/PropertyReader.h"
#include "platform/imageio/PropertyWriter.h"
#include "platform/imageio/RawDecoder.h"
#include "platform/imageio/SourceFile.h"
#include "platform/imageio/SourceState.h"
#include "platform/imageio/TiffPageEdit.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "platform/imageio/WebpChunks.h"
#include "platform/files/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <exiv2/exiv2.hpp>

#include <utility>

namespace imageio {

namespace internal {

struct AddedImage
{
    QByteArray bytes; // the source's, shared
    std::shared_ptr<SourceFile> file; // a source opened by path
    std::optional<LeftOutRun> run;    // image data that bytes leave in the file
    QString type;
    int index = 0;
    PropertySet sourceProperties;
    PropertySet overlay;
};

struct DestinationState
{
    QByteArray *out = nullptr; // data destination
    files::AtomicFile *file = nullptr; // file destination
    QString path;              // TIFF file destination
    QString type;
    int count = 1;
    PropertySet options;
    PropertySet wholeFile;
    QList<AddedImage> images;
    bool finalized = false;
    mutable QString failure; // why finalize failed: the library's text, or the reason a writer of ours gives
    mutable bool dropTrailers = false; // every set goes: so do a JPEG's trailers, which hold metadata too
};

namespace {

QByteArray exiv2Bytes(Exiv2::Image &image)
{
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        return {};
    QByteArray out(qsizetype(io.size()), Qt::Uninitialized);
    io.seek(0, Exiv2::BasicIo::beg);
    const long read = io.read(reinterpret_cast<Exiv2::byte *>(out.data()), long(out.size()));
    io.close();
    return read == long(out.size()) ? out : QByteArray();
}

QByteArray encodedExif(const Exiv2::ExifData &exif)
{
    if (exif.empty())
        return {};
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

// The entropy-coded part of a JPEG, without copying it.
QByteArrayView jpegScanView(const QByteArray &bytes)
{
    const auto layout = scanJpeg(bytes);
    if (!layout)
        return {};
    return QByteArrayView(bytes).sliced(layout->scanStart, layout->end - layout->scanStart);
}

// A TIFF-based file is told apart by its maker and maker note: once a removal takes the maker note,
// a camera's TIFF reads as a plain one, and is still the same container.
bool sameContainer(const QString &written, const QString &source)
{
    const auto tiffBased = [](const QString &t) {
        return t == types::Tiff || t == types::Dng || t == types::Nef || t == types::Pef || t == types::Arw
               || t == types::Srw || t == types::Hasselblad3fr || t == types::LeafMos;
    };
    return written == source || (tiffBased(written) && tiffBased(source));
}

// What of the source's bytes after the picture goes into the output: the bytes up to end (an
// offset of the source), with the patches that keep its trailers valid where they now stand.
struct Tail
{
    QList<BytePatch> patches;
    qint64 end = 0;
};

// The tail for a JPEG whose bytes before the trailers moved by delta; a source's bytes up to
// defaultEnd, unchanged, for other types. Removing every set cuts a JPEG's trailers off.
Tail tailFor(const DestinationState &s, const AddedImage &first, qint64 delta, qint64 defaultEnd)
{
    if (first.type != types::Jpeg)
        return {{}, defaultEnd};
    const qint64 size = first.file ? first.file->size() : first.bytes.size();
    const ReadAt read = first.file ? ReadAt([&](qint64 at, qint64 n) { return first.file->read(at, n); })
                                   : ReadAt([&](qint64 at, qint64 n) { return first.bytes.mid(at, n); });
    if (s.dropTrailers) {
        const qint64 start = jpegTrailersStart(size, read);
        if (start > 0 && start <= defaultEnd)
            return {{}, start};
    }
    return {delta == 0 ? QList<BytePatch>() : movedTrailerPatches(size, read, delta), defaultEnd};
}

// bytes with each patch put in at its offset plus shift.
QByteArray patched(QByteArray bytes, const QList<BytePatch> &patches, qint64 shift)
{
    for (const BytePatch &p : patches)
        bytes.replace(qsizetype(p.offset + shift), p.bytes.size(), p.bytes);
    return bytes;
}

// A new JPEG held whole, its trailers brought to where they now stand (or cut off). The trailers
// are the source's last bytes, copied as they are; when the writer did otherwise they are left alone.
QByteArray withTail(const QByteArray &result, const DestinationState &s, const AddedImage &first, Tail *tail)
{
    const qint64 size = first.bytes.size();
    const qint64 delta = qint64(result.size()) - size;
    *tail = tailFor(s, first, delta, size);
    const qint64 from = tail->end < size ? tail->end : tail->patches.isEmpty() ? size : tail->patches.first().offset;
    if (from == size)
        return result;
    if (from + delta < 0
        || QByteArrayView(result).sliced(qsizetype(from + delta)) != QByteArrayView(first.bytes).sliced(qsizetype(from))) {
        *tail = {{}, size};
        return result;
    }
    if (tail->end < size)
        return result.left(qsizetype(tail->end + delta));
    return patched(result, tail->patches, delta);
}

// The result must still be the same kind of file with every image and, for JPEG, the same scan
// (with the trailer patches the write made, without the trailers it cut off).
bool resultIsSound(const QByteArray &result, const AddedImage &first, int count, const Tail &tail)
{
    const auto check = ImageSource::createWithData(result);
    if (!check || !sameContainer(check->type(), first.type) || check->count() != count)
        return false;
    if (first.type == types::Jpeg && (!tail.patches.isEmpty() || tail.end < first.bytes.size()))
        return jpegScanView(result) == jpegScanView(patched(first.bytes.left(qsizetype(tail.end)), tail.patches, 0));
    if (first.type == types::Jpeg)
        return jpegScanView(result) == jpegScanView(first.bytes);
    if (isHeifType(first.type))
        return heif::sameImageItems(first.bytes, result);
    return true;
}

bool isTiffStructured(const QString &type)
{
    return type == types::Tiff || type == types::Dng || type == types::Nef || type == types::Cr2
           || type == types::Pef || type == types::Arw;
}

// The XMP packet as the source file holds it (Exiv2 hands back its own encoding of it); empty when
// there is none or it is compressed.
QByteArray sourceXmpPacket(const QString &type, const QByteArray &bytes)
{
    if (type == types::Jpeg)
        return jpegXmpPacket(bytes).value_or(QByteArray());
    if (type == types::Psd)
        return psdResource(bytes, irb::Xmp).value_or(QByteArray());
    if (type == types::WebP)
        return webpXmpChunk(bytes).value_or(QByteArray());
    if (isTiffStructured(type))
        return ifd0Value(bytes, 700).value_or(QByteArray());
    if (type == types::Png) {
        // The keyword, then uncompressed, no language tag and no translated keyword.
        const QByteArray prefix("XML:com.adobe.xmp\0\0\0\0\0", 22);
        if (const auto chunks = pngChunks(bytes))
            for (const PngChunk &c : *chunks)
                if (c.type == "iTXt" && c.data().startsWith(prefix))
                    return c.data().mid(prefix.size());
    }
    return {};
}

// The new XMP packet when the operation changed XMP (empty: no XMP any more), else none.
std::optional<QByteArray> changedXmpPacket(const Exiv2::Image &image, bool xmpChanged)
{
    return xmpChanged ? std::optional<QByteArray>(QByteArray::fromStdString(image.xmpPacket())) : std::nullopt;
}

// A PSD or WebP file with its metadata resources or chunks replaced: the EXIF block edited in place,
// XMP and IPTC encoded anew only when they changed, every other byte of the file kept.
QByteArray splicedResources(const QString &type, const QByteArray &source, Exiv2::Image &image,
                            const Exiv2::ExifData &exifBefore, const Exiv2::IptcData &iptcBefore, bool xmpChanged,
                            bool iptcChanged)
{
    const bool psd = type == types::Psd;
    if (!psd && iptcChanged && !image.iptcData().empty())
        return {}; // WebP has no place for IPTC
    const std::optional<QByteArray> old = psd ? psdResource(source, irb::Exif) : webpExifChunk(source);
    // A new block in a PSD is big-endian, as the rest of the file.
    const bool big = old && old->size() >= 2 ? tiffIsBigEndian(*old) : psd;
    auto edits = exifEditsBetween(exifBefore, image.exifData(), big ? Exiv2::bigEndian : Exiv2::littleEndian);
    if (!edits)
        return {};
    std::optional<QByteArray> exif;
    if (!edits->isEmpty()) {
        edits->whenCreated[ExifIfd::Exif] = newExifIfdEntries(big);
        edits->whenCreated[ExifIfd::Gps] = newGpsIfdEntries(false);
        exif = editExifIfds(old ? *old : emptyExifStructure(big), *edits);
        if (!exif)
            return {};
        if (exifStructureIsEmpty(*exif))
            exif = QByteArray();
    }
    const std::optional<QByteArray> xmp = changedXmpPacket(image, xmpChanged);
    if (!psd)
        return webpWithMetadata(source, exif, xmp);
    ResourceChanges changes;
    if (exif)
        changes.insert(irb::Exif, *exif);
    if (xmp)
        changes.insert(irb::Xmp, *xmp);
    if (iptcChanged) {
        const QByteArray iptc = iptcBlockFor(psdResource(source, irb::Iptc).value_or(QByteArray()), iptcBefore,
                                             image.iptcData());
        changes.insert(irb::Iptc, iptc.isEmpty() ? std::nullopt : std::optional<QByteArray>(iptc));
    }
    return changes.isEmpty() ? source : psdWithResources(source, changes);
}

// The new file with only the changed blocks written (see MetadataSplice.h); empty when this way
// cannot be taken and Exiv2 must write the file.
QByteArray spliceChanges(const DestinationState &s, Exiv2::Image &image, const Exiv2::ExifData &exifBefore,
                         const Exiv2::IptcData &iptcBefore, bool xmpChanged, bool iptcChanged, SegmentDrops drops)
{
    const QByteArray &source = s.images.first().bytes;
    const Exiv2::ByteOrder order = image.byteOrder() == Exiv2::bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian;
    if (s.type == types::Jpeg) {
        const std::optional<QByteArray> old = jpegExifBlock(source);
        const bool big = old ? tiffIsBigEndian(*old) : false;
        auto edits = exifEditsBetween(exifBefore, image.exifData(), old ? (big ? Exiv2::bigEndian : Exiv2::littleEndian)
                                                                         : Exiv2::littleEndian);
        if (!edits)
            return {};
        std::optional<QByteArray> exif;
        if (!edits->isEmpty()) {
            const ExifEdits defaults = jpegExifDefaults(source, big);
            edits->whenCreated = defaults.whenCreated;
            // An IFD0 left with entries (a removal keeps the orientation) still states what readers need.
            edits->requiredWhenKept[ExifIfd::Ifd0] = defaults.whenCreated.value(ExifIfd::Ifd0);
            exif = editExifIfds(old ? *old : emptyExifStructure(big), *edits);
            if (!exif)
                return {};
            if (exifStructureIsEmpty(*exif))
                exif = QByteArray();
        }
        std::optional<QByteArray> photoshop;
        if (iptcChanged) {
            const std::optional<QByteArray> block = jpegPhotoshopBlock(source);
            photoshop = block ? photoshopBlockWithIptc(*block, iptcBefore, image.iptcData()) : std::nullopt;
            if (!photoshop)
                return {};
        }
        return spliceJpeg(source, exif, changedXmpPacket(image, xmpChanged), photoshop, drops);
    }
    if (isTiffStructured(s.type) && tiffPageCount(source) > 0) {
        auto edits = exifEditsBetween(exifBefore, image.exifData(), order);
        if (!edits)
            return {};
        addTiffXmpAndIptc(*edits, image, source, iptcBefore, xmpChanged, iptcChanged, order == Exiv2::bigEndian);
        if (edits->isEmpty())
            return source;
        edits->dropIfd1 = false; // in a TIFF the next directory is the next page, which stays where it is
        edits->ifd1FollowsIfd0 = false;
        edits->whenCreated[ExifIfd::Exif] = newExifIfdEntries(order == Exiv2::bigEndian);
        edits->whenCreated[ExifIfd::Gps] = newGpsIfdEntries(true);
        return editExifIfds(source, *edits).value_or(QByteArray());
    }
    if (s.type == types::Psd || s.type == types::WebP)
        return splicedResources(s.type, source, image, exifBefore, iptcBefore, xmpChanged, iptcChanged);
    if (s.type == types::Png) {
        const std::optional<QByteArray> old = pngExifBlock(source);
        const bool hasOther = !old && !exifBefore.empty();
        if (hasOther)
            return {}; // EXIF in a legacy text chunk: Exiv2 reads it, the eXIf chunk replaces it
        auto edits = exifEditsBetween(exifBefore, image.exifData(), old && tiffIsBigEndian(*old) ? Exiv2::bigEndian
                                                                                                : Exiv2::littleEndian);
        if (!edits)
            return {};
        QByteArray result = source;
        if (!edits->isEmpty()) {
            edits->whenCreated[ExifIfd::Exif] = newExifIfdEntries(old && tiffIsBigEndian(*old));
            edits->whenCreated[ExifIfd::Gps] = newGpsIfdEntries(false);
            const auto exif = editExifIfds(old ? *old : emptyExifStructure(false), *edits);
            if (!exif)
                return {};
            result = pngWithExifChunk(source, exifStructureIsEmpty(*exif) ? QByteArray() : *exif);
        }
        // Exiv2's PNG writer would re-encode the ICC profile and the other text chunks with the XMP
        // or the IPTC.
        if (xmpChanged && !result.isEmpty())
            result = pngWithXmpChunk(result, *changedXmpPacket(image, xmpChanged));
        if (iptcChanged && !result.isEmpty()) {
            const std::optional<QByteArray> raw = pngIptcBlock(source);
            if (!raw && !iptcBefore.empty())
                return {}; // IPTC Exiv2 found where this reader does not look
            result = pngWithIptcChunk(result, iptcBlockFor(raw.value_or(QByteArray()), iptcBefore, image.iptcData()));
        }
        return result;
    }
    return {};
}

// The orientation a HEIF picture is to be shown in when an operation changes it: the top-level
// one, else the TIFF set's (which for other types is the one readers apply); none when neither changes.
std::optional<int> changedOrientation(const PropertySet &before, const PropertySet &after)
{
    const auto valid = [](const QVariant &v) {
        const int o = v.toInt();
        return o >= 1 && o <= 8 ? std::optional<int>(o) : std::nullopt;
    };
    if (after.contains(keys::Orientation) && after.value(keys::Orientation) != before.value(keys::Orientation))
        return valid(after.value(keys::Orientation));
    const QVariant tiffBefore = before.value(keys::TIFFDictionary).toMap().value(QStringLiteral("Orientation"));
    const QVariant tiffAfter = after.value(keys::TIFFDictionary).toMap().value(QStringLiteral("Orientation"));
    if (tiffAfter.isValid() && tiffAfter != tiffBefore)
        return valid(tiffAfter);
    return std::nullopt;
}

// A HEIF or AVIF file with its Exif and XMP items rewritten from Exiv2's edited metadata: the EXIF
// block edited in place as in a JPEG, the XMP packet the write encoded when it changed. The new file
// as pieces of the source and new bytes, not yet checked.
std::optional<heif::Plan> heifPlanFor(const DestinationState &s, Exiv2::Image &image, const Exiv2::ExifData &exifBefore,
                                      bool xmpChanged, std::optional<int> orientation)
{
    const QByteArray &source = s.images.first().bytes;
    heif::MetadataEdit edit;
    edit.orientation = orientation;
    const std::optional<QByteArray> old = heif::exifTiff(source);
    const bool big = old ? tiffIsBigEndian(*old) : false;
    const Exiv2::ByteOrder order = big ? Exiv2::bigEndian : Exiv2::littleEndian;
    if (auto edits = exifEditsBetween(exifBefore, image.exifData(), order); !edits) {
        if (image.exifData().empty()) {
            edit.exif = QByteArray();
        } else {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, order, image.exifData());
            edit.exif = QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
        }
    } else if (!edits->isEmpty()) {
        edits->whenCreated[ExifIfd::Exif] = newExifIfdEntries(big);
        edits->whenCreated[ExifIfd::Gps] = newGpsIfdEntries(false);
        const auto exif = editExifIfds(old ? *old : emptyExifStructure(big), *edits);
        if (!exif) {
            s.failure = QStringLiteral("the EXIF block cannot be edited");
            return {};
        }
        edit.exif = exifStructureIsEmpty(*exif) ? QByteArray() : *exif;
        const ExifEdits sameEdits = *edits;
        edit.otherExif = [sameEdits](const QByteArray &tiff) -> std::optional<QByteArray> {
            const auto edited = editExifIfds(tiff, sameEdits);
            if (!edited)
                return std::nullopt;
            return exifStructureIsEmpty(*edited) ? QByteArray() : *edited;
        };
    }
    // The packet the write encoded once for every writer (empty: no XMP any more).
    if (xmpChanged)
        edit.xmp = QByteArray::fromStdString(std::as_const(image).xmpPacket());
    auto plan = heif::plan(source, edit);
    if (!plan)
        s.failure = plan.error();
    return std::move(plan).optional();
}

// The operations hand one TIFF set for every page, made from the first page's. A later page gets
// what that set changes against the first page's own, not the first page's values (its date, its
// page name).
PropertySet rebasedTiffSet(PropertySet after, const PropertySet &overlay, const PropertySet &firstPage,
                           const PropertySet &page)
{
    const QVariant given = overlay.value(keys::TIFFDictionary);
    if (!overlay.contains(keys::TIFFDictionary) || isNullMarker(given))
        return after;
    const QVariantMap wanted = given.toMap(), first = firstPage.value(keys::TIFFDictionary).toMap();
    QVariantMap own = page.value(keys::TIFFDictionary).toMap();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (first.contains(it.key()) && first.value(it.key()) == it.value())
            continue;
        if (isNullMarker(it.value()))
            own.remove(it.key());
        else
            own.insert(it.key(), it.value());
    }
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        if (!wanted.contains(it.key()))
            own.remove(it.key());
    after.insert(keys::TIFFDictionary, own);
    return after;
}

// An Exiv2 image over bytes (a copy of the source's, which it may write into) holding changed's
// metadata as it stands.
std::unique_ptr<Exiv2::Image> withChangesOver(const QByteArray &bytes, const Exiv2::Image &changed)
{
    std::unique_ptr<Exiv2::Image> image = openExiv2(bytes);
    if (!image)
        return nullptr;
    const auto lock = lockXmpToolkit();
    image->readMetadata();
    image->setExifData(changed.exifData());
    image->setIptcData(changed.iptcData());
    image->setXmpData(changed.xmpData());
    // The packet as read is the same; only a changed one (encoded here, so readable) is set.
    if (changed.xmpPacket() != image->xmpPacket())
        image->setXmpPacket(changed.xmpPacket());
    image->writeXmpFromPacket(changed.writeXmpFromPacket());
    if (changed.comment() != image->comment()) // types without a comment refuse one
        image->setComment(changed.comment());
    return image;
}

// Writes the metadata of every added image into a copy of the source's bytes. With heifPlan given,
// a HEIF file's rewrite is handed back there instead, as pieces to be put together where they go
// (and nothing is returned).
QByteArray rewriteMetadata(const DestinationState &s, std::optional<heif::Plan> *heifPlan = nullptr)
{
    const AddedImage &first = s.images.first();
    // Read from the source's bytes (for a file, its mapping), not a copy: Exiv2 only writes into the
    // buffer it reads when it writes the file itself, and then it gets a copy of its own (below).
    const QByteArray &working = first.bytes;
    std::unique_ptr<Exiv2::Image> image = openExiv2(working);
    if (!image)
        return {};
    readMetadataOf(*image, working);
    if (isHeifType(s.type))
        readHeifMetadata(*image, working);
    if (s.type == types::Jpeg)
        readEveryJpegIptcResource(*image, first.bytes);
    // A WebP has no IPTC block either: its IPTC set is what its XMP restates, as the reader gives it
    // (Exiv2's WebP image ignores setIptcData).
    const bool webp = s.type == types::WebP;
    if (webp && image->iptcData().empty())
        image->iptcData() = iptcMirroredIn(image->xmpData());
    const Exiv2::ExifData exifBefore = image->exifData();
    const Exiv2::IptcData iptcBefore = image->iptcData();
    const Exiv2::XmpData xmpBefore = image->xmpData();
    // A HEIF file's packet is its XMP item's, as read above.
    const std::string xmpPacketBefore = isHeifType(s.type) ? std::as_const(*image).xmpPacket()
                                                           : sourceXmpPacket(s.type, first.bytes).toStdString();
    bool removeJfif = false;
    QList<std::pair<int, QList<TiffEntryEdit>>> laterPages;
    const bool bigEndian = tiffIsBigEndian(working);
    bool removesAllSets = false, removesASet = false, removesMakerNote = false, removesIptc = false;
    std::optional<int> heifOrientation;
    for (const AddedImage &added : s.images) {
        const PropertySet overlay = combinedOverlay(s.wholeFile, added.overlay);
        const PropertySet after = overlaid(added.sourceProperties, overlay);
        if (added.index == 0 && isHeifType(s.type))
            heifOrientation = changedOrientation(added.sourceProperties, after);
        if (added.index > 0 && s.type == types::Tiff)
            laterPages.append({added.index, tiffPageEdits(added.sourceProperties,
                                                          rebasedTiffSet(after, overlay, first.sourceProperties,
                                                                         added.sourceProperties),
                                                          bigEndian)});
        else
            removeJfif |= applyChanges(*image, added.sourceProperties, after, added.type, added.index).removeJfif;
        if (added.index == 0) {
            // A removed set's XMP mirror goes too, also when the file has the XMP but not the set.
            for (const QString &set : {keys::TIFFDictionary, keys::ExifDictionary, keys::GPSDictionary,
                                       keys::IPTCDictionary, keys::ExifAuxDictionary})
                if (isNullMarker(overlay.value(set)))
                    removeXmpMirror(image->xmpData(), set);
            removesMakerNote = isNullMarker(overlay.value(keys::ExifDictionary));
            removesIptc = isNullMarker(overlay.value(keys::IPTCDictionary));
            removesAllSets = true;
            for (const QString &set : {keys::TIFFDictionary, keys::ExifDictionary, keys::GPSDictionary, keys::IPTCDictionary}) {
                removesAllSets = removesAllSets && isNullMarker(overlay.value(set));
                removesASet = removesASet || isNullMarker(overlay.value(set));
            }
        }
    }
    // XMP restates the TIFF, EXIF, GPS and IPTC sets (and more: serial numbers, edit history);
    // once all of those go, the whole packet goes with them.
    if (removesAllSets)
        image->xmpData().clear();
    s.dropTrailers = removesAllSets && s.type == types::Jpeg;
    // HEIF and WebP keep their IPTC values in the XMP packet. Removing the set takes there what it
    // takes from every file's XMP (above); the Dublin Core title, description and keywords stay, as
    // they are XMP's own as well.
    const bool iptcInXmp = isHeifType(s.type) || webp;
    if (iptcInXmp && !removesIptc)
        mirrorIptcChangesIntoXmp(iptcBefore, image->iptcData(), image->xmpData());
    // An edit's XMP twins follow it; a removal takes only the mirrors it names (above).
    if (!removesASet) {
        refreshXmpTwins(exifBefore, image->exifData(), iptcInXmp ? Exiv2::IptcData() : iptcBefore,
                        iptcInXmp ? Exiv2::IptcData() : image->iptcData(), image->xmpData());
        mirrorExifChangesIntoXmp(exifBefore, image->exifData(), image->xmpData());
    }
    if (webp)
        image->iptcData().clear();
    // The const accessor: the other one serialises the XMP (outside the toolkit's lock).
    const bool xmpChanged = !sameXmp(xmpBefore, image->xmpData()) ||
                            (removesAllSets && !std::as_const(*image).xmpPacket().empty());
    const bool iptcChanged = !webp && !sameIptc(iptcBefore, image->iptcData());
    // A packet the operation leaves alone is written back as it was read, even one Exiv2 could not
    // parse (which it would otherwise drop); a changed one is encoded once, here, for every writer.
    if (xmpChanged) {
        const auto lock = lockXmpToolkit();
        image->setXmpPacket(xmpPacketFor(image->xmpData(), xmpPacketBefore));
    }
    image->writeXmpFromPacket(true);
    if (isHeifType(s.type)) {
        std::optional<heif::Plan> plan = heifPlanFor(s, *image, exifBefore, xmpChanged, heifOrientation);
        if (!plan)
            return {};
        if (heifPlan) {
            *heifPlan = std::move(plan);
            return {};
        }
        QByteArray result = heif::assembled(*plan, first.bytes);
        const auto holds = heif::holdsPlan(*plan, first.bytes, result);
        if (!holds)
            s.failure = holds.error();
        return holds ? result : QByteArray();
    }

    QByteArray result = spliceChanges(s, *image, exifBefore, iptcBefore, xmpChanged, iptcChanged,
                                      SegmentDrops{removeJfif, removesMakerNote});
    if (result.isEmpty()) {
        // Exiv2 edits TIFF-based files (and PSD and WebP) in place through the buffer it reads; the
        // JPEG and PNG writers build a new file and leave it alone.
        QByteArray own;
        std::unique_ptr<Exiv2::Image> copy;
        if (s.type != types::Jpeg && s.type != types::Png) {
            own = first.bytes;
            own.detach();
            copy = withChangesOver(own, *image);
            if (!copy)
                return {};
        }
        Exiv2::Image &writer = copy ? *copy : *image;
        // Exiv2 puts PNG EXIF into a legacy text chunk; the standard eXIf chunk replaces it below.
        const QByteArray pngExif = s.type == types::Png ? encodedExif(writer.exifData()) : QByteArray();
        if (s.type == types::Png)
            writer.exifData().clear();
        {
            const auto lock = lockXmpToolkit();
            writer.writeMetadata();
        }
        result = exiv2Bytes(writer);
        if (result.isEmpty())
            return {};
        if (s.type == types::Png)
            result = pngWithExifChunk(result, pngExif);
        if (s.type == types::Jpeg && removeJfif)
            result = jpegWithoutJfif(result);
    }
    for (const auto &[page, edits] : laterPages) {
        if (edits.isEmpty())
            continue;
        result = editTiffPage(result, page, edits);
        if (result.isEmpty())
            return {};
    }
    // New segments go after the MPF segment; the pictures it points at past the scan move with them.
    if (s.type == types::Jpeg)
        result = jpegWithMovedMpfOffsets(result, first.bytes);
    return result;
}

// The tail of the source's image data (and what follows it in the run) once it stands at stub.
Tail runTail(const DestinationState &s, const AddedImage &first, qsizetype stub)
{
    const qint64 runEnd = first.run->fileOffset + first.run->length;
    Tail tail = tailFor(s, first, qint64(stub) - first.run->fileOffset, runEnd);
    if (tail.end < first.run->fileOffset)
        return {{}, runEnd};
    for (const BytePatch &p : tail.patches)
        if (p.offset < first.run->fileOffset || p.offset + p.bytes.size() > runEnd)
            return {{}, runEnd}; // not in the run: cannot happen for a JPEG, whose run goes to the end
    return tail;
}

// The whole new file from a rewritten metadata image: its stub replaced by the source's image data.
QByteArray splicedWhole(const DestinationState &s, const QByteArray &rewritten, const AddedImage &first)
{
    const auto stub = stubOffsetIn(rewritten, first.type);
    if (!stub)
        return {};
    const Tail tail = runTail(s, first, *stub);
    const qint64 length = tail.end - first.run->fileOffset;
    const QByteArray data = first.file->read(first.run->fileOffset, length);
    if (data.size() != length)
        return {};
    return rewritten.left(*stub) + patched(data, tail.patches, -first.run->fileOffset)
           + rewritten.sliced(*stub + first.run->stubLength);
}

// The new metadata, then the source's image data copied from file to file (with the trailer
// patches in their places, up to the tail's end), then the rest.
bool writeSpliced(const QByteArray &rewritten, const AddedImage &first, const Tail &tail, files::AtomicFile &out)
{
    const auto stub = stubOffsetIn(rewritten, first.type);
    if (!stub)
        return false;
    const LeftOutRun &run = *first.run;
    if (!out.write(rewritten.left(*stub)))
        return false;
    qint64 at = run.fileOffset;
    for (const BytePatch &p : tail.patches) {
        if (!out.copyFrom(first.file->descriptor(), at, p.offset - at) || !out.write(p.bytes))
            return false;
        at = p.offset + p.bytes.size();
    }
    return out.copyFrom(first.file->descriptor(), at, tail.end - at) && out.write(rewritten.sliced(*stub + run.stubLength))
           && out.flush();
}

// A rewritten metadata image must still be one of its type; its stub is checked when it is spliced.
bool metadataImageIsSound(const QByteArray &rewritten, const AddedImage &first)
{
    const auto check = ImageSource::createWithData(rewritten);
    return check && sameContainer(check->type(), first.type) && check->count() == 1;
}

// The written file read back from the disk: same type and image count and, for JPEG and PNG, the
// very image data of the source (and the trailer patches where they were put).
bool writtenFileIsSound(const QString &path, const AddedImage &first, int count, const Tail &tail)
{
    const auto check = ImageSource::createWithPath(path);
    if (!check || !sameContainer(check->type(), first.type) || check->count() != count)
        return false;
    if (isHeifType(first.type)) // every picture item's bytes, as they are on the disk now
        return heif::sameImageItems(first.bytes, check->data());
    if (!first.run) // the rest was checked in memory before it was written
        return true;
    const std::optional<LeftOutRun> &run = check->state().run;
    if (!run || run->length != tail.end - first.run->fileOffset)
        return false;
    const int from = first.file->descriptor(), to = check->state().file->descriptor();
    const qint64 shift = run->fileOffset - first.run->fileOffset;
    qint64 at = first.run->fileOffset;
    for (const BytePatch &p : tail.patches) {
        if (!sameRange(from, at, to, at + shift, p.offset - at)
            || check->state().file->read(p.offset + shift, p.bytes.size()) != p.bytes)
            return false;
        at = p.offset + p.bytes.size();
    }
    return sameRange(from, at, to, at + shift, tail.end - at);
}

// The HEIF file put together in out: the source's runs copied from file to file, the new bytes
// written between them.
bool writeHeifPlan(const heif::Plan &plan, const AddedImage &first, files::AtomicFile &out)
{
    // A short run (the file type box before the meta box) goes through the write buffer with the
    // new bytes; a copy of its own would cost more system calls than bytes.
    constexpr qint64 ShortRun = 64 * 1024;
    for (const heif::Piece &piece : plan.pieces) {
        bool written = false;
        if (piece.sourceOffset < 0)
            written = out.write(piece.bytes);
        else if (piece.length < ShortRun && piece.sourceOffset + piece.length <= first.bytes.size())
            written = out.write(first.bytes.constData() + piece.sourceOffset, piece.length);
        else
            written = out.copyFrom(first.file->descriptor(), piece.sourceOffset, piece.length);
        if (!written)
            return false;
    }
    return out.flush();
}

// The written HEIF file read back from the disk: it holds what the plan says (the pictures' data and
// properties those of the source, byte for byte), and reads as an image of its type with every picture.
bool writtenHeifIsSound(const DestinationState &s, const heif::Plan &plan)
{
    const AddedImage &first = s.images.first();
    const QString path = s.file->temporaryPath();
    const auto written = SourceFile::open(path);
    const QByteArray bytes = written ? (*written)->mapped() : QByteArray();
    if (bytes.isEmpty())
        return false;
    if (const auto holds = heif::holdsPlan(plan, first.bytes, bytes); !holds) {
        s.failure = holds.error();
        return false;
    }
    const auto check = ImageSource::createWithPath(path);
    return check && check->type() == first.type && check->count() == s.count;
}

bool finalizeIntoFile(const DestinationState &s)
{
    const AddedImage &first = s.images.first();
    if (isHeifType(first.type) && first.file) {
        std::optional<heif::Plan> plan;
        rewriteMetadata(s, &plan);
        return plan && writeHeifPlan(*plan, first, *s.file) && writtenHeifIsSound(s, *plan);
    }
    QByteArray result = rewriteMetadata(s);
    if (result.isEmpty())
        return false;
    Tail tail;
    if (first.run) {
        if (!metadataImageIsSound(result, first))
            return false;
        const auto stub = stubOffsetIn(result, first.type);
        if (!stub)
            return false;
        tail = runTail(s, first, *stub);
        if (!writeSpliced(result, first, tail, *s.file))
            return false;
    } else {
        result = withTail(result, s, first, &tail);
        if (!resultIsSound(result, first, s.count, tail) || !s.file->write(result) || !s.file->flush())
            return false;
    }
    return writtenFileIsSound(s.file->temporaryPath(), first, s.count, tail);
}

QImage decodeForTiff(const AddedImage &added)
{
    if (isRawType(added.type))
        return decodeRaw(added.bytes);
    QByteArray copy = added.bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

// The decoded picture as a TIFF carrying the overlaid EXIF, TIFF, GPS and IPTC sets.
QByteArray fallbackTiff(const DestinationState &s)
{
    const AddedImage &added = s.images.first();
    QImage picture = decodeForTiff(added);
    if (picture.isNull())
        return {};
    if (picture.hasAlphaChannel())
        picture = picture.convertToFormat(QImage::Format_RGBA8888);
    else if (picture.format() != QImage::Format_Grayscale8)
        picture = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray tiff;
    {
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setCompression(1); // LZW: lossless, whatever quality was asked for
        if (!writer.write(picture))
            return {};
    }
    const auto plain = ImageSource::createWithData(tiff);
    if (!plain)
        return {};
    const PropertySet before = plain->propertiesAtIndex(0);
    const PropertySet wanted = overlaid(added.sourceProperties, combinedOverlay(s.wholeFile, added.overlay));
    PropertySet after = before;
    for (const QString &group : {keys::ExifDictionary, keys::GPSDictionary, keys::IPTCDictionary}) {
        if (wanted.contains(group))
            after.insert(group, wanted.value(group));
    }
    // The TIFF set describes this new file: the source's descriptive entries go over its own.
    QVariantMap tiffSet = before.value(keys::TIFFDictionary).toMap();
    const QVariantMap wantedTiff = wanted.value(keys::TIFFDictionary).toMap();
    for (auto it = wantedTiff.cbegin(); it != wantedTiff.cend(); ++it) {
        static const QStringList ownedByNewFile{"Orientation", "XResolution", "YResolution", "ResolutionUnit",
                                                "Compression", "PhotometricInterpretation", "TileWidth", "TileLength"};
        if (!ownedByNewFile.contains(it.key()))
            tiffSet.insert(it.key(), it.value());
    }
    after.insert(keys::TIFFDictionary, tiffSet);
    after.insert(keys::Orientation, 1); // the decoder already turned the picture upright

    QByteArray working = tiff;
    working.detach(); // edited in place by Exiv2, while plain still reads tiff
    std::unique_ptr<Exiv2::Image> image = openExiv2(working);
    if (!image)
        return {};
    auto xmpLock = lockXmpToolkit();
    image->readMetadata();
    applyChanges(*image, before, after, types::Tiff, 0);
    image->writeMetadata();
    return exiv2Bytes(*image);
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    files::WriteOptions options;
    options.syncToDisk = false; // as the photo walk's other outputs
    return !bytes.isEmpty() && files::AtomicFile::writeWhole(path, bytes, options).written();
}

} // namespace

} // namespace internal

ImageDestination::ImageDestination(std::unique_ptr<internal::DestinationState> state) : m_state(std::move(state)) {}

ImageDestination::~ImageDestination() = default;

std::unique_ptr<ImageDestination> ImageDestination::createWithData(QByteArray *out, const QString &type, int count)
{
    if (!out || !isWritableType(type, count))
        return nullptr;
    internal::ensureLibraryReady();
    auto state = std::make_unique<internal::DestinationState>();
    state->out = out;
    state->type = type;
    state->count = count;
    return std::unique_ptr<ImageDestination>(new ImageDestination(std::move(state)));
}

std::unique_ptr<ImageDestination> ImageDestination::createWithFile(files::AtomicFile *out, const QString &type, int count)
{
    if (!out || !isWritableType(type, count))
        return nullptr;
    internal::ensureLibraryReady();
    auto state = std::make_unique<internal::DestinationState>();
    state->file = out;
    state->type = type;
    state->count = count;
    return std::unique_ptr<ImageDestination>(new ImageDestination(std::move(state)));
}

std::unique_ptr<ImageDestination> ImageDestination::createTiffWithPath(const QString &path, const PropertySet &options)
{
    if (path.isEmpty())
        return nullptr;
    internal::ensureLibraryReady();
    auto state = std::make_unique<internal::DestinationState>();
    state->path = path;
    state->type = types::Tiff;
    state->count = 1;
    state->options = options;
    return std::unique_ptr<ImageDestination>(new ImageDestination(std::move(state)));
}

void ImageDestination::setProperties(const PropertySet &properties)
{
    m_state->wholeFile = combinedOverlay(m_state->wholeFile, properties);
}

void ImageDestination::addImageFromSource(const ImageSource &source, int index, const PropertySet &properties)
{
    internal::AddedImage added;
    added.bytes = source.data();
    added.file = source.state().file;
    added.run = source.state().run;
    added.type = source.type();
    added.index = index;
    added.sourceProperties = source.propertiesAtIndex(index);
    added.overlay = properties;
    m_state->images.append(added);
}

bool ImageDestination::finalize()
{
    internal::DestinationState &s = *m_state;
    if (s.finalized || s.images.isEmpty())
        return false;
    s.finalized = true;
    try {
        if (!s.path.isEmpty())
            return internal::writeWhole(s.path, internal::fallbackTiff(s));

        // The metadata goes into a copy of one source file, so every image must come from it, in order.
        if (s.images.size() != s.count)
            return false;
        const internal::AddedImage &first = s.images.first();
        if (first.type != s.type)
            return false;
        for (int i = 0; i < s.images.size(); ++i) {
            const internal::AddedImage &added = s.images.at(i);
            const bool sameBytes = added.bytes.constData() == first.bytes.constData() || added.bytes == first.bytes;
            if (added.index != i || !sameBytes)
                return false;
        }
        if (s.file)
            return internal::finalizeIntoFile(s);
        QByteArray result = internal::rewriteMetadata(s);
        if (first.run) {
            if (!internal::metadataImageIsSound(result, first))
                return false;
            result = internal::splicedWhole(s, result, first);
            if (result.isEmpty())
                return false;
        } else {
            internal::Tail tail;
            if (!result.isEmpty())
                result = internal::withTail(result, s, first, &tail);
            if (result.isEmpty() || !internal::resultIsSound(result, first, s.count, tail))
                return false;
        }
        *s.out = result;
        return true;
    } catch (const std::exception &e) {
        s.failure = QString::fromLocal8Bit(e.what()).trimmed();
        return false;
    }
}

QString ImageDestination::failureReason() const
{
    return m_state->failure;
}

} // namespace imageio
