/*
 * Works out what changed between two states of an image's metadata and expresses it as new JPEG
 * segments or as TIFF entry edits, leaving the rest of the bytes alone. exifEditsBetween compares
 * the EXIF; the block readers hand out what the file stores; xmpPacketFor and
 * photoshopBlockWithIptc build new blocks; spliceJpeg sets such blocks among the untouched
 * segments, and addTiffXmpAndIptc turns them into IFD0 entries. An absent optional and an empty
 * block mean different things here and must not be mixed up. No state is kept between calls, but
 * the XMP toolkit inside Exiv2 does keep some.
 */
#include "platform/imageio/MetadataSplice.h"

#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/IptcBlock.h"
#include "platform/imageio/LibraryInit.h"
#include "platform/imageio/PhotoshopResources.h"

#include <QCryptographicHash>

#include <QMap>

#include <algorithm>
#include <map>
#include <regex>

namespace imageio::internal {

namespace {

enum class Where { Ifd0, Exif, Gps, Interop, Thumbnail, Maker, Other };

// Sorts a datum by its Exiv2 group name. The tag matters only in Photo, where the undecoded maker
// note (0x927c) counts as Maker together with the decoded maker groups, so they are judged as one.
Where whereOf(const Exiv2::Exifdatum &d)
{
    const std::string g = d.groupName();
    if (g == "Image")
        return Where::Ifd0;
    if (g == "Photo")
        return d.tag() == 0x927c ? Where::Maker : Where::Exif;
    if (g == "GPSInfo")
        return Where::Gps;
    if (g == "Iop")
        return Where::Interop;
    if (g == "Thumbnail")
        return Where::Thumbnail;
    if (g == "MakerNote" || Exiv2::ExifTags::isMakerGroup(g))
        return Where::Maker;
    return Where::Other;
}

// Entries whose value is the offset of another directory. They say where something lies, not what
// it says, so entriesOf leaves them out and a moved directory does not look like an edit.
bool isPointer(Where w, quint16 tag)
{
    return (w == Where::Ifd0 && (tag == 0x8769 || tag == 0x8825)) || (w == Where::Exif && tag == 0xa005);
}

QByteArray valueBytes(const Exiv2::Exifdatum &d, Exiv2::ByteOrder order)
{
    QByteArray out(qsizetype(d.size()), '\0');
    if (!out.isEmpty())
        d.copy(reinterpret_cast<Exiv2::byte *>(out.data()), order);
    return out;
}

struct Value
{
    quint16 type = 0;
    quint32 count = 0;
    QByteArray data;
    // Equality is on the stored form: 1 as SHORT and 1 as LONG differ, so a change of type alone
    // becomes an edit.
    bool operator==(const Value &o) const { return type == o.type && count == o.count && data == o.data; }
};

using Entries = QMap<std::pair<int, quint16>, Value>; // (where, tag) → value

// Collects the entries of the four editable directories and only flags the three groups that are
// not edited entry by entry. The flags are set but not cleared, so the caller starts them at
// false.
Entries entriesOf(const Exiv2::ExifData &exif, Exiv2::ByteOrder order, bool *other, bool *maker, bool *thumbnail)
{
    Entries out;
    for (const Exiv2::Exifdatum &d : exif) {
        const Where w = whereOf(d);
        if (w == Where::Other) {
            *other = true;
            continue;
        }
        if (w == Where::Maker) {
            *maker = true;
            continue;
        }
        if (w == Where::Thumbnail) {
            *thumbnail = true;
            continue;
        }
        if (isPointer(w, d.tag()))
            continue;
        out.insert({int(w), d.tag()}, Value{quint16(d.typeId()), quint32(d.count()), valueBytes(d, order)});
    }
    return out;
}

// A fingerprint of the maker-note and other datums, to see whether anything there changed.
QByteArray fingerprint(const Exiv2::ExifData &exif, Exiv2::ByteOrder order, bool makerOnly)
{
    QByteArray out;
    for (const Exiv2::Exifdatum &d : exif) {
        const Where w = whereOf(d);
        if (makerOnly ? w != Where::Maker : w != Where::Other)
            continue;
        out += QByteArray::fromStdString(d.key()) + '\0' + QByteArray::number(d.typeId()) + '\0'
               + valueBytes(d, order) + '\0';
    }
    return out;
}

// Turns the number used in the map key back into the directory of the edit. entriesOf lets only
// four places through, so the default is reached by Ifd0 alone.
ExifIfd ifdOf(int where)
{
    switch (Where(where)) {
    case Where::Exif:
        return ExifIfd::Exif;
    case Where::Gps:
        return ExifIfd::Gps;
    case Where::Interop:
        return ExifIfd::Interop;
    default:
        return ExifIfd::Ifd0;
    }
}

uint be16(const QByteArray &b, qsizetype at)
{
    return (uint(uchar(b[at])) << 8) | uchar(b[at + 1]);
}

struct Segment
{
    uchar marker = 0;
    qsizetype offset = 0;
    qsizetype length = 0; // total, marker included
    QByteArray payloadStart;
};

enum class Family { Exif, Xmp, Iptc, Jfif, Other };

// Segments from SOI up to (not including) the first SOS; none unless well formed.
std::optional<QList<Segment>> segmentsBeforeScan(const QByteArray &b, qsizetype *scanAt)
{
    if (b.size() < 4 || uchar(b[0]) != 0xFF || uchar(b[1]) != 0xD8)
        return std::nullopt;
    QList<Segment> out;
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (uchar(b[at]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(b[at + 1]);
        // Any number of 0xFF fill bytes may stand before a marker, so move on by one and look
        // again.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xDA) {
            *scanAt = at;
            return out;
        }
        // SOI, EOI, the restart markers and TEM carry no length, so the two bytes after them would
        // be misread as one; none is accepted before the scan.
        if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return std::nullopt;
        const uint len = be16(b, at + 2);
        // The length counts its own two bytes, so less than 2 is impossible, and the segment must
        // end inside b. A length of 16 makes a total of 18 with the marker.
        if (len < 2 || at + 2 + qsizetype(len) > b.size())
            return std::nullopt;
        // Forty bytes are enough for the signatures familyOf compares, the longest of which has
        // 34.
        out.append({marker, at, qsizetype(len) + 2, b.mid(at + 4, qMin<qsizetype>(len - 2, 40))});
        at += qsizetype(len) + 2;
    }
    return std::nullopt;
}

// Extended XMP segments count as Xmp too, so replacing the packet also takes out the old extension
// parts. Iptc stands for the whole Photoshop block, not just its IPTC resource.
Family familyOf(const Segment &s)
{
    if (s.marker == 0xE1 && s.payloadStart.startsWith(QByteArray("Exif\0", 5)))
        return Family::Exif;
    if (s.marker == 0xE1
        && (s.payloadStart.startsWith("http://ns.adobe.com/xap/1.0/")
            || s.payloadStart.startsWith("http://ns.adobe.com/xmp/extension/")))
        return Family::Xmp;
    if (s.marker == 0xED && s.payloadStart.startsWith("Photoshop 3.0"))
        return Family::Iptc;
    if (s.marker == 0xE0 && s.payloadStart.startsWith(QByteArray("JFIF\0", 5)))
        return Family::Jfif;
    return Family::Other;
}

// payload may hold at most 65533 bytes, as the 16-bit length includes itself; spliceJpeg checks or
// splits before calling. A payload of 300 bytes gives 302, written as 01 2e.
QByteArray segmentBytes(uchar marker, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(0xFF)).append(char(marker));
    const qsizetype len = payload.size() + 2;
    out.append(char(len >> 8)).append(char(len & 0xff));
    return out + payload;
}

QByteArray put16(quint32 v, bool big)
{
    QByteArray o(2, '\0');
    o[big ? 0 : 1] = char(v >> 8);
    o[big ? 1 : 0] = char(v);
    return o;
}

QByteArray put32(quint32 v, bool big)
{
    return big ? put16(v >> 16, true) + put16(v & 0xffff, true) : put16(v & 0xffff, false) + put16(v >> 16, false);
}

QByteArray md5Of(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

TiffEntryEdit entry(quint16 tag, quint16 type, quint32 count, const QByteArray &data)
{
    TiffEntryEdit e;
    e.tag = tag;
    e.type = type;
    e.count = count;
    e.data = data;
    return e;
}

} // namespace

// An empty optional means that the difference cannot be expressed as entry edits; that is not the
// same as edits without entries, which come out when no entry differs.
std::optional<ExifEdits> exifEditsBetween(const Exiv2::ExifData &before, const Exiv2::ExifData &after,
                                          Exiv2::ByteOrder order)
{
    if (fingerprint(before, order, false) != fingerprint(after, order, false))
        return std::nullopt; // something outside the four directories changed
    bool otherB = false, makerB = false, thumbB = false, otherA = false, makerA = false, thumbA = false;
    const Entries b = entriesOf(before, order, &otherB, &makerB, &thumbB);
    const Entries a = entriesOf(after, order, &otherA, &makerA, &thumbA);
    ExifEdits edits;
    // A maker note that is new in after also ends here, since its fingerprint differs from the
    // empty one.
    if (makerA && fingerprint(before, order, true) != fingerprint(after, order, true))
        return std::nullopt; // maker notes are kept or removed whole, never edited
    if (makerB && !makerA) {
        TiffEntryEdit e;
        e.tag = 0x927c;
        e.remove = true;
        edits.entries[ExifIfd::Exif].append(e);
    }
    // A thumbnail that goes takes IFD1 with it; one that appears cannot be written this way.
    if (thumbB && !thumbA)
        edits.dropIfd1 = true;
    else if (thumbB != thumbA)
        return std::nullopt;
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        if (!a.contains(it.key())) {
            TiffEntryEdit e;
            e.tag = it.key().second;
            e.remove = true;
            edits.entries[ifdOf(it.key().first)].append(e);
        }
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto old = b.find(it.key());
        // Equal entries get no edit, so their stored bytes stay; new tags and changed values both
        // go on.
        if (old != b.end() && *old == *it)
            continue;
        // TIFF field types run from 1 (BYTE) to 13 (IFD). For a type outside that range or a value
        // without elements, all the edits are given up rather than applied in part.
        if (it->type < 1 || it->type > 13 || it->count == 0)
            return std::nullopt;
        edits.entries[ifdOf(it.key().first)].append(entry(it.key().second, it->type, it->count, it->data));
    }
    return edits;
}

bool sameIptc(const Exiv2::IptcData &a, const Exiv2::IptcData &b)
{
    if (a.size() != b.size())
        return false;
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end(); ++i, ++j) {
        if (i->key() != j->key() || i->toString() != j->toString())
            return false;
    }
    return true;
}

// The type is compared as well, because a bag and a seq with the same items have the same text.
bool sameXmp(const Exiv2::XmpData &a, const Exiv2::XmpData &b)
{
    if (a.count() != b.count())
        return false;
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end(); ++i, ++j) {
        if (i->key() != j->key() || i->typeId() != j->typeId() || i->toString() != j->toString())
            return false;
    }
    return true;
}

std::optional<QByteArray> jpegExifBlock(const QByteArray &jpeg)
{
    qsizetype scanAt = 0;
    const auto segments = segmentsBeforeScan(jpeg, &scanAt);
    if (!segments)
        return std::nullopt;
    // The first EXIF segment counts. Its TIFF data starts 10 bytes in: marker 2, length 2, then
    // Exif and two zeros 6.
    for (const Segment &s : *segments)
        if (familyOf(s) == Family::Exif)
            return jpeg.mid(s.offset + 10, s.length - 10);
    return std::nullopt;
}

// The first entry is the GPS version 2.3.0.0. For a TIFF a processing method is added: an
// eight-byte character code, ASCII padded with zeros, then the six letters MANUAL, 14 bytes in
// all.
QList<TiffEntryEdit> newGpsIfdEntries(bool tiff)
{
    QList<TiffEntryEdit> out{entry(0x0000, 1, 4, QByteArray("\2\3\0\0", 4))};
    if (tiff)
        out << entry(0x001b, 7, 14, QByteArray("ASCII\0\0\0MANUAL", 14));
    return out;
}

// The two version values are four characters without a closing zero, the same in either byte
// order; only the SHORT of the colour space needs big, and its 0xffff stands for uncalibrated.
QList<TiffEntryEdit> newExifIfdEntries(bool big)
{
    return {entry(0x9000, 7, 4, "0232"), entry(0xa000, 7, 4, "0100"), entry(0xa001, 3, 1, put16(0xffff, big))};
}

// Gathers the starting entries for new directories from what the JPEG itself says: density from
// JFIF, components and size from the frame header. Without a usable JFIF density the initial 72 by
// 72 dots per inch stay.
ExifEdits jpegExifDefaults(const QByteArray &jpeg, bool big)
{
    ExifEdits d;
    const auto layout = scanJpeg(jpeg);
    const auto rational = [big](quint32 n) { return put32(n, big) + put32(1, big); };
    int unit = 2, x = 72, y = 72;
    if (layout && layout->hasJfif && layout->densityUnit != 0 && layout->xDensity > 0 && layout->yDensity > 0) {
        // JFIF writes 1 for dots per inch and 2 for dots per centimetre, EXIF 2 and 3: a density
        // of 118 with unit 2 is stored as 118/1 with unit 3. Unit 0 gives only an aspect ratio and
        // was excluded above.
        unit = layout->densityUnit == 1 ? 2 : 3;
        x = layout->xDensity;
        y = layout->yDensity;
    }
    d.whenCreated[ExifIfd::Ifd0] = {entry(0x011a, 5, 1, rational(x)), entry(0x011b, 5, 1, rational(y)),
                                    entry(0x0128, 3, 1, put16(unit, big)), entry(0x0213, 3, 1, put16(1, big))};
    QList<TiffEntryEdit> exif = newExifIfdEntries(big);
    // One component is luminance alone; otherwise Y, Cb and Cr are listed, also when the scan gave
    // no layout.
    const QByteArray components = layout && layout->components == 1 ? QByteArray("\1\0\0\0", 4)
                                                                     : QByteArray("\1\2\3\0", 4);
    exif << entry(0x9101, 7, 4, components);
    // The picture's size from the frame header.
    qsizetype scanAt = 0;
    if (const auto segments = segmentsBeforeScan(jpeg, &scanAt)) {
        for (const Segment &s : *segments) {
            // C4, C8 and CC lie in the range of the frame markers but are DHT, JPG and DAC, which
            // hold no picture size.
            const bool frame = s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8
                               && s.marker != 0xCC;
            if (frame && s.length >= 11) {
                // After marker (2), length (2) and precision (1) come the height at 5 and the
                // width at 7; at least 11 bytes were asked for, so both lie inside the segment.
                const quint32 h = be16(jpeg, s.offset + 5), w = be16(jpeg, s.offset + 7);
                exif << entry(0xa002, 4, 1, put32(w, big)) << entry(0xa003, 4, 1, put32(h, big));
                break;
            }
        }
    }
    d.whenCreated[ExifIfd::Exif] = exif;
    d.whenCreated[ExifIfd::Gps] = newGpsIfdEntries(false);
    return d;
}

// For each of the three blocks an absent optional leaves the source's segments alone, an empty one
// removes them and a filled one replaces them. The result is empty when the source is not well
// formed or a block does not fit, so it has to be tested before use.
QByteArray spliceJpeg(const QByteArray &source, const std::optional<QByteArray> &exif, const std::optional<QByteArray> &xmp,
                      const std::optional<QByteArray> &photoshop, SegmentDrops drops)
{
    const bool takeXmp = xmp.has_value(), takeIptc = photoshop.has_value();
    qsizetype scanAt = 0, newScanAt = 0;
    const auto segments = segmentsBeforeScan(source, &scanAt);
    if (!segments)
        return {};
    const QByteArray xmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
    // The 65533 bytes of payload less the 29 of the signature leave 65504 for the packet; for EXIF
    // the same sum gives 65527.
    if (xmp && xmp->size() > 65533 - xmpHeader.size())
        return {}; // too big for one segment
    if (exif && exif->size() > 65533 - 6)
        return {};

    // Each family's new segments go where its first old one stood; a family new to the file goes
    // after the JFIF and EXIF segments, as readers expect.
    auto replacement = [&](Family f) {
        QByteArray out;
        if (f == Family::Exif) {
            if (exif && !exif->isEmpty())
                out = segmentBytes(0xE1, QByteArray("Exif\0\0", 6) + *exif);
            return out;
        }
        if (f == Family::Iptc) {
            // A block longer than a segment holds goes on in the next, as readers join them.
            const QByteArray header("Photoshop 3.0\0", 14);
            // Each segment repeats the 14-byte header and takes up to 65519 bytes: a block of
            // 100000 becomes 65519 and 34481. An empty block never enters the loop, which removes
            // the family.
            for (qsizetype at = 0; at < photoshop->size(); at += 65533 - 14)
                out += segmentBytes(0xED, header + photoshop->mid(at, 65533 - 14));
            return out;
        }
        if (f == Family::Xmp && !xmp->isEmpty())
            out = segmentBytes(0xE1, xmpHeader + *xmp);
        return out;
    };
    const auto replaced = [&](Family f) {
        return (f == Family::Exif && exif) || (f == Family::Xmp && takeXmp) || (f == Family::Iptc && takeIptc);
    };
    QByteArray out = source.left(2);
    // Marks a family as done, even if its replacement was empty, so its block appears once however
    // many old segments it had.
    QMap<Family, bool> placed;
    auto placeMissing = [&](std::initializer_list<Family> families) {
        for (Family f : families) {
            if (replaced(f) && !placed.value(f)) {
                out += replacement(f);
                placed[f] = true;
            }
        }
    };
    bool leadingDone = false;
    for (const Segment &s : *segments) {
        const Family f = familyOf(s);
        // An old EXIF segment standing further back is skipped when its turn comes, since its
        // family is placed by then.
        if (!leadingDone && f != Family::Jfif && f != Family::Exif) {
            // Past the leading JFIF/EXIF segments: a new EXIF block belongs here.
            placeMissing({Family::Exif});
            leadingDone = true;
        }
        if (f == Family::Jfif && drops.jfif)
            continue;
        if (drops.makerData && s.marker == 0xE1 && s.payloadStart.startsWith(QByteArray("QVCI\0", 5)))
            continue;
        if (replaced(f)) {
            if (!placed.value(f)) {
                out += replacement(f);
                placed[f] = true;
            }
            continue;
        }
        out += source.mid(s.offset, s.length);
    }
    // XMP and Photoshop blocks for which the source had no segment come out here, directly before
    // the scan.
    placeMissing({Family::Exif, Family::Xmp, Family::Iptc});
    // Everything from SOS on goes over byte for byte, with whatever follows the picture.
    out += QByteArrayView(source).sliced(scanAt);
    return out;
}

// Gives the block only when a single eXIf chunk holds the EXIF: a second one or a raw profile in a
// text chunk gives none, as does a file without EXIF or with broken chunks.
std::optional<QByteArray> pngExifBlock(const QByteArray &png)
{
    const auto chunks = pngChunks(png);
    if (!chunks)
        return std::nullopt;
    std::optional<QByteArray> found;
    for (const PngChunk &c : *chunks) {
        const QByteArray data = c.type == "eXIf" ? QByteArray() : c.data().left(40);
        const bool legacy = (c.type == "tEXt" || c.type == "zTXt" || c.type == "iTXt")
                            && (data.startsWith(QByteArray("Raw profile type exif\0", 22))
                                || data.startsWith(QByteArray("Raw profile type APP1\0", 22)));
        if (legacy || (c.type == "eXIf" && found))
            return std::nullopt;
        if (c.type == "eXIf")
            found = c.data();
    }
    return found;
}

std::optional<QByteArray> jpegXmpPacket(const QByteArray &jpeg)
{
    qsizetype scanAt = 0;
    const auto segments = segmentsBeforeScan(jpeg, &scanAt);
    if (!segments)
        return std::nullopt;
    const QByteArray header("http://ns.adobe.com/xap/1.0/\0", 29);
    for (const Segment &s : *segments)
        if (familyOf(s) == Family::Xmp && s.payloadStart.startsWith(header))
            return jpeg.mid(s.offset + 4 + header.size(), s.length - 4 - header.size());
    return std::nullopt;
}

// Joins the segments in file order, because a resource may run across the border of two. A
// well-formed JPEG without any gives an empty block, not none.
std::optional<QByteArray> jpegPhotoshopBlock(const QByteArray &jpeg)
{
    qsizetype scanAt = 0;
    const auto segments = segmentsBeforeScan(jpeg, &scanAt);
    if (!segments)
        return std::nullopt;
    QByteArray out;
    for (const Segment &s : *segments)
        if (familyOf(s) == Family::Iptc)
            out += jpeg.mid(s.offset + 4 + 14, s.length - 4 - 14);
    return out;
}

// Decodes all IPTC resources of the file as one run and gives the result to the image only if it
// holds more than Exiv2 read itself. On each early return the image keeps what it had.
void readEveryJpegIptcResource(Exiv2::Image &image, const QByteArray &jpeg)
{
    const std::optional<QByteArray> block = jpegPhotoshopBlock(jpeg);
    const auto resources = block ? parseImageResources(*block) : std::nullopt;
    if (!resources)
        return;
    QByteArray raw;
    for (const ImageResource &r : *resources)
        if (r.signature == "8BIM" && r.id == irb::Iptc)
            raw += r.data;
    Exiv2::IptcData all;
    if (raw.isEmpty() || Exiv2::IptcParser::decode(all, reinterpret_cast<const Exiv2::byte *>(raw.constData()),
                                                   uint32_t(raw.size())) != 0)
        return;
    if (all.size() > image.iptcData().size())
        image.setIptcData(all);
}

// Joins the IPTC resources in the way readEveryJpegIptcResource does, so that raw can match the
// datasets in before and iptcBlockFor can reuse their bytes.
std::optional<QByteArray> photoshopBlockWithIptc(const QByteArray &block, const Exiv2::IptcData &before,
                                                 const Exiv2::IptcData &after)
{
    const auto resources = parseImageResources(block);
    if (!resources)
        return std::nullopt;
    QByteArray raw;
    for (const ImageResource &r : *resources)
        if (r.signature == "8BIM" && r.id == irb::Iptc)
            raw += r.data;
    const QByteArray iptc = iptcBlockFor(raw, before, after);
    ResourceChanges changes;
    changes.insert(irb::Iptc, iptc.isEmpty() ? std::nullopt : std::optional<QByteArray>(iptc));
    return encodeImageResources(changedResources(*resources, changes));
}

// image holds the metadata after the change, source the bytes from before it: new values come from
// the one, stored blocks from the other. A part that has not changed gets no entry.
void addTiffXmpAndIptc(ExifEdits &edits, const Exiv2::Image &image, const QByteArray &source,
                       const Exiv2::IptcData &iptcBefore, bool xmpChanged, bool iptcChanged, bool big)
{
    if (xmpChanged) {
        const std::string &packet = image.xmpPacket();
        TiffEntryEdit e = entry(700, 1, quint32(packet.size()), QByteArray::fromStdString(packet));
        e.remove = packet.empty();
        edits.entries[ExifIfd::Ifd0].append(e);
    }
    if (iptcChanged) {
        QByteArray data = iptcBlockFor(ifd0Value(source, 33723).value_or(QByteArray()), iptcBefore, image.iptcData());
        const bool removed = data.isEmpty();
        // Stored as LONGs, as readers expect, padded to whole ones.
        while (data.size() % 4)
            data.append('\0');
        // The count is in LONGs: 10 bytes are padded to 12 and counted as 3. rawDatasets skips
        // such zeros when the block is read again.
        TiffEntryEdit e = entry(33723, 4, quint32(data.size() / 4), data);
        e.remove = removed;
        edits.entries[ExifIfd::Ifd0].append(e);
        // The Photoshop resources (34377) keep a digest of the IPTC, which must follow it.
        if (const auto irbBlock = ifd0Value(source, 34377)) {
            if (const auto resources = parseImageResources(*irbBlock)) {
                bool hasDigest = false;
                for (const ImageResource &r : *resources)
                    hasDigest = hasDigest || (r.signature == "8BIM" && r.id == irb::IptcDigest);
                // A file that kept no digest gets none.
                if (hasDigest) {
                    QList<ImageResource> changed = *resources;
                    changed = changedResources(changed, {{irb::IptcDigest, removed ? std::nullopt
                                                                                    : std::optional<QByteArray>(md5Of(data))}});
                    const QByteArray block = encodeImageResources(changed);
                    edits.entries[ExifIfd::Ifd0].append(entry(34377, 1, quint32(block.size()), block));
                }
            }
        }
    }
}

// Searches the source packet for the element of each empty array and gives the array the container
// type that stood there. Where the element is not found the type stays.
Exiv2::XmpData withEmptyArraysAsBefore(const Exiv2::XmpData &xmp, const std::string &before)
{
    Exiv2::XmpData out = xmp;
    for (Exiv2::Xmpdatum &d : out) {
        const auto *value = dynamic_cast<const Exiv2::XmpArrayValue *>(&d.value());
        if (!value || value->count() != 0)
            continue;
        // <prefix:name ...> then the container, as the source packet wrote it.
        const auto name = [](const std::string &n) { return std::regex_replace(n, std::regex(R"([.\-])"), R"(\$&)"); };
        const std::regex element("<" + name(d.groupName()) + ":" + name(d.tagName())
                                 + R"((?:\s[^>]*)?>\s*<rdf:(Bag|Seq|Alt)\b)");
        std::smatch m;
        if (!std::regex_search(before, m, element))
            continue;
        // An empty dc:creator held as a bag becomes a seq if the source wrote rdf:Seq.
        const Exiv2::TypeId type = m[1] == "Seq" ? Exiv2::xmpSeq : m[1] == "Alt" ? Exiv2::xmpAlt : Exiv2::xmpBag;
        if (type != value->typeId()) {
            const Exiv2::XmpArrayValue empty(type);
            // value points into d, so it must not be used after this call.
            d.setValue(&empty);
        }
    }
    return out;
}

namespace {

// An empty packet that declares each namespace of xmp's properties with the prefix of their keys.
std::string declaringPacket(const Exiv2::XmpData &xmp)
{
    std::map<std::string, std::string> namespaces; // prefix to namespace
    for (const Exiv2::Xmpdatum &d : xmp) {
        const std::string prefix = d.groupName();
        if (namespaces.count(prefix))
            continue;
        try {
            namespaces.emplace(prefix, Exiv2::XmpProperties::ns(prefix));
        } catch (const Exiv2::Error &) {
            // A key without a namespace; the encoder reports it.
        }
    }
    std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                         "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''";
    for (const auto &[prefix, ns] : namespaces) {
        if (prefix == "x" || prefix == "rdf" || prefix == "xml" || ns.empty())
            continue;
        // The namespace goes into a single-quoted attribute, so the characters that would end it
        // or break the XML are escaped.
        std::string uri;
        for (const char c : ns)
            uri += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '\'' ? "&apos;" : std::string(1, c);
        packet += " xmlns:" + prefix + "='" + uri + "'";
    }
    return packet + "/></rdf:RDF></x:xmpmeta>";
}

} // namespace

// Takes no lock itself: the caller has to hold the one from lockXmpToolkit for the whole call,
// since the two decodes prepare the toolkit for the encode and a packet read in between would undo
// that.
std::string xmpPacketFor(const Exiv2::XmpData &given, const std::string &before)
{
    const Exiv2::XmpData xmp = withEmptyArraysAsBefore(given, before);
    if (xmp.empty())
        return {};
    // The toolkit writes a namespace with the prefix the packet it read last gave it (one process
    // reads many files, on several threads). Under the same lock, a packet that only declares each
    // namespace used here with Exiv2's prefix for it, then the source's own packet, are read again:
    // a namespace gets the source's prefix where the source declares it and the standard one
    // otherwise, so a file is written alike whatever was read meanwhile.
    Exiv2::XmpData scratch;
    (void)Exiv2::XmpParser::decode(scratch, declaringPacket(xmp));
    // Read second, so that the source's prefixes win over the standard ones.
    if (!before.empty())
        (void)Exiv2::XmpParser::decode(scratch, before);
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
        throw Exiv2::Error(Exiv2::kerErrorMessage, "the XMP packet cannot be written");
    // The toolkit writes every description about "": the resource the source's packet named stays.
    // Older packets write the attribute without its prefix, some in UTF-16 (whose zero bytes go for
    // the search: the value is plain ASCII).
    static const std::regex about(R"re(\s(?:rdf:)?about=(["'])([^"'<>]*)\1)re");
    std::string text = before;
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    std::smatch m;
    // The first match decides, and an empty one changes nothing. Group 2 excludes quotes and angle
    // brackets, so the value fits between double quotes as it is.
    if (std::regex_search(text, m, about) && !m[2].str().empty()) {
        const std::string empty = "rdf:about=\"\"";
        const std::string named = "rdf:about=\"" + m[2].str() + "\"";
        for (std::string::size_type at = packet.find(empty); at != std::string::npos; at = packet.find(empty, at))
            packet.replace(at, empty.size(), named), at += named.size();
    }
    return packet;
}

} // namespace imageio::internal
