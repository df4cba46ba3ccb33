#pragma once

#include "platform/imageio/HeifStructure.h"
#include "support/Tools.h"

#include <QCryptographicHash>
#include <QMap>
#include <QString>

// For the test programs that link the image layer: the items of a HEIF file other than its Exif and
// XMP items (coded pictures, alpha planes, thumbnails, grids), by id, as their type and a hash of
// their bytes. Empty when the file's items do not hold together.
namespace testsupport {

inline QMap<quint32, QByteArray> heifPictureItems(const QString &path)
{
    namespace heif = imageio::internal::heif;
    const QByteArray bytes = readAll(path);
    const auto s = heif::parse(bytes);
    if (!s)
        return {};
    QMap<quint32, QByteArray> items;
    for (const heif::ItemInfo &item : s->items) {
        if (item.id == s->exifItem() || item.id == s->xmpItem())
            continue;
        const auto data = heif::itemData(*s, bytes, item.id);
        items.insert(item.id, item.type + ' ' + (data ? QCryptographicHash::hash(*data, QCryptographicHash::Sha256).toHex()
                                                      : QByteArray("unreadable")));
    }
    return items;
}

} // namespace testsupport
