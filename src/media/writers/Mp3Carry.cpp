/*
 * Picks the ID3v2 frames of a source file that go into a newly written tag and puts them into the
 * tag writer's form. carriedFrames goes through the source once, in order: a replaced frame is
 * dropped silently, one that cannot be decoded or written is named in notKept, a timestamp is
 * split into separate date frames, and the rest are copied by rebuilt. shownPicture reads the same
 * kind of list on its own and copies nothing.
 */
#include "media/writers/Mp3Carry.h"

#include <QRegularExpression>

namespace mediawriters::mp3 {

namespace {

id3::Frame textFrame(const char *id, const QString &text)
{
    id3::Frame f;
    f.id = QString::fromLatin1(id);
    f.text = text;
    return f;
}

// ID3v2.4 "yyyy-MM-ddTHH:mm:ss" (any tail may be missing) as the ID3v2.3 frames that hold it.
QList<id3::Frame> fromTimestamp(const QString &stamp, bool yearOnly)
{
    // Each part counts only if the one before it is there, and the open end ignores seconds and
    // offsets. "2021-03-04T05:06:07" gives TYER 2021, TDAT 0403 and TIME 0506; "2021-03" gives
    // TYER alone, as TDAT needs the day.
    static const QRegularExpression form(QStringLiteral(R"(^(\d{4})(?:-(\d{2})(?:-(\d{2})(?:T(\d{2})(?::(\d{2}))?)?)?)?)"));
    const QRegularExpressionMatch m = form.match(stamp.trimmed());
    if (!m.hasMatch())
        return {};
    QList<id3::Frame> out{textFrame("TYER", m.captured(1))};
    if (yearOnly)
        return out;
    if (!m.captured(3).isEmpty())
        out << textFrame("TDAT", m.captured(3) + m.captured(2)); // DDMM
    if (!m.captured(5).isEmpty())
        out << textFrame("TIME", m.captured(4) + m.captured(5)); // HHMM
    return out;
}

// ID3v2.3 genres are "(n)" references or names; TagLib hands over references as bare numbers.
QString genreText(const QStringList &values)
{
    // The values "17" and "Jazz" come out as "(17)/Jazz".
    static const QRegularExpression number(QStringLiteral(R"(^\d{1,3}$)"));
    QStringList parts;
    for (const QString &v : values)
        parts << (number.match(v).hasMatch() ? QStringLiteral("(%1)").arg(v) : v);
    return parts.join(QLatin1Char('/'));
}

id3::Frame rebuilt(const audioinfo::Id3FrameParts &p)
{
    id3::Frame f;
    f.id = QString::fromLatin1(p.id);
    f.text = p.id == "TCON" ? genreText(p.texts) : p.texts.join(QLatin1Char('/'));
    f.description = p.description;
    // A frame without a language keeps the default of id3::Frame.
    if (!p.language.isEmpty())
        f.language = p.language;
    f.data = p.data;
    f.mimeType = p.mimeType;
    f.fileName = p.fileName;
    f.number = p.number;
    f.counter = p.counter;
    return f;
}

bool isReplaced(const audioinfo::Id3FrameParts &p, const Replaced &replaced)
{
    const QString id = QString::fromLatin1(p.id);
    if (id == QLatin1String("COMM"))
        return replaced.ids.contains(id) && p.description.isEmpty();
    // Picture type 3 is the front cover; pictures of other types stay even when a new cover is
    // written.
    if (id == QLatin1String("APIC"))
        return replaced.frontCovers && p.number == 3;
    if (id == QLatin1String("TDRC"))
        return false; // its date and time stay when only the year is written
    return replaced.ids.contains(id);
}

} // namespace

Carried carriedFrames(const QList<audioinfo::Id3FrameParts> &source, const Replaced &replaced)
{
    Carried out;
    const bool yearWritten = replaced.ids.contains(QStringLiteral("TYER"));
    for (const audioinfo::Id3FrameParts &p : source) {
        // Asked before the undecodable test, so a frame the save replaces anyway is not reported
        // as lost.
        if (isReplaced(p, replaced))
            continue;
        if (p.undecodable) {
            out.notKept << QString::fromLatin1(p.id);
            continue;
        }
        if (p.id == "TDRC" || p.id == "TDOR") {
            QList<id3::Frame> frames = fromTimestamp(p.texts.value(0), p.id == "TDOR");
            // TORY holds only the year: the whole date stays in TDOR beside it, for the readers
            // that know ID3v2.4 frames.
            if (p.id == "TDOR" && !frames.isEmpty()) {
                frames.first().id = QStringLiteral("TORY");
                frames << rebuilt(p);
            }
            // TYER comes first in the list, so this drops the old year and leaves day and time. It
            // also applies when the year was cleared, as Replaced::ids holds cleared frames too.
            if (p.id == "TDRC" && yearWritten && !frames.isEmpty())
                frames.removeFirst();
            // A TDRC of just "2021" is empty by now if the year was written; that is a
            // replacement, not a loss.
            if (frames.isEmpty() && !(p.id == "TDRC" && yearWritten))
                out.notKept << QString::fromLatin1(p.id);
            out.frames += frames;
            continue;
        }
        const QString id = QString::fromLatin1(p.id);
        if (!id3::canWriteFrame(id)) {
            out.notKept << id;
            continue;
        }
        out.frames << rebuilt(p);
    }
    out.notKept.removeDuplicates();
    return out;
}

// There is no early exit, so the last match wins. The result points into source and is valid only
// while that list lives unchanged.
const audioinfo::Id3FrameParts *shownPicture(const QList<audioinfo::Id3FrameParts> &source)
{
    const audioinfo::Id3FrameParts *shown = nullptr;
    for (const audioinfo::Id3FrameParts &p : source)
        if (p.id == "APIC" && !p.data.isEmpty())
            shown = &p;
    return shown;
}

} // namespace mediawriters::mp3
