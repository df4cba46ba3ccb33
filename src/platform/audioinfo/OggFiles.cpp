/*
 * Recognises the codec of an Ogg file from the start of its first packet and opens it with the
 * matching TagLib class. Both open() overloads read the same number of leading bytes and let
 * codecOf() decide, one from a path and one from a stream. The result is typed as the common base
 * class, so commentOf() finds the concrete class again to reach its Vorbis comment.
 */
#include "platform/audioinfo/OggFiles.h"
#include "platform/files/RegularFile.h"

#include <QByteArray>
#include <QFile>

#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/vorbisfile.h>

namespace audioinfo::ogg {

namespace {

enum class Codec { None, Vorbis, Opus, Speex, Flac };

// The first packet of the first page: 27 header bytes, the segment table, then the packet.
Codec codecOf(const QByteArray &head)
{
    if (head.size() < 27 || !head.startsWith("OggS"))
        return Codec::None;
    // Byte 26 counts the segment table's entries, one byte each: with 1 entry the packet starts at
    // byte 28, with 255 at byte 282. If head ends before that, mid() gives an empty array and no
    // codec matches.
    const int segments = quint8(head[26]);
    const QByteArray packet = head.mid(27 + segments, 8);
    if (packet.startsWith("\x01vorbis"))
        return Codec::Vorbis;
    if (packet.startsWith("OpusHead"))
        return Codec::Opus;
    if (packet.startsWith("Speex   "))
        return Codec::Speex;
    // The literal is split because F is a hex digit and would otherwise be read as part of the \x
    // escape.
    if (packet.startsWith("\x7F" "FLAC"))
        return Codec::Flac;
    return Codec::None;
}

QByteArray headOf(TagLib::IOStream *stream)
{
    stream->seek(0);
    // The longest possible segment table plus the 8 bytes codecOf() compares, 290 in all; a
    // shorter stream just gives fewer.
    const TagLib::ByteVector head = stream->readBlock(27 + 255 + 8);
    stream->seek(0);
    return QByteArray(head.data(), qsizetype(head.size()));
}

} // namespace

std::unique_ptr<TagLib::Ogg::File> open(const QString &path)
{
    QFile file; // checked as a regular file before TagLib opens the path itself
    if (!files::openRegularFile(file, path))
        return nullptr;
    const QByteArray head = file.read(27 + 255 + 8);
    file.close();
    const QByteArray name = QFile::encodeName(path);
    // The false argument skips reading the audio properties. A recognised first packet does not
    // prove the rest parses, so callers still check isValid().
    switch (codecOf(head)) {
    case Codec::Vorbis: return std::make_unique<TagLib::Ogg::Vorbis::File>(name.constData(), false);
    case Codec::Opus: return std::make_unique<TagLib::Ogg::Opus::File>(name.constData(), false);
    case Codec::Speex: return std::make_unique<TagLib::Ogg::Speex::File>(name.constData(), false);
    case Codec::Flac: return std::make_unique<TagLib::Ogg::FLAC::File>(name.constData(), false);
    case Codec::None: break;
    }
    return nullptr;
}

std::unique_ptr<TagLib::Ogg::File> open(TagLib::IOStream *stream)
{
    switch (codecOf(headOf(stream))) {
    case Codec::Vorbis: return std::make_unique<TagLib::Ogg::Vorbis::File>(stream, false);
    case Codec::Opus: return std::make_unique<TagLib::Ogg::Opus::File>(stream, false);
    case Codec::Speex: return std::make_unique<TagLib::Ogg::Speex::File>(stream, false);
    case Codec::Flac: return std::make_unique<TagLib::Ogg::FLAC::File>(stream, false);
    case Codec::None: break;
    }
    return nullptr;
}

// The comment belongs to the file object and must not be used after that is destroyed.
TagLib::Ogg::XiphComment *commentOf(TagLib::Ogg::File &file)
{
    if (auto *f = dynamic_cast<TagLib::Ogg::Vorbis::File *>(&file))
        return f->tag();
    if (auto *f = dynamic_cast<TagLib::Ogg::Opus::File *>(&file))
        return f->tag();
    if (auto *f = dynamic_cast<TagLib::Ogg::Speex::File *>(&file))
        return f->tag();
    if (auto *f = dynamic_cast<TagLib::Ogg::FLAC::File *>(&file))
        return f->tag();
    return nullptr;
}

} // namespace audioinfo::ogg
