/*
 * Builds a small little-endian DNG in memory, so tests have a raw photo without a sample file.
 * makeDng first generates the sensor values, then collects the directory entries, sorts them and
 * moves long payloads behind the directory. Only then is the position of the pixels known and
 * patched in. The bytes are finally joined in the order the offsets assume: header, directory,
 * moved payloads, pixels.
 */
#include "support/DngWriter.h"

#include "support/Tools.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

enum Type : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SRational = 10 };

struct Entry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray data; // little-endian payload
};

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

Entry shorts(quint16 tag, std::initializer_list<quint16> values)
{
    Entry e{tag, Short, quint32(values.size()), {}};
    for (quint16 v : values)
        e.data += le16(v);
    return e;
}

Entry longs(quint16 tag, quint32 value)
{
    return {tag, Long, 1, le32(value)};
}

Entry bytes(quint16 tag, std::initializer_list<quint8> values)
{
    Entry e{tag, Byte, quint32(values.size()), {}};
    for (quint8 v : values)
        e.data += char(v);
    return e;
}

// The count includes the closing zero byte, as TIFF asks: a three-letter text has count 4.
Entry ascii(quint16 tag, const QByteArray &text)
{
    return {tag, Ascii, quint32(text.size() + 1), text + '\0'};
}

Entry rationals(quint16 tag, Type type, std::initializer_list<std::pair<qint32, qint32>> values)
{
    Entry e{tag, type, quint32(values.size()), {}};
    // The cast keeps the bit pattern, so negative numerators are stored in two's complement, as
    // the signed type expects.
    for (const auto &[n, d] : values)
        e.data += le32(quint32(n)) + le32(quint32(d));
    return e;
}

} // namespace

QByteArray makeDng(const DngOptions &o)
{
    const quint32 w = quint32(o.width), h = quint32(o.height);
    // Left half reddish, right half bluish, both with some green: the decoder must give two colours.
    QByteArray pixels;
    pixels.reserve(int(w * h * 2));
    for (quint32 y = 0; y < h; ++y) {
        for (quint32 x = 0; x < w; ++x) {
            const bool left = x < w / 2;
            // Red sits on even rows and columns, blue on odd ones, and the other two cells of each
            // 2x2 block are green. This must agree with the pattern 0, 1, 1, 2 in the entries
            // below.
            const bool red = (y % 2 == 0) && (x % 2 == 0), blue = (y % 2 == 1) && (x % 2 == 1);
            const quint16 v = red ? (left ? 3600 : 400) : blue ? (left ? 400 : 3600) : 1200;
            pixels += le16(v);
        }
    }

    std::vector<Entry> entries = {
        longs(0x00FE, 0), longs(0x0100, w), longs(0x0101, h), shorts(0x0102, {16}), shorts(0x0103, {1}),
        shorts(0x0106, {32803}), ascii(0x010F, o.make), ascii(0x0110, o.model),
        longs(0x0111, 0), // strip offset, patched below
        shorts(0x0112, {1}), shorts(0x0115, {1}), longs(0x0116, h), longs(0x0117, quint32(pixels.size())),
        shorts(0x011C, {1}), shorts(0x828D, {2, 2}), bytes(0x828E, {0, 1, 1, 2}), bytes(0xC612, {1, 4, 0, 0}),
        bytes(0xC613, {1, 1, 0, 0}), ascii(0xC614, o.make + ' ' + o.model), shorts(0xC61A, {0}),
        shorts(0xC61D, {4095}),
        // XYZ to camera: the sRGB matrix, so the camera behaves like an sRGB sensor.
        rationals(0xC621, SRational,
                  {{32406, 10000}, {-15372, 10000}, {-4986, 10000}, {-9689, 10000}, {18758, 10000},
                   {415, 10000}, {557, 10000}, {-2040, 10000}, {10570, 10000}}),
        rationals(0xC628, Rational, {{1, 1}, {1, 1}, {1, 1}}), shorts(0xC65A, {21}),
    };
    // TIFF requires the entries of a directory in ascending tag order.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.tag < b.tag; });

    const quint32 ifdOffset = 8;
    // A 2-byte entry count, 12 bytes per entry and a 4-byte link to the next directory. The 24
    // entries give 2 + 288 + 4 = 294, so the moved payloads start at 302.
    const quint32 ifdSize = 2 + quint32(entries.size()) * 12 + 4;
    QByteArray extra;
    const quint32 extraStart = ifdOffset + ifdSize;
    for (Entry &e : entries) {
        // An entry has room for four bytes of value; a longer payload is replaced by its file
        // offset.
        if (e.data.size() > 4) {
            const quint32 at = extraStart + quint32(extra.size());
            extra += e.data;
            // Padding keeps the next offset even, as TIFF requires.
            if (extra.size() % 2)
                extra += '\0';
            e.data = le32(at);
            e.type |= 0x8000; // marks "payload moved out"; cleared when written
        }
    }
    // Valid only once all payloads are placed: anything added to extra after this would shift the
    // pixels.
    const quint32 stripOffset = extraStart + quint32(extra.size());
    for (Entry &e : entries)
        if (e.tag == 0x0111)
            e.data = le32(stripOffset);

    QByteArray out("II", 2);
    out += le16(42) + le32(ifdOffset);
    out += le16(quint16(entries.size()));
    for (const Entry &e : entries) {
        out += le16(e.tag) + le16(quint16(e.type & 0x7fff)) + le32(e.count);
        // Short values stand at the start of the field, with zeros filling the rest.
        out += e.data.leftJustified(4, '\0');
    }
    // A zero link marks this as the last directory.
    out += le32(0);
    out += extra;
    out += pixels;
    return out;
}

bool writeDng(const QString &path, const DngOptions &options)
{
    return writeAll(path, makeDng(options));
}

} // namespace testsupport
