// The ISO base-media boxes of MP4, M4A and QuickTime files (HEIF and AVIF share the layout): the
// top-level walk, box trees (moov, keys, ilst, 3GPP user data), the items read from them, and the
// metadata rewrite. A tree must serialise to bytes that parse to the same tree; items read must be
// writable; a rewrite that succeeds must give a file whose items read again.
#include "FuzzSupport.h"

#include "platform/mediaasset/Mp4Boxes.h"
#include "platform/mediaasset/Mp4Metadata.h"

#include <QBuffer>

using namespace mediaasset;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzsupport::bytesOf(data, size);
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        if (const auto boxes = mp4::scanTopLevel(buffer))
            for (const mp4::BoxHeader &box : *boxes)
                FUZZ_CHECK(box.offset >= 0 && box.size >= box.headerSize && box.offset + box.size <= bytes.size());
    }

    if (const auto moov = mp4::parseBox("moov", bytes)) {
        const QByteArray serialised = mp4::serialize(*moov);
        const auto again = mp4::parseBox("moov", serialised.mid(8));
        FUZZ_CHECK(again && mp4::serialize(*again) == serialised);
        const MetadataItems items = mp4::itemsFromMoov(*moov);
        for (auto container : {mp4::Container::M4A, mp4::Container::QuickTime})
            (void)mp4::buildMetadataBoxes(items, container);
    }

    const QString path = fuzzsupport::writeInput(QStringLiteral("input.m4a"), bytes);
    const auto items = mp4::readItems(path);
    if (!items) {
        FUZZ_CHECK(!items.error().isEmpty());
        return 0;
    }
    const QString output = fuzzsupport::outputPath(QStringLiteral("output.m4a"));
    const auto rewritten = mp4::rewriteMetadata(path, output, *items, mp4::Container::M4A);
    if (rewritten)
        FUZZ_CHECK(mp4::readItems(output).has_value());
    else
        FUZZ_CHECK(!rewritten.error().isEmpty());
    return 0;
}
