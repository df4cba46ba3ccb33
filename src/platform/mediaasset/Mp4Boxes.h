#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <optional>

// ISO base media file format boxes: just enough to find, read and rebuild the metadata of
// MP4, M4A, M4V and QuickTime files. Every size, offset and count comes from the file and is
// checked against the bytes at hand before it is used.
namespace mediaasset::mp4 {

// A top-level box as found in the file (its payload stays on disk).
struct BoxHeader
{
    QByteArray type;
    qint64 offset = 0;     // of the header
    qint64 size = 0;       // whole box, header included
    qint64 headerSize = 8; // 8, or 16 with a 64-bit size
};

// A box held in memory. Containers have children (and may have a prefix: the version and flags
// of a full-box container such as meta); other boxes keep their payload as it is.
struct Box
{
    QByteArray type;
    QByteArray payload;
    QByteArray prefix;
    QList<Box> children;
    bool container = false;

    Box *child(const QByteArray &childType);
    const Box *child(const QByteArray &childType) const;
};

// The size of the box whose header starts at bytes[at], inside bytes[at, end): its 32-bit size,
// its 64-bit one (size field 1), or all that is left (size field 0: the box runs to the end).
// None when the header is cut off or the size is smaller than the header or larger than what is
// left.
struct BoxSize
{
    qsizetype size = 0;
    qsizetype headerSize = 8;
    bool toEnd = false;
};
std::optional<BoxSize> boxSizeAt(const QByteArray &bytes, qsizetype at, qsizetype end);

// The top-level boxes of a file in order; none when a header is cut off or a size runs past the
// end of the file (a last box with size 0 runs to the end, as the format allows). With cutOff
// given, a last box that runs past the end is listed with the size it claims and *cutOff is
// set instead: a reader can still use the whole boxes before it, a writer must not.
std::optional<QList<BoxHeader>> scanTopLevel(QIODevice &device, bool *cutOff = nullptr);

// Parses the payload of a box of the given type into a tree (containers recursively).
// None when a child's size does not fit its parent.
std::optional<Box> parseBox(const QByteArray &type, const QByteArray &payload, int depth = 0);

// The boxes one after another in payload (an ilst entry's data atoms, …).
std::optional<QList<Box>> parseChildren(const QByteArray &payload, int depth = 0);

QByteArray serialize(const Box &box);
// The header of a box with a body of that size: a 32-bit size, or a 64-bit one when the box is
// larger than a 32-bit size can say.
QByteArray boxHeader(const QByteArray &type, quint64 bodySize);
// A meta box is a full box in ISO files but a plain container in older QuickTime files: the size
// of the version and flags that open the meta body at bytes[begin, end), 0 when a box type
// follows at once.
qsizetype metaPrefixSize(const QByteArray &bytes, qsizetype begin, qsizetype end);
Box makeBox(const QByteArray &type, const QByteArray &payload);
Box makeContainer(const QByteArray &type, const QList<Box> &children, const QByteArray &prefix = {});

// Big-endian helpers over a byte range with bounds checks.
class Reader
{
public:
    explicit Reader(const QByteArray &data, qsizetype begin = 0, qsizetype end = -1);
    bool has(qsizetype n) const { return n >= 0 && m_pos + n <= m_end; }
    qsizetype remaining() const { return m_end - m_pos; }
    qsizetype pos() const { return m_pos; }
    bool skip(qsizetype n);
    std::optional<quint8> u8();
    std::optional<quint16> u16();
    std::optional<quint32> u32();
    std::optional<quint64> u64();
    std::optional<QByteArray> bytes(qsizetype n);
    QByteArray rest();

private:
    const QByteArray &m_data;
    qsizetype m_pos;
    qsizetype m_end;
};

void putU16(QByteArray &out, quint16 v);
void putU32(QByteArray &out, quint32 v);
void putU64(QByteArray &out, quint64 v);

// Handler type of a meta box ("mdir", "mdta"), empty when it has no readable hdlr.
QByteArray metaHandler(const Box &meta);

} // namespace mediaasset::mp4
