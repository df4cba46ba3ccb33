/*
 * Works out how a HEIF file's bytes change when its EXIF, XMP or orientation is edited, and builds
 * the new file from that plan. plan() gathers the item changes, rebuilds the meta box around them
 * and describes the output as pieces, which are either runs copied from the source or bytes given
 * outright. Metadata that is written goes into an mdat at the end, so the kept media data stays in
 * order and moves only by the change in the meta box's size. rewrite() puts the pieces together
 * and returns them once holdsPlan agrees.
 */
#include "platform/imageio/HeifMetadataWriter.h"

#include "platform/imageio/HeifRewritePlan.h"
#include "platform/imageio/HeifStructure.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace imageio::internal::heif {

using mediaasset::mp4::Box;
namespace mp4 = mediaasset::mp4;

namespace {

const QByteArray XmpContentType = QByteArrayLiteral("application/rdf+xml");

// A size of 0 means that the field is absent, so nothing is written and the value is dropped.
void putSized(QByteArray &out, quint64 v, int size)
{
    if (size == 4)
        mp4::putU32(out, quint32(v));
    else if (size == 8)
        mp4::putU64(out, v);
}

// The narrow form keeps just the low 16 bits, so ids above 0xffff need `wide`; plan() picks the
// box versions from the largest id.
void putId(QByteArray &out, quint32 id, bool wide)
{
    if (wide)
        mp4::putU32(out, id);
    else
        mp4::putU16(out, quint16(id));
}

// The version takes the top byte and the flags the other three: version 2 with flags 1 becomes
// 0x02000001.
QByteArray fullBoxHead(int version, quint32 flags)
{
    QByteArray out;
    mp4::putU32(out, quint32(version) << 24 | (flags & 0xffffff));
    return out;
}

// The TIFF structure inside an Exif item's data: after a 4-byte offset to the TIFF header (and the
// bytes it skips, usually "Exif\0\0"). None when the offset runs past the data.
std::optional<std::pair<QByteArray, QByteArray>> splitExifItem(const QByteArray &data)
{
    if (data.size() < 4)
        return std::nullopt;
    const quint32 skip = quint32(uchar(data[0])) << 24 | quint32(uchar(data[1])) << 16 | quint32(uchar(data[2])) << 8
                         | uchar(data[3]);
    // Compared with what is left after the offset field, so that no sum of 32-bit values can wrap.
    // For an offset of 6 followed by "Exif\0\0", the head is 10 bytes and the TIFF starts at byte
    // 10.
    if (skip > quint32(data.size() - 4))
        return std::nullopt;
    // The head is returned along with the TIFF so that an edit can put the same bytes in front of
    // its new data.
    return std::pair{data.left(4 + qsizetype(skip)), data.mid(4 + qsizetype(skip))};
}

Box newInfe(quint32 id, const QByteArray &type, const QByteArray &contentType)
{
    // Version 2 of the entry has a 16-bit id, version 3 a 32-bit one.
    const bool wide = id > 0xffff;
    QByteArray p = fullBoxHead(wide ? 3 : 2, 1); // hidden: metadata is no picture to show
    putId(p, id, wide);
    mp4::putU16(p, 0); // no protection
    p += type;
    p += '\0'; // no name
    if (type == "mime") {
        p += contentType;
        p += '\0';
    }
    return mp4::makeBox("infe", p);
}

// The widths in bytes of the location box's fields, with 0 for a field that is left out. They are
// fixed before any offset is known.
struct Sizes
{
    int version = 1;
    int offset = 4, length = 4, baseOffset = 0, index = 0;
};

QByteArray ilocPayload(const QList<Location> &locations, const Sizes &z)
{
    QByteArray p = fullBoxHead(z.version, 0);
    // Two widths share a byte, four bits each: offsets and lengths of 4 bytes give 0x44.
    p += char(z.offset << 4 | z.length);
    p += char(z.baseOffset << 4 | (z.version >= 1 ? z.index : 0));
    const bool wide = z.version >= 2;
    putId(p, quint32(locations.size()), wide);
    for (const Location &loc : locations) {
        putId(p, loc.itemId, wide);
        // Version 0 has no place for the construction method; plan() raises the version when a
        // location needs one.
        if (z.version >= 1)
            mp4::putU16(p, loc.constructionMethod);
        mp4::putU16(p, loc.dataReferenceIndex);
        putSized(p, loc.baseOffset, z.baseOffset);
        mp4::putU16(p, quint16(loc.extents.size()));
        for (const Extent &e : loc.extents) {
            if (z.version >= 1)
                putSized(p, e.index, z.index);
            putSized(p, e.offset, z.offset);
            putSized(p, e.length, z.length);
        }
    }
    return p;
}

// Version 1 stores ids in 32 bits and version 0 in 16, for the source and the targets alike.
QByteArray irefPayload(const QList<Reference> &references, int version)
{
    QByteArray p = fullBoxHead(version, 0);
    for (const Reference &ref : references) {
        QByteArray body;
        putId(body, ref.from, version == 1);
        mp4::putU16(body, quint16(ref.to.size()));
        for (quint32 to : ref.to)
            putId(body, to, version == 1);
        p += mp4::serialize(mp4::makeBox(ref.type, body));
    }
    return p;
}

QByteArray iinfPayload(const QList<ItemInfo> &items, int version)
{
    QByteArray p = fullBoxHead(version, 0);
    putId(p, quint32(items.size()), version != 0);
    // The item's own box is written back, so that fields ItemInfo does not hold survive.
    for (const ItemInfo &i : items)
        p += mp4::serialize(i.box);
    return p;
}

// What happens to one metadata item.
struct ItemChange
{
    quint32 id = 0;     // the item edited (0: none yet)
    bool remove = false;
    QByteArray data;    // the new item data, when not removed
    bool isNew = false;
    bool exif = false;
};

} // namespace

std::optional<QByteArray> exifTiff(const QByteArray &file)
{
    const auto s = parse(file);
    if (!s || !s->exifItem())
        return std::nullopt;
    const auto data = itemData(*s, file, s->exifItem());
    if (!data)
        return std::nullopt;
    const auto split = splitExifItem(*data);
    if (!split)
        return std::nullopt;
    return split->second;
}

// The steps depend on one another: the changes are settled first, then ids are given, a trailing
// metadata mdat is taken over, field widths are fixed, and the meta box is built once to measure
// it and once with the real offsets. The source bytes are left as they are, and a failure at any
// step returns no plan.
files::Result<Plan> plan(const QByteArray &file, const MetadataEdit &edit)
{
    const auto parsed = parse(file);
    if (!parsed)
        return files::Failure{parsed.error()};
    const Structure &s = *parsed;
    const auto &metaHeader = s.topLevel.at(s.metaIndex);
    // What lies at or after metaEnd moves when the meta box changes size; what lies before
    // metaBegin stays put.
    const quint64 metaBegin = quint64(metaHeader.offset), metaEnd = quint64(metaHeader.offset + metaHeader.size);

    // Holds the highest id in use; new items are numbered upwards from it.
    quint32 nextId = 0;
    for (const ItemInfo &i : s.items)
        nextId = std::max(nextId, i.id);
    if (nextId == std::numeric_limits<quint32>::max())
        return files::Failure{QStringLiteral("no item id is left for new metadata")};

    // The changes, EXIF first: its data goes first in the new mdat.
    QList<ItemChange> changes;
    // An unset value leaves the EXIF alone, an empty one removes it, and anything else is the new
    // TIFF data. The XMP edit below follows the same rule.
    if (edit.exif) {
        ItemChange c;
        c.exif = true;
        c.id = s.exifItem();
        c.remove = edit.exif->isEmpty();
        if (!c.remove) {
            // The head for an item that does not exist yet: an offset of 6, then the six bytes it
            // skips. An existing item keeps its own head instead.
            QByteArray head = QByteArray::fromHex("00000006") + QByteArray("Exif\0\0", 6);
            if (c.id) {
                const auto old = itemData(s, file, c.id);
                const auto split = old ? splitExifItem(*old) : std::nullopt;
                if (!split)
                    return files::Failure{QStringLiteral("the Exif item is malformed")};
                head = split->first;
            }
            c.data = head + *edit.exif;
        }
        // Removing EXIF from a file that has none is no change.
        if (c.id || !c.remove)
            changes.append(c);
        // The file's other Exif items (of its other pictures) take the same edit, so that a removal
        // leaves none of what it removes in any of them.
        for (const ItemInfo &i : s.items) {
            if (i.type != "Exif" || i.id == c.id)
                continue;
            ItemChange other;
            other.exif = true;
            other.id = i.id;
            other.remove = c.remove;
            if (!other.remove) {
                const auto old = itemData(s, file, i.id);
                const auto split = old ? splitExifItem(*old) : std::nullopt;
                // The callback gets this item's own TIFF, as its contents may differ from the
                // primary's. With no callback or no result the whole plan fails, so that the item
                // is not silently left behind.
                const auto edited = split && edit.otherExif ? edit.otherExif(split->second) : std::nullopt;
                if (!edited)
                    return files::Failure{QStringLiteral("Exif item %1 cannot be edited").arg(i.id)};
                // An edit that leaves nothing turns into a removal, and the data set on the next
                // line is then not used.
                other.remove = edited->isEmpty();
                other.data = split->first + *edited;
            }
            changes.append(other);
        }
    }
    if (edit.xmp) {
        ItemChange c;
        c.id = s.xmpItem();
        c.remove = edit.xmp->isEmpty();
        c.data = *edit.xmp;
        if (c.id || !c.remove)
            changes.append(c);
        // A removal takes every XMP packet; other edits are made to the primary picture's.
        for (const ItemInfo &i : s.items)
            if (c.remove && i.id != c.id && i.type == "mime" && i.contentType == XmpContentType)
                changes.append(ItemChange{i.id, true, {}, false, false});
    }
    // The primary picture and its thumbnails turned, when the orientation changes.
    std::optional<Properties> properties = s.properties;
    // `properties` is a copy that is altered from here on, while `s` goes on describing the
    // source.
    QList<quint32> turned;
    if (edit.orientation) {
        if (!properties)
            return files::Failure{QStringLiteral("the orientation cannot be set: %1").arg(s.propertiesProblem)};
        // Without a rotation or mirror the picture counts as orientation 1.
        const int from = orientationOf(properties->of(s.primary)).value_or(1);
        if (from != *edit.orientation) {
            // Each thumbnail may be stored in another orientation than the primary, so it gets the
            // same turn applied to its own value and not simply the primary's new one.
            for (quint32 thumbnail : s.thumbnailsOf(s.primary)) {
                const int shown = orientationOf(properties->of(thumbnail)).value_or(1);
                setOrientation(*properties, thumbnail, carriedOrientation(from, *edit.orientation, shown));
                turned.append(thumbnail);
            }
            setOrientation(*properties, s.primary, *edit.orientation);
            turned.append(s.primary);
        }
    }
    // The whole source as one copied piece; rewrite() recognises this shape and returns the file
    // as it is.
    if (changes.isEmpty() && turned.isEmpty()) {
        Plan unchanged;
        unchanged.source = s;
        unchanged.pieces = {Piece{0, qint64(file.size()), {}}};
        return unchanged;
    }
    // A change without an id at this point is an addition, because removals of absent items were
    // not put in the list.
    for (ItemChange &c : changes) {
        if (!c.id) {
            c.id = ++nextId;
            c.isNew = true;
        }
    }
    // A last mdat that holds nothing but metadata items (the one an earlier write added) is dropped
    // and written anew, the items in it that this edit leaves alone moved along unchanged.
    auto isMetadataItem = [&](quint32 id) {
        const ItemInfo *i = s.item(id);
        return i && (i->type == "Exif" || (i->type == "mime" && i->contentType == XmpContentType));
    };
    // The end of the source bytes that are kept; it moves back if the last mdat is dropped.
    quint64 keepEnd = quint64(file.size());
    if (s.topLevel.size() - 1 > s.metaIndex && s.topLevel.last().type == "mdat") {
        const auto &last = s.topLevel.last();
        const quint64 payloadBegin = quint64(last.offset + last.headerSize), payloadEnd = quint64(last.offset + last.size);
        // Counts the payload bytes that items lay claim to. For a payload from 5000 to 6000,
        // extents 5000 to 5400 and 5400 to 6000 add up to 1000 and the box can go. A gap of 10
        // bytes would give 990, and the box stays, since those bytes belong to no known item.
        quint64 covered = 0;
        bool onlyMetadata = true;
        QList<quint32> inside;
        for (const Location &loc : s.locations) {
            if (loc.constructionMethod != 0)
                continue;
            for (const Extent &e : loc.extents) {
                const quint64 begin = loc.baseOffset + e.offset;
                // A length of 0 means up to the end of the file.
                const quint64 end = e.length == 0 ? quint64(file.size()) : begin + e.length;
                if (end <= payloadBegin || begin >= payloadEnd)
                    continue;
                // An extent that crosses the payload's edge also keeps the box, because dropping
                // it would cut that item in two.
                if (!isMetadataItem(loc.itemId) || begin < payloadBegin || end > payloadEnd)
                    onlyMetadata = false;
                if (!inside.contains(loc.itemId))
                    inside.append(loc.itemId);
                covered += end - begin;
            }
        }
        if (onlyMetadata && covered == payloadEnd - payloadBegin && payloadEnd > payloadBegin) {
            keepEnd = quint64(last.offset);
            for (quint32 id : inside) {
                bool isEdited = false;
                for (const ItemChange &c : changes)
                    isEdited = isEdited || c.id == id;
                // Its new data, or its removal, is already in the list.
                if (isEdited)
                    continue;
                const auto data = itemData(s, file, id);
                if (!data)
                    return files::Failure{QStringLiteral("the data of item %1 cannot be read").arg(id)};
                // Neither new nor removed: the item keeps its entry and references, and its
                // unchanged data is given a new place like that of an edited item.
                ItemChange moved;
                moved.id = id;
                moved.data = *data;
                changes.append(moved);
            }
        }
    }

    // `edited` holds the removed and the moved items as well, since the old location of each of
    // them is no longer valid.
    QSet<quint32> removed, edited;
    for (const ItemChange &c : changes) {
        edited.insert(c.id);
        if (c.remove)
            removed.insert(c.id);
    }

    // The old data of edited items: zeroed where it stays in the file.
    QList<std::pair<quint64, quint64>> zeroInFile, zeroInIdat; // begin, end
    for (const Location &loc : s.locations) {
        if (!edited.contains(loc.itemId))
            continue;
        for (const Extent &e : loc.extents) {
            // Method 0 counts from the start of the file; otherwise the range is taken within the
            // idat payload.
            const QByteArray &from = loc.constructionMethod == 0 ? file : s.idat;
            const quint64 begin = loc.baseOffset + e.offset;
            const quint64 end = e.length == 0 ? quint64(from.size()) : begin + e.length;
            // Zeros go only over media data: an extent that reaches into a box header or another
            // box (a forged location) would take the file's structure with it.
            if (loc.constructionMethod == 0
                && std::none_of(s.topLevel.cbegin(), s.topLevel.cend(), [&](const mediaasset::mp4::BoxHeader &box) {
                       return box.type == "mdat" && begin >= quint64(box.offset + box.headerSize)
                              && end <= quint64(box.offset + box.size);
                   }))
                return files::Failure{QStringLiteral("the data of item %1 lies outside the media data").arg(loc.itemId)};
            (loc.constructionMethod == 0 ? zeroInFile : zeroInIdat).append({begin, end});
        }
    }
    // New item list and references.
    QList<ItemInfo> items;
    // The remaining items keep their order, and new ones are added after them.
    for (const ItemInfo &i : s.items)
        if (!removed.contains(i.id))
            items.append(i);
    // A removed item's property associations go with it. (Properties that cannot be read are kept
    // as they are: then nothing can be told apart in them.)
    bool propertiesChanged = !turned.isEmpty();
    if (properties) {
        const qsizetype before = properties->items.size();
        properties->items.removeIf([&](const ItemAssociations &e) { return removed.contains(e.item); });
        // Set only if an association really went or a picture was turned; otherwise the source's
        // iprp box is copied as it stands.
        propertiesChanged = propertiesChanged || properties->items.size() != before;
    }
    QList<Reference> references;
    for (Reference ref : s.references) {
        if (removed.contains(ref.from))
            continue;
        // A reference can have several targets and loses just the removed ones; it is dropped when
        // none is left.
        ref.to.removeIf([&](quint32 id) { return removed.contains(id); });
        if (!ref.to.isEmpty())
            references.append(ref);
    }
    for (const ItemChange &c : changes) {
        // Existing items already have their entry and references, so only additions need them
        // made.
        if (!c.isNew || c.remove)
            continue;
        const bool exif = c.exif;
        ItemInfo info;
        info.id = c.id;
        info.type = exif ? QByteArray("Exif") : QByteArray("mime");
        info.contentType = exif ? QByteArray() : XmpContentType;
        info.hidden = true;
        info.box = newInfe(c.id, info.type, info.contentType);
        items.append(info);
        Reference ref;
        // A cdsc reference runs from the metadata to the picture it describes; without it a reader
        // could not tell which picture the item belongs to.
        ref.type = "cdsc";
        ref.from = c.id;
        ref.to = {s.primary};
        references.append(ref);
    }

    // Field sizes that hold every value the new file can have, chosen before the offsets are known
    // so that the meta box's size does not depend on them.
    qint64 newData = 0;
    for (const ItemChange &c : changes)
        if (!c.remove)
            newData += c.data.size();
    // An upper estimate of the new file's size, with 1 MiB and 64 bytes per item allowed for
    // growth of the meta box. Rounding up costs at most wider fields, while an estimate that is
    // too low could leave an offset that does not fit.
    const quint64 bound = quint64(file.size()) + quint64(newData) + (1u << 20) + quint64(items.size()) * 64;
    const bool large = bound > 0xffffffffu;
    quint32 maxId = 0;
    for (const ItemInfo &i : items)
        maxId = std::max(maxId, i.id);
    Sizes z;
    z.version = maxId > 0xffff ? 2 : s.ilocVersion;
    // Fields are not made narrower than in the source, and have at least 4 bytes even where the
    // source left them out, because the new items need an offset and a length.
    z.offset = large ? 8 : std::max(s.offsetSize, 4);
    z.length = std::max(s.lengthSize, newData > 0xffffffff ? 8 : 4);
    // A source without base offsets stays without the field; otherwise it has to hold the shifted
    // values.
    z.baseOffset = s.baseOffsetSize == 0 ? 0 : (large ? 8 : std::max(s.baseOffsetSize, 4));
    z.index = s.indexSize;
    const int irefVersion = maxId > 0xffff ? 1 : s.irefVersion;
    const int iinfVersion = items.size() > 0xffff ? 1 : s.iinfVersion;
    // Version 0 would lose the construction method of locations that point into idat.
    if (s.ilocVersion == 0 && z.version == 0) {
        for (const Location &loc : s.locations)
            if (loc.constructionMethod != 0)
                z.version = 1;
    }

    QByteArray idat = s.idat;
    // Replaced by the same number of bytes, so that the offsets of other items in idat still hold.
    for (const auto &[begin, end] : zeroInIdat)
        idat.replace(qsizetype(begin), qsizetype(end - begin), QByteArray(qsizetype(end - begin), '\0'));

    // The meta box for given locations; built twice, its size the same both times.
    auto buildMeta = [&](const QList<Location> &locations) {
        // Starts from the source's meta box: children not handled below pass through untouched and
        // in their old order.
        Box meta = s.meta;
        bool haveIloc = false, haveIref = false;
        QList<Box> children;
        for (const Box &c : meta.children) {
            if (c.type == "iinf") {
                children.append(mp4::makeBox("iinf", iinfPayload(items, iinfVersion)));
            } else if (c.type == "iloc") {
                children.append(mp4::makeBox("iloc", ilocPayload(locations, z)));
                haveIloc = true;
            } else if (c.type == "iref") {
                // A box without references is left out, but still counts as seen so that none is
                // added after the loop.
                if (!references.isEmpty())
                    children.append(mp4::makeBox("iref", irefPayload(references, irefVersion)));
                haveIref = true;
            } else if (c.type == "idat") {
                children.append(mp4::makeBox("idat", idat));
            } else if (c.type == "iprp" && propertiesChanged) {
                children.append(mp4::makeBox("iprp", iprpPayload(c.payload, *properties)));
            } else {
                children.append(c);
            }
        }
        // A box that the source lacked goes behind the others.
        if (!haveIloc)
            children.append(mp4::makeBox("iloc", ilocPayload(locations, z)));
        if (!haveIref && !references.isEmpty())
            children.append(mp4::makeBox("iref", irefPayload(references, irefVersion)));
        meta.children = children;
        return mp4::serialize(meta);
    };

    // Gives the location list for a meta box that grew by delta (negative when it shrank), with
    // the new data starting at newDataBegin.
    auto locationsFor = [&](qint64 delta, quint64 newDataBegin) {
        QList<Location> out;
        for (Location loc : s.locations) {
            if (removed.contains(loc.itemId))
                continue;
            if (edited.contains(loc.itemId))
                continue; // placed below
            if (loc.constructionMethod == 0) {
                // Either the base or the extents move, not both, or the data would be shifted
                // twice. With metaEnd 1000 and delta 40, base 4000 with offset 1000 becomes base
                // 4040 with the same offset, while base 0 with offset 5000 becomes offset 5040.
                if (loc.baseOffset >= metaEnd) {
                    loc.baseOffset = quint64(qint64(loc.baseOffset) + delta);
                } else {
                    for (Extent &e : loc.extents)
                        if (loc.baseOffset + e.offset >= metaEnd)
                            e.offset = quint64(qint64(e.offset) + delta);
                }
            }
            out.append(loc);
        }
        // Items are placed one after another in the order of `changes`; the mdat payload further
        // down has to be joined in the same order.
        quint64 at = newDataBegin;
        for (const ItemChange &c : changes) {
            if (c.remove)
                continue;
            Location loc;
            loc.itemId = c.id;
            loc.extents = {Extent{0, at, quint64(c.data.size())}};
            at += quint64(c.data.size());
            out.append(loc);
        }
        return out;
    };

    // The offsets are placeholders here: the field widths are fixed, so the size is already the
    // final one.
    const QByteArray draft = buildMeta(locationsFor(0, 0));
    const qint64 delta = draft.size() - qint64(metaEnd - metaBegin);
    const quint64 restLength = keepEnd > metaEnd ? keepEnd - metaEnd : 0;
    // A box too large for a 32-bit size has a 16-byte header. This has to agree with the header
    // that the serialised mdat gets, or the new items' offsets are off by 8.
    const quint64 mdatHeader = quint64(newData) + 8 > 0xffffffffu ? 16 : 8;
    // With the meta box at 24, a draft of 840 bytes, 5000 kept bytes behind it and a header of 8,
    // the new data begins at 5872.
    const quint64 newDataBegin = metaBegin + quint64(draft.size()) + restLength + mdatHeader;
    const QByteArray meta = buildMeta(locationsFor(delta, newDataBegin));
    // The offsets were computed from the draft's size, so a different size would make them all
    // wrong.
    if (meta.size() != draft.size())
        return files::Failure{QStringLiteral("the new item locations do not fit")};

    // Patches over the source's bytes that are kept: zeros over the old data of edited items, and the
    // size of a last box that said "to the end of the file" (the new mdat would fall into it).
    QList<std::pair<quint64, QByteArray>> patches; // source offset, bytes
    for (const auto &[begin, end] : zeroInFile) {
        // The old meta box and a dropped mdat are not copied, so only the parts of the range
        // outside them need zeros.
        for (const auto &[from, to] : {std::pair{quint64(0), metaBegin}, std::pair{metaEnd, keepEnd}}) {
            const quint64 b = std::max(begin, from), e = std::min(end, to);
            if (e > b)
                patches.append({b, QByteArray(qsizetype(e - b), '\0')});
        }
    }
    // Needed when the source's last box is kept and an mdat follows it. A dropped mdat or a
    // rebuilt meta box at the end needs no such patch.
    if (newData > 0 && keepEnd == quint64(file.size()) && s.topLevel.size() - 1 > s.metaIndex) {
        const auto &last = s.topLevel.last();
        if (last.headerSize == 8 && QByteArrayView(file).sliced(qsizetype(last.offset), 4) == QByteArray(4, '\0')) {
            // The 4-byte field cannot hold a larger size, and a longer header would move the data
            // behind it.
            if (quint64(last.size) > 0xffffffffu)
                return files::Failure{QStringLiteral("the last box runs to the end of the file and is too large to be given a size")};
            QByteArray size;
            mp4::putU32(size, quint32(last.size));
            patches.append({quint64(last.offset), size});
        }
    }
    // keep() joins neighbours by looking ahead, which works only when the patches are ordered by
    // where they start.
    std::sort(patches.begin(), patches.end(), [](const auto &x, const auto &y) { return x.first < y.first; });

    Plan plan;
    plan.source = s;
    // A kept run of the source: copied, but where patches lie, the patched bytes (patches that
    // touch one another are joined into one piece, applied in order).
    auto keep = [&](quint64 from, quint64 to) {
        // The first source byte that no piece covers yet.
        quint64 at = from;
        for (qsizetype i = 0; i < patches.size();) {
            quint64 begin = patches.at(i).first, end = begin + quint64(patches.at(i).second.size());
            if (end <= from || begin >= to) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            // `end` grows while joining: patches 100 to 200 and 200 to 260 become one piece from
            // 100 to 260, and a third at 300 starts another.
            while (j < patches.size() && patches.at(j).first <= end) {
                end = std::max(end, patches.at(j).first + quint64(patches.at(j).second.size()));
                ++j;
            }
            // Cut to the run asked for, as a joined group may reach over either end of it.
            begin = std::max(begin, from);
            end = std::min(end, to);
            if (begin > at)
                plan.pieces.append(Piece{qint64(at), qint64(begin - at), {}});
            // Begins as the source's bytes, over which the patches are then laid; the test in the
            // loop skips bytes that the cut removed.
            QByteArray bytes = file.mid(qsizetype(begin), qsizetype(end - begin));
            for (qsizetype k = i; k < j; ++k) {
                const auto &[offset, data] = patches.at(k);
                for (qsizetype n = 0; n < data.size(); ++n)
                    if (offset + quint64(n) >= begin && offset + quint64(n) < end)
                        bytes[qsizetype(offset + quint64(n) - begin)] = data.at(n);
            }
            plan.pieces.append(Piece{-1, 0, bytes});
            at = end;
            // The joined patches are done, so the scan goes on behind them.
            i = j;
        }
        if (to > at)
            plan.pieces.append(Piece{qint64(at), qint64(to - at), {}});
    };
    // newDataBegin was computed from this very layout: the bytes before the meta box, the new meta
    // box, the kept rest, then the new mdat. Changing the order would break the item offsets.
    keep(0, metaBegin);
    plan.pieces.append(Piece{-1, 0, meta});
    keep(metaEnd, metaEnd + restLength);
    // With removals alone there is no data to store, and no empty mdat is added.
    if (newData > 0) {
        QByteArray payload;
        for (const ItemChange &c : changes)
            if (!c.remove)
                payload += c.data;
        plan.pieces.append(Piece{-1, 0, mp4::serialize(mp4::makeBox("mdat", payload))});
    }
    // Records the expected contents of each changed item, moved ones included; an empty optional
    // stands for a removal.
    for (const ItemChange &c : changes)
        plan.edited.append({c.id, c.remove ? std::nullopt : std::optional<QByteArray>(c.data)});
    plan.turned = turned;
    plan.orientation = edit.orientation.value_or(1);
    return plan;
}

files::Result<QByteArray> rewrite(const QByteArray &file, const MetadataEdit &edit)
{
    const auto p = plan(file, edit);
    if (!p)
        return files::Failure{p.error()};
    // The plan for an edit that changes nothing, so there is nothing to assemble or check.
    if (p->pieces.size() == 1 && p->pieces.first().sourceOffset == 0 && p->pieces.first().length == file.size())
        return file;
    const QByteArray out = assembled(*p, file);
    if (out.isEmpty())
        return files::Failure{QStringLiteral("the rewritten file cannot be put together from the source")};
    // The output is compared with the plan before it is returned, so a mismatch becomes an error
    // and not a damaged file.
    if (const auto holds = holdsPlan(*p, file, out); !holds)
        return files::Failure{holds.error()};
    return out;
}

// Ids of metadata items are left out of the comparison, and the primary picture and its thumbnails
// may be turned. False also when either file cannot be parsed.
bool sameImageItems(const QByteArray &source, const QByteArray &written)
{
    const auto a = parse(source), b = parse(written);
    if (!a || !b)
        return false;
    // Collected from both files, since an edit can remove an item that the source has or add one
    // that it lacks.
    QList<quint32> except;
    for (const Structure *s : {&*a, &*b})
        for (const ItemInfo &i : s->items)
            if (i.type == "Exif" || (i.type == "mime" && i.contentType == XmpContentType))
                except.append(i.id);
    if (!itemsUnchanged(*a, source, *b, written, except))
        return false;
    const QList<quint32> turned = QList<quint32>{a->primary} + a->thumbnailsOf(a->primary);
    if (!propertiesUnchanged(*a, *b, except, turned))
        return false;
    // Nothing new beyond metadata.
    for (const ItemInfo &i : b->items)
        if (!except.contains(i.id) && !a->item(i.id))
            return false;
    return true;
}

} // namespace imageio::internal::heif
