// The RIFF (WAVE) and IFF (AIFF/AIFC) chunk walk the readers and the chunk writer share, and the
// writer's copy: a copy of a file the walk accepted whole, with one chunk added, must be accepted
// again with the same chunks; a file it did not accept whole is never copied.
#include "FuzzSupport.h"

#include "media/writers/ContainerChunks.h"

#include <QFile>

using namespace mediawriters::chunks;

namespace {

void walk(const QString &path, const audioinfo::chunks::Form &form)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const ChunkFile layout = scan(file, form);
    for (const ChunkRef &chunk : layout.chunks)
        FUZZ_CHECK(chunk.size >= 0 && chunk.bodyOffset + chunk.size <= file.size());
    if (!layout.whole()) {
        FUZZ_CHECK(!layout.reason.isEmpty());
        FUZZ_CHECK(!writeCopy(file, path, layout, {}, fuzzsupport::outputPath(QStringLiteral("refused"))).ok());
        return;
    }
    QList<Piece> pieces;
    for (const ChunkRef &chunk : layout.chunks) {
        FUZZ_CHECK(chunk.size > (1 << 16) || readBody(file, chunk, 1 << 16).size() == chunk.size);
        pieces.append({chunk.id, chunk, {}});
    }
    // In front, as the writer puts new chunks: a WAVE data chunk of size 0 runs to the end of the
    // file (a WAVE written as a stream), so nothing may follow an empty one.
    pieces.prepend({"note", std::nullopt, "odd"});
    const QString output = fuzzsupport::outputPath(QStringLiteral("copy"));
    FUZZ_CHECK(writeCopy(file, path, layout, pieces, output).written());
    QFile copy(output);
    FUZZ_CHECK(copy.open(QIODevice::ReadOnly));
    const ChunkFile again = scan(copy, form);
    FUZZ_CHECK(again.whole() && again.formType == layout.formType && again.chunks.size() == pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i)
        FUZZ_CHECK(again.chunks[i].id == pieces[i].id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const QString path = fuzzsupport::writeInput(QStringLiteral("input"), bytes);
    walk(path, audioinfo::chunks::Riff);
    walk(path, audioinfo::chunks::Iff);
    return 0;
}
