#include "platform/imageio/ImageDestination.h"

#include "platform/files/AtomicFile.h"
#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/LibraryInit.h"
#include "platform/imageio/MetadataSplice.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/PropertyMerge.h"
#include "platform/imageio/PropertyWriter.h"
#include "platform/imageio/RawDecoder.h"
#include "platform/imageio/SourceFile.h"
#include "platform/imageio/SourceState.h"
#include "platform/imageio/TiffPageEdit.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "platform/files/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <exiv2/exiv2.hpp>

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

// The result must still be the same kind of file with every image and, for JPEG, the same scan.
bool resultIsSound(const QByteArray &result, const AddedImage &first, int count)
{
    const auto check = ImageSource::createWithData(result);
    if (!check || check->type() != first.type || check->count() != count)
        return false;
    if (first.type == types::Jpeg)
        return jpegScanView(result) == jpegScanView(first.bytes);
    return true;
}

bool isTiffStructured(const QString &type)
{
    return type == types::Tiff || type == types::Dng || type == types::Nef || type == types::Cr2
           || type == types::Pef || type == types::Arw;
}

// The new file with only the changed blocks written (see MetadataSplice.h); empty when this way
// cannot be taken and Exiv2 must write the file.
QByteArray spliceChanges(const DestinationState &s, Exiv2::Image &image, const Exiv2::ExifData &exifBefore,
                         bool xmpChanged, bool iptcChanged, bool removeJfif)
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
            edits->whenCreated = jpegExifDefaults(source, big).whenCreated;
            exif = editExifIfds(old ? *old : emptyExifStructure(big), *edits);
            if (!exif)
                return {};
            if (exifStructureIsEmpty(*exif))
                exif = QByteArray();
        }
        QByteArray rewritten;
        if (xmpChanged || iptcChanged) {
            {
                const auto lock = lockXmpToolkit();
                image.writeMetadata();
            }
            rewritten = exiv2Bytes(image);
            if (rewritten.isEmpty())
                return {};
        }
        return spliceJpeg(source, exif, rewritten, xmpChanged, iptcChanged, removeJfif);
    }
    if (isTiffStructured(s.type) && tiffPageCount(source) > 0) {
        auto edits = exifEditsBetween(exifBefore, image.exifData(), order);
        if (!edits)
            return {};
        addTiffXmpAndIptc(*edits, image, xmpChanged, iptcChanged, order == Exiv2::bigEndian);
        if (edits->isEmpty())
            return source;
        edits->dropIfd1 = false; // in a TIFF the next directory is the next page
        edits->whenCreated[ExifIfd::Exif] = newExifIfdEntries(order == Exiv2::bigEndian);
        edits->whenCreated[ExifIfd::Gps] = newGpsIfdEntries(true);
        return editExifIfds(source, *edits).value_or(QByteArray());
    }
    if (s.type == types::Png && !xmpChanged && !iptcChanged) {
        const std::optional<QByteArray> old = pngExifBlock(source);
        const bool hasOther = !old && !exifBefore.empty();
        if (hasOther)
            return {}; // EXIF in a legacy text chunk: Exiv2 reads it, the eXIf chunk replaces it
        auto edits = exifEditsBetween(exifBefore, image.exifData(), old && tiffIsBigEndian(*old) ? Exiv2::bigEndian
                                                                                                : Exiv2::littleEndian);
        if (!edits)
            return {};
        if (edits->isEmpty())
            return source;
        edits->dropIfd1 = false;
        edits->whenCreated[ExifIfd::Exif] = newExifIfdEntries(old && tiffIsBigEndian(*old));
        edits->whenCreated[ExifIfd::Gps] = newGpsIfdEntries(false);
        const auto exif = editExifIfds(old ? *old : emptyExifStructure(false), *edits);
        if (!exif)
            return {};
        return pngWithExifChunk(source, exifStructureIsEmpty(*exif) ? QByteArray() : *exif);
    }
    return {};
}

// Writes the metadata of every added image into a copy of the source's bytes.
QByteArray rewriteMetadata(const DestinationState &s)
{
    const AddedImage &first = s.images.first();
    QByteArray working = first.bytes;
    // Exiv2 edits TIFF-based files in place through the buffer it reads; the JPEG and PNG writers
    // build a new file and leave it alone, so those share the source's bytes.
    if (s.type != types::Jpeg && s.type != types::Png)
        working.detach();
    std::unique_ptr<Exiv2::Image> image = openExiv2(working);
    if (!image)
        return {};
    {
        const auto lock = lockXmpToolkit();
        image->readMetadata();
    }
    const Exiv2::ExifData exifBefore = image->exifData();
    const Exiv2::IptcData iptcBefore = image->iptcData();
    const Exiv2::XmpData xmpBefore = image->xmpData();
    bool removeJfif = false;
    QList<std::pair<int, QList<TiffEntryEdit>>> laterPages;
    const bool bigEndian = tiffIsBigEndian(working);
    bool removesAllSets = false;
    for (const AddedImage &added : s.images) {
        const PropertySet overlay = combinedOverlay(s.wholeFile, added.overlay);
        const PropertySet after = overlaid(added.sourceProperties, overlay);
        if (added.index > 0 && s.type == types::Tiff)
            laterPages.append({added.index, tiffPageEdits(added.sourceProperties, after, bigEndian)});
        else
            removeJfif |= applyChanges(*image, added.sourceProperties, after, added.type, added.index).removeJfif;
        if (added.index == 0) {
            // A removed set's XMP mirror goes too, also when the file has the XMP but not the set.
            for (const QString &set : {keys::TIFFDictionary, keys::ExifDictionary, keys::GPSDictionary,
                                       keys::IPTCDictionary, keys::ExifAuxDictionary})
                if (isNullMarker(overlay.value(set)))
                    removeXmpMirror(image->xmpData(), set);
            removesAllSets = true;
            for (const QString &set : {keys::TIFFDictionary, keys::ExifDictionary, keys::GPSDictionary, keys::IPTCDictionary})
                removesAllSets = removesAllSets && isNullMarker(overlay.value(set));
        }
    }
    // XMP restates the TIFF, EXIF, GPS and IPTC sets (and more: serial numbers, edit history);
    // once all of those go, the whole packet goes with them.
    if (removesAllSets)
        image->xmpData().clear();
    const bool xmpChanged = !sameXmp(xmpBefore, image->xmpData()) || (removesAllSets && !image->xmpPacket().empty());
    const bool iptcChanged = !sameIptc(iptcBefore, image->iptcData());
    // A packet the operation leaves alone is written back as it was read, even one Exiv2 could not
    // parse (which it would otherwise drop).
    image->writeXmpFromPacket(!xmpChanged);

    QByteArray result = spliceChanges(s, *image, exifBefore, xmpChanged, iptcChanged, removeJfif);
    if (result.isEmpty()) {
        // Exiv2 puts PNG EXIF into a legacy text chunk; the standard eXIf chunk replaces it below.
        const QByteArray pngExif = s.type == types::Png ? encodedExif(image->exifData()) : QByteArray();
        if (s.type == types::Png)
            image->exifData().clear();
        {
            const auto lock = lockXmpToolkit();
            image->writeMetadata();
        }
        result = exiv2Bytes(*image);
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
    return result;
}

// The whole new file from a rewritten metadata image: its stub replaced by the source's image data.
QByteArray splicedWhole(const QByteArray &rewritten, const AddedImage &first)
{
    const auto stub = stubOffsetIn(rewritten, first.type);
    if (!stub)
        return {};
    const QByteArray data = first.file->read(first.run->fileOffset, first.run->length);
    if (data.size() != first.run->length)
        return {};
    return rewritten.left(*stub) + data + rewritten.sliced(*stub + first.run->stubLength);
}

// The new metadata, then the source's image data copied from file to file, then the rest.
bool writeSpliced(const QByteArray &rewritten, const AddedImage &first, files::AtomicFile &out)
{
    const auto stub = stubOffsetIn(rewritten, first.type);
    if (!stub)
        return false;
    const LeftOutRun &run = *first.run;
    return out.write(rewritten.left(*stub)) && out.copyFrom(first.file->descriptor(), run.fileOffset, run.length)
           && out.write(rewritten.sliced(*stub + run.stubLength)) && out.flush();
}

// A rewritten metadata image must still be one of its type; its stub is checked when it is spliced.
bool metadataImageIsSound(const QByteArray &rewritten, const AddedImage &first)
{
    const auto check = ImageSource::createWithData(rewritten);
    return check && check->type() == first.type && check->count() == 1;
}

// The written file read back from the disk: same type and image count and, for JPEG and PNG, the
// very image data of the source.
bool writtenFileIsSound(const QString &path, const AddedImage &first, int count)
{
    const auto check = ImageSource::createWithPath(path);
    if (!check || check->type() != first.type || check->count() != count)
        return false;
    if (!first.run) // the rest was checked in memory before it was written
        return true;
    const std::optional<LeftOutRun> &run = check->state().run;
    return run && run->length == first.run->length
           && sameRange(first.file->descriptor(), first.run->fileOffset, check->state().file->descriptor(),
                        run->fileOffset, run->length);
}

bool finalizeIntoFile(const DestinationState &s)
{
    const AddedImage &first = s.images.first();
    const QByteArray result = rewriteMetadata(s);
    if (result.isEmpty())
        return false;
    if (first.run) {
        if (!metadataImageIsSound(result, first) || !writeSpliced(result, first, *s.file))
            return false;
    } else if (!resultIsSound(result, first, s.count) || !s.file->write(result) || !s.file->flush()) {
        return false;
    }
    return writtenFileIsSound(s.file->temporaryPath(), first, s.count);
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
            result = internal::splicedWhole(result, first);
            if (result.isEmpty())
                return false;
        } else if (result.isEmpty() || !internal::resultIsSound(result, first, s.count)) {
            return false;
        }
        *s.out = result;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace imageio
