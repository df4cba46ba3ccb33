#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace media {

// Where a metadata item goes in the record, and how its value is read.
enum class ItemField {
    AlbumName,     // fileAblumName
    Artist,        // fileArist
    Id3Picture,    // fileImage, by the picture rule
    CoverPicture,  // fileImage, from the value's bytes
    Title,         // fileTitle
    Location,      // position fields, by the ISO 6709 rule
    ReleasedYear,  // fileReleasedYear
    YearOfTimestamp, // fileReleasedYear: the year that starts an ID3v2.4 timestamp
    Publisher,     // filePublisher
    Copyright,     // fileCopyright
    Description,   // fileDescription
    Comments,      // fileComments
    SubTitle,      // fileSubTitle
    Band,          // fileBand
    Lyricist,      // fileLyricist
    Composer,      // fileComposer
    TrackNumber,   // fileAlbumArist
    RecordingDate, // shootDateStr and shootDate, by the date rule
    Make,          // fileMake
    Model,         // fileModel
    KeyWords,      // fileKeyWords
    Director,      // fileDirector
    Actor,         // fileActor
    Producer,      // fileproducer
};

struct IdentifierRow
{
    QStringList identifiers;
    ItemField field;
};

using IdentifierTable = QList<IdentifierRow>;

// The general reader's rows (MP3, M4A and every audio file not read as WAV or AIFF), in order.
const IdentifierTable &generalReaderTable();
// The AIFF reader's rows, which also know the AIFF text chunks (caaf/info-…).
const IdentifierTable &aiffReaderTable();

// The video reader's rows, in order; both import paths use the same table.
const IdentifierTable &videoReaderTable();

// The field of the first row naming the identifier; none when no row does.
std::optional<ItemField> fieldFor(const IdentifierTable &table, const QString &identifier);

} // namespace media
