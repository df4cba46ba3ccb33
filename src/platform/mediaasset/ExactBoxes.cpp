/*
 * Parses a range of bytes into a tree of boxes that refer to the buffer by offset, and serializes
 * that tree again. Edits only mark the box they touch; the serializer finds out by looking down
 * the tree whether a box can be copied from the buffer or has to be built from its parts. The same
 * unchanged buffer must therefore be passed when parsing and when serializing.
 */
#include "platform/mediaasset/ExactBoxes.h"

#include "platform/mediaasset/Mp4Boxes.h"

#include <limits>

namespace mediaasset::mp4 {

namespace {

// Bounds the recursion on nested input; a box at this depth stays a leaf and keeps its bytes.
constexpr int MaxDepth = 16;

quint32 be32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// A change anywhere below counts, because the size in each enclosing header may change with it.
bool isDirty(const ExactBox &box)
{
    if (box.edited || box.whole)
        return true;
    for (const ExactBox &c : box.children)
        if (isDirty(c))
            return true;
    return false;
}

} // namespace

ExactBox *ExactBox::child(const QByteArray &childType)
{
    for (ExactBox &c : children)
        if (c.type == childType)
            return &c;
    return nullptr;
}

const ExactBox *ExactBox::child(const QByteArray &childType) const
{
    for (const ExactBox &c : children)
        if (c.type == childType)
            return &c;
    return nullptr;
}

QByteArray ExactBox::payloadIn(const QByteArray &buffer) const
{
    if (payload)
        return *payload;
    // A 32-bit size of 1 means that a 64-bit size follows the type, which makes the header 16
    // bytes long instead of 8.
    if (whole)
        return whole->mid(whole->size() >= 16 && be32(*whole, 0) == 1 ? 16 : 8);
    return buffer.mid(offset + headerSize, size - headerSize);
}

// For a leaf: a container's body is put together from its children and does not use the payload.
void ExactBox::setPayload(const QByteArray &bytes)
{
    payload = bytes;
    edited = true;
}

void ExactBox::setType(const QByteArray &newType)
{
    type = newType;
    edited = true;
}

// Calls itself for each box the rule accepts, and one broken descendant makes the whole result
// none. The trailer pointer must not be null, as it is written without a check.
std::optional<QList<ExactBox>> parseExactChildren(const QByteArray &buffer, qsizetype begin, qsizetype end,
                                                  const QByteArray &path, const DescendRule &descend,
                                                  QByteArray *trailer, int depth)
{
    QList<ExactBox> children;
    qsizetype at = begin;
    while (at < end) {
        const qsizetype left = end - at;
        // QuickTime ends some containers with a 32-bit zero; it is kept as it is.
        if (left == 4 && be32(buffer, at) == 0) {
            *trailer = buffer.mid(at, 4);
            break;
        }
        const auto boxSize = boxSizeAt(buffer, at, end);
        if (!boxSize)
            return std::nullopt;
        const qsizetype size = boxSize->size;
        const qsizetype headerSize = boxSize->headerSize;
        const bool toEnd = boxSize->toEnd;
        // The lambda lets a leaf return early while the loop still appends it and moves on.
        auto child = [&]() -> std::optional<ExactBox> {
            ExactBox box;
            box.type = buffer.mid(at + 4, 4);
            box.offset = at;
            box.size = size;
            box.headerSize = headerSize;
            // "Runs to the end of its parent" would take in any box written after it.
            box.edited = toEnd;
            const QByteArray childPath = path.isEmpty() ? box.type : path + '/' + box.type;
            // A box that is not descended into stays a leaf, so its content is not checked.
            if (depth >= MaxDepth || !descend || !descend(childPath))
                return box;
            box.container = true;
            const qsizetype bodyBegin = at + headerSize;
            const qsizetype bodyEnd = at + size;
            // A meta box may carry version and flags before its children; these bytes are kept
            // apart so that they can be written back.
            const qsizetype prefix = box.type == "meta" ? metaPrefixSize(buffer, bodyBegin, bodyEnd) : 0;
            box.prefix = buffer.mid(bodyBegin, prefix);
            auto grand = parseExactChildren(buffer, bodyBegin + prefix, bodyEnd, childPath, descend, &box.trailer, depth + 1);
            if (!grand)
                return std::nullopt;
            box.children = std::move(*grand);
            return box;
        }();
        if (!child)
            return std::nullopt;
        children.append(std::move(*child));
        at += size;
    }
    return children;
}

std::optional<ExactBox> parseExact(const QByteArray &buffer, qsizetype begin, qsizetype end, const DescendRule &descend)
{
    QByteArray trailer;
    auto boxes = parseExactChildren(buffer, begin, end, {}, descend, &trailer);
    // The range must hold exactly one box: a second one, or a trailing zero word, is refused.
    if (!boxes || boxes->size() != 1 || !trailer.isEmpty())
        return std::nullopt;
    return boxes->first();
}

// The offset stays -1 since no buffer holds this box; whole makes the serializer write these bytes
// as they are. They must begin with a complete header.
ExactBox newExactBox(const QByteArray &wholeBytes)
{
    ExactBox box;
    box.type = wholeBytes.mid(4, 4);
    box.whole = wholeBytes;
    box.size = wholeBytes.size();
    return box;
}

// Takes the same branches as serializeExact without building the bytes, so the two must be changed
// together.
qint64 serializedSize(const ExactBox &box, const QByteArray &buffer)
{
    if (box.whole)
        return box.whole->size();
    if (!isDirty(box))
        return box.size;
    qint64 body = 0;
    if (box.container) {
        body = box.prefix.size() + box.trailer.size();
        for (const ExactBox &c : box.children)
            body += serializedSize(c, buffer);
    } else {
        body = box.payload ? box.payload->size() : box.size - box.headerSize;
    }
    // The header grows to 16 bytes when body and header no longer fit 32 bits: a body of 100 gives
    // 108, one of 4294967288 gives 4294967304.
    return body + (quint64(body) + 8 > std::numeric_limits<quint32>::max() ? 16 : 8);
}

QByteArray serializeExact(const ExactBox &box, const QByteArray &buffer)
{
    if (box.whole)
        return *box.whole;
    // Copying the original range also keeps header forms that boxHeader might not choose.
    if (!isDirty(box))
        return buffer.mid(box.offset, box.size);
    QByteArray body;
    if (box.container) {
        body = box.prefix;
        for (const ExactBox &c : box.children)
            body += serializeExact(c, buffer);
        body += box.trailer;
    } else {
        body = box.payloadIn(buffer);
    }
    return boxHeader(box.type, quint64(body.size())) + body;
}

} // namespace mediaasset::mp4
