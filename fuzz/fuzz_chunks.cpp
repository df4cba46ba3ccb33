// The RIFF (WAVE) and IFF (AIFF/AIFC) chunk walk of the chunk writer, and its copy: a copy of a
// file the walk accepted, with one chunk added, must be accepted again with the same chunks.
#include "FuzzSupport.h"

#include "media/writers/ContainerChunks.h"

#include <QFile>

using namespace mediawriters::chunks;

namespace {

void walk(const QString &path, const QByteArray &magic, Order order)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    QString why;
    const auto layout = scan(file, magic, order, &why);
    if (!layout) {
        FUZZ_CHECK(!why.isEmpty());
        return;
    }
    QList<Piece> pieces;
    for (const ChunkRef &chunk : layout->chunks) {
        FUZZ_CHECK(chunk.bodyOffset + chunk.size <= file.size());
        FUZZ_CHECK(chunk.size > (1 << 16) || readBody(file, chunk, 1 << 16).size() == chunk.size);
        pieces.append({chunk.id, chunk, {}});
    }
    // In front, as the writer puts new chunks: a WAVE data chunk of size 0 runs to the end of the
    // file (a WAVE written as a stream), so nothing may follow an empty one.
    pieces.prepend({"note", std::nullopt, "odd"});
    const QString output = fuzzsupport::outputPath(QStringLiteral("copy"));
    const QString error = writeCopy(file, path, *layout, pieces, output);
    FUZZ_CHECK(error.isEmpty());
    QFile copy(output);
    FUZZ_CHECK(copy.open(QIODevice::ReadOnly));
    const auto again = scan(copy, magic, order, &why);
    FUZZ_CHECK(again && again->formType == layout->formType && again->chunks.size() == pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i)
        FUZZ_CHECK(again->chunks[i].id == pieces[i].id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const QString path = fuzzsupport::writeInput(QStringLiteral("input"), bytes);
    walk(path, "RIFF", Order::Little);
    walk(path, "FORM", Order::Big);
    return 0;
}
