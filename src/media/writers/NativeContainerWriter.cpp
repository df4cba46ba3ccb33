/*
 * Writes tag changes into a copy of a WAVE or AIFF file by rebuilding its list of chunks. Each
 * writer opens and scans the source, walks the chunks in file order and builds a list of pieces:
 * references to source chunks that stay, and new bodies held in memory. Old tag chunks are held
 * back during the walk, because their values are needed to build the new ones afterwards.
 * chunks::writeCopy then gets the list together with the source file, which is still open. A scan
 * that is not whole, a wrong form type or a missing mandatory chunk ends in a failure before that
 * call.
 */
#include "media/writers/ContainerChunks.h"
#include "media/writers/NativeEdit.h"
#include "platform/files/RegularFile.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

namespace mediawriters::native {

namespace {

// The limit handed to readBody for INFO and ID3 bodies, the chunk bodies that are read into memory
// here; a copied chunk is passed on by reference, so long audio does not count against it.
constexpr qint64 MaxTagChunk = 64 * 1024 * 1024;

using chunks::ChunkRef;
using chunks::Piece;

Piece copied(const ChunkRef &chunk)
{
    return Piece{chunk.id, chunk, {}};
}

Piece made(const QByteArray &id, const QByteArray &body)
{
    return Piece{id, std::nullopt, body};
}

// RIFF INFO fields of the tags that have one; the others live in the ID3 chunk only.
QByteArray infoFieldFor(Tag tag)
{
    switch (tag) {
    case Tag::Title: return "INAM";
    case Tag::Artist: return "IART";
    case Tag::Album: return "IPRD";
    case Tag::Track: return "ITRK";
    case Tag::Comments: return "ICMT";
    case Tag::Copyright: return "ICOP";
    case Tag::RecordDate: return "ICRD";
    default: return {};
    }
}

// The AIFF text chunks of the tags that have one.
QByteArray aiffTextChunkFor(Tag tag)
{
    switch (tag) {
    case Tag::Title: return "NAME";
    case Tag::Artist: return "AUTH";
    case Tag::Copyright: return "(c) ";
    case Tag::Comments: return "ANNO";
    default: return {};
    }
}

// Builds the body of a LIST chunk, without the chunk's own header. The stored length counts the
// closing NUL but not the pad byte that keeps the next field on an even offset: "ab" gives length
// 3 and one pad byte, "abc" gives length 4 and none.
QByteArray renderInfo(const QList<QPair<QByteArray, QByteArray>> &fields)
{
    QByteArray out("INFO");
    for (const auto &[id, value] : fields) {
        QByteArray text = value;
        if (!text.endsWith('\0'))
            text.append('\0'); // INFO strings end in NUL
        QByteArray len(4, '\0');
        qToLittleEndian(quint32(text.size()), len.data());
        out += id + len + text;
        if (text.size() & 1)
            out.append('\0');
    }
    return out;
}

// Replaces values in place so that untouched fields keep their order. The first match takes the
// new value and later duplicates go: with ITRK and IPRT both present, a new track "5" leaves a
// single ITRK of "5". A tag without an INFO field is passed over here and reaches the copy through
// the ID3 chunk.
QList<QPair<QByteArray, QByteArray>> editedInfo(QList<QPair<QByteArray, QByteArray>> fields, const Edit &edit)
{
    for (const auto &[which, text] : edit.texts) {
        const QByteArray id = infoFieldFor(which);
        if (id.isEmpty())
            continue;
        const QByteArray value = text.toUtf8();
        bool placed = false;
        for (qsizetype i = 0; i < fields.size();) {
            // IPRT is the other track-number field; it would hide the new one from readers.
            const bool same = fields[i].first == id || (which == Tag::Track && fields[i].first == "IPRT");
            if (!same) {
                ++i;
            } else if (!placed) {
                fields[i] = {id, value};
                placed = true;
                ++i;
            } else {
                fields.removeAt(i);
            }
        }
        if (!placed)
            fields.append({id, value});
    }
    return fields;
}

// LIST is a general container, so the four bytes at the start of its body decide; a LIST of
// another type is copied like any other chunk. The check moves the file position.
bool isInfoList(QFile &file, const ChunkRef &chunk)
{
    if (chunk.id != "LIST" || chunk.size < 4 || !file.seek(chunk.bodyOffset))
        return false;
    return file.read(4) == "INFO";
}

// Opened by its name's bytes, and only when it is a regular file, so that a named pipe or a
// device is refused instead of waited on or read without end.
QString openSource(QFile &file, const QString &source)
{
    if (const files::Result<void> opened = files::openRegularFile(file, source); !opened)
        return QStringLiteral("the file cannot be read: %1").arg(opened.error());
    return {};
}

} // namespace

files::FileResult writeWaveCopy(const QString &source, const QString &output, const Edit &edit)
{
    QFile file;
    if (const QString why = openSource(file, source); !why.isEmpty())
        return files::FileResult::failure(why);
    const chunks::ChunkFile layout = chunks::scan(file, audioinfo::chunks::Riff);
    if (!layout.whole())
        return files::FileResult::failure(layout.reason);
    if (layout.formType != "WAVE")
        return files::FileResult::failure(QStringLiteral("not a WAVE file"));

    bool hasFormat = false, hasData = false;
    QList<QPair<QByteArray, QByteArray>> info;
    QByteArray id3;
    QList<Piece> pieces;
    static const QSet<QByteArray> metadataChunks{"id3 ", "ID3 ", "_PMX", "iXML"};
    for (const ChunkRef &chunk : layout.chunks) {
        hasFormat = hasFormat || (chunk.id == "fmt " && chunk.size >= 14); // WAVEFORMAT's own fields
        hasData = hasData || chunk.id == "data";
        if (isInfoList(file, chunk)) {
            // Fields of several INFO lists are joined in file order and come out as one list.
            info += audioinfo::chunks::infoFields(chunks::readBody(file, chunk, MaxTagChunk));
            continue;
        }
        if (chunk.id == "id3 " || chunk.id == "ID3 ") {
            // The first ID3 chunk with a body is the base of the edit; any further one is left
            // out, so the copy ends up with at most one.
            if (id3.isEmpty())
                id3 = chunks::readBody(file, chunk, MaxTagChunk);
            continue;
        }
        // INFO and ID3 chunks have already been held back above, so this is what takes out _PMX
        // and iXML; an ordinary edit copies those two.
        if (edit.removeAll && metadataChunks.contains(chunk.id))
            continue;
        pieces.append(copied(chunk));
    }
    if (!hasFormat || !hasData)
        return files::FileResult::failure(QStringLiteral("a WAVE file without its format or data chunk"));

    // For a removal, skipping this block is what drops the INFO fields and the ID3 tag collected
    // above.
    if (!edit.removeAll) {
        // An empty data chunk of size 0 (a WAVE written as a stream that got no audio) would take
        // what follows it as audio: new chunks go in front of it.
        qsizetype at = pieces.size();
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (pieces[i].id == "data" && pieces[i].fromSource && pieces[i].fromSource->size == 0)
                at = i;
        }
        const auto fields = editedInfo(info, edit);
        // With fmt at 0 and an empty data chunk at 1, LIST goes in at 1, the increment puts the
        // ID3 chunk at 2, and data ends up last.
        if (!fields.isEmpty())
            pieces.insert(at++, made("LIST", renderInfo(fields)));
        const QByteArray tag = editedId3Tag(id3, edit);
        if (!tag.isEmpty())
            pieces.insert(at, made("id3 ", tag));
    }
    return chunks::writeCopy(file, source, layout, pieces, output);
}

files::FileResult writeAiffCopy(const QString &source, const QString &output, const Edit &edit)
{
    QFile file;
    if (const QString why = openSource(file, source); !why.isEmpty())
        return files::FileResult::failure(why);
    const chunks::ChunkFile layout = chunks::scan(file, audioinfo::chunks::Iff);
    if (!layout.whole())
        return files::FileResult::failure(layout.reason);
    if (layout.formType != "AIFF" && layout.formType != "AIFC")
        return files::FileResult::failure(QStringLiteral("not an AIFF file"));

    // Collected before the walk, so that every old chunk of an edited text is dropped wherever it
    // stands; text chunks the edit does not name are copied.
    QSet<QByteArray> replaced;
    for (const auto &edited : edit.texts) {
        if (const QByteArray id = aiffTextChunkFor(edited.first); !id.isEmpty())
            replaced.insert(id);
    }
    // Comments are read from ANNO and COMT together; a new comment replaces both.
    if (replaced.contains("ANNO"))
        replaced.insert("COMT");

    bool hasCommon = false, hasSound = false;
    QByteArray id3;
    QList<Piece> pieces;
    static const QSet<QByteArray> allText{"NAME", "AUTH", "(c) ", "ANNO", "COMT"};
    for (const ChunkRef &chunk : layout.chunks) {
        hasCommon = hasCommon || chunk.id == "COMM";
        hasSound = hasSound || chunk.id == "SSND";
        if (chunk.id == "ID3 " || chunk.id == "id3 ") {
            if (id3.isEmpty())
                id3 = chunks::readBody(file, chunk, MaxTagChunk);
            continue;
        }
        if ((edit.removeAll && allText.contains(chunk.id)) || replaced.contains(chunk.id))
            continue;
        pieces.append(copied(chunk));
    }
    if (!hasCommon || !hasSound)
        return files::FileResult::failure(QStringLiteral("an AIFF file without its common or sound chunk"));

    // The new text chunks follow all copied chunks, in the order of the edit, with the ID3 chunk
    // last. A removal adds nothing.
    if (!edit.removeAll) {
        for (const auto &[which, text] : edit.texts) {
            if (const QByteArray id = aiffTextChunkFor(which); !id.isEmpty())
                pieces.append(made(id, text.toUtf8()));
        }
        const QByteArray tag = editedId3Tag(id3, edit);
        if (!tag.isEmpty())
            pieces.append(made("ID3 ", tag));
    }
    return chunks::writeCopy(file, source, layout, pieces, output);
}

} // namespace mediawriters::native
