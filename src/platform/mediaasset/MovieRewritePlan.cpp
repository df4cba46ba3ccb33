/*
 * Plans a new moov box with edited metadata, working in memory on the old box's bytes and its
 * offset in the file. The box is parsed into a tree, item boxes are taken out and put in, then
 * chunk offsets past the old moov are shifted by its change in size. Wider tables and padding
 * change that size too, so the shift is settled before a table is written. The plan carries the
 * new bytes with the offsets, identifiers and sample pairs a caller can check a written file
 * against. A step that cannot be exact ends it with a reason.
 */
#include "platform/mediaasset/MovieRewritePlan.h"

#include "platform/mediaasset/CommonKeys.h"
#include "platform/mediaasset/ExactBoxes.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/Mp4Boxes.h"
#include "platform/mediaasset/Mp4Metadata.h"

#include <QSet>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace mediaasset::mp4 {

namespace {

namespace k = keys;

// A divisor for the sampling step, not a cap: 1000 chunks give a step of 31 and 33 samples, while
// 63 chunks give a step of 1 and all 63.
constexpr int SampledChunks = 32;
constexpr qint64 PageSize = 4096;

// Chooses by full path which boxes parseExact opens into children. A box that is not listed, such
// as dref or stco, stays one payload and is read by its own function.
bool descendInto(const QByteArray &path)
{
    static const QSet<QByteArray> paths{"moov",
                                        "moov/trak",
                                        "moov/trak/mdia",
                                        "moov/trak/mdia/minf",
                                        "moov/trak/mdia/minf/stbl",
                                        "moov/trak/mdia/minf/dinf",
                                        "moov/udta",
                                        "moov/udta/meta",
                                        "moov/udta/meta/ilst",
                                        "moov/meta",
                                        "moov/meta/ilst"};
    return paths.contains(path);
}

// Reads a big-endian number, giving 0 when four bytes are not there. Callers lean on that 0: as an
// entry type it names no key, and as a key count it means an empty list.
quint32 be32(const QByteArray &b, qsizetype at = 0)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

QByteArray be32Bytes(quint32 v)
{
    QByteArray out;
    putU32(out, v);
    return out;
}

// The user data boxes that count as items: a fixed list plus each four-byte type starting with
// 0xA9, the © sign. Apart from meta, other boxes in udta outlast even an edit that removes
// everything.
bool isUserDataItemBox(const QByteArray &type)
{
    static const QSet<QByteArray> boxes{"titl", "dscp", "cprt", "perf", "auth", "gnre", "albm", "loci", "kywd",
                                        "yrrc", "date", "rtng", "clsf", "coll", "urat", "thmb"};
    return boxes.contains(type) || (type.size() == 4 && quint8(type[0]) == 0xA9);
}

QString userDataIdentifier(const QByteArray &type)
{
    if (quint8(type[0]) == 0xA9)
        return makeIdentifier(k::KeySpaceQuickTimeUserData, type);
    return makeIdentifier(k::KeySpaceISOUserData, type);
}

// The handler type is four bytes at offset 8 of the hdlr payload. A meta without hdlr gives an
// empty array, which editMetadata treats as a case of its own.
QByteArray handlerOf(const ExactBox &meta, const QByteArray &buffer)
{
    const ExactBox *hdlr = meta.child("hdlr");
    return hdlr ? hdlr->payloadIn(buffer).mid(8, 4) : QByteArray();
}

// What an edit takes away from the existing boxes.
struct Removal
{
    QSet<QString> replaced; // places of the written items
    bool everything = false;
    bool goes(const QString &identifier) const { return everything || replaced.contains(identifier); }
};

// The entries of an iTunes-style ilst whose places are written again (all of them for a removal).
void removeIlstEntries(ExactBox &ilst, const Removal &removal)
{
    QList<ExactBox> kept;
    for (const ExactBox &entry : ilst.children) {
        // Free-form (----) entries are named inside; no written item has their place.
        const bool goes = removal.everything
                          || (entry.type != "----" && removal.replaced.contains(makeIdentifier(k::KeySpaceiTunes, entry.type)));
        if (!goes)
            kept.append(entry);
    }
    if (kept.size() != ilst.children.size()) {
        ilst.children = kept;
        ilst.edited = true;
    }
}

struct KeyEntries
{
    QByteArray head; // version and flags
    QList<QByteArray> raw; // each key entry as it is (size, namespace, name)
    QList<QByteArray> names;
};

// Parses four bytes of head, a count, then entries of size, namespace and name; a 3-byte name
// makes a size of 11. Bytes left over are refused, because the new box is put together from these
// parts alone and would lose them.
std::optional<KeyEntries> readKeys(const QByteArray &payload)
{
    Reader r(payload);
    KeyEntries keys;
    const auto head = r.bytes(4);
    const auto count = r.u32();
    if (!head || !count || quint64(*count) * 8 > quint64(r.remaining()))
        return std::nullopt;
    keys.head = *head;
    for (quint32 i = 0; i < *count; ++i) {
        const qsizetype at = r.pos();
        const auto size = r.u32();
        // The size counts its own four bytes, already read here, so size - 4 must remain. This is
        // also what lets the bytes() result below be used unchecked.
        if (!size || *size < 8 || !r.has(qsizetype(*size) - 4))
            return std::nullopt;
        r.skip(4);
        keys.names.append(*r.bytes(qsizetype(*size) - 8));
        keys.raw.append(payload.mid(at, qsizetype(*size)));
    }
    if (r.remaining() != 0)
        return std::nullopt;
    return keys;
}

ExactBox newContainer(const QByteArray &type)
{
    ExactBox box;
    box.type = type;
    box.container = true;
    box.edited = true;
    return box;
}

// New QuickTime-metadata keys and their ilst entries (numbered from 1 among themselves).
struct NewMdta
{
    QList<QByteArray> rawKeys;
    QList<Box> entries;
};

// Takes the going keys and their entries out of an mdta meta, renumbering the rest, and adds
// the new ones (new entries first, as the item list has them).
files::Result<void> editMdtaMeta(ExactBox &meta, const QByteArray &buffer, const Removal &removal,
                                 const NewMdta &added)
{
    ExactBox *keysBox = meta.child("keys");
    ExactBox *ilst = meta.child("ilst");
    KeyEntries keys;
    if (keysBox) {
        const auto read = readKeys(keysBox->payloadIn(buffer));
        if (!read)
            return files::Failure{QStringLiteral("the QuickTime metadata keys do not fit their box")};
        keys = *read;
    } else {
        keys.head = QByteArray(4, '\0');
    }
    QList<int> newIndex; // by old index - 1; 0: the key goes
    QByteArray keptRaw;
    int kept = 0;
    // With keys A, B and C and B going, newIndex becomes 1, 0, 2 and kept ends at 2: entries of C
    // change from 3 to 2, and the first added key gets number 3.
    for (qsizetype i = 0; i < keys.names.size(); ++i) {
        if (removal.goes(makeIdentifier(k::KeySpaceQuickTimeMetadata, keys.names[i]))) {
            newIndex.append(0);
            continue;
        }
        newIndex.append(++kept);
        keptRaw += keys.raw[i];
    }
    const bool renumbered = kept != keys.names.size();
    if (!renumbered && added.rawKeys.isEmpty())
        return {};

    QList<ExactBox> entries;
    // Added keys are listed after the kept ones, so their numbers shift by kept, although their
    // entries come first in the ilst.
    for (const Box &entry : added.entries)
        entries.append(newExactBox(serialize(makeBox(be32Bytes(be32(entry.type) + quint32(kept)), entry.payload))));
    if (ilst) {
        for (ExactBox entry : ilst->children) {
            // In an mdta ilst the entry's type is not a name but the 1-based number of its key.
            const quint32 index = be32(entry.type);
            if (index == 0 || index > quint32(keys.names.size())) {
                if (removal.everything)
                    continue;
                if (renumbered)
                    return files::Failure{QStringLiteral("a QuickTime metadata entry names no key")};
                entries.append(entry);
                continue;
            }
            const int to = newIndex[int(index) - 1];
            if (to == 0)
                continue;
            if (quint32(to) != index)
                entry.setType(be32Bytes(quint32(to)));
            entries.append(entry);
        }
    }
    QByteArray payload = keys.head;
    putU32(payload, quint32(kept + added.rawKeys.size()));
    payload += keptRaw;
    for (const QByteArray &raw : added.rawKeys)
        payload += raw;
    if (keysBox) {
        keysBox->setPayload(payload);
    } else {
        meta.children.insert(meta.child("hdlr") ? 1 : 0, newExactBox(serialize(makeBox("keys", payload))));
    }
    // Looked up again because inserting keys can move the children and leave the earlier ilst
    // pointer dangling.
    if (ExactBox *list = meta.child("ilst")) {
        list->children = entries;
        list->edited = true;
    } else {
        ExactBox fresh = newContainer("ilst");
        fresh.children = entries;
        meta.children.append(fresh);
    }
    meta.edited = true;
    return {};
}

// A meta that carries nothing once its items went.
bool holdsNoItems(const ExactBox &meta, const QByteArray &buffer)
{
    for (const ExactBox &c : meta.children) {
        if (c.type == "hdlr" || c.type == "free")
            continue;
        if (c.type == "ilst" && c.container && c.children.isEmpty())
            continue;
        // The count follows four bytes of version and flags; a payload too short for it reads as 0
        // as well.
        if (c.type == "keys" && be32(c.payloadIn(buffer), 4) == 0)
            continue;
        return false;
    }
    return true;
}

// Works in a fixed order: build the new boxes, clear their places in the old tree, put the new
// boxes in, and for a full removal drop emptied containers last. Clearing first keeps new items
// from being taken out again. An error can leave moov half edited, so the caller has to discard
// it.
files::Result<void> editMetadata(ExactBox &moov, const QByteArray &buffer, const MovieMetadataEdit &edit,
                                 MoovPlan &plan)
{
    const MetadataBoxes built = buildMetadataBoxes(edit.items, Container::M4V);
    plan.dropped = built.dropped;
    Removal removal;
    removal.everything = !edit.keepOtherItems;
    for (const QString &place : edit.removed)
        removal.replaced.insert(place);
    for (const MetadataItem &item : edit.items) {
        const QString identifier = effectiveIdentifier(item);
        // An item that has no box takes nothing away: it adds no place to the removal and is not
        // expected to read back.
        if (built.dropped.contains(identifier))
            continue;
        const QString place = isoIdentifierFor(identifier, Container::M4V);
        removal.replaced.insert(place);
        // An empty location has no box; nothing reads back for it.
        if (!plan.writtenIdentifiers.contains(place))
            plan.writtenIdentifiers.append(place);
    }

    QList<ExactBox> ilstEntries;
    QList<ExactBox> udtaBoxes;
    std::optional<QByteArray> newItunesMeta;
    if (built.udta) {
        for (const Box &c : built.udta->children) {
            if (c.type == "meta") {
                // The whole new meta is kept beside its single entries: the entries join an
                // existing iTunes meta, the whole box goes in when the file has none.
                newItunesMeta = serialize(c);
                if (const Box *list = c.child("ilst"))
                    for (const Box &entry : list->children)
                        ilstEntries.append(newExactBox(serialize(entry)));
            } else {
                udtaBoxes.append(newExactBox(serialize(c)));
            }
        }
    }
    NewMdta mdta;
    if (built.mdtaMeta) {
        const Box *keysBox = built.mdtaMeta->child("keys");
        const auto keys = keysBox ? readKeys(keysBox->payload) : std::nullopt;
        if (const Box *list = built.mdtaMeta->child("ilst"))
            mdta.entries = list->children;
        if (keys)
            mdta.rawKeys = keys->raw;
    }

    // A check of the top-level boxes does not see mvex, which sits inside the moov and marks a
    // fragmented movie.
    if (moov.child("mvex"))
        return files::Failure{QStringLiteral("a fragmented movie: its samples are described outside the moov box, so its "
                                             "metadata cannot be rewritten exactly")};

    // The mdta meta that takes the new keys: the moov's own, where the platform puts it.
    ExactBox *mdtaTarget = nullptr;
    // The first match wins. The pointer reaches into moov.children, so that list must not grow or
    // shrink until the loop over it below has compared against it.
    for (ExactBox &c : moov.children)
        if (c.type == "meta" && handlerOf(c, buffer) == "mdta" && !mdtaTarget)
            mdtaTarget = &c;

    // Sorts a meta by handler: mdta edits keys and entries together; mdir, or no handler but an
    // ilst, is taken for an iTunes list; others are left alone. New keys go to mdtaTarget alone,
    // so a second mdta meta loses old keys without getting copies of the new.
    auto editMeta = [&](ExactBox &meta) -> files::Result<void> {
        const QByteArray handler = handlerOf(meta, buffer);
        if (handler == "mdta")
            return editMdtaMeta(meta, buffer, removal, &meta == mdtaTarget ? mdta : NewMdta{});
        if (handler == "mdir" || (handler.isEmpty() && meta.child("ilst"))) {
            if (ExactBox *list = meta.child("ilst"))
                removeIlstEntries(*list, removal);
        }
        return {};
    };

    for (ExactBox &c : moov.children) {
        if (c.type == "meta") {
            if (auto edited = editMeta(c); !edited)
                return edited;
        } else if (c.type == "udta") {
            // Changes inside a kept box are made through the reference u, so the new list is
            // needed only when a box went.
            QList<ExactBox> kept;
            for (ExactBox &u : c.children) {
                if (u.type == "meta") {
                    if (auto edited = editMeta(u); !edited)
                        return edited;
                } else if (isUserDataItemBox(u.type) && removal.goes(userDataIdentifier(u.type))) {
                    continue;
                }
                kept.append(u);
            }
            if (kept.size() != c.children.size()) {
                c.children = kept;
                c.edited = true;
            }
        }
    }
    // With no meta to join, the built one goes in whole: its entries count from 1 and match its
    // own keys.
    if (!mdta.entries.isEmpty() && !mdtaTarget)
        moov.children.append(newExactBox(serialize(*built.mdtaMeta)));

    if (!ilstEntries.isEmpty() || !udtaBoxes.isEmpty()) {
        ExactBox *udta = moov.child("udta");
        if (!udta) {
            moov.children.append(newContainer("udta"));
            udta = &moov.children.last();
        }
        // Stays -1 without an iTunes meta. The mdir handler is required here, so a meta without a
        // handler can lose entries above but gets no new ones.
        qsizetype metaAt = -1;
        for (qsizetype i = 0; i < udta->children.size(); ++i) {
            ExactBox &u = udta->children[i];
            if (u.type == "meta" && u.container && handlerOf(u, buffer) == "mdir") {
                metaAt = i;
                break;
            }
        }
        if (!ilstEntries.isEmpty()) {
            if (metaAt >= 0) {
                ExactBox &meta = udta->children[metaAt];
                ExactBox *list = meta.child("ilst");
                if (!list) {
                    meta.children.append(newContainer("ilst"));
                    list = &meta.children.last();
                }
                list->children = ilstEntries + list->children;
                list->edited = true;
            } else {
                udta->children.prepend(newExactBox(*newItunesMeta));
                metaAt = 0;
            }
        }
        // The user data boxes follow the meta in their own order: with metaAt 2, two boxes land at
        // 3 and 4; with -1 they start at 0.
        const qsizetype at = metaAt + 1;
        for (qsizetype i = 0; i < udtaBoxes.size(); ++i)
            udta->children.insert(at + i, udtaBoxes[i]);
        udta->edited = true;
    }

    if (removal.everything) {
        // What held only items goes with them.
        auto empty = [&buffer](const ExactBox &meta) {
            const QByteArray handler = handlerOf(meta, buffer);
            return meta.type == "meta" && meta.container && (handler == "mdir" || handler == "mdta")
                   && holdsNoItems(meta, buffer);
        };
        QList<ExactBox> children;
        for (ExactBox &c : moov.children) {
            if (empty(c))
                continue;
            if (c.type == "udta") {
                QList<ExactBox> kept;
                for (const ExactBox &u : c.children)
                    if (!empty(u))
                        kept.append(u);
                if (kept.size() != c.children.size()) {
                    c.children = kept;
                    c.edited = true;
                }
                // A udta that was already empty in the source is not marked edited and stays.
                if (c.children.isEmpty() && c.edited)
                    continue;
            }
            children.append(c);
        }
        if (children.size() != moov.children.size()) {
            moov.children = children;
            moov.edited = true;
        }
    }
    return {};
}

// One chunk offset table, its values held as 64-bit numbers whatever its width. head and rest, the
// bytes before the count and after the last entry, are written back unchanged. box points into the
// tree, so boxes must not be moved while it is in use.
struct OffsetTable
{
    ExactBox *box = nullptr;
    bool wide = false;
    QByteArray head;
    QList<quint64> values;
    QByteArray rest;
};

struct TrackTables
{
    QList<OffsetTable> tables;
    QString movingProblem; // why the offsets must not move
};

std::optional<OffsetTable> readTable(ExactBox &box, const QByteArray &buffer)
{
    OffsetTable table;
    table.box = &box;
    table.wide = box.type == "co64";
    const QByteArray payload = box.payloadIn(buffer);
    Reader r(payload);
    const auto head = r.bytes(4);
    const auto count = r.u32();
    const int width = table.wide ? 8 : 4;
    // Compared in 64 bits before the reserve and the loop, so an inflated count is refused and
    // each read below has its bytes.
    if (!head || !count || quint64(*count) * quint64(width) > quint64(r.remaining()))
        return std::nullopt;
    table.head = *head;
    table.values.reserve(qsizetype(*count));
    for (quint32 i = 0; i < *count; ++i)
        table.values.append(table.wide ? *r.u64() : quint64(*r.u32()));
    table.rest = r.rest();
    return table;
}

// Every entry of a data reference box says the media is in this file.
bool dataInThisFile(const ExactBox &dref, const QByteArray &buffer)
{
    const QByteArray payload = dref.payloadIn(buffer);
    Reader r(payload, 4);
    const auto count = r.u32();
    if (!count)
        return false;
    for (quint32 i = 0; i < *count; ++i) {
        const qsizetype at = r.pos();
        const auto size = r.u32();
        // An entry holds at least size, type and flags, 12 bytes. A malformed one counts as data
        // elsewhere, which blocks moving the offsets, not the whole rewrite.
        if (!size || *size < 12 || !r.has(qsizetype(*size) - 4))
            return false;
        // Bit 0 of the entry's flags, 8 bytes in, says the data is in the same file.
        if ((be32(payload, at + 8) & 1) == 0)
            return false;
        r.skip(qsizetype(*size) - 4);
    }
    return true;
}

// Gathers the tables track by track. What forbids moving is just noted in movingProblem, because
// it does not matter while the offsets stay put; planMoovRewrite decides once the shift is known.
files::Result<TrackTables> collectTables(ExactBox &moov, const QByteArray &buffer)
{
    TrackTables result;
    for (ExactBox &trak : moov.children) {
        if (trak.type != "trak")
            continue;
        ExactBox *mdia = trak.child("mdia");
        ExactBox *minf = mdia ? mdia->child("minf") : nullptr;
        if (!minf)
            continue;
        if (const ExactBox *dinf = minf->child("dinf")) {
            const ExactBox *dref = dinf->child("dref");
            if (dref && !dataInThisFile(*dref, buffer))
                result.movingProblem = QStringLiteral("a track's media data is in another file");
        }
        ExactBox *stbl = minf->child("stbl");
        if (!stbl)
            continue;
        for (ExactBox &c : stbl->children) {
            if (c.type == "saio")
                result.movingProblem = QStringLiteral("a track has sample auxiliary information at fixed file offsets");
            if (c.type != "stco" && c.type != "co64")
                continue;
            auto table = readTable(c, buffer);
            if (!table)
                return files::Failure{QStringLiteral("a chunk offset table (%1) lists more entries than it holds")
                                          .arg(QString::fromLatin1(c.type))};
            result.tables.append(*table);
        }
    }
    return result;
}

// In the narrow form a value is cut to 32 bits, so the caller must have widened a table that holds
// larger ones.
QByteArray tablePayload(const OffsetTable &table, const QList<quint64> &values, bool wide)
{
    QByteArray out = table.head;
    putU32(out, quint32(values.size()));
    out.reserve(out.size() + values.size() * (wide ? 8 : 4) + table.rest.size());
    for (quint64 v : values) {
        if (wide)
            putU64(out, v);
        else
            putU32(out, quint32(v));
    }
    return out + table.rest;
}

files::Result<ExactBox> parseMoov(const QByteArray &moovBox)
{
    if (moovBox.size() < 8 || moovBox.mid(4, 4) != "moov")
        return files::Failure{QStringLiteral("no moov box")};
    auto moov = parseExact(moovBox, 0, moovBox.size(), descendInto);
    if (!moov)
        return files::Failure{QStringLiteral("the boxes inside the moov box do not fit together (a size claims more than "
                                             "its parent holds)")};
    return *std::move(moov);
}

} // namespace

// Uses the same parse and table search as planMoovRewrite, so its lists come in the order of
// newOffsets and the two can be compared directly. A movingProblem is ignored, as nothing moves
// here.
files::Result<ChunkOffsetTables> chunkOffsetsOf(const QByteArray &moovBox)
{
    auto moov = parseMoov(moovBox);
    if (!moov)
        return files::Failure{moov.error()};
    const auto tracks = collectTables(*moov, moovBox);
    if (!tracks)
        return files::Failure{tracks.error()};
    ChunkOffsetTables out;
    for (const OffsetTable &t : tracks->tables)
        out.append(t.values);
    return out;
}

files::Result<MoovPlan> planMoovRewrite(const QByteArray &moovBox, qint64 moovOffset, const MovieMetadataEdit &edit)
{
    auto moov = parseMoov(moovBox);
    if (!moov)
        return files::Failure{moov.error()};
    MoovPlan plan;
    if (const auto edited = editMetadata(*moov, moovBox, edit, plan); !edited)
        return files::Failure{edited.error()};
    // The tables are found after the edit: it may have moved the moov's children.
    auto tracks = collectTables(*moov, moovBox);
    if (!tracks)
        return files::Failure{tracks.error()};

    const qint64 oldSize = moovBox.size();
    // The old moov covers oldBegin up to but not including oldEnd. Data before it keeps its place
    // and data from oldEnd on moves; an offset in between is refused below.
    const quint64 oldBegin = quint64(moovOffset);
    const quint64 oldEnd = quint64(moovOffset + oldSize);
    qint64 base = serializedSize(*moov, moovBox);
    bool anyAfter = false;
    for (const OffsetTable &t : tracks->tables) {
        for (quint64 v : t.values) {
            if (v >= oldBegin && v < oldEnd)
                return files::Failure{QStringLiteral("a chunk offset points into the moov box")};
            anyAfter = anyAfter || v >= oldEnd;
        }
    }

    // With the media data after the moov, the data moves by the moov's change in size. The kernel
    // copies it about a third faster when its bytes keep their place within a 4 KiB page, so the
    // new moov ends in a free box that makes the change a whole number of pages: the free box it
    // already ends with stays when it fits as it is, else it takes the new size.
    const bool endsInFree = !moov->children.isEmpty() && moov->children.last().type == "free";
    // Measured after the edit: when a box was appended behind the free box, that free box is
    // ordinary content and oldPadding is 0.
    const qint64 oldPadding = endsInFree ? serializedSize(moov->children.last(), moovBox) : 0;
    // change is the moov's growth without padding. A growth of 100 takes 3996 bytes, 4096 in
    // total; 4093 would need 3, too few for a box, so it takes 4099 and the total is 8192. The
    // inner remainder can be negative, hence the added page.
    const auto paddingFor = [&](qint64 change) -> qint64 {
        if ((change + oldPadding) % PageSize == 0)
            return oldPadding;
        qint64 padding = ((-change) % PageSize + PageSize) % PageSize;
        if (padding > 0 && padding < 8)
            padding += PageSize; // a box takes at least its 8-byte header
        return padding;
    };
    base -= oldPadding;
    // This value stands when no data follows the moov: a closing free box stays as it is and delta
    // is 0.
    qint64 padding = oldPadding;

    // Offsets past the moov move with its size; 32-bit tables whose offsets pass 4 GiB become
    // 64-bit ones, which makes the moov larger still: repeat until nothing more widens.
    QSet<int> widened;
    qint64 delta = 0;
    if (anyAfter) {
        // Each further round has widened at least one more table and none is narrowed again, so
        // the loop ends.
        for (;;) {
            delta = base - oldSize;
            // An entry grows from 4 to 8 bytes, so a table of 1000 entries adds 4000.
            for (int i : widened)
                delta += 4 * tracks->tables[i].values.size();
            padding = paddingFor(delta);
            delta += padding;
            bool more = false;
            for (int i = 0; i < tracks->tables.size(); ++i) {
                const OffsetTable &t = tracks->tables[i];
                if (t.wide || widened.contains(i))
                    continue;
                for (quint64 v : t.values) {
                    // An offset of 4294967000 with a delta of 4096 lands at 4294971096, above the
                    // 32-bit limit of 4294967295.
                    if (v >= oldEnd && qint64(v) + delta > qint64(std::numeric_limits<quint32>::max())) {
                        widened.insert(i);
                        more = true;
                        break;
                    }
                }
            }
            if (!more)
                break;
        }
    }
    // With delta 0 no offset changes, so a track that forbids moving is accepted.
    if (delta != 0 && !tracks->movingProblem.isEmpty())
        return files::Failure{tracks->movingProblem + QStringLiteral(", so the chunk offsets cannot be moved exactly")};

    QList<QPair<quint64, quint64>> all;
    qsizetype total = 0;
    for (const OffsetTable &t : tracks->tables)
        total += t.values.size();
    const qsizetype step = qMax<qsizetype>(1, total / SampledChunks);
    qsizetype seen = 0;
    for (int i = 0; i < tracks->tables.size(); ++i) {
        OffsetTable &t = tracks->tables[i];
        QList<quint64> moved = t.values;
        for (quint64 &v : moved)
            if (v >= oldEnd)
                v = quint64(qint64(v) + delta);
        // seen runs on over the tables, which spreads the samples across the tracks. Each pair
        // holds an old offset and its new one, so t.values must still be the source's here.
        for (qsizetype j = 0; j < t.values.size(); ++j, ++seen)
            if (seen % step == 0)
                plan.samplePairs.append({t.values[j], moved[j]});
        if (moved != t.values || widened.contains(i)) {
            const bool wide = t.wide || widened.contains(i);
            t.box->setPayload(tablePayload(t, moved, wide));
            if (wide && !t.wide)
                t.box->setType("co64");
        }
        plan.newOffsets.append(moved);
    }
    // Comes after the tables were written, since changing moov.children can invalidate the box
    // pointers they hold.
    if (padding != oldPadding) {
        if (endsInFree)
            moov->children.removeLast();
        if (padding > 0) {
            // The size field counts the 8-byte header, so padding is the length of the whole box,
            // not of its payload.
            QByteArray free(qsizetype(padding), '\0');
            qToBigEndian(quint32(padding), free.data());
            std::memcpy(free.data() + 4, "free", 4);
            moov->children.append(newExactBox(free));
        }
        moov->edited = true;
    }
    plan.offsetsMoved = delta != 0;
    plan.offsetsWidened = !widened.isEmpty();
    plan.moov = serializeExact(*moov, moovBox);
    qint64 widenedBytes = 0;
    for (int i : widened)
        widenedBytes += 4 * tracks->tables[i].values.size();
    // The offsets were shifted by the planned size. If the serialized moov had another one, moved
    // offsets would point beside their data, so the plan is given up.
    if (plan.moov.size() != base + padding + widenedBytes)
        return files::Failure{QStringLiteral("the new moov box does not have the size it was planned with")};
    return plan;
}

} // namespace mediaasset::mp4
