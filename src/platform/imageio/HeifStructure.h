#pragma once

#include "platform/files/Result.h"
#include "platform/imageio/HeifProperties.h"
#include "platform/mediaasset/Mp4Boxes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The item structure of a HEIF or AVIF file, read from its meta box: the items (iinf), where their
// data lies (iloc, construction methods 0 and 1), the references between them (iref), the primary
// item (pitm) and the item data box (idat). Every offset, length, count and id comes from the file
// and is checked before use; a file whose structure does not hold together is refused with a reason,
// so a writer never moves bytes it has not accounted for.
namespace imageio::internal::heif {

struct Extent
{
    quint64 index = 0; // only with an index size (construction method 2 uses it)
    quint64 offset = 0;
    quint64 length = 0; // 0: to the end of the file (method 0) or of idat (method 1)
};

struct Location
{
    quint32 itemId = 0;
    quint16 constructionMethod = 0; // 0: file offset, 1: idat offset
    quint16 dataReferenceIndex = 0;
    quint64 baseOffset = 0;
    QList<Extent> extents;
};

struct ItemInfo
{
    quint32 id = 0;
    QByteArray type;        // "hvc1", "grid", "Exif", "mime", …
    QByteArray contentType; // of a mime item
    bool hidden = false;
    mediaasset::mp4::Box box; // the infe box as read, written back unchanged
};

struct Reference
{
    QByteArray type; // "cdsc", "thmb", "auxl", "dimg", …
    quint32 from = 0;
    QList<quint32> to;
};

struct Structure
{
    QList<mediaasset::mp4::BoxHeader> topLevel;
    int metaIndex = -1; // in topLevel
    mediaasset::mp4::Box meta;
    quint32 primary = 0;
    QList<ItemInfo> items;
    int iinfVersion = 0;

    int ilocVersion = 1;
    int offsetSize = 4, lengthSize = 4, baseOffsetSize = 0, indexSize = 0;
    QList<Location> locations;

    int irefVersion = 0;
    QList<Reference> references;
    QByteArray idat;
    // The item properties; none when the file has none or they cannot be read (a writer that must
    // change them then refuses the file).
    std::optional<Properties> properties;
    QString propertiesProblem;

    const ItemInfo *item(quint32 id) const;
    const Location *location(quint32 id) const;
    // The item of type Exif, or the XMP (mime application/rdf+xml) item, that describes the primary
    // image (a cdsc reference to it), else the first of its kind; 0 when there is none.
    quint32 exifItem() const;
    quint32 xmpItem() const;
    // Items that are pictures of their own: image items that are neither hidden, nor thumbnails or
    // auxiliary images of another, nor the tiles of a derived image.
    int imageCount() const;
    // The thumbnails of an item (thmb references to it).
    QList<quint32> thumbnailsOf(quint32 id) const;
};

// The structure of a whole file; none with a reason when it is no HEIF file whose items hold
// together (cut off, an extent past the end, overlapping data, a reference to a missing item, a loop
// of references, an image sequence, data in another file, …).
files::Result<Structure> parse(const QByteArray &file);

// The bytes of an item, its extents joined; none when they cannot be resolved.
std::optional<QByteArray> itemData(const Structure &s, const QByteArray &file, quint32 id);

// True when item id has the very same data in both files; read where it lies, without copying.
bool sameItemData(const Structure &a, const QByteArray &fileA, const Structure &b, const QByteArray &fileB, quint32 id);

// True when every item of the first file that is not in `except` is in the second with the same
// type and the very same bytes, and the primary item is the same.
bool itemsUnchanged(const Structure &a, const QByteArray &fileA, const Structure &b, const QByteArray &fileB,
                    const QList<quint32> &except);

// True when every item of the first file that is not in `except` has the very same property boxes
// in the second, in the same order; for the items in `turned` apart from their rotation and mirror.
// No item of `except` may keep an association.
bool propertiesUnchanged(const Structure &a, const Structure &b, const QList<quint32> &except,
                         const QList<quint32> &turned);

} // namespace imageio::internal::heif
