#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

// A box tree over the bytes of one box (a moov) that writes back exactly what it read: a box that
// was not edited is serialized as its original bytes (its 64-bit or 32-bit size, a container's
// zero terminator, unknown payloads), so only the boxes an edit touched change. Children are
// parsed only where the caller asks to descend.
namespace mediaasset::mp4 {

struct ExactBox
{
    QByteArray type;
    // Where the box lies in the buffer it was parsed from (header included); -1 for a new box.
    qsizetype offset = -1;
    qsizetype size = 0;
    qsizetype headerSize = 8;

    bool container = false;
    QByteArray prefix;        // a container's bytes before its first child (a full box's version and flags)
    QList<ExactBox> children;
    QByteArray trailer;       // a container's bytes after its last child (QuickTime's 32-bit zero)

    std::optional<QByteArray> payload; // a leaf's new payload; none: the original one
    std::optional<QByteArray> whole;   // a new box, header included
    bool edited = false;               // serialize from the parts rather than the original bytes

    ExactBox *child(const QByteArray &childType);
    const ExactBox *child(const QByteArray &childType) const;
    // The payload as it stands (original or new), for a leaf.
    QByteArray payloadIn(const QByteArray &buffer) const;
    void setPayload(const QByteArray &bytes);
    void setType(const QByteArray &newType);
};

// Which boxes to parse into children, by the path of types from the root ("moov/trak").
using DescendRule = std::function<bool(const QByteArray &path)>;

// Parses the box that fills buffer[begin, end) (header included). None when a child's size does
// not fit its parent, or bytes that are not a box are left over where children were asked for.
std::optional<ExactBox> parseExact(const QByteArray &buffer, qsizetype begin, qsizetype end, const DescendRule &descend);

// The children of buffer[begin, end) as boxes, with the bytes after the last one in trailer.
std::optional<QList<ExactBox>> parseExactChildren(const QByteArray &buffer, qsizetype begin, qsizetype end,
                                                  const QByteArray &path, const DescendRule &descend,
                                                  QByteArray *trailer, int depth = 0);

// A new box from its serialized bytes.
ExactBox newExactBox(const QByteArray &wholeBytes);

// A container holding an edited box is written from its parts too (its size computed again).
QByteArray serializeExact(const ExactBox &box, const QByteArray &buffer);
qint64 serializedSize(const ExactBox &box, const QByteArray &buffer);

} // namespace mediaasset::mp4
