/*
 * Turns metadata items into MP4 and QuickTime boxes and puts them into the moov of a copied file.
 * buildMetadataBoxes sorts the items by target key space into iTunes ilst entries, QuickTime mdta
 * keys and user-data boxes, while dataAtom and userDataBox encode the values. rewriteMetadata
 * parses the existing moov, swaps its old metadata for the built boxes and serialises it. If media
 * follows the moov, shiftChunkOffsets has to correct the chunk tables before the result goes to
 * writeWithRangeReplaced. Items that cannot be expressed are reported by identifier and do not
 * fail the rewrite.
 */
#include "platform/mediaasset/CommonKeys.h"
#include "platform/files/RegularFile.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/Mp4Metadata.h"
#include "platform/mediaasset/RangeReplace.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mediaasset::mp4 {

namespace {

constexpr qint64 MaxMoovSize = 256 * 1024 * 1024;
constexpr quint16 LanguageUnd = 0x55C4; // "und" packed as three 5-bit letters

QByteArray fullBoxHeader()
{
    return QByteArray(4, '\0');
}

// The signature picks the type indicator: 13 for JPEG, 14 for PNG, 27 for BMP, and 0 for other
// bytes. The data itself passes through unchanged.
QByteArray imageTypeBytes(const QByteArray &b, quint32 *type)
{
    if (b.startsWith("\xFF\xD8"))
        *type = 13;
    else if (b.startsWith("\x89PNG"))
        *type = 14;
    else if (b.startsWith("BM"))
        *type = 27;
    else
        *type = 0;
    return b;
}

// Ignores what follows the digits, so "12abc" gives 12. Text without leading digits, including
// "-3", gives 0, as does a number too large for 64 bits.
qint64 leadingInteger(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// "7" or "7/10" into the eight (track) or six (disc) bytes of the pair atoms.
QByteArray numberPairPayload(const QVariant &value, bool disc)
{
    const QString text = value.toString();
    const qint64 n = leadingInteger(text.section(QLatin1Char('/'), 0, 0));
    const qint64 total = text.contains(QLatin1Char('/')) ? leadingInteger(text.section(QLatin1Char('/'), 1)) : 0;
    QByteArray out;
    putU16(out, 0);
    // "7/10" becomes 00 00 00 07 00 0A for a disc, with 00 00 appended for a track. A missing
    // total is written as 0, and a number above 65535 is clamped so that it does not wrap in its
    // 16 bits.
    putU16(out, quint16(std::clamp<qint64>(n, 0, 0xFFFF)));
    putU16(out, quint16(std::clamp<qint64>(total, 0, 0xFFFF)));
    if (!disc)
        putU16(out, 0);
    return out;
}

// The type indicator and payload of a data atom for a value.
QByteArray dataAtom(const QByteArray &atom, const MetadataItem &item)
{
    quint32 type = 1;
    QByteArray value;
    const QVariant &v = item.value;
    if (atom == "trkn" || atom == "disk") {
        type = 0;
        value = numberPairPayload(v, atom == "disk");
    } else if (v.typeId() == QMetaType::QByteArray) {
        value = imageTypeBytes(v.toByteArray(), &type);
    } else if (v.typeId() == QMetaType::QVariantMap) {
        value = imageTypeBytes(item.dataValue(), &type);
    } else if (v.typeId() == QMetaType::Double) {
        type = 24;
        const double d = v.toDouble();
        quint64 bits;
        // Copies the bit pattern of the double; a cast to an integer would convert the number
        // instead.
        memcpy(&bits, &d, 8);
        putU64(value, bits);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt
               || v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::Bool) {
        const qint64 n = v.toLongLong();
        if (atom == "gnre" || atom == "tmpo") {
            type = atom == "gnre" ? 0 : 21;
            putU16(value, quint16(n));
        } else if (n >= -128 && n <= 127 && item.keySpace != keys::KeySpaceQuickTimeMetadata) {
            // Outside the QuickTime metadata key space an integer from -128 to 127 takes one byte:
            // 5 is written as 05, while 200 takes eight bytes. The key space tested is the
            // target's, which buildMetadataBoxes stores in the item.
            type = 21;
            value += char(n);
        } else {
            type = 21;
            putU64(value, quint64(n));
        }
    } else {
        value = v.toString().toUtf8();
    }
    // Raw data keeps the payload chosen above; only the type indicator is overridden.
    if (item.dataType == keys::DataTypeRawData)
        type = 0;
    QByteArray payload;
    putU32(payload, type);
    putU32(payload, 0); // locale: default
    return serialize(makeBox("data", payload + value));
}

QByteArray textPayload3gp(const QString &text)
{
    QByteArray p = fullBoxHeader();
    putU16(p, LanguageUnd);
    return p + text.toUtf8() + '\0';
}

// Words are split at commas and trimmed, and blank ones are dropped. After the header and
// language, "a, bc" becomes the count 02, then 01 'a' and 02 'b' 'c'. Count and lengths are single
// bytes, hence the two limits of 255.
QByteArray keywordsPayload(const QString &text)
{
    QList<QByteArray> words;
    for (const QString &w : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QByteArray b = w.trimmed().toUtf8().left(255);
        if (!b.isEmpty())
            words << b;
    }
    while (words.size() > 255)
        words.removeLast();
    QByteArray p = fullBoxHeader();
    putU16(p, LanguageUnd);
    p += char(words.size());
    for (const QByteArray &w : words)
        p += char(w.size()) + w;
    return p;
}

// Signed 16.16 fixed point: 1.5 becomes 98304 (0x00018000) and -0.5 becomes 0xFFFF8000. The bounds
// are applied while the value is still a double, because converting an out-of-range double to an
// integer is undefined.
quint32 toFixed1616(double v)
{
    const double scaled = std::round(v * 65536.0);
    return quint32(qint32(qBound<double>(std::numeric_limits<qint32>::min(), scaled, std::numeric_limits<qint32>::max())));
}

// A moov/udta box for a QuickTime user-data (udta) or 3GPP/ISO (uiso) item.
std::optional<Box> userDataBox(const QByteArray &key, const MetadataItem &item, const QString &keySpace)
{
    // The entry has a four-byte type and a 16-bit text length. What does not fit gives nullopt,
    // and buildMetadataBoxes then lists the item as dropped.
    if (keySpace == keys::KeySpaceQuickTimeUserData) {
        if (key.size() != 4)
            return std::nullopt;
        const QByteArray text = item.value.typeId() == QMetaType::QByteArray ? item.value.toByteArray()
                                                                               : item.stringValue().toUtf8();
        if (text.size() > 0xFFFF)
            return std::nullopt;
        QByteArray p;
        putU16(p, quint16(text.size()));
        putU16(p, LanguageUnd);
        return makeBox(key, p + text);
    }
    static const QList<QByteArray> langText{"titl", "dscp", "cprt", "perf", "auth", "gnre", "albm"};
    if (langText.contains(key))
        return makeBox(key, textPayload3gp(item.stringValue()));
    if (key == "kywd")
        return makeBox(key, keywordsPayload(item.stringValue()));
    // Unlike the neighbouring keys, date is written as bare text, without version, flags or
    // language.
    if (key == "date")
        return makeBox(key, item.stringValue().toUtf8());
    // Only the leading digits count, so "2019-05-01" is stored as 2019.
    if (key == "yrrc") {
        QByteArray p = fullBoxHeader();
        putU16(p, quint16(std::clamp<qint64>(leadingInteger(item.stringValue()), 0, 0xFFFF)));
        return makeBox(key, p);
    }
    if (key == "loci") {
        const QByteArray p = iso6709ToLoci(item.stringValue());
        if (p.isEmpty())
            return std::nullopt;
        return makeBox(key, p);
    }
    return std::nullopt;
}

// The last dot divides the key: "a.b.c" gives the mean "a.b" and the name "c". A key with no dot,
// or only one at its very start, is the name as a whole under the default mean.
Box freeformEntry(const QByteArray &key, const MetadataItem &item)
{
    const qsizetype dot = key.lastIndexOf('.');
    const QByteArray mean = dot > 0 ? key.left(dot) : QByteArray("com.apple.iTunes");
    const QByteArray name = dot > 0 ? key.mid(dot + 1) : key;
    QByteArray body = serialize(makeBox("mean", fullBoxHeader() + mean));
    body += serialize(makeBox("name", fullBoxHeader() + name));
    body += dataAtom("----", item);
    return makeBox("----", body);
}

Box hdlrBox(const QByteArray &handler)
{
    QByteArray p = fullBoxHeader();
    putU32(p, 0);
    p += handler;
    p += QByteArray(12, '\0');
    p += '\0';
    return makeBox("hdlr", p);
}

// Decides which old udta children rewriteMetadata discards. They go even when no new item replaces
// them, which is how a deleted item disappears from the file.
bool isMetadataUdtaChild(const QByteArray &type)
{
    static const QList<QByteArray> types{"meta", "titl", "dscp", "cprt", "perf", "auth", "gnre", "albm",
                                         "loci", "kywd", "yrrc", "date"};
    // The cast matters where char is signed: the byte 0xA9 would then compare as -87 and never
    // match.
    return types.contains(type) || (!type.isEmpty() && quint8(type[0]) == 0xA9);
}

// Moves every chunk offset of the tracks by delta (the moov before the media grew or shrank).
bool shiftChunkOffsets(Box &box, qint64 delta)
{
    // A table keeps its length here, so the moov's serialised size, and the delta derived from it,
    // still hold afterwards. A false result can leave earlier tables already moved, so the tree
    // must then be discarded.
    if (box.type == "stco" || box.type == "co64") {
        const bool wide = box.type == "co64";
        Reader r(box.payload, 4);
        const auto count = r.u32();
        // Checking the count against the bytes left, with a 64-bit product, ensures that the
        // unchecked reads in the loop find their data.
        if (!count || quint64(*count) * (wide ? 8 : 4) > quint64(r.remaining()))
            return false;
        QByteArray out = box.payload.left(8);
        for (quint32 i = 0; i < *count; ++i) {
            const qint64 offset = wide ? qint64(*r.u64()) : qint64(*r.u32());
            const qint64 moved = offset + delta;
            // A 32-bit table is not widened to co64, as that would change the moov's size: offset
            // 4294967000 plus 500 exceeds 4294967295 and fails.
            if (moved < 0 || (!wide && moved > qint64(std::numeric_limits<quint32>::max())))
                return false;
            if (wide)
                putU64(out, quint64(moved));
            else
                putU32(out, quint32(moved));
        }
        out += r.rest();
        box.payload = out;
        return true;
    }
    for (Box &c : box.children)
        if (!shiftChunkOffsets(c, delta))
            return false;
    return true;
}

} // namespace

QByteArray iso6709ToLoci(const QString &text)
{
    // The first three signed numbers are taken as latitude, longitude and altitude. Fewer than two
    // give an empty result, for which userDataBox makes no box; a missing altitude is 0.
    static const QRegularExpression re(QStringLiteral("([+-])(\\d+(?:\\.\\d*)?)"));
    QList<double> numbers;
    auto it = re.globalMatch(text);
    while (it.hasNext() && numbers.size() < 3) {
        const auto m = it.next();
        const double v = m.captured(2).toDouble();
        numbers << (m.captured(1) == QLatin1String("-") ? -v : v);
    }
    if (numbers.size() < 2)
        return {};
    QByteArray p = fullBoxHeader();
    putU16(p, LanguageUnd);
    p += '\0'; // no place name
    p += '\0'; // role: shooting location
    // Longitude goes before latitude: "+10.5-020.25/" writes -1327104 (-20.25 times 65536), then
    // 688128, then 0.
    putU32(p, toFixed1616(numbers[1]));
    putU32(p, toFixed1616(numbers[0]));
    putU32(p, toFixed1616(numbers.value(2, 0.0)));
    p += QByteArray("earth") + '\0';
    p += '\0'; // no notes
    return p;
}

MetadataBoxes buildMetadataBoxes(const MetadataItems &items, Container container)
{
    MetadataBoxes result;
    // An atom is written for the first identifier that maps to it; a later item of the same
    // identifier adds a value, one of another identifier (common/title after itsk/%A9nam) is dropped.
    QHash<QString, QString> ownerOfTarget;
    QList<QByteArray> ilstOrder;
    QHash<QByteArray, QList<MetadataItem>> ilstValues;
    QList<QByteArray> mdtaKeys;
    QList<QPair<int, MetadataItem>> mdtaValues;
    QList<Box> udtaBoxes;

    for (const MetadataItem &item : items) {
        const QString identifier = effectiveIdentifier(item);
        const QString target = isoIdentifierFor(identifier, container);
        QString keySpace;
        QByteArray key;
        if (target.isEmpty() || !splitIdentifier(target, &keySpace, &key) || key.isEmpty()) {
            result.dropped << identifier;
            continue;
        }
        const auto owner = ownerOfTarget.constFind(target);
        if (owner != ownerOfTarget.constEnd() && *owner != identifier) {
            result.dropped << identifier;
            continue;
        }
        ownerOfTarget.insert(target, identifier);
        MetadataItem written = item;
        written.keySpace = keySpace;
        if (keySpace == keys::KeySpaceiTunes || keySpace == QLatin1String("itlk")) {
            // The prefix keeps freeform keys apart from four-byte iTunes keys: "a.b" gets the slot
            // "----a.b", and the prefix is cut off again below.
            const QByteArray slot = keySpace == keys::KeySpaceiTunes ? key : "----" + key;
            if (keySpace == keys::KeySpaceiTunes && key.size() != 4) {
                result.dropped << identifier;
                continue;
            }
            if (!ilstValues.contains(slot))
                ilstOrder << slot;
            ilstValues[slot] << written;
        } else if (keySpace == keys::KeySpaceQuickTimeMetadata) {
            // Items with the same key share one entry in the key list. The index stored with each
            // value counts from 1, because the ilst entries refer to keys that way.
            qsizetype index = mdtaKeys.indexOf(key);
            if (index < 0) {
                mdtaKeys << key;
                index = mdtaKeys.size() - 1;
            }
            mdtaValues.append({int(index) + 1, written});
        } else if (const auto box = userDataBox(key, written, keySpace)) {
            udtaBoxes << *box;
        } else {
            result.dropped << identifier;
        }
    }

    if (!ilstOrder.isEmpty()) {
        QList<Box> entries;
        for (const QByteArray &slot : ilstOrder) {
            const QList<MetadataItem> &values = ilstValues[slot];
            // Each freeform value gets a box of its own, while the values of an ordinary slot
            // become data atoms inside one box.
            if (slot.startsWith("----") && slot.size() > 4) {
                for (const MetadataItem &v : values)
                    entries << freeformEntry(slot.mid(4), v);
                continue;
            }
            QByteArray body;
            for (const MetadataItem &v : values)
                body += dataAtom(slot, v);
            entries << makeBox(slot, body);
        }
        udtaBoxes.prepend(makeContainer("meta", {hdlrBox("mdir"), makeContainer("ilst", entries)}, fullBoxHeader()));
    }
    if (!udtaBoxes.isEmpty())
        result.udta = makeContainer("udta", udtaBoxes);
    if (!mdtaKeys.isEmpty()) {
        QByteArray keysPayload = fullBoxHeader();
        putU32(keysPayload, quint32(mdtaKeys.size()));
        for (const QByteArray &k : mdtaKeys) {
            // The entry size counts its own four bytes and the four of the namespace, so a 10-byte
            // key gives 18.
            putU32(keysPayload, quint32(k.size() + 8));
            keysPayload += "mdta" + k;
        }
        QList<Box> entries;
        for (const auto &[index, v] : mdtaValues) {
            // The box type here is the key's number: index 1 is written as 00 00 00 01.
            QByteArray type;
            putU32(type, quint32(index));
            entries << makeBox(type, dataAtom("mdta", v));
        }
        // In the moov itself, meta is the QuickTime container without version and flags.
        result.mdtaMeta = makeContainer("meta", {hdlrBox("mdta"), makeBox("keys", keysPayload), makeContainer("ilst", entries)});
    }
    return result;
}

files::Result<QStringList> rewriteMetadata(const QString &source, const QString &output, const MetadataItems &items,
                                           Container container)
{
    QFile in;
    if (const files::Result<void> opened = files::openRegularFile(in, source); !opened)
        return files::Failure{QStringLiteral("cannot open %1: %2").arg(source, opened.error())};
    const auto boxes = scanTopLevel(in);
    if (!boxes)
        return files::Failure{QStringLiteral("box sizes do not fit the file")};
    const BoxHeader *moovHeader = nullptr;
    bool mediaAfterMoov = false;
    // Media behind the first moov moves when the moov changes size; media in front of it keeps its
    // place in the file.
    for (const BoxHeader &h : *boxes) {
        if (h.type == "moov" && !moovHeader)
            moovHeader = &h;
        else if (moovHeader && (h.type == "mdat" || h.type == "moof"))
            mediaAfterMoov = true;
    }
    if (!moovHeader || moovHeader->size > MaxMoovSize)
        return files::Failure{QStringLiteral("no usable moov box")};
    in.seek(moovHeader->offset + moovHeader->headerSize);
    const QByteArray payload = in.read(moovHeader->size - moovHeader->headerSize);
    auto moov = parseBox("moov", payload);
    // A payload shorter than the header promised means the read was cut off, and is refused like a
    // moov that does not parse.
    if (!moov || payload.size() != moovHeader->size - moovHeader->headerSize)
        return files::Failure{QStringLiteral("moov boxes do not fit together")};

    MetadataBoxes built = buildMetadataBoxes(items, container);
    QList<Box> children;
    for (Box &c : moov->children) {
        if (c.type == "meta")
            continue;
        if (c.type == "udta") {
            // Keep what carries no items (hint info, vendor boxes) beside the new ones.
            for (const Box &u : c.children) {
                if (isMetadataUdtaChild(u.type))
                    continue;
                // Kept boxes need a udta even when the new items produced none.
                if (!built.udta)
                    built.udta = makeContainer("udta", {});
                built.udta->children << u;
            }
            continue;
        }
        children << c;
    }
    if (built.udta)
        children << *built.udta;
    if (built.mdtaMeta)
        children << *built.mdtaMeta;
    moov->children = children;

    QByteArray newMoov = serialize(*moov);
    if (mediaAfterMoov) {
        // Chunk offsets count from the start of the file. With an old moov of 5000 bytes, header
        // included, and a new one of 5200, the offsets have to grow by 200.
        const qint64 delta = newMoov.size() - moovHeader->size;
        if (delta != 0) {
            if (!shiftChunkOffsets(*moov, delta))
                return files::Failure{QStringLiteral("chunk offsets cannot be moved")};
            // The shift changed the tree, not the bytes already serialised. The length stays the
            // same, so one more pass is enough.
            newMoov = serialize(*moov);
        }
    }

    // The media data around the movie box is copied by the kernel, never held in memory. The
    // output replaces its source only when the caller chose that (its own folder).
    const QString failed = writeWithRangeReplaced(in, source, output, moovHeader->offset,
                                                  moovHeader->offset + moovHeader->size, newMoov, false);
    if (!failed.isEmpty())
        return files::Failure{failed};
    return built.dropped;
}

} // namespace mediaasset::mp4
