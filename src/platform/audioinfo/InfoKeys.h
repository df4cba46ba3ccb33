/*
 * Defines the texts under which audio details are stored in the info dictionary, so that code
 * reading and code writing an entry name it through one constant. The constants are inline, which
 * gives the program a single QString for each however many sources include them. Changing a text
 * changes the dictionary key itself.
 */
#pragma once

#include <QString>

// The audio info dictionary's key texts.
namespace audioinfo::keys {

inline const QString Title = QStringLiteral("title");
inline const QString Artist = QStringLiteral("artist");
inline const QString Album = QStringLiteral("album");
inline const QString TrackNumber = QStringLiteral("track number");
inline const QString Year = QStringLiteral("year");
// The Vorbis reader stores DATE here in full and takes Year from its first four characters when
// they form a number and no year is set yet.
inline const QString RecordedDate = QStringLiteral("recorded date");
inline const QString Comments = QStringLiteral("comments");
inline const QString Copyright = QStringLiteral("copyright");
inline const QString Genre = QStringLiteral("genre");
inline const QString Composer = QStringLiteral("composer");
inline const QString Lyricist = QStringLiteral("lyricist");
inline const QString SubTitle = QStringLiteral("subtitle");
inline const QString EncodingApplication = QStringLiteral("encoding application");
inline const QString ISRC = QStringLiteral("ISRC");
inline const QString Tempo = QStringLiteral("tempo");
inline const QString KeySignature = QStringLiteral("key signature");
inline const QString TimeSignature = QStringLiteral("time signature");
inline const QString SourceEncoder = QStringLiteral("source encoder");
inline const QString NominalBitRate = QStringLiteral("nominal bit rate");
inline const QString ChannelLayout = QStringLiteral("channel layout");
inline const QString ApproximateDurationInSeconds = QStringLiteral("approximate duration in seconds");
inline const QString SourceBitDepth = QStringLiteral("source bit depth");

} // namespace audioinfo::keys
