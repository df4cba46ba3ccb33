// The image property reader: the container scans of our own (JPEG segments and trailers, PNG chunks
// and their IPTC profile, the TIFF page chain, GIF and ISO-BMFF headers) and the property sets read
// through Exiv2.
#include "FuzzSupport.h"

#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PngText.h"

#include <QtGlobal>

using namespace imageio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);

    if (const auto jpeg = internal::scanJpeg(bytes)) {
        FUZZ_CHECK(jpeg->scanStart >= 0 && jpeg->scanStart < jpeg->end && jpeg->end <= bytes.size());
        FUZZ_CHECK(!internal::jpegScanData(bytes).isEmpty());
        // Leaving out the JFIF segment keeps a complete JPEG.
        FUZZ_CHECK(internal::scanJpeg(internal::jpegWithoutJfif(bytes)).has_value());
        // MPF offsets move only when the distance to the scan changed, and bytes are never added.
        FUZZ_CHECK(internal::jpegWithMovedMpfOffsets(bytes, bytes) == bytes);
        FUZZ_CHECK(internal::jpegWithMovedMpfOffsets(bytes, internal::jpegWithoutJfif(bytes)).size() == bytes.size());
    }
    if (const auto chunks = internal::pngChunks(bytes)) {
        for (const internal::PngChunk &chunk : *chunks)
            FUZZ_CHECK(chunk.offset + 12 + chunk.dataLength <= bytes.size() && chunk.data().size() == chunk.dataLength);
        // A PNG given an EXIF chunk (or losing its old ones) is still a PNG.
        static const QByteArray tiff("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
        FUZZ_CHECK(internal::pngChunks(internal::pngWithExifChunk(bytes, tiff)).has_value());
        FUZZ_CHECK(internal::pngChunks(internal::pngWithExifChunk(bytes, {})).has_value());
        // The IPTC profile chunk: read from any text chunk, written so that it reads back.
        (void)internal::pngIptcBlock(bytes);
        static const QByteArray iptc("\x1c\x02\x05\x00\x03One", 8);
        FUZZ_CHECK(internal::pngIptcBlock(internal::pngWithIptcChunk(bytes, iptc)) == iptc);
    }
    // Trailers found from the end lie inside the file, one before the other, and the patches that
    // move them replace bytes inside them.
    const auto read = [&](qint64 at, qint64 n) { return bytes.mid(at, n); };
    qint64 end = bytes.size();
    for (const internal::JpegTrailer &t : internal::jpegTrailers(bytes.size(), read)) {
        FUZZ_CHECK(t.offset >= 0 && t.length > 0 && t.offset + t.length <= end);
        end = t.offset;
    }
    const qint64 trailersStart = internal::jpegTrailersStart(bytes.size(), read);
    FUZZ_CHECK(trailersStart == -1 || (trailersStart >= 2 && trailersStart <= end));
    for (const qint64 delta : {qint64(-7), qint64(4096)}) {
        qint64 from = 0;
        for (const internal::BytePatch &p : internal::movedTrailerPatches(bytes.size(), read, delta)) {
            FUZZ_CHECK(p.offset >= from && p.offset + p.bytes.size() <= bytes.size() && !p.bytes.isEmpty());
            from = p.offset + p.bytes.size();
        }
    }
    (void)internal::tiffPageCount(bytes);
    (void)internal::scanGif(bytes);
    (void)internal::bmffBrand(bytes);

    if (const auto source = ImageSource::createWithData(bytes)) {
        FUZZ_CHECK(!source->type().isEmpty());
        const int count = source->count();
        FUZZ_CHECK(count >= 1);
        for (int i = 0; i < qMin(count, 8); ++i)
            (void)source->propertiesAtIndex(i);
        FUZZ_CHECK(source->data() == bytes); // reading never changes the bytes
    }
    return 0;
}
