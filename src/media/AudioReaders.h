#pragma once

#include "catalogue/IKImageItem.h"
#include "media/AudioIdentifierTables.h"
#include "platform/mediaasset/MetadataItem.h"

#include <QImage>
#include <QString>

// The three audio readers of the media import. Each makes a new item, sets the kind "Audio" and
// the common facts, reads the metadata and answers the item (the import appends it). They touch
// nothing but their own item, so several may run at once on different files.
namespace media {

// MP3, M4A, CAF, OGG and every audio file not taken by the two others: the file's metadata items.
IKImageItemPtr readSomeMp3AudioFileWithFilePath(const QString &path);
// AIF and AIFF: metadata items, including the AIFF text chunks.
IKImageItemPtr readSomeAiffAudioFileWithFilePath(const QString &path);
// WAV, FLAC and AU: the audio info dictionary and album artwork.
IKImageItemPtr readSomeWAVAudioFileWithFilePath(const QString &path);

// Walks items in order and fills the record by the table: the first row naming an item's
// identifier decides, and a later item for the same field replaces an earlier one.
void applyMetadataItems(IKImageItem &item, const mediaasset::MetadataItems &items, const IdentifierTable &table);

// The picture of an "id3/APIC" item: the value's bytes in the iTunes key space, else the "data"
// entry of a dictionary or the bytes themselves; a null image for any other value.
QImage pictureOf(const mediaasset::MetadataItem &item);

// An image from encoded bytes (any format Qt reads); null when they are none.
QImage imageFromBytes(const QByteArray &bytes);

} // namespace media
