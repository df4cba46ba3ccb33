#pragma once

#include "platform/audioinfo/AudioInfo.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include <taglib/tlist.h>

namespace TagLib {
namespace FLAC {
class Picture;
}
namespace Ogg {
class XiphComment;
}
} // namespace TagLib

// Vorbis comments (FLAC and Ogg) as the info dictionary, both ways. A field may hold several
// values (two ARTIST fields): the dictionary shows them joined by MultiValueSeparator, and a
// changed text goes back as separate values again when the field had several.
namespace audioinfo::xiph {

inline const QString MultiValueSeparator = QStringLiteral("; ");

void readInto(TagLib::Ogg::XiphComment &comment, InfoDictionary &info);

// The front cover, else the first picture; empty when there is none.
QByteArray artworkOf(const TagLib::List<TagLib::FLAC::Picture *> &pictures);

void applyChanges(TagLib::Ogg::XiphComment &comment, const InfoDictionary &changes);

// A new front-cover picture of the image bytes (the caller hands it to the file or comment).
TagLib::FLAC::Picture *frontCover(const QByteArray &image);

} // namespace audioinfo::xiph

class QIODevice;

namespace audioinfo::xiph {

// The fields of every Vorbis comment block of a FLAC file after the first, in file order
// ("ARTIST", "Artist 2"). TagLib reads the first block only and drops the others when it saves;
// these are added to its comment so nothing is lost. Every length is checked against the file.
QList<QPair<QString, QString>> laterFlacCommentFields(QIODevice &file);

void addFields(TagLib::Ogg::XiphComment &comment, const QList<QPair<QString, QString>> &fields);

} // namespace audioinfo::xiph
