#include "platform/audioinfo/XiphComments.h"

#include "platform/audioinfo/InfoKeys.h"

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

// Sets a key once: the first field that has it wins (COMMENT before DESCRIPTION).
void put(InfoDictionary &info, const QString &key, const QString &value)
{
    if (!info.contains(key))
        info.insert(key, value);
}

QString leadingYear(const QString &date)
{
    const QString y = date.left(4);
    bool ok = false;
    y.toInt(&ok);
    return ok && y.size() == 4 ? y : QString();
}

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
    if (const QString y = leadingYear(info.value(keys::RecordedDate)); !y.isEmpty())
        put(info, keys::Year, y);
}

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
    const TagLib::Ogg::FieldListMap before = comment.fieldListMap();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const TagLib::String field = toTag(vorbisFieldForKey(it.key()));
        const auto old = before.find(field);
        const bool several = old != before.end() && old->second.size() > 1;
        comment.removeFields(field);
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

} // namespace audioinfo::xiph
