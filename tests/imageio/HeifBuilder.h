/*
 * Builds a small HEIF file in memory from a list of items, references and layout settings.
 * File::bytes() first gathers the items' data into an mdat and an idat payload, then writes the
 * meta box, whose iloc entries point back into those payloads. The put helpers write fields whose
 * width depends on a version or a declared size. Values go in unchecked, so a test that needs a
 * readable file must keep them consistent.
 */
#pragma once

#include "platform/imageio/HeifStructure.h"
#include "platform/mediaasset/Mp4Boxes.h"

#include <QByteArray>
#include <QList>
#include <QSize>

#include <optional>

// HEIF files built box by box, so that a test can choose every layout the format allows (item
// location versions, field sizes, base offsets, data in idat, mdat before meta) and break any of
// them on purpose.
namespace heiftest {

namespace mp4 = mediaasset::mp4;

struct Item
{
    quint32 id = 0;
    QByteArray type = "hvc1";
    QByteArray contentType;
    QByteArray data;
    int method = 0; // 0: in the mdat, 1: in idat
    bool hidden = false;
    // Forged location fields, for broken files.
    std::optional<quint64> offset;
    // Forged values change only the numbers in iloc; the item's data is still laid out whole.
    std::optional<quint64> length;
};

struct File
{
    QList<Item> items;
    quint32 primary = 1;
    QList<imageio::internal::heif::Reference> references;
    // Sizes are in bytes: 4 and 8 write a field, 0 leaves it out. Version 0 has no construction
    // method field, so items kept in idat need version 1 or 2.
    int ilocVersion = 1, offsetSize = 4, lengthSize = 4, baseOffsetSize = 0;
    bool mdatFirst = false;
    QSize size{64, 48};
    // The item properties; without them the primary item gets its extent (ispe) only.
    std::optional<mp4::Box> iprp;
    bool withoutProperties = false; // no iprp box at all

    QByteArray bytes() const;
};

// Starts a full box's payload: version in the top byte, flags in the 24 bits below, so version 2
// with flags 1 gives 02 00 00 01.
inline QByteArray fullBox(int version, quint32 flags = 0)
{
    QByteArray out;
    mp4::putU32(out, quint32(version) << 24 | flags);
    return out;
}

inline void putSized(QByteArray &out, quint64 v, int size)
{
    if (size == 4)
        mp4::putU32(out, quint32(v));
    else if (size == 8)
        mp4::putU64(out, v);
}

// A narrow id keeps its low 16 bits only, so 65537 would be written as 1.
inline void putId(QByteArray &out, quint32 id, bool wide)
{
    if (wide)
        mp4::putU32(out, id);
    else
        mp4::putU16(out, quint16(id));
}

inline QByteArray File::bytes() const
{
    const QByteArray ftyp = mp4::serialize(mp4::makeBox("ftyp", QByteArray("heic") + QByteArray(4, '\0') + "mif1heic"));
    QByteArray mdatPayload, idat;
    QList<quint64> relative; // of each item within the mdat payload or idat
    for (const Item &item : items) {
        QByteArray &into = item.method == 0 ? mdatPayload : idat;
        relative.append(quint64(into.size()));
        into += item.data;
    }
    const bool wideIds = ilocVersion >= 2;
    auto meta = [&](quint64 mdatPayloadStart) {
        QByteArray hdlr = fullBox(0);
        mp4::putU32(hdlr, 0);
        hdlr += "pict";
        hdlr += QByteArray(12, '\0');
        hdlr += '\0';
        QByteArray pitm = fullBox(wideIds ? 1 : 0);
        putId(pitm, primary, wideIds);
        QByteArray iinf = fullBox(0);
        mp4::putU16(iinf, quint16(items.size()));
        for (const Item &item : items) {
            const bool wide = item.id > 0xffff;
            QByteArray infe = fullBox(wide ? 3 : 2, item.hidden ? 1 : 0);
            putId(infe, item.id, wide);
            mp4::putU16(infe, 0);
            infe += item.type;
            infe += '\0';
            if (item.type == "mime")
                infe += item.contentType + '\0';
            iinf += mp4::serialize(mp4::makeBox("infe", infe));
        }
        QByteArray iloc = fullBox(ilocVersion);
        iloc += char(offsetSize << 4 | lengthSize);
        iloc += char(baseOffsetSize << 4);
        putId(iloc, quint32(items.size()), wideIds);
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item &item = items.at(i);
            putId(iloc, item.id, wideIds);
            if (ilocVersion >= 1)
                mp4::putU16(iloc, quint16(item.method));
            mp4::putU16(iloc, 0);
            const quint64 absolute = item.method == 0 ? mdatPayloadStart + relative.at(i) : relative.at(i);
            // With a base offset field, the base is where the item's box data starts.
            const quint64 base = baseOffsetSize ? (item.method == 0 ? mdatPayloadStart : 0) : 0;
            putSized(iloc, base, baseOffsetSize);
            mp4::putU16(iloc, 1);
            // With the mdat payload at 500 and an item 300 bytes into it, this stores 300 beside a
            // base of 500, or 800 when there is no base field.
            putSized(iloc, item.offset.value_or(absolute - base), offsetSize);
            putSized(iloc, item.length.value_or(quint64(item.data.size())), lengthSize);
        }
        QByteArray iref = fullBox(0);
        for (const auto &ref : references) {
            QByteArray body;
            putId(body, ref.from, false);
            mp4::putU16(body, quint16(ref.to.size()));
            for (quint32 to : ref.to)
                putId(body, to, false);
            iref += mp4::serialize(mp4::makeBox(ref.type, body));
        }
        QByteArray ispe = fullBox(0);
        mp4::putU32(ispe, quint32(size.width()));
        mp4::putU32(ispe, quint32(size.height()));
        QByteArray ipma = fullBox(0);
        mp4::putU32(ipma, 1);
        putId(ipma, primary, false);
        ipma += char(1);
        // Property indices count from 1, so this names the ispe, with the essential bit clear.
        ipma += char(1);
        const mp4::Box iprp = this->iprp.value_or(mp4::makeContainer(
            "iprp", {mp4::makeContainer("ipco", {mp4::makeBox("ispe", ispe)}), mp4::makeBox("ipma", ipma)}));
        QList<mp4::Box> children{mp4::makeBox("hdlr", hdlr), mp4::makeBox("pitm", pitm), mp4::makeBox("iinf", iinf),
                                 mp4::makeBox("iloc", iloc)};
        if (!withoutProperties)
            children.append(iprp);
        if (!references.isEmpty())
            children.append(mp4::makeBox("iref", iref));
        if (!idat.isEmpty())
            children.append(mp4::makeBox("idat", idat));
        const QByteArray out = mp4::serialize(mp4::makeContainer("meta", children, fullBox(0)));
        return out;
    };
    const QByteArray mdat = mp4::serialize(mp4::makeBox("mdat", mdatPayload));
    // The 8 is the mdat box header, size and type: after the 24-byte ftyp the payload starts at
    // 32.
    if (mdatFirst)
        return ftyp + mdat + meta(quint64(ftyp.size()) + 8);
    // iloc needs the mdat position, which depends on the size of the meta box around it. A first
    // build with a zero start measures that size; the start changes only values in fixed-width
    // fields, so the second build is equally long.
    const qsizetype metaSize = meta(0).size();
    return ftyp + meta(quint64(ftyp.size() + metaSize) + 8) + mdat;
}

// A little-endian TIFF structure whose IFD0 holds one Make entry: the EXIF of a test file.
inline QByteArray tiffWithMake(const QByteArray &make)
{
    QByteArray t("II*\0", 4);
    auto u16 = [&](quint16 v) { t += char(v); t += char(v >> 8); };
    auto u32 = [&](quint32 v) { u16(quint16(v)); u16(quint16(v >> 16)); };
    u32(8);
    u16(1);
    u16(0x010f);
    u16(2);
    u32(quint32(make.size() + 1));
    // The string follows the 8-byte header, the entry count, one 12-byte entry and the next-IFD
    // offset, so at byte 26.
    u32(8 + 2 + 12 + 4);
    u32(0);
    t += make + '\0';
    return t;
}

// The leading 6 is the distance from the end of that field to the TIFF header, past "Exif" and two
// NULs, so the TIFF data starts at byte 10.
inline QByteArray exifItemData(const QByteArray &tiff)
{
    return QByteArray::fromHex("00000006") + QByteArray("Exif\0\0", 6) + tiff;
}

} // namespace heiftest
