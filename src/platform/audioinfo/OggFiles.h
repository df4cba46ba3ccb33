#pragma once

#include <QString>

#include <memory>

namespace TagLib {
class IOStream;
namespace Ogg {
class File;
class XiphComment;
} // namespace Ogg
} // namespace TagLib

// Ogg files by the codec of their first packet: Vorbis, Opus, Speex or FLAC.
namespace audioinfo::ogg {

// None when the first page holds none of those codecs' header (or is no Ogg page).
std::unique_ptr<TagLib::Ogg::File> open(const QString &path);
// The same over a stream the caller keeps alive (a copy held in memory).
std::unique_ptr<TagLib::Ogg::File> open(TagLib::IOStream *stream);

TagLib::Ogg::XiphComment *commentOf(TagLib::Ogg::File &file);

} // namespace audioinfo::ogg
