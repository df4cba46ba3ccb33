// The exact movie rewrite: the moov's box tree that keeps its original bytes, the metadata edit
// (removal and replacement of ilst entries, mdta keys renumbered, 3GPP boxes), the chunk offsets
// moved and widened, and the whole-file rewrite with its read-back check. An unedited tree must
// serialise to the bytes it came from; a plan that succeeds must give a moov that the reader
// parses, whose chunk offsets are the planned ones; a refused file has a reason.
#include "FuzzSupport.h"

#include "platform/mediaasset/ExactBoxes.h"
#include "platform/mediaasset/MovieRewrite.h"
#include "platform/mediaasset/MovieRewritePlan.h"
#include "platform/mediaasset/Mp4Boxes.h"
#include "platform/mediaasset/Mp4Metadata.h"

#include <QBuffer>

using namespace mediaasset;

namespace {

mp4::MovieMetadataEdit editFor(bool keepOthers)
{
    mp4::MovieMetadataEdit edit;
    edit.keepOtherItems = keepOthers;
    edit.items = {makeItem("itsk", "\xA9nam", QStringLiteral("Title")),
                  makeItem("mdta", "com.apple.quicktime.director", QStringLiteral("Director")),
                  makeItem("uiso", "loci", QStringLiteral("+37.3349-122.0090+030.000/")),
                  makeItem("uiso", "date", QStringLiteral("2021-07-04 18:30:15"))};
    return edit;
}

bool anyEdited(const mp4::ExactBox &box)
{
    if (box.edited || box.payload || box.whole)
        return true;
    for (const mp4::ExactBox &child : box.children)
        if (anyEdited(child))
            return true;
    return false;
}

// A box's body after its header, which is 16 bytes long when it gives a 64-bit size.
QByteArray bodyOf(const QByteArray &box)
{
    const auto size = mp4::boxSizeAt(box, 0, box.size());
    return size ? box.mid(size->headerSize) : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);

    // The input as a moov box of its own, and the moov found in it as a file.
    QList<QPair<QByteArray, qint64>> moovs;
    moovs.append({QByteArray("\0\0\0\0moov", 8) + bytes, 0});
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        if (const auto boxes = mp4::scanTopLevel(buffer))
            for (const mp4::BoxHeader &h : *boxes)
                if (h.type == "moov")
                    moovs.append({bytes.mid(h.offset, h.size), h.offset});
    }
    for (const auto &[moov, offset] : moovs) {
        if (const auto tree = mp4::parseExact(moov, 0, moov.size(), [](const QByteArray &) { return true; })) {
            // A box sized "to the end of its parent" is written with its real size, so only a tree
            // with none of those anywhere comes back byte for byte.
            if (!anyEdited(*tree))
                FUZZ_CHECK(mp4::serializeExact(*tree, moov) == moov);
            FUZZ_CHECK(mp4::serializedSize(*tree, moov) == mp4::serializeExact(*tree, moov).size());
        }
        for (const bool keep : {true, false}) {
            const auto plan = mp4::planMoovRewrite(moov, offset, editFor(keep));
            if (!plan) {
                FUZZ_CHECK(!plan.error().isEmpty());
                continue;
            }
            // What the reader's parser takes before the edit, it takes after it.
            if (mp4::parseBox("moov", bodyOf(moov)))
                FUZZ_CHECK(mp4::parseBox("moov", bodyOf(plan->moov)).has_value());
            const auto offsets = mp4::chunkOffsetsOf(plan->moov);
            FUZZ_CHECK(offsets && *offsets == plan->newOffsets);
        }
    }

    const QString path = fuzzsupport::writeInput(QStringLiteral("input.mov"), bytes);
    const QString output = fuzzsupport::outputPath(QStringLiteral("output.mov"));
    const auto rewritten = mp4::rewriteMovieMetadata(path, output, editFor(true), false);
    if (rewritten)
        FUZZ_CHECK(mp4::readItems(output).has_value());
    else
        FUZZ_CHECK(!rewritten.error().isEmpty());
    return 0;
}
