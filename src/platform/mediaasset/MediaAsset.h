#pragma once

#include "platform/files/Result.h"
#include "platform/mediaasset/MetadataItem.h"

#include <QString>

namespace mediaasset {

// The metadata of a media file as the platform's asset shows it: every item in file order.
//   MP3                 ID3v2 frames: id3/<frame id>
//   MP4, M4A, M4V, MOV  itsk/…, mdta/…, udta/…, uiso/… from the moov (own box reader)
//   AIFF                id3/… of its ID3 chunk, then caaf/info-<key> of its text chunks
//   WAV                 id3/… of its id3 chunk, then caaf/info-<key> of its RIFF INFO
//   CAF, FLAC, AU       caaf/info-<key> of the info dictionary
// Reading never changes the file.
class MediaAsset
{
public:
    // None, with the reason, when the file cannot be read or its structure is broken.
    // A readable file of a format without metadata gives an asset with no items.
    static files::Result<MediaAsset> open(const QString &path);

    const QString &path() const { return m_path; }
    // "mp3", "mp4", "aiff", "wav", "caf", "flac", "au", or "other".
    const QString &format() const { return m_format; }
    const MetadataItems &metadata() const { return m_items; }
    // The common/<key> view of the items (title, artist, albumName, creationDate, artwork, …).
    MetadataItems commonMetadata() const;
    // The items with the given identifier, in file order.
    MetadataItems itemsWithIdentifier(const QString &identifier) const;

private:
    QString m_path;
    QString m_format;
    MetadataItems m_items;
};

} // namespace mediaasset
