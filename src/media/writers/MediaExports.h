#pragma once

#include "media/writers/WriteOutcome.h"

#include "catalogue/IKImageItem.h"
#include "platform/reveal/Revealer.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// What the importer read, written out: each item's artwork as a picture file, and the items'
// metadata as one property list. They read the records, not the panel.
namespace mediawriters {

// "<storage>/<last path component of filePath>.jpg" for every item with a picture, in the order
// given (a later item of the same name replaces an earlier one), each revealed. The bytes are
// JPEG, as the name says. Items without a picture are passed over silently.
Outcome exportArtwork(const QList<IKImageItemPtr> &items, const QString &storageFolder, reveal::Revealer &revealer);

// The entry dictionary of one item: the audio keys for an extension in the audio table, the video
// keys for one in the video table, otherwise empty. Only fields with a value appear.
QVariantMap metadataEntryOf(const IKImageItem &item);

// "<storage>/metadata.plist": fileName → entry for each item whose entry is not empty (a later item
// of the same name replaces the earlier), written even when empty, replacing the old file; then
// revealed (also when the write failed, as the window does).
Outcome exportMetadata(const QList<IKImageItemPtr> &items, const QString &storageFolder, reveal::Revealer &revealer);

inline const QString MetadataFileName = QStringLiteral("metadata.plist");

} // namespace mediawriters
