/*
 * Translates between Vorbis comments and the info dictionary, and recovers FLAC comment blocks
 * that TagLib would drop. Reading goes through readInto() and artworkOf(), writing through
 * applyChanges() and frontCover(). laterFlacCommentFields() parses the raw file itself, and
 * addFields() merges the outcome into TagLib's comment. That merge has to come before
 * applyChanges(), or old values from later blocks would reappear beside the changed ones.
 */
#include "platform/audioinfo/XiphComments.h"

#include "platform/audioinfo/InfoFill.h"
#include "platform/audioinfo/InfoKeys.h"

#include <QIODevice>
#include <QList>
#include <QPair>
#include <QStringList>

#include <taglib/flacpicture.h>
#include <taglib/xiphcomment.h>

namespace audioinfo::xiph {

namespace {

QString fromTag(const TagLib::String &s)
{
    return QString::fromStdString(s.to8Bit(true));
}

TagLib::String toTag(const QString &s)
{
    return TagLib::String(s.toStdString(), TagLib::String::UTF8);
}

using fill::leadingYear;
using fill::put;

// Goes by the leading bytes of the image, since the caller passes no type. Data that matches no
// signature gets the general binary type.
TagLib::String mimeOf(const QByteArray &image)
{
    if (image.startsWith("\xFF\xD8"))
        return "image/jpeg";
    if (image.startsWith("\x89PNG"))
        return "image/png";
    if (image.startsWith("II*") || image.startsWith("MM\0*"))
        return "image/tiff";
    if (image.startsWith("GIF8"))
        return "image/gif";
    if (image.startsWith("BM"))
        return "image/bmp";
    return "application/octet-stream";
}

} // namespace

void readInto(TagLib::Ogg::XiphComment &comment, InfoDictionary &info)
{
    static const QList<QPair<const char *, QString>> table{
        {"TITLE", keys::Title},       {"SUBTITLE", keys::SubTitle}, {"ARTIST", keys::Artist},
        {"ALBUM", keys::Album},       {"TRACKNUMBER", keys::TrackNumber}, {"COMPOSER", keys::Composer},
        {"LYRICIST", keys::Lyricist}, {"COMMENT", keys::Comments},  {"DESCRIPTION", keys::Comments},
        {"COPYRIGHT", keys::Copyright}, {"GENRE", keys::Genre},    {"YEAR", keys::Year},
        {"DATE", keys::RecordedDate}, {"ENCODER", keys::EncodingApplication}, {"ISRC", keys::ISRC},
    };
    const TagLib::Ogg::FieldListMap fields = comment.fieldListMap();
    for (const auto &[field, key] : table) {
        const auto it = fields.find(field);
        if (it == fields.end() || it->second.isEmpty())
            continue;
        QStringList values;
        for (const TagLib::String &v : it->second)
            values << fromTag(v);
        put(info, key, values.join(MultiValueSeparator));
    }
    // Runs after the table so that a YEAR field wins: YEAR 2018 with DATE 2019-03-04 stays 2018,
    // while the date alone gives 2019.
    if (const QString y = leadingYear(info.value(keys::RecordedDate)); !y.isEmpty())
        put(info, keys::Year, y);
}

// The first picture with data is a fallback until a front cover turns up, which replaces it and
// ends the search. With a back cover first and a front cover second, the second is returned.
QByteArray artworkOf(const TagLib::List<TagLib::FLAC::Picture *> &pictures)
{
    QByteArray artwork;
    for (TagLib::FLAC::Picture *p : pictures) {
        if (artwork.isEmpty() || p->type() == TagLib::FLAC::Picture::FrontCover)
            artwork = QByteArray(p->data().data(), qsizetype(p->data().size()));
        if (p->type() == TagLib::FLAC::Picture::FrontCover)
            break;
    }
    return artwork;
}

void applyChanges(TagLib::Ogg::XiphComment &comment, const InfoDictionary &changes)
{
    // A copy from before the edits: the number of values a field had decides how its new text is
    // split, and the removal below would wipe that.
    const TagLib::Ogg::FieldListMap before = comment.fieldListMap();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const TagLib::String field = toTag(vorbisFieldForKey(it.key()));
        const auto old = before.find(field);
        const bool several = old != before.end() && old->second.size() > 1;
        comment.removeFields(field);
        // With two ARTIST fields, "A; B" goes back as A and B; with a single one it stays one
        // value, since the separator may be part of the text.
        const QStringList values = several ? it.value().split(MultiValueSeparator) : QStringList{it.value()};
        for (const QString &v : values)
            comment.addField(field, toTag(v), false);
        // The reader prefers COMMENT, but a DESCRIPTION left behind would come back when the
        // comment is cleared.
        if (it.key() == keys::Comments)
            comment.removeFields("DESCRIPTION");
    }
}

TagLib::FLAC::Picture *frontCover(const QByteArray &image)
{
    auto *picture = new TagLib::FLAC::Picture;
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType(mimeOf(image));
    picture->setData(TagLib::ByteVector(image.constData(), uint(image.size())));
    return picture;
}

namespace {

// Needs at + 3 to lie inside the array, which the callers check. The quint8 casts keep bytes from
// 0x80 up from being sign-extended; 10 01 00 00 gives 272.
quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

void parseCommentBlock(const QByteArray &block, QList<QPair<QString, QString>> &out)
{
    qsizetype pos = 0;
    if (block.size() < 8)
        return;
    const quint32 vendor = le32(block, 0);
    // The 8 covers the vendor length and the field count, so the count stays inside the block: in
    // 40 bytes the vendor string may take 32, and the count fills bytes 36 to 39.
    if (vendor > quint32(block.size() - 8))
        return;
    pos = 4 + qsizetype(vendor);
    const quint32 count = le32(block, pos);
    pos += 4;
    // The count comes from the file. One that is too high ends the loop once fewer than four bytes
    // remain.
    for (quint32 i = 0; i < count && pos + 4 <= block.size(); ++i) {
        const quint32 length = le32(block, pos);
        pos += 4;
        // A field that overruns the block ends the parse; the fields already appended stay.
        if (length > quint32(block.size() - pos))
            return;
        const QByteArray field = block.mid(pos, length);
        pos += length;
        // The first = separates name and value, so ARTIST=a=b gives a=b. Entries without = or with
        // an empty name are dropped. Names go to upper case because TagLib's field map, which
        // addFields() searches, uses upper-case names.
        const qsizetype eq = field.indexOf('=');
        if (eq > 0)
            out.append({QString::fromUtf8(field.left(eq)).toUpper(), QString::fromUtf8(field.mid(eq + 1))});
    }
}

} // namespace

QList<QPair<QString, QString>> laterFlacCommentFields(QIODevice &file)
{
    constexpr qint64 MaxBlock = 16 * 1024 * 1024;
    QList<QPair<QString, QString>> out;
    if (!file.seek(0))
        return out;
    QByteArray head = file.read(10);
    qint64 pos = 0;
    // An ID3v2 tag some writers put in front of the stream.
    if (head.size() == 10 && head.startsWith("ID3")) {
        qint64 size = 0;
        // Each size byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257, so the stream
        // starts at 267, or at 277 with the footer flag set.
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (quint8(head[i]) & 0x7F);
        pos = 10 + size + ((quint8(head[5]) & 0x10) ? 10 : 0);
    }
    if (!file.seek(pos) || file.read(4) != "fLaC")
        return out;
    pos += 4;
    bool first = true;
    for (int blocks = 0; blocks < 1024; ++blocks) {
        // Bodies of other block types are not read, so the position is set from pos in each round.
        if (!file.seek(pos))
            break;
        const QByteArray header = file.read(4);
        if (header.size() < 4)
            break;
        const bool last = quint8(header[0]) & 0x80;
        const int type = quint8(header[0]) & 0x7F;
        // Three bytes, the high one first: 00 01 02 is 258. The four header bytes are not counted
        // in it.
        const qint64 length = (qint64(quint8(header[1])) << 16) | (quint8(header[2]) << 8) | quint8(header[3]);
        if (pos + 4 + length > file.size())
            break;
        if (type == 4) {
            if (!first && length <= MaxBlock)
                parseCommentBlock(file.read(length), out);
            first = false;
        }
        pos += 4 + length;
        if (last)
            break;
    }
    return out;
}

void addFields(TagLib::Ogg::XiphComment &comment, const QList<QPair<QString, QString>> &fields)
{
    for (const auto &[key, value] : fields) {
        const TagLib::String k = toTag(key), v = toTag(value);
        // Fetched anew for each field so that values added in earlier rounds count too: with
        // ARTIST A present, adding A, B, B leaves A and B.
        const TagLib::Ogg::FieldListMap now = comment.fieldListMap();
        const auto it = now.find(k);
        if (it == now.end() || !it->second.contains(v))
            comment.addField(k, v, false);
    }
}

} // namespace audioinfo::xiph
