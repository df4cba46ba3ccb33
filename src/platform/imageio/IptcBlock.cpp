#include "platform/imageio/IptcBlock.h"

#include <QList>

#include <algorithm>

namespace imageio::internal {

namespace {

struct RawDataset
{
    int record = 0;
    int tag = 0;
    QByteArray bytes; // marker, record, tag, length and data (and any repeats of it)
};

// The datasets of an IPTC block; none unless it is a run of well-formed datasets (and zero padding).
std::optional<QList<RawDataset>> rawDatasets(const QByteArray &raw)
{
    QList<RawDataset> out;
    qsizetype at = 0;
    while (at < raw.size()) {
        if (raw[at] == '\0') { // padding, at the end or between the blocks of joined resources
            ++at;
            continue;
        }
        if (uchar(raw[at]) != 0x1c || raw.size() - at < 5)
            return std::nullopt;
        const int record = uchar(raw[at + 1]), tag = uchar(raw[at + 2]);
        quint64 length = (uint(uchar(raw[at + 3])) << 8) | uchar(raw[at + 4]);
        qsizetype header = 5;
        if (length & 0x8000) { // extended: the length of the length follows
            const int n = int(length & 0x7fff);
            if (n < 1 || n > 4 || raw.size() - at < 5 + n)
                return std::nullopt;
            length = 0;
            for (int i = 0; i < n; ++i)
                length = (length << 8) | uchar(raw[at + 5 + i]);
            header += n;
        }
        if (length > quint64(raw.size() - at - header))
            return std::nullopt;
        out.append({record, tag, raw.mid(at, header + qsizetype(length))});
        at += header + qsizetype(length);
    }
    return out;
}

QByteArray encodedAlone(const Exiv2::Iptcdatum &d)
{
    Exiv2::IptcData one;
    one.add(d);
    const Exiv2::DataBuf buf = Exiv2::IptcParser::encode(one);
    return QByteArray(reinterpret_cast<const char *>(buf.pData_), qsizetype(buf.size_));
}

} // namespace

QByteArray iptcBlockFor(const QByteArray &raw, const Exiv2::IptcData &before, const Exiv2::IptcData &after)
{
    // raw's datasets stand for before's when they are the same datasets in the same order; a repeat
    // Exiv2 did not keep (of a dataset that is not repeatable) goes with the one it repeats.
    QList<RawDataset> kept;
    if (const auto parsed = rawDatasets(raw)) {
        bool same = true;
        auto d = before.begin();
        for (const RawDataset &r : *parsed) {
            if (d != before.end() && r.record == int(d->record()) && r.tag == int(d->tag())) {
                kept.append(r);
                ++d;
            } else if (auto repeated = std::find_if(kept.rbegin(), kept.rend(), [&](const RawDataset &k) {
                           return k.record == r.record && k.tag == r.tag;
                       });
                       repeated != kept.rend()) {
                repeated->bytes += r.bytes;
            } else {
                same = false;
                break;
            }
        }
        if (!same || d != before.end())
            kept.clear();
    }
    std::vector<bool> used(kept.size(), false);
    QList<std::pair<int, QByteArray>> out; // (record, bytes)
    for (const Exiv2::Iptcdatum &d : after) {
        QByteArray bytes;
        qsizetype i = 0;
        for (auto b = before.begin(); b != before.end() && i < kept.size(); ++b, ++i) {
            if (!used[i] && b->key() == d.key() && b->typeId() == d.typeId() && b->toString() == d.toString()) {
                used[i] = true;
                bytes = kept.at(i).bytes;
                break;
            }
        }
        out.append({int(d.record()), bytes.isEmpty() ? encodedAlone(d) : bytes});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray block;
    for (const auto &[record, bytes] : out)
        block += bytes;
    return block;
}

} // namespace imageio::internal
