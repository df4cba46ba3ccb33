/*
 * Reads a movie file's metadata into a flat list of items. readMoov finds the first moov box and
 * loads it as a tree; itemsFromMoov then walks its udta and meta children, and the readers below
 * them append to one shared list, so items keep box order and duplicates stay. Entries of an ilst
 * all end in decodeData, which picks a value's form from its type indicator first and from the
 * atom's name second. An entry that can't be read is mostly skipped, while a moov that does not
 * parse fails the whole read. movieCreationTime uses the same loading step but looks only at mvhd.
 */
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/files/RegularFile.h"
#include "platform/mediaasset/Mp4Metadata.h"

#include <QFile>
#include <QTimeZone>

#include <limits>
#include <QStringDecoder>

namespace mediaasset::mp4 {

namespace {

// 256 MiB, or 268435456 bytes, header included. It is checked before the payload is read, since
// the whole moov is held in memory.
constexpr qint64 MaxMoovSize = 256 * 1024 * 1024;

// User-data boxes that share one layout: 4 bytes of version and flags, 2 of language, then a
// string. The gnre here is text, unlike the gnre of an ilst, which decodeData treats as a number.
const QList<QByteArray> &langTextBoxes()
{
    static const QList<QByteArray> types{"titl", "dscp", "cprt", "perf", "auth", "gnre", "albm"};
    return types;
}

// Drops the NULs at the end only; one inside the text is kept.
QString utf8(const QByteArray &bytes)
{
    QByteArray b = bytes;
    while (b.endsWith('\0'))
        b.chop(1);
    return QString::fromUtf8(b);
}

// A 3GPP string: UTF-16 with a byte-order mark, or UTF-8, ended by NUL or the data.
QString string3gp(const QByteArray &rest)
{
    if (rest.startsWith("\xFE\xFF")) {
        // Steps by whole 16-bit units, because two zero bytes can also meet across a unit
        // boundary: 01 00 00 41 is two characters, not an end mark. For FE FF 00 41 00 00 the loop
        // stops at 4 and the two bytes from offset 2 give "A".
        qsizetype end = 2;
        while (end + 1 < rest.size() && !(rest[end] == 0 && rest[end + 1] == 0))
            end += 2;
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(rest.mid(2, end - 2));
    }
    const qsizetype nul = rest.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? rest : rest.left(nul));
}

QString langText(const QByteArray &payload)
{
    // The caller makes sure that the payload has at least 6 bytes.
    return string3gp(payload.mid(6)); // after version, flags and language
}

QString keywords3gp(const QByteArray &payload)
{
    // Some phones write a plain string list here instead of the counted form.
    if (!payload.startsWith('\0')) {
        QStringList parts;
        for (const QByteArray &p : payload.split('\0'))
            if (!p.isEmpty())
                parts << QString::fromUtf8(p);
        return parts.join(QLatin1Char(','));
    }
    // The counted form has a count byte after the 6 bytes of version, flags and language, then a
    // length byte before each word: 2, 3 "sea", 3 "sky" gives "sea,sky". If the data ends early,
    // the words read so far are returned.
    Reader r(payload, 6);
    const auto count = r.u8();
    QStringList words;
    for (int i = 0; count && i < *count; ++i) {
        const auto len = r.u8();
        if (!len)
            break;
        const auto word = r.bytes(*len);
        if (!word)
            break;
        if (word->startsWith("\xFE\xFF")) {
            QStringDecoder d(QStringDecoder::Utf16BE);
            words << QString(d(word->mid(2)));
        } else {
            words << QString::fromUtf8(*word);
        }
    }
    return words.join(QLatin1Char(','));
}

// Track and disc numbers become "n" or "n/total", the form the info dictionary uses.
QString numberPair(const QByteArray &payload)
{
    // The first two bytes are skipped, then come two 16-bit numbers: 00 00 00 03 00 0C gives
    // "3/12". With a total of 0 or none at all the result is "3", and without a first number it is
    // empty.
    Reader r(payload);
    if (!r.skip(2))
        return {};
    const auto n = r.u16();
    if (!n)
        return {};
    const auto total = r.u16();
    return total && *total ? QStringLiteral("%1/%2").arg(*n).arg(*total) : QString::number(*n);
}

std::optional<qint64> beInteger(const QByteArray &b, bool isSigned)
{
    if (b.isEmpty() || b.size() > 8)
        return std::nullopt;
    quint64 v = 0;
    for (char c : b)
        v = (v << 8) | quint8(c);
    // Fills the bytes above a short negative number with ones: the single byte FF becomes -1 when
    // signed and 255 when not. Eight bytes need no filling, and shifting by 64 would be undefined.
    if (isSigned && b.size() < 8 && (quint8(b[0]) & 0x80))
        v |= ~quint64(0) << (8 * b.size());
    return qint64(v);
}

QVariant decodeData(const QByteArray &atom, quint32 typeIndicator, const QByteArray &value, QString *dataType)
{
    // The top byte of the indicator is masked off, so only the low 24 bits choose the form.
    switch (typeIndicator & 0xFFFFFF) {
    case 1:
        *dataType = keys::DataTypeUTF8;
        return utf8(value);
    case 2: {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return QString(d(value));
    }
    case 13:
        *dataType = keys::DataTypeJPEG;
        return value;
    case 14:
        *dataType = keys::DataTypePNG;
        return value;
    case 27:
        *dataType = keys::DataTypeBMP;
        return value;
    case 21:
    case 22:
    case 65:
    case 66:
    case 67:
    case 74:
    case 75:
    case 76:
    case 77:
    case 78: {
        *dataType = keys::DataTypeSInt;
        const auto n = beInteger(value, (typeIndicator & 0xFFFFFF) != 22);
        return n ? QVariant(*n) : QVariant(value);
    }
    // The reader assembles the big-endian bytes into a number in host order, and memcpy then takes
    // over its bits as a float: 3F 80 00 00 gives 1.0. A value of any other length is kept as raw
    // bytes.
    case 23:
        if (value.size() == 4) {
            Reader r(value);
            const quint32 bits = *r.u32();
            float f;
            memcpy(&f, &bits, 4);
            return double(f);
        }
        return value;
    case 24:
        if (value.size() == 8) {
            Reader r(value);
            const quint64 bits = *r.u64();
            double d;
            memcpy(&d, &bits, 8);
            return d;
        }
        return value;
    default:
        break;
    }
    // Reached only when the indicator names none of the forms above, for instance 0, so the atom's
    // own name has to tell how to read the bytes.
    if (atom == "trkn" || atom == "disk")
        return numberPair(value);
    static const QList<QByteArray> numeric{"gnre", "tmpo", "cpil", "pgap", "rtng", "stik", "hdvd", "pcst", "tves", "tvsn"};
    // These are read as unsigned, so tmpo with 00 78 gives 120. An empty value or one longer than
    // 8 bytes falls through to raw data.
    if (numeric.contains(atom)) {
        if (const auto n = beInteger(value, false))
            return *n;
    }
    *dataType = keys::DataTypeRawData;
    return value;
}

// The values of one ilst entry: one item per data atom.
void readIlstEntry(const Box &entry, const QString &keySpace, const QByteArray &rawKey, MetadataItems &out)
{
    // Entries are not container types and so still hold raw bytes; their atoms are parsed here. If
    // these do not fit together, the entry yields no items at all.
    const auto children = parseChildren(entry.payload, 4);
    if (!children)
        return;
    for (const Box &c : *children) {
        // Type indicator and locale take 8 bytes, so this check is what allows the unchecked
        // dereference of u32 below. An entry with several data atoms gives several items under the
        // same key.
        if (c.type != "data" || c.payload.size() < 8)
            continue;
        Reader r(c.payload);
        const quint32 typeIndicator = *r.u32();
        r.skip(4); // locale
        MetadataItem item = makeItem(keySpace, rawKey, QVariant());
        item.value = decodeData(rawKey, typeIndicator, r.rest(), &item.dataType);
        out.append(item);
    }
}

// The name must come before the data atom, as a data atom met without a name is passed over. A
// mean of "a.b" and a name of "c" give the key "a.b.c"; the key keeps its plain text and only the
// identifier is escaped.
void readFreeform(const Box &entry, MetadataItems &out)
{
    const auto children = parseChildren(entry.payload, 4);
    if (!children)
        return;
    QByteArray mean, name;
    for (const Box &c : *children) {
        if (c.type == "mean" && c.payload.size() >= 4)
            mean = c.payload.mid(4);
        else if (c.type == "name" && c.payload.size() >= 4)
            name = c.payload.mid(4);
        else if (c.type == "data" && c.payload.size() >= 8 && !name.isEmpty()) {
            Reader r(c.payload);
            const quint32 typeIndicator = *r.u32();
            r.skip(4);
            const QByteArray key = mean.isEmpty() ? name : mean + '.' + name;
            MetadataItem item;
            item.keySpace = QStringLiteral("itlk");
            item.key = QString::fromUtf8(key);
            item.identifier = QStringLiteral("itlk/") + escapeKey(key);
            item.value = decodeData("----", typeIndicator, r.rest(), &item.dataType);
            out.append(item);
        }
    }
}

QList<QByteArray> readKeys(const Box &keysBox)
{
    QList<QByteArray> keys;
    Reader r(keysBox.payload, 4);
    const auto count = r.u32();
    // Each key takes at least 8 bytes, so a count that can't fit is refused before the loop. The
    // product is formed in 64 bits because it could wrap in 32.
    if (!count || quint64(*count) * 8 > quint64(r.remaining()))
        return keys;
    for (quint32 i = 0; i < *count; ++i) {
        const auto size = r.u32();
        // The size includes its own 4 bytes and the 4 skipped ones, so a size of 12 leaves a key
        // of 4 bytes. A bad entry ends the list instead of being left out, because entries refer
        // to keys by position and a gap would shift the later ones.
        if (!size || *size < 8 || !r.skip(4))
            break;
        const auto key = r.bytes(qsizetype(*size) - 8);
        if (!key)
            break;
        keys.append(*key);
    }
    return keys;
}

void readMeta(const Box &meta, MetadataItems &out)
{
    const QByteArray handler = metaHandler(meta);
    const Box *ilst = meta.child("ilst");
    if (!ilst)
        return;
    if (handler == "mdta") {
        const Box *keysBox = meta.child("keys");
        const QList<QByteArray> keys = keysBox ? readKeys(*keysBox) : QList<QByteArray>();
        for (const Box &entry : ilst->children) {
            Reader r(entry.type);
            // The four type bytes hold a big-endian index that counts from 1: 00 00 00 02 means
            // keys[1]. Zero or an index past the list has no key, and the entry is skipped.
            const quint32 index = *r.u32();
            if (index == 0 || index > quint32(keys.size()))
                continue;
            readIlstEntry(entry, keys::KeySpaceQuickTimeMetadata, keys[index - 1], out);
        }
        return;
    }
    // Any handler other than mdta ends up here, even a missing or unreadable one.
    for (const Box &entry : ilst->children) {
        if (entry.type == "----")
            readFreeform(entry, out);
        else
            readIlstEntry(entry, keys::KeySpaceiTunes, entry.type, out);
    }
}

// A QuickTime user-data text: 16-bit length and language, then the text. Some writers put
// iTunes-style data atoms here instead.
void readUserDataText(const Box &box, MetadataItems &out)
{
    Reader r(box.payload);
    const auto len = r.u16();
    const auto lang = r.u16();
    // The language must be present but is not kept. Because has() has already confirmed the
    // length, bytes() can be dereferenced directly; only the first text in the box is read.
    if (len && lang && r.has(*len)) {
        MetadataItem item = makeItem(keys::KeySpaceQuickTimeUserData, box.type, utf8(*r.bytes(*len)));
        out.append(item);
        return;
    }
    if (box.payload.mid(4, 4) == "data") {
        readIlstEntry(box, keys::KeySpaceQuickTimeUserData, box.type, out);
    }
}

void readUdta(const Box &udta, MetadataItems &out)
{
    for (const Box &c : udta.children) {
        if (c.type == "meta") {
            // Compared as an unsigned byte, since a signed char would hold 0xA9 as a negative
            // number and never match.
            readMeta(c, out);
        } else if (!c.type.isEmpty() && quint8(c.type[0]) == 0xA9) {
            readUserDataText(c, out);
        } else if (langTextBoxes().contains(c.type)) {
            if (c.payload.size() >= 6)
                out.append(makeItem(keys::KeySpaceISOUserData, c.type, langText(c.payload)));
        } else if (c.type == "loci") {
            const QString iso = lociToIso6709(c.payload);
            if (!iso.isEmpty())
                out.append(makeItem(keys::KeySpaceISOUserData, c.type, iso));
        } else if (c.type == "kywd") {
            out.append(makeItem(keys::KeySpaceISOUserData, c.type, keywords3gp(c.payload)));
        } else if (c.type == "yrrc") {
            // The year is a 16-bit number right after version and flags; there is no language
            // field in between.
            Reader r(c.payload, 4);
            if (const auto year = r.u16())
                out.append(makeItem(keys::KeySpaceISOUserData, c.type, qint64(*year)));
        } else if (c.type == "date") {
            // Removing leading zeros passes over version and flags when they are there, and leaves
            // a payload that starts directly with the text as it is.
            QByteArray b = c.payload;
            while (b.startsWith('\0'))
                b.remove(0, 1);
            out.append(makeItem(keys::KeySpaceISOUserData, c.type, utf8(b)));
        }
    }
}

// The cast to a signed type keeps southern and western positions negative: 0xFF858000 becomes
// -8028160, and divided by 65536 that is -122.5.
double fixed1616(quint32 v)
{
    return double(qint32(v)) / 65536.0;
}

} // namespace

QString lociToIso6709(const QByteArray &payload)
{
    // After version, flags and language comes a place name of unknown length, which must be passed
    // to reach the role byte and the coordinates. A shorter payload leaves rest empty, and the
    // result is then empty too.
    Reader r(payload, 6);
    QByteArray rest = r.rest();
    qsizetype pos = 0;
    if (rest.startsWith("\xFE\xFF")) {
        pos = 2;
        while (pos + 1 < rest.size() && !(rest[pos] == 0 && rest[pos + 1] == 0))
            pos += 2;
        // Passes the two-byte end mark. If there was none, this lands at or past the end; the
        // reader below clamps it and skip fails.
        pos += 2;
    } else {
        const qsizetype nul = rest.indexOf('\0');
        if (nul < 0)
            return {};
        pos = nul + 1;
    }
    Reader f(rest, pos);
    if (!f.skip(1)) // role
        return {};
    // Longitude is stored before latitude, while the text puts latitude first, so the order is
    // swapped when formatting.
    const auto lon = f.u32();
    const auto lat = f.u32();
    const auto alt = f.u32();
    if (!lon || !lat || !alt)
        return {};
    // The widths count sign and point and pad with zeros: a latitude of 5.5 becomes "+05.5000" and
    // an altitude of 10 becomes "+010.000".
    return QString::asprintf("%+08.4f%+09.4f%+08.3f/", fixed1616(*lat), fixed1616(*lon), fixed1616(*alt));
}

// Looks only at direct children of the moov, so metadata inside a trak is not collected.
MetadataItems itemsFromMoov(const Box &moov)
{
    MetadataItems items;
    for (const Box &c : moov.children) {
        if (c.type == "udta")
            readUdta(c, items);
        else if (c.type == "meta")
            readMeta(c, items);
    }
    return items;
}

namespace {

files::Result<Box> readMoov(const QString &path)
{
    auto fail = [](const QString &why) { return files::Failure{why}; };
    QFile file;
    if (const files::Result<void> opened = files::openRegularFile(file, path); !opened)
        return fail(QStringLiteral("cannot open %1: %2").arg(path, opened.error()));
    // A file cut off after its moov (a test file, an interrupted copy) still has readable metadata.
    bool cutOff = false;
    const auto boxes = scanTopLevel(file, &cutOff);
    if (!boxes)
        return fail(QStringLiteral("box sizes do not fit the file"));
    // The first moov decides the result: if it can't be used, the function fails without trying a
    // later one.
    for (const BoxHeader &h : *boxes) {
        if (h.type != "moov")
            continue;
        if (h.offset + h.size > file.size())
            return fail(QStringLiteral("moov cut off"));
        if (h.size > MaxMoovSize)
            return fail(QStringLiteral("moov too large"));
        file.seek(h.offset + h.headerSize);
        const QByteArray payload = file.read(h.size - h.headerSize);
        if (payload.size() != h.size - h.headerSize)
            return fail(QStringLiteral("moov cut off"));
        auto moov = parseBox("moov", payload);
        if (!moov)
            return fail(QStringLiteral("moov boxes do not fit together"));
        return *std::move(moov);
    }
    return fail(QStringLiteral("no moov box"));
}

} // namespace

files::Result<MetadataItems> readItems(const QString &path)
{
    const auto moov = readMoov(path);
    if (!moov)
        return files::Failure{moov.error()};
    return itemsFromMoov(*moov);
}

std::optional<QDateTime> movieCreationTime(const QString &path)
{
    const auto moov = readMoov(path);
    const Box *mvhd = moov ? moov->child("mvhd") : nullptr;
    if (!mvhd)
        return std::nullopt;
    Reader r(mvhd->payload);
    const auto version = r.u8();
    if (!version || !r.skip(3))
        return std::nullopt;
    std::optional<quint64> seconds;
    // Version 1 stores the time in 64 bits, while other versions are read as 32.
    if (*version == 1)
        seconds = r.u64();
    else if (const auto s32 = r.u32())
        seconds = *s32;
    // 0 is "not set"; the count is of seconds since 1904 in UTC.
    constexpr qint64 From1904To1970 = 2082844800;
    // The upper bound keeps the cast to qint64 in range. A count of 2082848400 less the offset
    // leaves 3600, one hour into 1970; smaller counts than the offset give dates before 1970.
    if (!seconds || *seconds == 0 || *seconds > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(*seconds) - From1904To1970, Qt::UTC);
}

} // namespace mediaasset::mp4
