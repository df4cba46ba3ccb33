#pragma once

#include "platform/files/Result.h"
#include "platform/mediaasset/MetadataItem.h"
#include "platform/mediaasset/Mp4Boxes.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Metadata items of ISO base media files, read from and written to the boxes themselves:
//   moov/udta/meta (hdlr mdir) ilst   → itsk/…  (© written %A9)
//   moov/meta or moov/udta/meta (hdlr mdta) keys + ilst → mdta/<key>
//   moov/udta ©xxx                    → udta/%A9xxx
//   moov/udta 3GPP boxes, date        → uiso/titl, uiso/loci, uiso/kywd, uiso/date, …
namespace mediaasset::mp4 {

enum class Container { M4A, M4V, QuickTime };

// The items of a file's first moov, in box order. None (with a reason) when the file has no
// moov or its boxes do not fit together.
files::Result<MetadataItems> readItems(const QString &path);
MetadataItems itemsFromMoov(const Box &moov);

// The movie header's creation time (UTC); none when the file has none or it is 0 ("not set").
std::optional<QDateTime> movieCreationTime(const QString &path);

// ISO 6709 text ("+37.3349-122.0090+010.000/") of a 3GPP loci payload, empty when unreadable.
QString lociToIso6709(const QByteArray &payload);
// A loci payload for an ISO 6709 text; empty when the text holds no latitude and longitude.
QByteArray iso6709ToLoci(const QString &text);

// The boxes that carry items, built for a container type. Items are written under their
// identifiers; those that have no box form are listed in dropped.
struct MetadataBoxes
{
    std::optional<Box> udta;        // ©xxx, 3GPP boxes and meta/ilst (mdir)
    std::optional<Box> mdtaMeta;    // meta with hdlr mdta, keys and ilst
    QStringList dropped;
};
MetadataBoxes buildMetadataBoxes(const MetadataItems &items, Container container);

// Writes source again to output with its metadata replaced by items: the moov's udta and meta
// are rebuilt (udta boxes that carry no items are kept), chunk offsets are moved when the moov
// comes before the media data. The output is written whole and renamed into place. Answers the
// identifiers of the items the container has no place for, or why nothing was written.
files::Result<QStringList> rewriteMetadata(const QString &source, const QString &output, const MetadataItems &items,
                                           Container container);

} // namespace mediaasset::mp4
