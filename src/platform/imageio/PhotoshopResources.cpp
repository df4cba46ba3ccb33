/*
 * Reads, edits and rewrites a run of Photoshop image resources, either as a bare block or inside a
 * PSD or PSB file. parseImageResources turns the bytes into a list, changedResources applies a set
 * of changes by resource id, and encodeImageResources writes the list back. The two PSD functions
 * first find the section that holds the block, then go through the same steps. Nothing is kept
 * between calls, and input that cannot be followed yields no value or an empty array instead of a
 * partial result.
 */
#include "platform/imageio/PhotoshopResources.h"

#include <QCryptographicHash>

namespace imageio::internal {

namespace {

// Big-endian read. The caller must have checked that four bytes exist at this offset; the uchar
// casts keep bytes above 0x7f from being sign-extended into the higher ones.
quint32 be32(const QByteArray &b, qsizetype at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
           | uchar(b[at + 3]);
}

QByteArray put32(quint32 v)
{
    QByteArray o(4, '\0');
    o[0] = char(v >> 24);
    o[1] = char(v >> 16);
    o[2] = char(v >> 8);
    o[3] = char(v);
    return o;
}

bool knownSignature(const QByteArray &s)
{
    return s == "8BIM" || s == "MeSa" || s == "PHUT" || s == "AgHg" || s == "DCSR";
}

struct PsdSection
{
    qsizetype lengthAt = 0; // of the section's 4-byte length
    qsizetype length = 0;
};

// The image resource section of a PSD (or PSB) file: after the 26-byte header and the colour mode
// data.
std::optional<PsdSection> psdResourceSection(const QByteArray &psd)
{
    // 34 is the 26-byte header plus two 4-byte lengths, the least a file with both sections empty
    // can have. It also keeps the subtraction below from going negative.
    if (psd.size() < 34 || !psd.startsWith("8BPS"))
        return std::nullopt;
    const uint version = (uint(uchar(psd[4])) << 8) | uchar(psd[5]);
    if (version != 1 && version != 2)
        return std::nullopt;
    const quint32 colourModeLength = be32(psd, 26);
    if (colourModeLength > quint32(psd.size() - 34))
        return std::nullopt;
    // With 768 bytes of colour mode data, the resource length sits at 30 + 768 = 798.
    const qsizetype at = 30 + qsizetype(colourModeLength);
    const quint32 length = be32(psd, at);
    if (length > quint32(psd.size() - at - 4))
        return std::nullopt;
    return PsdSection{at, qsizetype(length)};
}

} // namespace

// An empty block gives an empty list, while one bad record rejects the whole block, so a caller
// never re-encodes a list that lost entries.
std::optional<QList<ImageResource>> parseImageResources(const QByteArray &block)
{
    QList<ImageResource> out;
    qsizetype at = 0;
    while (at < block.size()) {
        // The smallest record: signature 4, id 2, empty name 2, data size 4.
        if (block.size() - at < 12)
            return std::nullopt;
        ImageResource r;
        r.signature = block.mid(at, 4);
        if (!knownSignature(r.signature))
            return std::nullopt;
        r.id = quint16((uint(uchar(block[at + 4])) << 8) | uchar(block[at + 5]));
        // The name is a length byte plus its characters, padded to an even total: a 4-character
        // name takes 5, so 6 bytes.
        qsizetype nameLength = 1 + uchar(block[at + 6]);
        nameLength += nameLength & 1;
        const qsizetype sizeAt = at + 6 + nameLength;
        if (sizeAt + 4 > block.size())
            return std::nullopt;
        // Kept raw, with length byte and padding, so that encoding can write it back unchanged.
        r.name = block.mid(at + 6, nameLength);
        const quint32 size = be32(block, sizeAt);
        if (size > quint32(block.size() - sizeAt - 4))
            return std::nullopt;
        r.data = block.mid(sizeAt + 4, qsizetype(size));
        // The stored size leaves out the padding: 5 data bytes advance by 6.
        at = sizeAt + 4 + qsizetype(size) + (size & 1);
        if (at > block.size()) // the last padding byte missing: keep the resource, add the byte
            at = block.size();
        out.append(r);
    }
    return out;
}

QByteArray encodeImageResources(const QList<ImageResource> &resources)
{
    QByteArray out;
    for (const ImageResource &r : resources) {
        out += r.signature;
        out.append(char(r.id >> 8)).append(char(r.id & 0xff));
        out += r.name.isEmpty() ? QByteArray(2, '\0') : r.name;
        out += put32(quint32(r.data.size()));
        out += r.data;
        if (r.data.size() & 1)
            out.append('\0');
    }
    return out;
}

// A change with no value or an empty one removes the resource. Replaced ones keep their place and
// name, new ones go to the end.
QList<ImageResource> changedResources(QList<ImageResource> resources, const ResourceChanges &changes)
{
    ResourceChanges all = changes;
    if (all.contains(irb::Iptc)) {
        const std::optional<QByteArray> &iptc = all.value(irb::Iptc);
        // The digest is the MD5 of the IPTC data, so it has to follow any IPTC change. It is
        // refreshed only where one exists or was asked for, overriding a digest passed in, and
        // dropped along with the IPTC.
        bool hasDigest = all.contains(irb::IptcDigest);
        for (const ImageResource &r : resources)
            hasDigest = hasDigest || r.id == irb::IptcDigest;
        if (hasDigest) {
            if (iptc && !iptc->isEmpty())
                all.insert(irb::IptcDigest, QCryptographicHash::hash(*iptc, QCryptographicHash::Md5));
            else
                all.insert(irb::IptcDigest, std::nullopt);
        }
    }
    for (auto change = all.cbegin(); change != all.cend(); ++change) {
        bool placed = false;
        for (auto it = resources.begin(); it != resources.end();) {
            // Ids count only under 8BIM; the same number under another signature is left alone.
            if (it->signature != "8BIM" || it->id != change.key()) {
                ++it;
                continue;
            }
            if (change.value() && !change.value()->isEmpty() && !placed) {
                it->data = *change.value();
                placed = true;
                ++it;
            } else {
                it = resources.erase(it); // removed, or a second copy of a replaced one
            }
        }
        if (!placed && change.value() && !change.value()->isEmpty())
            resources.append(ImageResource{"8BIM", change.key(), QByteArray(2, '\0'), *change.value()});
    }
    return resources;
}

std::optional<QByteArray> psdResource(const QByteArray &psd, quint16 id)
{
    const auto section = psdResourceSection(psd);
    if (!section)
        return std::nullopt;
    const auto resources = parseImageResources(psd.mid(section->lengthAt + 4, section->length));
    if (!resources)
        return std::nullopt;
    for (const ImageResource &r : *resources)
        if (r.signature == "8BIM" && r.id == id)
            return r.data;
    return std::nullopt;
}

// Returns an empty array when the file cannot be followed. Bytes after the section are copied from
// its old end, so they shift when the block changes size.
QByteArray psdWithResources(const QByteArray &psd, const ResourceChanges &changes)
{
    const auto section = psdResourceSection(psd);
    if (!section)
        return {};
    const auto resources = parseImageResources(psd.mid(section->lengthAt + 4, section->length));
    if (!resources)
        return {};
    const QByteArray block = encodeImageResources(changedResources(*resources, changes));
    return psd.left(section->lengthAt) + put32(quint32(block.size())) + block
           + psd.sliced(section->lengthAt + 4 + section->length);
}

} // namespace imageio::internal
