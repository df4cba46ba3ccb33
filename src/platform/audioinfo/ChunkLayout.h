#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>

// The chunk layout of chunked audio files: RIFF (WAVE, little-endian sizes), IFF (AIFF/AIFC,
// big-endian sizes) and CAF (64-bit sizes, no padding). Chunk bodies stay in the file; every size
// is checked against the file before it is used. The readers take the chunks before a cut-off
// one, the writers refuse such a file.
namespace audioinfo::chunks {

enum class Order { Little, Big };

// How a kind of file lays out its chunks.
struct Form
{
    QByteArray magic;   // the first four bytes
    qint64 firstChunk;  // where the first chunk header starts
    int sizeBytes;      // 4, or 8 for CAF
    Order order;
    bool padded;        // bodies of odd size are followed by a pad byte
};

inline const Form Riff{"RIFF", 12, 4, Order::Little, true};
inline const Form Iff{"FORM", 12, 4, Order::Big, true};
inline const Form Caf{"caff", 8, 8, Order::Big, false};

struct ChunkRef
{
    QByteArray id;
    qint64 bodyOffset = 0;
    qint64 size = 0;
};

struct ChunkFile
{
    enum class Status {
        Whole,       // every chunk up to the end of the file is listed
        Cut,         // a chunk runs past the end: the chunks before it are listed
        NotThisForm, // the file does not start as one of this form
        Unreadable,
    };
    Status status = Status::Unreadable;
    QString reason;      // why it is not Whole, for a person to read
    Order order = Order::Little;
    QByteArray magic;    // "RIFF", "FORM", "caff"
    QByteArray formType; // "WAVE", "AIFF", "AIFC"; empty for CAF
    QList<ChunkRef> chunks;

    bool whole() const { return status == Status::Whole; }
    bool readable() const { return status == Status::Whole || status == Status::Cut; }
};

// A WAVE written as a stream leaves its data size 0; its readers take the data to the end of the
// file, and so does the scan (with the size it then has). CAF's audio data chunk of size -1 runs
// to the end of the file likewise.
ChunkFile scan(QIODevice &file, const Form &form);

// The chunk's body; empty when it is larger than limit or cannot be read.
QByteArray readBody(QIODevice &file, const ChunkRef &chunk, qint64 limit);

// The fields of a RIFF LIST chunk of type INFO (its body, "INFO" first): id and raw bytes, in
// file order, up to the first field that runs past the body.
QList<QPair<QByteArray, QByteArray>> infoFields(const QByteArray &list);

} // namespace audioinfo::chunks
