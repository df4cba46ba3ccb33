/*
 * Edits a TIFF structure by appending to a copy of it. Editor loads IFD0 and its sub-directories
 * into maps of raw 12-byte entries, applies the edits there and writes the changed directories at
 * the end. Children are written before their parents, because a parent's pointer entry holds the
 * child's new offset; the header's link to IFD0 is set last. Bytes reads and encodes numbers in
 * the file's byte order, on the buffer that Editor shares with its caller. Ranges to clear are
 * only collected along the way and zeroed once the last table is in place.
 */
#include "platform/imageio/ExifBlockEdit.h"

#include <QSet>

#include <algorithm>

namespace imageio::internal {

namespace {

// Tags whose values are directory offsets: the first two sit in IFD0, the third in the EXIF
// directory.
constexpr quint16 kExifPointer = 0x8769;
constexpr quint16 kGpsPointer = 0x8825;
constexpr quint16 kInteropPointer = 0xA005;

// Bytes per value of each TIFF field type (0 for unknown types).
quint32 typeSize(quint32 type)
{
    // The type number is the index: type 3 (SHORT) gives 2, type 5 (RATIONAL) gives 8.
    static const quint32 sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizeof(sizes) / sizeof(sizes[0]) ? sizes[type] : 0;
}

// A view on a buffer that must outlive it. It refers to the QByteArray itself, not to its bytes,
// so it stays valid when appending reallocates them. u16 and u32 check nothing: the caller must
// know the range exists, usually through has().
class Bytes
{
public:
    Bytes(QByteArray &b, bool big) : m_b(b), m_big(big) {}
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at + n <= m_b.size(); }
    quint32 u16(qint64 at) const
    {
        const quint32 x = uchar(m_b[at]), y = uchar(m_b[at + 1]);
        return m_big ? (x << 8 | y) : (y << 8 | x);
    }
    quint32 u32(qint64 at) const
    {
        return m_big ? (u16(at) << 16 | u16(at + 2)) : (u16(at + 2) << 16 | u16(at));
    }
    QByteArray put16(quint32 v) const
    {
        QByteArray o(2, '\0');
        o[m_big ? 0 : 1] = char(v >> 8);
        o[m_big ? 1 : 0] = char(v);
        return o;
    }
    QByteArray put32(quint32 v) const
    {
        return m_big ? put16(v >> 16) + put16(v & 0xffff) : put16(v & 0xffff) + put16(v >> 16);
    }
    void zero(qint64 at, qint64 n)
    {
        if (has(at, n))
            std::fill(m_b.begin() + at, m_b.begin() + at + n, '\0');
    }
    QByteArray &data() { return m_b; }

private:
    QByteArray &m_b;
    bool m_big;
};

// Each field is a whole entry in file byte order: tag at 0, type at 2, count at 4, and at 8 the
// value or its offset. The map holds one entry per tag; when a table repeats a tag, the last one
// wins.
struct Directory
{
    quint32 offset = 0; // 0: not in the file
    QMap<quint16, QByteArray> fields;
    quint32 next = 0;
    bool dirty = false;
};

class Editor
{
public:
    Editor(QByteArray &out, bool big) : m_e(out, big), m_big(big) {}

    // An offset of 0 is no failure: it gives an empty directory that edits can fill. False means
    // the table runs past the end or was already loaded, as with a loop or two pointers to one
    // table, and makes editExifIfds give up.
    bool load(ExifIfd which, quint32 offset)
    {
        Directory d;
        if (offset == 0) {
            m_dirs.insert(which, d);
            return true;
        }
        if (m_seen.contains(offset) || !m_e.has(offset, 2))
            return false;
        m_seen.insert(offset);
        const quint32 n = m_e.u16(offset);
        // A 2-byte count, 12 bytes an entry and a 4-byte link: 10 entries take 126 bytes. The loop
        // below relies on this check.
        if (!m_e.has(offset, 2 + qint64(n) * 12 + 4))
            return false;
        d.offset = offset;
        for (quint32 i = 0; i < n; ++i) {
            const qint64 at = offset + 2 + qint64(i) * 12;
            d.fields.insert(quint16(m_e.u16(at)), m_e.data().mid(at, 12));
        }
        d.next = m_e.u32(offset + 2 + qint64(n) * 12);
        m_dirs.insert(which, d);
        return true;
    }

    Directory &dir(ExifIfd which) { return m_dirs[which]; }

    quint32 pointer(ExifIfd parent, quint16 tag)
    {
        const Directory &d = m_dirs[parent];
        const auto it = d.fields.find(tag);
        if (it == d.fields.end())
            return 0;
        return fieldValue(*it);
    }

    quint32 fieldValue(const QByteArray &field)
    {
        QByteArray copy = field;
        Bytes f(copy, big());
        return f.u32(8);
    }

    // The value bytes of an entry stored outside the table (offset, length), if any.
    std::optional<std::pair<qint64, qint64>> valueRange(const QByteArray &field)
    {
        QByteArray copy = field;
        Bytes f(copy, big());
        // In 64 bits, since the count comes from the file: 0x20000000 values of 8 bytes would wrap
        // to 0 in 32 bits and pass for a value held in the entry.
        const quint64 size = quint64(typeSize(f.u16(2))) * f.u32(4);
        if (size <= 4)
            return std::nullopt;
        return std::make_pair(qint64(f.u32(8)), qint64(size));
    }

    // Removing an entry also clears its value, so the data is gone.
    void clearValue(const QByteArray &field)
    {
        if (const auto range = valueRange(field))
            scheduleZero(range->first, range->second);
    }

    // Zeroing waits until every directory is final: a damaged or packed file can let a kept value
    // share bytes with an old table or a removed value, and those bytes must stay.
    void scheduleZero(qint64 at, qint64 n) { m_zero.append({at, n}); }

    // Run this after the last write, as it takes the entries still in the maps for live. With a
    // removed value at 100 to 119 and a kept one at 110 to 129, only 100 to 109 become zero.
    void finishZeroing()
    {
        QList<std::pair<qint64, qint64>> live;
        const auto keep = [&](const QByteArray &field) {
            if (const auto range = valueRange(field))
                live.append(*range);
        };
        for (const Directory &d : std::as_const(m_dirs))
            for (const QByteArray &field : d.fields)
                keep(field);
        // IFD1 (a thumbnail directory, or a TIFF's next page) is never edited here: its table, its
        // values and the thumbnail it points at stay.
        const quint32 next = m_dirs.value(ExifIfd::Ifd0).next;
        if (next != 0 && m_e.has(next, 2)) {
            const quint32 n = m_e.u16(next);
            if (m_e.has(next, 2 + qint64(n) * 12 + 4)) {
                live.append({next, 2 + qint64(n) * 12 + 4});
                // The thumbnail's offset and length are two separate entries, so keep() covers
                // neither's target; the range is put together here.
                qint64 thumbAt = -1, thumbLength = 0;
                for (quint32 i = 0; i < n; ++i) {
                    const QByteArray field = m_e.data().mid(next + 2 + qint64(i) * 12, 12);
                    keep(field);
                    const quint32 tag = m_e.u16(next + 2 + qint64(i) * 12);
                    if (tag == 0x0201)
                        thumbAt = fieldValue(field);
                    else if (tag == 0x0202)
                        thumbLength = fieldValue(field);
                }
                if (thumbAt >= 0 && thumbLength > 0)
                    live.append({thumbAt, thumbLength});
            }
        }
        for (const auto &[at, n] : std::as_const(m_zero)) {
            if (!m_e.has(at, n))
                continue;
            for (qint64 i = at; i < at + n; ++i) {
                const bool kept = std::any_of(live.cbegin(), live.cend(),
                                              [i](const auto &r) { return i >= r.first && i < r.first + r.second; });
                if (!kept)
                    m_e.data()[i] = '\0';
            }
        }
        m_zero.clear();
    }

    void clearDirectory(ExifIfd which)
    {
        Directory &d = m_dirs[which];
        for (const QByteArray &field : d.fields)
            clearValue(field);
        if (d.offset)
            scheduleZero(d.offset, 2 + qint64(d.fields.size()) * 12 + 4);
        d.fields.clear();
        d.dirty = true;
    }

    // The old entry goes, and its value is scheduled, before the new one is inserted. Removing an
    // absent tag still marks the directory dirty.
    void apply(ExifIfd which, const QList<TiffEntryEdit> &edits)
    {
        Directory &d = m_dirs[which];
        for (const TiffEntryEdit &edit : edits) {
            const auto it = d.fields.find(edit.tag);
            if (it != d.fields.end()) {
                clearValue(*it);
                d.fields.erase(it);
            }
            d.dirty = true;
            if (edit.remove)
                continue;
            QByteArray f = m_e.put16(edit.tag) + m_e.put16(edit.type) + m_e.put32(edit.count);
            // Short values sit at the left end of the entry's last 4 bytes in either byte order.
            // The data is copied as given, so it must already be in the file's byte order.
            if (edit.data.size() <= 4) {
                f += edit.data.leftJustified(4, '\0');
            } else {
                align();
                f += m_e.put32(quint32(m_e.data().size()));
                m_e.data() += edit.data;
            }
            d.fields.insert(edit.tag, f);
        }
    }

    void addIfMissing(ExifIfd which, const QList<TiffEntryEdit> &edits)
    {
        QList<TiffEntryEdit> missing;
        for (const TiffEntryEdit &edit : edits)
            if (!m_dirs[which].fields.contains(edit.tag))
                missing << edit;
        if (!missing.isEmpty())
            apply(which, missing);
    }

    // The parent turns dirty only when the entry really changes, so a child that kept its offset
    // does not force a rewrite. An offset of 0 means the child is gone and removes the pointer.
    void setPointer(ExifIfd parent, quint16 tag, quint32 offset)
    {
        Directory &d = m_dirs[parent];
        if (offset == 0) {
            if (d.fields.remove(tag))
                d.dirty = true;
            return;
        }
        const QByteArray f = m_e.put16(tag) + m_e.put16(4) + m_e.put32(1) + m_e.put32(offset);
        if (d.fields.value(tag) != f) {
            d.fields.insert(tag, f);
            d.dirty = true;
        }
    }

    // Writes a dirty directory at the end (or nowhere, when it is empty and may go); its new offset.
    quint32 write(ExifIfd which, bool mayVanish)
    {
        // A clean directory reports its loaded offset, or 0 when absent, so the result can go to
        // setPointer() either way.
        Directory &d = m_dirs[which];
        if (!d.dirty)
            return d.offset;
        // The edits may have changed the number of fields, so the old table is measured by the
        // count remembered before them.
        if (d.offset)
            scheduleZero(d.offset, 2 + qint64(m_loadedCount.value(which, 0)) * 12 + 4);
        if (d.fields.isEmpty() && mayVanish)
            return 0;
        align();
        const quint32 at = quint32(m_e.data().size());
        QByteArray table = m_e.put16(quint32(d.fields.size()));
        for (const QByteArray &f : d.fields) // ascending tags, as TIFF wants
            table += f;
        table += m_e.put32(d.next);
        m_e.data() += table;
        return at;
    }

    // Copies the table of the directory after IFD0 (written at ifd0) behind it and links it there;
    // the old table is cleared. Nothing happens when that table cannot be read or already follows.
    void moveNextAfter(quint32 ifd0)
    {
        Directory &d = m_dirs[ExifIfd::Ifd0];
        const quint32 next = d.next;
        if (next == 0 || next > ifd0 || !m_e.has(next, 2))
            return;
        const qint64 length = 2 + qint64(m_e.u16(next)) * 12 + 4;
        if (!m_e.has(next, length))
            return;
        const QByteArray table = m_e.data().mid(next, length);
        align();
        const quint32 at = quint32(m_e.data().size());
        m_e.data() += table;
        // The link follows the entries: for 3 entries at offset 1000 it lies at 1038. Changing
        // d.next as well makes finishZeroing() protect the copy and not the old table.
        m_e.data().replace(ifd0 + 2 + qint64(d.fields.size()) * 12, 4, m_e.put32(at));
        d.next = at;
        scheduleZero(next, length);
    }

    // Call after loading and before the first edit.
    void rememberCounts()
    {
        for (auto it = m_dirs.cbegin(); it != m_dirs.cend(); ++it)
            m_loadedCount.insert(it.key(), int(it->fields.size()));
    }

    void align()
    {
        if (m_e.data().size() % 2)
            m_e.data().append('\0');
    }

    bool big() const { return m_big; }
    Bytes &bytes() { return m_e; }

private:
    Bytes m_e;
    bool m_big;
    QMap<ExifIfd, Directory> m_dirs;
    QMap<ExifIfd, int> m_loadedCount;
    QSet<quint32> m_seen;
    QList<std::pair<qint64, qint64>> m_zero;
};

} // namespace

QByteArray emptyExifStructure(bool bigEndian)
{
    // The explicit length is needed because the literals contain zero bytes.
    QByteArray out = bigEndian ? QByteArray("MM\0\x2a\0\0\0\x08", 8) : QByteArray("II\x2a\0\x08\0\0\0", 8);
    out += QByteArray(6, '\0'); // no entries, no next directory
    return out;
}

bool exifStructureIsEmpty(const QByteArray &tiff)
{
    QByteArray copy = tiff;
    if (copy.size() < 8 || (!copy.startsWith("II") && !copy.startsWith("MM")))
        return false;
    Bytes e(copy, copy.startsWith("MM"));
    const quint32 ifd0 = e.u32(4);
    if (!e.has(ifd0, 6))
        return false;
    return e.u16(ifd0) == 0 && e.u32(ifd0 + 2) == 0;
}

std::optional<QByteArray> editExifIfds(const QByteArray &tiff, const ExifEdits &edits)
{
    if (tiff.size() < 8 || tiff.size() > 0x7ffffff0LL || (!tiff.startsWith("II") && !tiff.startsWith("MM")))
        return std::nullopt;
    // One allocation for the structure and what the edits add to it (new tables and values), not
    // a copy that then grows: a TIFF file's structure is the whole file.
    qsizetype added = 64 * 1024;
    for (const QList<TiffEntryEdit> &list : edits.entries)
        for (const TiffEntryEdit &edit : list)
            added += edit.data.size() + 2;
    QByteArray out;
    out.reserve(tiff.size() + added);
    out.append(tiff);
    const bool big = tiff.startsWith("MM");
    Editor ed(out, big);
    Bytes &e = ed.bytes();
    if (e.u16(2) != 42)
        return std::nullopt;
    if (!ed.load(ExifIfd::Ifd0, e.u32(4)) || ed.dir(ExifIfd::Ifd0).offset == 0)
        return std::nullopt;
    if (!ed.load(ExifIfd::Exif, ed.pointer(ExifIfd::Ifd0, kExifPointer))
        || !ed.load(ExifIfd::Gps, ed.pointer(ExifIfd::Ifd0, kGpsPointer))
        || !ed.load(ExifIfd::Interop, ed.pointer(ExifIfd::Exif, kInteropPointer)))
        return std::nullopt;
    ed.rememberCounts();

    QMap<ExifIfd, bool> existed;
    // A table without entries counts as not existing, so a block begun from emptyExifStructure()
    // still gets its whenCreated entries.
    for (ExifIfd which : {ExifIfd::Ifd0, ExifIfd::Exif, ExifIfd::Gps, ExifIfd::Interop})
        existed[which] = ed.dir(which).offset != 0 && !ed.dir(which).fields.isEmpty();

    for (auto it = edits.entries.cbegin(); it != edits.entries.cend(); ++it) {
        for (const TiffEntryEdit &edit : it.value()) {
            const quint16 t = edit.tag;
            // setPointer() derives these entries from where the directories land, so an edit may
            // not name them.
            const bool pointerTag = ((it.key() == ExifIfd::Ifd0) && (t == kExifPointer || t == kGpsPointer))
                                    || (it.key() == ExifIfd::Exif && t == kInteropPointer);
            if (pointerTag || (!edit.remove && typeSize(edit.type) == 0))
                return std::nullopt;
        }
        ed.apply(it.key(), it.value());
    }
    // The pointers are set further down, so IFD0 can still look empty here although a
    // sub-directory will hang off it.
    for (auto it = edits.whenCreated.cbegin(); it != edits.whenCreated.cend(); ++it) {
        const Directory &d = ed.dir(it.key());
        // A new IFD0 gets its entries even when only a sub-directory hangs off it.
        if (!existed[it.key()] && (!d.fields.isEmpty() || it.key() == ExifIfd::Ifd0))
            ed.addIfMissing(it.key(), it.value());
    }

    // A directory whose entries are all gone goes, and with it what hangs off it.
    if (ed.dir(ExifIfd::Exif).fields.size() == (ed.dir(ExifIfd::Exif).fields.contains(kInteropPointer) ? 1 : 0)
        && ed.dir(ExifIfd::Exif).dirty) {
        // From here the removal cascades: write() returns 0 for the interop directory,
        // setPointer() drops its pointer, the EXIF directory is then empty and vanishes too. The
        // dirty test keeps interop entries added to an untouched EXIF directory.
        ed.clearDirectory(ExifIfd::Interop);
    }
    if (edits.dropIfd1 && ed.dir(ExifIfd::Ifd0).next != 0) {
        ed.dir(ExifIfd::Ifd0).next = 0;
        ed.dir(ExifIfd::Ifd0).dirty = true;
    }

    const quint32 interop = ed.write(ExifIfd::Interop, true);
    ed.setPointer(ExifIfd::Exif, kInteropPointer, interop);
    const quint32 exif = ed.write(ExifIfd::Exif, true);
    const quint32 gps = ed.write(ExifIfd::Gps, true);
    ed.setPointer(ExifIfd::Ifd0, kExifPointer, exif);
    ed.setPointer(ExifIfd::Ifd0, kGpsPointer, gps);
    // Only IFD0's are given; the others are written above.
    for (auto it = edits.requiredWhenKept.cbegin(); it != edits.requiredWhenKept.cend(); ++it) {
        // Only now, with its pointers set, is it known whether IFD0 will be rewritten, and its
        // table is not written yet.
        const Directory &d = ed.dir(it.key());
        if (d.dirty && !d.fields.isEmpty())
            ed.addIfMissing(it.key(), it.value());
    }
    const bool ifd0Moves = ed.dir(ExifIfd::Ifd0).dirty;
    const quint32 ifd0 = ed.write(ExifIfd::Ifd0, false);
    if (edits.ifd1FollowsIfd0 && ifd0Moves)
        ed.moveNextAfter(ifd0);
    ed.finishZeroing();
    // Offsets are 32 bits wide, so a larger result could not be linked.
    if (out.size() > 0xfffffff0LL)
        return std::nullopt;
    out.replace(4, 4, e.put32(ifd0));
    return out;
}

std::optional<QByteArray> ifd0Value(const QByteArray &tiff, quint16 tag)
{
    if (tiff.size() < 8 || (!tiff.startsWith("II") && !tiff.startsWith("MM")))
        return std::nullopt;
    QByteArray copy = tiff;
    Editor ed(copy, tiff.startsWith("MM"));
    if (!ed.load(ExifIfd::Ifd0, ed.bytes().u32(4)))
        return std::nullopt;
    const auto it = ed.dir(ExifIfd::Ifd0).fields.find(tag);
    if (it == ed.dir(ExifIfd::Ifd0).fields.end())
        return std::nullopt;
    Bytes f(*it, tiff.startsWith("MM"));
    const quint64 size = quint64(typeSize(f.u16(2))) * f.u32(4);
    // A value held in the entry is cut to its real size: one SHORT gives 2 bytes, not 4. An
    // unknown type gives an empty array, not none.
    if (size <= 4)
        return it->mid(8, qsizetype(size));
    const quint32 at = f.u32(8);
    if (!ed.bytes().has(at, qint64(size)))
        return std::nullopt;
    return tiff.mid(at, qsizetype(size));
}

} // namespace imageio::internal
