#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Text frames id3lib has no definition for (ID3v2.4's sort orders TSOP, TSOA, TSOT, TSO2, its
// TMOO, TDRL, …, which other writers also put into ID3v2.3 tags). id3lib cannot write them, so
// our layer renders them as ID3v2.3 text frames and puts them into the tag id3lib wrote.
namespace id3::internal {

// A four-character text frame id ("T" and three letters or digits) that is not TXXX.
bool isTextFrameId(const QString &id);

// The frame, UTF-16 with a byte-order mark, as ID3v2.3 lays it out.
QByteArray renderTextFrame(const QString &id, const QString &text);

// Appends rendered frames to the frames of the ID3v2.3 tag at the start of file (whole file
// bytes), fixing the tag size; with no tag there, puts a new ID3v2.3 tag in front. False when
// the tag at the start is of another form (another version, unsynchronised, extended header).
bool appendFrames(QByteArray &file, const QList<QByteArray> &frames);

} // namespace id3::internal
