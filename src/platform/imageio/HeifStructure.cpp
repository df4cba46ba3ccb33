/*
 * Turns the meta box of a HEIF or AVIF file into a Structure and compares two such structures item
 * by item. parse() finds the box among the top-level ones, has parseIinf, parseIloc and parseIref
 * fill the item lists, and then checks those lists against each other and against the file's size.
 * Only a file that passes all of this yields a Structure. The structure keeps offsets, not item
 * data from the file, so itemData() and the comparisons need the same file bytes handed in beside
 * it. The comparisons resolve extents through rangesOf(), as parse() does.
 */
#include "platform/imageio/HeifStructure.h"

#include <QBuffer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace imageio::internal::heif {

using mediaasset::mp4::Box;
using mediaasset::mp4::Reader;

namespace {

// 1048576 items: a bound on the counts that the item list and the location list state about
// themselves. parseIloc tests it before its loop starts.
constexpr quint32 MaxItems = 1 << 20;

// Reads an integer whose width the file chose. Width 0 means that the field is not stored and
// counts as 0, so nothing is consumed; a width other than 0, 4 or 8 gives none, as does a reader
// that runs out.
std::optional<quint64> readSized(Reader &r, int size)
{
    switch (size) {
    case 0: return 0;
    case 4: {
        const auto v = r.u32();
        return v ? std::optional<quint64>(*v) : std::nullopt;
    }
    case 8: return r.u64();
    default: return std::nullopt;
    }
}

// Item ids, and the counts of the item and location lists, take 16 bits in the older box versions
// and 32 in the newer ones. The version where this changes differs from box to box, so each caller
// works out wide itself.
std::optional<quint32> readId(Reader &r, bool wide)
{
    if (wide)
        return r.u32();
    const auto v = r.u16();
    return v ? std::optional<quint32>(*v) : std::nullopt;
}

// A zero-terminated text from the reader; none when it has no terminator.
std::optional<QByteArray> readText(Reader &r)
{
    QByteArray out;
    while (true) {
        const auto c = r.u8();
        if (!c)
            return std::nullopt;
        if (*c == 0)
            return out;
        out += char(*c);
    }
}

// Fills info from one item entry. On false, info may be half filled; parseIinf then refuses the
// whole file, so such an entry never reaches the list.
bool parseInfe(const Box &box, ItemInfo &info)
{
    Reader r(box.payload);
    const auto version = r.u8();
    const auto flags = r.bytes(3);
    if (!version || !flags)
        return false;
    info.box = box;
    // The three flag bytes are big-endian, so the lowest flag, the one for a hidden item, is in
    // the last of them.
    info.hidden = (uchar(flags->at(2)) & 1) != 0;
    if (*version < 2) {
        const auto id = r.u16();
        if (!id || !r.skip(2))
            return false;
        info.id = *id;
        return true; // no item type: an old-style item, kept as it is
    }
    // Version 2 has a 16-bit id, version 3 a 32-bit one. Two bytes of protection index lie between
    // the id and the type; they are skipped here but stay in info.box.
    const auto id = readId(r, *version >= 3);
    const auto type = r.skip(2) ? r.bytes(4) : std::nullopt;
    if (!id || !type || !readText(r))
        return false;
    info.id = *id;
    info.type = *type;
    // The name before this was read only to get past it. A mime item goes on with its content
    // type, which xmpItem() needs to tell an XMP packet from other mime items.
    if (info.type == "mime") {
        const auto content = readText(r);
        if (!content)
            return false;
        info.contentType = *content;
    }
    return true;
}

// Reads the item list into s.items in file order. Ids must be unique, since item() returns the
// first match and would hide a second item with the same id.
files::Result<void> parseIinf(const Box &box, Structure &s)
{
    Reader r(box.payload);
    const auto version = r.u8();
    if (!version || !r.skip(3))
        return files::Failure{QStringLiteral("the item list is cut off")};
    s.iinfVersion = *version;
    const auto count = readId(r, *version != 0);
    if (!count)
        return files::Failure{QStringLiteral("the item list is cut off")};
    // The entries are parsed first and then held against the stated count: a count of 5 over 4
    // entries is refused, and so is a count of 3.
    const auto children = mediaasset::mp4::parseChildren(r.rest(), 0);
    if (!children || quint32(children->size()) != *count || *count > MaxItems)
        return files::Failure{QStringLiteral("the item list does not hold the items it counts")};
    QSet<quint32> seen;
    for (const Box &c : *children) {
        ItemInfo info;
        if (c.type != "infe" || !parseInfe(c, info))
            return files::Failure{QStringLiteral("an item entry is malformed")};
        if (seen.contains(info.id))
            return files::Failure{QStringLiteral("item %1 is listed twice").arg(info.id)};
        seen.insert(info.id);
        s.items.append(info);
    }
    return {};
}

// Reads where each item's data lies, as the file states it. Nothing is checked against the file's
// size or the item list here; parse() does that once everything is read.
files::Result<void> parseIloc(const Box &box, Structure &s)
{
    const QString malformed = QStringLiteral("the item locations are malformed");
    Reader r(box.payload);
    const auto version = r.u8();
    if (!version || *version > 2 || !r.skip(3))
        return files::Failure{malformed};
    s.ilocVersion = *version;
    const auto sizes1 = r.u8(), sizes2 = r.u8();
    if (!sizes1 || !sizes2)
        return files::Failure{malformed};
    // Each byte packs two field widths, four bits apiece. For example 0x44 gives offsets and
    // lengths of 4 bytes, and a second byte of 0x80 gives base offsets of 8 bytes and no index.
    s.offsetSize = *sizes1 >> 4;
    s.lengthSize = *sizes1 & 15;
    s.baseOffsetSize = *sizes2 >> 4;
    // In version 0 the low four bits are reserved and the extents carry no index, so the width has
    // to be 0 whatever those bits hold; otherwise each extent would be read from the wrong place.
    s.indexSize = *version >= 1 ? (*sizes2 & 15) : 0;
    for (const int size : {s.offsetSize, s.lengthSize, s.baseOffsetSize, s.indexSize})
        if (size != 0 && size != 4 && size != 8)
            return files::Failure{malformed};
    // The count and the ids widen to 32 bits at version 2 here, while the construction method is
    // already present from version 1 on.
    const auto count = readId(r, *version >= 2);
    if (!count || *count > MaxItems)
        return files::Failure{malformed};
    QSet<quint32> seen;
    for (quint32 i = 0; i < *count; ++i) {
        Location loc;
        const auto id = readId(r, *version >= 2);
        if (!id)
            return files::Failure{malformed};
        loc.itemId = *id;
        if (*version >= 1) {
            const auto method = r.u16();
            if (!method)
                return files::Failure{malformed};
            // Only the low four bits are the method; the other twelve are reserved. A version 0
            // box has no such field, so its items keep method 0, a plain file offset.
            loc.constructionMethod = *method & 15;
        }
        const auto dataRef = r.u16();
        const auto base = readSized(r, s.baseOffsetSize);
        const auto extents = r.u16();
        if (!dataRef || !base || !extents)
            return files::Failure{malformed};
        loc.dataReferenceIndex = *dataRef;
        loc.baseOffset = *base;
        for (quint16 e = 0; e < *extents; ++e) {
            Extent extent;
            // The order index, offset, length is that of the file. A width of 0 yields 0 without
            // reading: with no stored length, every extent gets length 0, which rangesOf() takes
            // as running to the end.
            const auto index = readSized(r, s.indexSize);
            const auto offset = readSized(r, s.offsetSize);
            const auto length = readSized(r, s.lengthSize);
            if (!index || !offset || !length)
                return files::Failure{malformed};
            extent = {*index, *offset, *length};
            loc.extents.append(extent);
        }
        if (seen.contains(loc.itemId))
            return files::Failure{QStringLiteral("item %1 has two locations").arg(loc.itemId)};
        seen.insert(loc.itemId);
        s.locations.append(loc);
    }
    return {};
}

// Reads the references, one child box for each source item, with the box's type as the kind of
// reference. Version 1 widens the ids to 32 bits, but the number of targets stays 16 bits in both
// versions.
files::Result<void> parseIref(const Box &box, Structure &s)
{
    Reader r(box.payload);
    const auto version = r.u8();
    if (!version || *version > 1 || !r.skip(3))
        return files::Failure{QStringLiteral("the item references are malformed")};
    s.irefVersion = *version;
    const auto children = mediaasset::mp4::parseChildren(r.rest(), 0);
    if (!children)
        return files::Failure{QStringLiteral("the item references are malformed")};
    for (const Box &c : *children) {
        Reader e(c.payload);
        Reference ref;
        ref.type = c.type;
        const auto from = readId(e, *version == 1);
        const auto count = e.u16();
        if (!from || !count)
            return files::Failure{QStringLiteral("the item references are malformed")};
        ref.from = *from;
        for (quint16 i = 0; i < *count; ++i) {
            const auto to = readId(e, *version == 1);
            if (!to)
                return files::Failure{QStringLiteral("the item references are malformed")};
            ref.to.append(*to);
        }
        // The stated targets must use up the box exactly. In version 0, two targets make 2 + 2 + 2
        // * 2 = 8 bytes; a ninth byte means that count and content disagree.
        if (e.remaining() != 0)
            return files::Failure{QStringLiteral("the item references are malformed")};
        s.references.append(ref);
    }
    return {};
}

// A half-open run of bytes, end not included, so that one range may begin where another ends. The
// item id is kept for the message when two ranges collide.
struct Range
{
    quint64 begin = 0;
    quint64 end = 0;
    quint32 item = 0;
};

// The absolute ranges of an item's extents within the file (method 0) or idat (method 1).
std::optional<QList<Range>> rangesOf(const Location &loc, quint64 size)
{
    QList<Range> out;
    for (const Extent &e : loc.extents) {
        // The sum of two 64-bit values from the file could wrap round to a small offset that looks
        // valid, so the room left is compared before adding.
        if (e.offset > std::numeric_limits<quint64>::max() - loc.baseOffset)
            return std::nullopt;
        const quint64 begin = loc.baseOffset + e.offset;
        if (begin > size)
            return std::nullopt;
        // With base 1000, offset 200, length 0 and a size of 5000, the range begins at 1200 and
        // gets the remaining 3800 bytes. The next test compares with size - begin, which cannot go
        // below zero here, instead of adding begin and length, which could wrap.
        const quint64 length = e.length == 0 ? size - begin : e.length;
        if (length > size - begin)
            return std::nullopt;
        out.append({begin, begin + length, loc.itemId});
    }
    return out;
}

// True when following references from some item leads back to it, whatever their types. The walk
// keeps its own stack, so a long chain in a file does not deepen the call stack.
bool hasLoop(const Structure &s)
{
    QHash<quint32, QList<quint32>> edges;
    for (const Reference &ref : s.references)
        edges[ref.from] += ref.to;
    // Depth-first with colours: 1 on the current path, 2 done.
    QHash<quint32, int> colour;
    for (auto it = edges.cbegin(); it != edges.cend(); ++it) {
        if (colour.value(it.key()))
            continue;
        QList<std::pair<quint32, qsizetype>> stack{{it.key(), 0}};
        colour[it.key()] = 1;
        while (!stack.isEmpty()) {
            auto &[node, next] = stack.last();
            const QList<quint32> &out = edges[node];
            if (next == out.size()) {
                colour[node] = 2;
                stack.removeLast();
                continue;
            }
            const quint32 to = out.at(next++);
            const int c = colour.value(to);
            // Only an item on the current path closes a loop. One that is done may be reached
            // again: if 1 refers to 2 and 3, and both refer to 4, the second arrival at 4 finds
            // colour 2 and is passed over.
            if (c == 1)
                return true;
            if (c == 0) {
                colour[to] = 1;
                stack.append({to, 0});
            }
        }
    }
    return false;
}

// The item types that imageCount() takes for pictures, coded ones as well as derived ones such as
// grid. Exif and mime items are not among them.
bool isImageType(const QByteArray &type)
{
    static const QList<QByteArray> types{"hvc1", "av01", "grid", "iden", "iovl", "jpeg", "j2k1", "unci", "avc1", "vvc1"};
    return types.contains(type);
}

} // namespace

// The pointer leads into items and holds only as long as that list is not changed. Null means that
// no item has the id.
const ItemInfo *Structure::item(quint32 id) const
{
    for (const ItemInfo &i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

// Null is a normal answer for an item that exists, since an item need not have a location; the
// data functions treat that as empty data. The pointer holds only while locations is unchanged.
const Location *Structure::location(quint32 id) const
{
    for (const Location &l : locations)
        if (l.itemId == id)
            return &l;
    return nullptr;
}

namespace {

// Takes the first matching item that has a cdsc reference to the primary one and, failing that,
// the first match in list order. In a file with Exif items 5 and 8, where only 8 describes the
// primary item, the answer is 8.
quint32 describingItem(const Structure &s, const std::function<bool(const ItemInfo &)> &matches)
{
    quint32 first = 0;
    for (const ItemInfo &i : s.items) {
        if (!matches(i))
            continue;
        for (const Reference &ref : s.references)
            if (ref.type == "cdsc" && ref.from == i.id && ref.to.contains(s.primary))
                return i.id;
        if (!first)
            first = i.id;
    }
    return first;
}

} // namespace

quint32 Structure::exifItem() const
{
    return describingItem(*this, [](const ItemInfo &i) { return i.type == "Exif"; });
}

quint32 Structure::xmpItem() const
{
    return describingItem(*this, [](const ItemInfo &i) {
        return i.type == "mime" && i.contentType == "application/rdf+xml";
    });
}

// A thmb reference runs from the thumbnail to its picture, so the sources are collected. A
// thumbnail that names the picture in several references is listed once.
QList<quint32> Structure::thumbnailsOf(quint32 id) const
{
    QList<quint32> out;
    for (const Reference &ref : references)
        if (ref.type == "thmb" && ref.to.contains(id) && !out.contains(ref.from))
            out.append(ref.from);
    return out;
}

int Structure::imageCount() const
{
    // The direction depends on the type: thmb and auxl run from the dependent image to its master,
    // dimg from the derived image to its parts. A grid of four hvc1 tiles with one thumbnail
    // therefore counts as 1: the tiles and the thumbnail drop out and the grid stays.
    QSet<quint32> notOwn;
    for (const Reference &ref : references) {
        if (ref.type == "thmb" || ref.type == "auxl")
            notOwn.insert(ref.from);
        else if (ref.type == "dimg")
            for (quint32 to : ref.to)
                notOwn.insert(to);
    }
    int count = 0;
    for (const ItemInfo &i : items)
        if (isImageType(i.type) && !i.hidden && !notOwn.contains(i.id))
            ++count;
    // At least 1, even when the primary item is hidden or of a type not listed above.
    return std::max(1, count);
}

// Goes from the outside in: top-level boxes, meta box, item lists, then the checks that need
// several lists at once. The first problem found ends it with its reason.
files::Result<Structure> parse(const QByteArray &file)
{
    Structure s;
    {
        QByteArray shared = file; // QBuffer wants a mutable array; reading never detaches it
        QBuffer buffer(&shared);
        buffer.open(QIODevice::ReadOnly);
        const auto top = mediaasset::mp4::scanTopLevel(buffer);
        if (!top)
            return files::Failure{QStringLiteral("the file's boxes are cut off or malformed")};
        s.topLevel = *top;
    }
    if (s.topLevel.isEmpty() || s.topLevel.first().type != "ftyp")
        return files::Failure{QStringLiteral("the file does not start with a file type box")};
    // The loop runs over all top-level boxes, so a second meta box or a sequence box is noticed
    // wherever it stands.
    for (int i = 0; i < s.topLevel.size(); ++i) {
        const QByteArray &type = s.topLevel.at(i).type;
        if (type == "meta") {
            if (s.metaIndex >= 0)
                return files::Failure{QStringLiteral("the file has two meta boxes")};
            s.metaIndex = i;
        } else if (type == "moov" || type == "moof") {
            return files::Failure{QStringLiteral("image sequences are not supported")};
        }
    }
    if (s.metaIndex < 0)
        return files::Failure{QStringLiteral("the file has no meta box")};
    const auto &metaHeader = s.topLevel.at(s.metaIndex);
    const QByteArray metaPayload = file.mid(metaHeader.offset + metaHeader.headerSize, metaHeader.size - metaHeader.headerSize);
    auto meta = mediaasset::mp4::parseBox("meta", metaPayload);
    // The meta box begins with four bytes of version and flags before its children; they are kept
    // as the prefix.
    if (!meta || meta->prefix.size() != 4)
        return files::Failure{QStringLiteral("the meta box is cut off or malformed")};
    s.meta = *meta;
    if (mediaasset::mp4::metaHandler(s.meta) != "pict")
        return files::Failure{QStringLiteral("the meta box describes no picture")};
    const Box *pitm = s.meta.child("pitm");
    const Box *iinf = s.meta.child("iinf");
    if (!pitm || !iinf)
        return files::Failure{QStringLiteral("the file names no primary item or lists no items")};
    {
        Reader r(pitm->payload);
        const auto version = r.u8();
        // The version byte and three flag bytes come first, then the id: 16 bits in version 0, 32
        // bits in later ones.
        const auto id = version && r.skip(3) ? readId(r, *version != 0) : std::nullopt;
        if (!id)
            return files::Failure{QStringLiteral("the primary item box is cut off")};
        s.primary = *id;
    }
    if (const auto items = parseIinf(*iinf, s); !items)
        return files::Failure{items.error()};
    // Location, reference and item data boxes are optional. Without them the lists stay empty, and
    // each item counts as having no data or no references.
    if (const Box *iloc = s.meta.child("iloc")) {
        if (const auto locations = parseIloc(*iloc, s); !locations)
            return files::Failure{locations.error()};
    }
    if (const Box *iref = s.meta.child("iref")) {
        if (const auto references = parseIref(*iref, s); !references)
            return files::Failure{references.error()};
    }
    if (const Box *idat = s.meta.child("idat"))
        s.idat = idat->payload;
    // Unreadable properties do not refuse the file, unlike the lists above. The reason is kept,
    // and propertiesUnchanged() falls back to comparing the raw box.
    if (const Box *iprp = s.meta.child("iprp")) {
        auto properties = parseProperties(iprp->payload);
        s.propertiesProblem = properties.error();
        s.properties = std::move(properties).optional();
    } else {
        s.propertiesProblem = QStringLiteral("the file has no item properties");
    }

    // From here on, the lists are checked against each other, so later code may look up the
    // primary item or either end of a reference and rely on finding it.
    if (!s.item(s.primary))
        return files::Failure{QStringLiteral("the primary item %1 does not exist").arg(s.primary)};
    for (const Reference &ref : s.references) {
        for (quint32 id : QList<quint32>{ref.from} + ref.to) {
            if (!s.item(id))
                return files::Failure{QStringLiteral("a reference names item %1, which does not exist").arg(id)};
        }
    }
    if (hasLoop(s))
        return files::Failure{QStringLiteral("the item references form a loop")};

    // Every item's data must lie within the file (or idat), outside the meta box, and no two items
    // may share bytes: a writer that moves or replaces one item's data must not touch another's.
    QList<Range> inFile, inIdat;
    const quint64 metaBegin = quint64(metaHeader.offset), metaEnd = quint64(metaHeader.offset + metaHeader.size);
    for (const Location &loc : s.locations) {
        if (!s.item(loc.itemId))
            return files::Failure{QStringLiteral("a location names item %1, which does not exist").arg(loc.itemId)};
        if (loc.dataReferenceIndex != 0)
            return files::Failure{QStringLiteral("item %1 has its data in another file").arg(loc.itemId)};
        if (loc.constructionMethod > 1)
            return files::Failure{QStringLiteral("item %1 is built from other items' data, which is not supported").arg(loc.itemId)};
        // Offsets of method 0 count from the start of the file, those of method 1 from the start
        // of the idat payload. The two kinds are collected apart, because equal numbers in them
        // mean different bytes.
        const bool method0 = loc.constructionMethod == 0;
        const auto ranges = rangesOf(loc, method0 ? quint64(file.size()) : quint64(s.idat.size()));
        if (!ranges)
            return files::Failure{QStringLiteral("the data of item %1 runs past the end of the %2")
                                      .arg(loc.itemId)
                                      .arg(method0 ? QStringLiteral("file") : QStringLiteral("item data box"))};
        for (const Range &r : *ranges) {
            // Touching is allowed: with a meta box at 24 to 524, data from 524 on passes and data
            // from 500 to 600 does not. An empty range holds no bytes and is let through.
            if (method0 && r.end > metaBegin && r.begin < metaEnd && r.end > r.begin)
                return files::Failure{QStringLiteral("the data of item %1 lies inside the meta box").arg(loc.itemId)};
        }
        (method0 ? inFile : inIdat) += *ranges;
    }
    for (QList<Range> *ranges : {&inFile, &inIdat}) {
        // Once sorted by start, comparing neighbours is enough: when each range starts no earlier
        // than the previous one ends, it is clear of all those before it too. 100 to 200 followed
        // by 200 to 260 passes; a second range starting at 199 is refused. Extents of one and the
        // same item may not overlap either.
        std::sort(ranges->begin(), ranges->end(), [](const Range &a, const Range &b) { return a.begin < b.begin; });
        for (qsizetype i = 1; i < ranges->size(); ++i) {
            const Range &prev = ranges->at(i - 1), &cur = ranges->at(i);
            if (cur.begin < prev.end)
                return files::Failure{QStringLiteral("the data of items %1 and %2 overlap").arg(prev.item).arg(cur.item)};
        }
    }
    return s;
}

// Joins the extents in the order the location lists them, which need not be their order in the
// file. An empty array means no data, while none means that the location does not fit the bytes
// given; callers must keep the two apart.
std::optional<QByteArray> itemData(const Structure &s, const QByteArray &file, quint32 id)
{
    const Location *loc = s.location(id);
    if (!loc)
        return QByteArray(); // an item without data (a derived image may have none)
    const QByteArray &from = loc->constructionMethod == 0 ? file : s.idat;
    if (loc->constructionMethod > 1)
        return std::nullopt;
    const auto ranges = rangesOf(*loc, quint64(from.size()));
    if (!ranges)
        return std::nullopt;
    QByteArray out;
    for (const Range &r : *ranges)
        out += QByteArrayView(from).sliced(qsizetype(r.begin), qsizetype(r.end - r.begin));
    return out;
}

namespace {

// The item's data as views of where it lies; none when it cannot be resolved.
std::optional<QList<QByteArrayView>> dataViews(const Structure &s, const QByteArray &file, quint32 id)
{
    QList<QByteArrayView> out;
    const Location *loc = s.location(id);
    if (!loc)
        return out; // an item without data
    if (loc->constructionMethod > 1)
        return std::nullopt;
    const QByteArray &from = loc->constructionMethod == 0 ? file : s.idat;
    const auto ranges = rangesOf(*loc, quint64(from.size()));
    if (!ranges)
        return std::nullopt;
    for (const Range &r : *ranges)
        out.append(QByteArrayView(from).sliced(qsizetype(r.begin), qsizetype(r.end - r.begin)));
    return out;
}

} // namespace

// Only the bytes count, not where they lie: the data may have moved, or gone from the file into
// idat. If either side cannot be resolved the answer is false. An item without a location equals
// one whose extents are all empty.
bool sameItemData(const Structure &a, const QByteArray &fileA, const Structure &b, const QByteArray &fileB, quint32 id)
{
    const auto va = dataViews(a, fileA, id), vb = dataViews(b, fileB, id);
    if (!va || !vb)
        return false;
    // The extents may be cut differently: the joined bytes are compared run by run.
    qsizetype i = 0, j = 0, offA = 0, offB = 0;
    while (true) {
        // Moves on past used-up extents, and past empty ones, before the end is tested; otherwise
        // a trailing empty extent on one side would look like missing data.
        while (i < va->size() && offA == va->at(i).size()) {
            ++i;
            offA = 0;
        }
        while (j < vb->size() && offB == vb->at(j).size()) {
            ++j;
            offB = 0;
        }
        if (i == va->size() || j == vb->size())
            return i == va->size() && j == vb->size();
        // Compares as far as both current extents reach. With extents of 10 and 6 bytes against 4
        // and 12, the runs are 4, 6 and 6 bytes, and both sides then end together.
        const qsizetype n = std::min(va->at(i).size() - offA, vb->at(j).size() - offB);
        if (va->at(i).sliced(offA, n) != vb->at(j).sliced(offB, n))
            return false;
        offA += n;
        offB += n;
    }
}

// Looks from a to b only: an item that b alone has does not make the result false. Where the data
// lies and whether an item is hidden are not compared.
bool itemsUnchanged(const Structure &a, const QByteArray &fileA, const Structure &b, const QByteArray &fileB,
                    const QList<quint32> &except)
{
    if (a.primary != b.primary)
        return false;
    for (const ItemInfo &item : a.items) {
        if (except.contains(item.id))
            continue;
        const ItemInfo *other = b.item(item.id);
        if (!other || other->type != item.type || other->contentType != item.contentType)
            return false;
        if (!sameItemData(a, fileA, b, fileB, item.id))
            return false;
    }
    return true;
}

bool propertiesUnchanged(const Structure &a, const Structure &b, const QList<quint32> &except,
                         const QList<quint32> &turned)
{
    if (!a.properties || !b.properties) {
        // Properties that cannot be read are kept as they are, or both files have none.
        const mediaasset::mp4::Box *ia = a.meta.child("iprp"), *ib = b.meta.child("iprp");
        // When only one of the two could be read the answer is false. With neither readable, the
        // raw iprp boxes must be equal byte for byte, or be absent from both.
        return !a.properties && !b.properties && (ia ? ib && ia->payload == ib->payload : !ib);
    }
    // The property boxes of an item, serialized in the order of its associations. Comparing these
    // instead of index numbers lets b keep its properties at other positions in its list. For a
    // turned item, irot and imir are left out, as those are what a new orientation changes.
    const auto serialized = [](const Properties &p, quint32 item, bool withoutTransforms) {
        QList<QByteArray> out;
        for (const mediaasset::mp4::Box &box : p.of(item))
            if (!withoutTransforms || (box.type != "irot" && box.type != "imir"))
                out.append(mediaasset::mp4::serialize(box));
        return out;
    };
    for (const ItemInfo &item : a.items) {
        if (except.contains(item.id))
            continue;
        const bool t = turned.contains(item.id);
        if (serialized(*a.properties, item.id, t) != serialized(*b.properties, item.id, t))
            return false;
    }
    // This concerns items that are gone from b: an association entry left for such an id would
    // point at nothing. An excepted item that b still has may keep its entry.
    for (quint32 id : except)
        for (const ItemAssociations &entry : b.properties->items)
            if (entry.item == id && !b.item(id))
                return false;
    return true;
}

} // namespace imageio::internal::heif
