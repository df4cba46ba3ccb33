#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <optional>

// Photoshop image resource blocks: the resource section of a PSD file, and the same sequence inside
// a JPEG's "Photoshop 3.0" APP13 segments and a TIFF's tag 34377. Each resource is a signature
// ("8BIM" and a few others), an id, a padded Pascal name and padded data. Edits replace resources
// by id and keep every other byte of the block.
namespace imageio::internal {

namespace irb {
constexpr quint16 Iptc = 0x0404;
constexpr quint16 Exif = 0x0422;
constexpr quint16 Xmp = 0x0424;
constexpr quint16 IptcDigest = 0x0425;
} // namespace irb

struct ImageResource
{
    QByteArray signature; // 4 bytes
    quint16 id = 0;
    QByteArray name;      // the Pascal string with its padding, as found
    QByteArray data;
};

// None unless the whole block is a run of well-formed resources.
std::optional<QList<ImageResource>> parseImageResources(const QByteArray &block);
QByteArray encodeImageResources(const QList<ImageResource> &resources);

// What replaces the resource with an id: new data, or none to remove it. Other ids are kept.
using ResourceChanges = QMap<quint16, std::optional<QByteArray>>;

// The resources with the changes made: a replaced resource keeps its place, a new one goes at the
// end. When the IPTC resource changes, the IPTC digest (an MD5 of the IPTC data that readers use to
// see whether the XMP still mirrors the IPTC) is brought up to date, or dropped with the IPTC.
QList<ImageResource> changedResources(QList<ImageResource> resources, const ResourceChanges &changes);

// The data of the first resource with the id in a PSD file's resource section; none when the file
// has none or is no PSD this reader can follow.
std::optional<QByteArray> psdResource(const QByteArray &psd, quint16 id);
// The PSD with its resource section changed; every byte outside it stays. Empty when the file is
// no PSD this reader can follow.
QByteArray psdWithResources(const QByteArray &psd, const ResourceChanges &changes);

} // namespace imageio::internal
