#pragma once

#include <QByteArray>

#include <exiv2/exiv2.hpp>

// Writing an IPTC block without re-encoding what stays. Exiv2 encodes every dataset from its parsed
// value, which turns a time without a zone ("095434") into one with ("095434+0000") and drops
// repeated envelope datasets; a dataset the operation left alone keeps the bytes it had.
namespace imageio::internal {

// The datasets of after as an IPTC block (empty when after has none). A dataset of after that
// before holds with the same value is copied from raw, the block before was read from, when raw's
// datasets are before's in order; the others are encoded by Exiv2. Records come in ascending order.
QByteArray iptcBlockFor(const QByteArray &raw, const Exiv2::IptcData &before, const Exiv2::IptcData &after);

} // namespace imageio::internal
