// libFuzzer target for the parsers that read file data into metadata items: ISO boxes (moov
// trees, keys, ilst, 3GPP user data) and ID3v2 tags. Build with clang and -fsanitize=fuzzer
// (see CMakeLists.txt in this folder); run with a bounded time, e.g. -max_total_time=60.
#include "platform/audioinfo/Id3Frames.h"
#include "platform/mediaasset/Mp4Boxes.h"
#include "platform/mediaasset/Mp4Metadata.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto moov = mediaasset::mp4::parseBox("moov", bytes)) {
        const mediaasset::MetadataItems items = mediaasset::mp4::itemsFromMoov(*moov);
        // What was read must be writable again.
        (void)mediaasset::mp4::buildMetadataBoxes(items, mediaasset::mp4::Container::QuickTime);
    }
    (void)mediaasset::mp4::lociToIso6709(bytes);
    (void)mediaasset::mp4::iso6709ToLoci(QString::fromUtf8(bytes));
    (void)audioinfo::readId3Frames(QByteArray("ID3\x03\0\0", 6) + bytes);
    return 0;
}
