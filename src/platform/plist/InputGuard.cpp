/*
 * Scans property-list bytes without building a tree, looking for nesting beyond the limit, NULs in
 * text and, in binary lists, too many values or bytes after expansion. The XML check is one
 * forward pass over the tags. The binary check reads the trailer, then the offset table, then
 * walks the objects from the root, and each step relies on bounds the step before it has
 * established. Both return an empty string on success and a reason otherwise. Passing does not
 * mean the input is well formed, so the parser must still report its own errors.
 */
#include "platform/plist/InputGuard.h"

#include "platform/plist/PropertyList.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace plist::detail {

namespace {

const QString kNotAPlist = QStringLiteral("not a property list");
const QString kTooDeep = QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
const QString kTooLarge = QStringLiteral("too many values once shared objects are expanded");
// libplist hands strings out as C strings and asserts that none holds a NUL; XML allows no NUL
// character at all, not even as a character reference.
const QString kNulInText = QStringLiteral("a text holds a NUL character");

// A character reference to U+0000 ("&#0;", "&#x00;") at i, which points at '&'.
bool isNulReference(QByteArrayView view, qsizetype i)
{
    if (!view.sliced(i).startsWith("&#"))
        return false;
    qsizetype k = i + 2;
    const bool hex = k < view.size() && (view.at(k) == 'x' || view.at(k) == 'X');
    if (hex)
        ++k;
    // In "&#x00;" the digits start at offset 3, the zeros end at 5 and the ';' there makes it a
    // NUL. "&#10;" stops at its '1' before any zero and "&#;" has no digit, so neither matches.
    const qsizetype digits = k;
    while (k < view.size() && view.at(k) == '0')
        ++k;
    return k > digits && k < view.size() && view.at(k) == ';';
}

// Returns the offset just after the terminator, or -1 when it is missing. checkXml uses the result
// as its next position, so -1 ends its loop and marks the construct as unterminated.
qsizetype skipPast(const QByteArray &bytes, qsizetype from, const char *terminator)
{
    const qsizetype at = bytes.indexOf(terminator, from);
    return at < 0 ? -1 : at + qsizetype(qstrlen(terminator));
}

} // namespace

// Only the six-letter prefix decides, so a binary list with an unknown version still goes to
// checkBinary, which refuses it, and not to the XML reader.
bool looksBinary(const QByteArray &bytes)
{
    return bytes.startsWith("bplist");
}

QString checkXml(const QByteArray &bytes)
{
    // Element nesting is counted with a light tokenizer; a property list needs the <plist>
    // element and one leaf element on top of its containers.
    const int limit = kMaxDepth + 2;
    const QByteArrayView view(bytes);
    if (view.contains('\0'))
        return kNulInText;
    // The search ignores context, so a NUL reference inside a comment or a CDATA section is
    // refused too.
    for (qsizetype amp = bytes.indexOf("&#"); amp >= 0; amp = bytes.indexOf("&#", amp + 2)) {
        if (isNulReference(view, amp))
            return kNulInText;
    }
    auto opensWith = [&](qsizetype at, const char *text) { return view.sliced(at).startsWith(text); };
    int depth = 0;
    qsizetype i = 0;
    while (i >= 0 && i < view.size()) {
        const qsizetype lt = bytes.indexOf('<', i);
        if (lt < 0)
            break;
        // Comments, CDATA sections and processing instructions are skipped whole, because tags
        // quoted inside them are not nesting.
        if (opensWith(lt, "<!--")) {
            i = skipPast(bytes, lt + 4, "-->");
        } else if (opensWith(lt, "<![CDATA[")) {
            i = skipPast(bytes, lt + 9, "]]>");
        } else if (opensWith(lt, "<?")) {
            i = skipPast(bytes, lt + 2, "?>");
        } else if (opensWith(lt, "<!")) {
            // A DOCTYPE may carry an internal subset in brackets, which may hold '>'.
            // The bracket is looked for before the '>' only, so that many declarations without
            // one do not each search the rest of the file.
            const qsizetype gt = bytes.indexOf('>', lt);
            const qsizetype bracketAt = view.sliced(lt, (gt < 0 ? view.size() : gt) - lt).indexOf('[');
            const qsizetype bracket = bracketAt < 0 ? -1 : lt + bracketAt;
            const qsizetype from = bracket >= 0 ? skipPast(bytes, bracket, "]") : lt;
            i = from < 0 ? -1 : skipPast(bytes, from, ">");
        } else if (opensWith(lt, "</")) {
            i = skipPast(bytes, lt + 2, ">");
            // A stray closing tag must not take the count below zero, or leading ones would buy
            // extra levels for what follows.
            if (depth > 0)
                --depth;
        } else {
            const qsizetype gt = bytes.indexOf('>', lt);
            if (gt < 0)
                return kNotAPlist;
            // A self-closing tag has no end tag to lower the count again, so it is not counted.
            // The limit is 64 + 2 = 66, so the 67th open element is refused.
            if (view.at(gt - 1) != '/' && ++depth > limit)
                return kTooDeep;
            i = gt + 1;
        }
    }
    // Only an unterminated construct leaves -1 here; running out of '<' leaves the loop with i
    // still valid.
    if (i < 0)
        return kNotAPlist;
    return {};
}

namespace {

// The binary layout: "bplist00", objects, an offset table, and a 32-byte trailer.
class BinaryScan
{
public:
    explicit BinaryScan(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_size(quint64(bytes.size()))
    {
    }

    QString run()
    {
        // The shortest input let through is 41 bytes: the header, one byte and the trailer. This
        // also keeps the trailer reads below inside the buffer.
        if (m_size < 8 + 1 + 32 || !QByteArray::fromRawData(reinterpret_cast<const char *>(m_data), 8).startsWith("bplist0"))
            return kNotAPlist;
        const uchar *trailer = m_data + m_size - 32;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        const quint64 count = qFromBigEndian<quint64>(trailer + 8);
        const quint64 root = qFromBigEndian<quint64>(trailer + 16);
        const quint64 tableAt = qFromBigEndian<quint64>(trailer + 24);
        if (!validSize(m_offsetSize) || !validSize(m_refSize) || count == 0 || root >= count)
            return kNotAPlist;
        // Checked before the offset table is allocated, so the file cannot demand a huge vector by
        // claiming a huge count.
        if (count > kMaxValues)
            return kTooLarge;
        m_objectsEnd = m_size - 32;
        // Dividing the room left avoids the overflow that count * m_offsetSize could have. With
        // objects ending at 68, a table at 60 and 2-byte offsets, (68 - 60) / 2 allows four
        // entries.
        if (tableAt < 8 || tableAt > m_objectsEnd || count > (m_objectsEnd - tableAt) / m_offsetSize)
            return kNotAPlist;
        m_offsets.resize(count);
        for (quint64 k = 0; k < count; ++k) {
            const quint64 at = readUInt(m_data + tableAt + k * m_offsetSize, m_offsetSize);
            // Each object must start after the header and before the table, which lets decode()
            // read its marker byte without another check.
            if (at < 8 || at >= tableAt)
                return kNotAPlist;
            m_offsets[k] = at;
        }
        // From here on the limit is the start of the table, so no object may run into it.
        m_objectsEnd = tableAt;
        return walk(root);
    }

private:
    // What the walk knows of one object. Once state is 2, values and bytes are the totals for its
    // whole expanded subtree, ready to be added to each parent that refers to it.
    struct Info
    {
        quint8 state = 0; // 0 unseen, 1 on the path, 2 done
        quint8 depth = 0;
        quint64 values = 0;
        quint64 bytes = 0;
    };

    struct Object
    {
        bool container = false;
        quint64 refsAt = 0;
        quint64 refCount = 0;
        quint64 payload = 0;
        bool nulInText = false; // an ASCII, UTF-8 or UTF-16 string holding U+0000
    };

    struct Frame
    {
        quint64 index;
        Object object;
        quint64 next = 0;
    };

    static bool validSize(int size) { return size == 1 || size == 2 || size == 4 || size == 8; }

    static quint64 readUInt(const uchar *p, int size)
    {
        quint64 v = 0;
        for (int k = 0; k < size; ++k)
            v = (v << 8) | p[k];
        return v;
    }

    // A sum that wrapped round could fall back under the caps in walk(), so it sticks at the
    // maximum.
    static quint64 saturatingAdd(quint64 a, quint64 b) { return a > ~quint64(0) - b ? ~quint64(0) : a + b; }

    // Comparing with the space left, after at itself is checked, keeps a huge length from
    // overflowing.
    bool available(quint64 at, quint64 length) const { return at <= m_objectsEnd && length <= m_objectsEnd - at; }

    // Decodes the marker of one object; false when it does not fit the file.
    bool decode(quint64 index, Object &out) const
    {
        quint64 at = m_offsets[index];
        const uchar marker = m_data[at++];
        const int type = marker >> 4;
        quint64 count = marker & 0x0f;
        const bool sized = type == 0x4 || type == 0x5 || type == 0x6 || type == 0x7 || type == 0xa || type == 0xb
                           || type == 0xc || type == 0xd;
        // A low nibble of 15 means that the count follows as an integer object. For the bytes 5f
        // 10 14 the width is 1 << 0 = 1, the count is 20 and the text starts three bytes after the
        // marker.
        if (sized && count == 0x0f) {
            if (!available(at, 1) || (m_data[at] >> 4) != 0x1)
                return false;
            const int width = 1 << (m_data[at] & 0x0f);
            if (width > 8 || !available(at + 1, quint64(width)))
                return false;
            count = readUInt(m_data + at + 1, width);
            at += 1 + quint64(width);
        }
        switch (type) {
        case 0x0:
            return true;
        case 0x1:
        case 0x2:
            return (count <= 4) && available(at, quint64(1) << count);
        case 0x3:
            return available(at, 8);
        case 0x8:
            return available(at, count + 1);
        case 0x4:
            out.payload = count;
            return available(at, count);
        case 0x5:
        case 0x7:
            out.payload = count;
            if (!available(at, count))
                return false;
            // Plain data (0x4) skips this test, since zero bytes are ordinary there.
            out.nulInText = std::memchr(m_data + at, 0, count) != nullptr;
            return true;
        case 0x6:
            // The count is in 16-bit units, so the payload is twice as many bytes.
            out.payload = count * 2;
            if (count > (~quint64(0)) / 2 || !available(at, count * 2))
                return false;
            for (quint64 k = 0; k < count && !out.nulInText; ++k)
                out.nulInText = m_data[at + 2 * k] == 0 && m_data[at + 2 * k + 1] == 0;
            return true;
        case 0xa:
        case 0xc:
        case 0xd: {
            // A dictionary stores a key reference and a value reference for each entry, so 3
            // entries give 6 references. Comparing refs with a quotient first keeps refs *
            // m_refSize from overflowing.
            const quint64 refs = type == 0xd ? count * 2 : count;
            if ((type == 0xd && count > ~quint64(0) / 2) || refs > m_objectsEnd / m_refSize
                || !available(at, refs * m_refSize))
                return false;
            out.container = true;
            out.refsAt = at;
            out.refCount = refs;
            return true;
        }
        default:
            return false;
        }
    }

    // Depth-first over the object graph with an explicit stack, each object measured once.
    QString walk(quint64 root)
    {
        std::vector<Info> info(m_offsets.size());
        std::vector<Frame> stack;
        auto enter = [&](quint64 index) -> QString {
            Info &node = info[index];
            // State 1 means the object is still open further up the stack, so this reference leads
            // back to an ancestor.
            if (node.state == 1)
                return kNotAPlist; // a cycle
            if (node.state == 2)
                return {};
            Object object;
            if (!decode(index, object))
                return kNotAPlist;
            if (object.nulInText)
                return kNulInText;
            node.state = 1;
            node.values = 1;
            node.bytes = object.payload;
            // The stack holds the containers around this one, so with 64 already open another is
            // refused.
            if (object.container && stack.size() >= size_t(kMaxDepth))
                return kTooDeep;
            if (!object.container) {
                node.state = 2;
                return {};
            }
            stack.push_back(Frame{index, object});
            return {};
        };
        if (QString error = enter(root); !error.isEmpty())
            return error;
        while (!stack.empty()) {
            Frame &frame = stack.back();
            Info &parent = info[frame.index];
            // A frame on top again with next above zero has just had child next - 1 finished. Its
            // totals are added for every reference: an outer array naming the same ten-string
            // array twice counts 1 + 11 + 11 = 23 values. This must come before the end test
            // below, or the last child would be missed.
            if (frame.next > 0) {
                const quint64 child = readUInt(m_data + frame.object.refsAt + (frame.next - 1) * m_refSize, m_refSize);
                const Info &done = info[child];
                parent.depth = std::max<quint8>(parent.depth, done.depth);
                parent.values = saturatingAdd(parent.values, done.values);
                parent.bytes = saturatingAdd(parent.bytes, done.bytes);
                if (parent.values > kMaxValues || parent.bytes > kMaxExpandedBytes)
                    return kTooLarge;
            }
            if (frame.next == frame.object.refCount) {
                parent.depth = quint8(parent.depth + 1);
                parent.state = 2;
                stack.pop_back();
                continue;
            }
            const quint64 child = readUInt(m_data + frame.object.refsAt + frame.next * m_refSize, m_refSize);
            ++frame.next;
            // A reference can be up to eight bytes wide, so it is checked before it indexes info
            // or m_offsets.
            if (child >= m_offsets.size())
                return kNotAPlist;
            // enter() may grow the stack, so frame is not used after this point.
            if (QString error = enter(child); !error.isEmpty())
                return error;
        }
        return {};
    }

    const uchar *m_data;
    quint64 m_size;
    quint64 m_objectsEnd = 0;
    int m_offsetSize = 0;
    int m_refSize = 0;
    std::vector<quint64> m_offsets;
};

} // namespace

QString checkBinary(const QByteArray &bytes)
{
    return BinaryScan(bytes).run();
}

} // namespace plist::detail
