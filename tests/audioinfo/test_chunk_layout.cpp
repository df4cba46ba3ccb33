// The chunk walk the audio readers and the WAVE/AIFF writer share, over files built byte by byte.
#include "platform/audioinfo/ChunkLayout.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace audioinfo::chunks;

namespace {

// The four-byte buffer must exist before the conversion, because the Qt calls write straight into
// out.data() and do not grow it. A size of 3 becomes 03 00 00 00 for Little and 00 00 00 03 for
// Big.
QByteArray size32(quint32 size, Order order)
{
    QByteArray out(4, '\0');
    if (order == Order::Little)
        qToLittleEndian(size, out.data());
    else
        qToBigEndian(size, out.data());
    return out;
}

QByteArray chunk(const QByteArray &id, const QByteArray &body, Order order)
{
    // The size field counts the body without its pad byte: "abc" is written with size 3 but takes
    // four bytes. A walk that ignored the pad would look for the next id one byte early.
    return id + size32(quint32(body.size()), order) + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// The size is passed apart from the body so that a case can state -1 over seven real bytes. No pad
// follows an odd body here, so the chunk after a five-byte "info" starts directly behind it.
QByteArray cafChunk(const QByteArray &id, const QByteArray &body, qint64 size)
{
    QByteArray out(8, '\0');
    qToBigEndian(size, out.data());
    return id + out + body;
}

// Taken by value because QBuffer needs a modifiable array. Both are gone on return, so the result
// is inspected without its device.
ChunkFile scanned(QByteArray bytes, const Form &form)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return scan(buffer, form);
}

QList<QByteArray> idsOf(const ChunkFile &file)
{
    QList<QByteArray> ids;
    for (const ChunkRef &c : file.chunks)
        ids << c.id;
    return ids;
}

} // namespace

TEST(ChunkLayout, ListsTheChunksOfEachFormAndSaysWhereAWalkStopped)
{
    using S = ChunkFile::Status;
    const QByteArray wave = chunk("fmt ", QByteArray(16, 'f'), Order::Little) + chunk("odd ", "abc", Order::Little)
                            + chunk("data", QByteArray(8, 'd'), Order::Little);
    const QByteArray aiff = chunk("COMM", QByteArray(18, 'c'), Order::Big) + chunk("NAME", "T", Order::Big)
                            + chunk("SSND", QByteArray(12, 's'), Order::Big);
    // In the cut case "data" states 8 bytes and 5 remain, so it must not be listed. In the
    // streamed case the 16 bytes that look like a LIST chunk belong to "data".
    const struct
    {
        const char *name;
        QByteArray bytes;
        const Form &form;
        S status;
        QList<QByteArray> ids;
        QByteArray formType;
    } cases[] = {
        {"wave, odd chunk padded", "RIFF" + size32(4 + wave.size(), Order::Little) + "WAVE" + wave, Riff, S::Whole,
         {"fmt ", "odd ", "data"}, "WAVE"},
        {"aiff, big-endian sizes", "FORM" + size32(4 + aiff.size(), Order::Big) + "AIFF" + aiff, Iff, S::Whole,
         {"COMM", "NAME", "SSND"}, "AIFF"},
        {"a wrong outer size does not matter", "RIFF" + size32(3, Order::Little) + "WAVE" + wave, Riff, S::Whole,
         {"fmt ", "odd ", "data"}, "WAVE"},
        {"cut in the last chunk keeps the ones before", "RIFF" + size32(0, Order::Little) + "WAVE" + wave.chopped(3),
         Riff, S::Cut, {"fmt ", "odd "}, "WAVE"},
        // A WAVE written as a stream: data of size 0 runs to the end, whatever its bytes look like.
        {"streamed wave data", "RIFF" + size32(0, Order::Little) + "WAVE" + chunk("fmt ", QByteArray(16, 'f'), Order::Little)
                                   + "data" + size32(0, Order::Little) + chunk("LIST", "INFOxxxx", Order::Little),
         Riff, S::Whole, {"fmt ", "data"}, "WAVE"},
        {"caf: 64-bit sizes, audio data to the end",
         QByteArray("caff\0\1\0\0", 8) + cafChunk("desc", QByteArray(32, 'd'), 32) + cafChunk("info", QByteArray(5, 'i'), 5)
             + cafChunk("data", QByteArray(7, 'a'), -1),
         Caf, S::Whole, {"desc", "info", "data"}, ""},
        {"another form", "FORM" + size32(4, Order::Big) + "AIFF", Riff, S::NotThisForm, {}, ""},
        {"shorter than its header", "RIFF", Riff, S::NotThisForm, {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ChunkFile file = scanned(c.bytes, c.form);
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.whole(), c.status == S::Whole);
        // A reason is required for both Cut and NotThisForm, and must be absent for Whole.
        EXPECT_EQ(file.reason.isEmpty(), c.status == S::Whole) << file.reason.toStdString();
        EXPECT_EQ(idsOf(file), c.ids);
        EXPECT_EQ(file.formType, c.formType);
        // Listed bodies must end inside the file; the cut "data" chunk would end 3 bytes past it.
        for (const ChunkRef &ref : file.chunks)
            EXPECT_LE(ref.bodyOffset + ref.size, c.bytes.size()) << ref.id.toStdString();
    }
}

TEST(ChunkLayout, StreamedWaveDataTakesTheRestOfTheFile)
{
    const QByteArray bytes = "RIFF" + size32(0, Order::Little) + "WAVE" + "data" + size32(0, Order::Little)
                             + QByteArray(11, 'a');
    const ChunkFile file = scanned(bytes, Riff);
    ASSERT_EQ(file.chunks.size(), 1);
    // 12 bytes of file header plus 8 of chunk header give 20; the file has 31 bytes, leaving 11.
    EXPECT_EQ(file.chunks[0].bodyOffset, 20);
    EXPECT_EQ(file.chunks[0].size, 11);
}
