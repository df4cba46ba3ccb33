#include "platform/mediaasset/MovieRewrite.h"

#include "platform/files/RegularFile.h"
#include "platform/mediaasset/CommonKeys.h"
#include "platform/mediaasset/ExactBoxes.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/MovieRewritePlan.h"
#include "platform/mediaasset/Mp4Boxes.h"
#include "platform/mediaasset/Mp4Metadata.h"
#include "platform/mediaasset/RangeReplace.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace mediaasset::mp4 {

namespace {

constexpr qint64 MaxMoovSize = 256 * 1024 * 1024;

struct Layout
{
    QList<BoxHeader> boxes;
    qsizetype moovIndex = -1;
};

// The top-level boxes, refused when the rewrite could not be exact.
files::Result<Layout> layoutOf(QFile &in)
{
    // Every MP4 and QuickTime file starts with one of these.
    static const QList<QByteArray> firstBoxes{"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "uuid", "junk", "PICT"};
    in.seek(0);
    if (!firstBoxes.contains(in.read(8).mid(4)))
        return files::Failure{QStringLiteral("not an MP4 or QuickTime movie")};
    bool cutOff = false;
    const auto boxes = scanTopLevel(in, &cutOff);
    if (!boxes)
        return files::Failure{QStringLiteral("the file's boxes do not fit together (a size runs past the end of the "
                                             "file or a box is cut off)")};
    if (cutOff) {
        const BoxHeader &last = boxes->last();
        const bool named = std::all_of(last.type.begin(), last.type.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        // A box of a known kind that runs past the end is cut off; anything else is a size
        // before it that does not fit.
        if (named && (last.type == "moov" || last.type == "mdat" || last.type == "free" || last.type == "uuid"))
            return files::Failure{QStringLiteral("the file is cut off: its %1 box claims %2 bytes, %3 are there")
                                      .arg(QString::fromLatin1(last.type))
                                      .arg(last.size)
                                      .arg(in.size() - last.offset)};
        return files::Failure{QStringLiteral("the file's boxes do not fit together: a box at byte %1 claims %2 bytes, "
                                             "more than the file holds")
                                  .arg(last.offset)
                                  .arg(last.size)};
    }
    Layout layout;
    layout.boxes = *boxes;
    for (qsizetype i = 0; i < boxes->size(); ++i) {
        const QByteArray &type = boxes->at(i).type;
        if (type == "moof" || type == "mfra" || type == "sidx")
            return files::Failure{QStringLiteral("a fragmented movie: its samples are described outside the moov "
                                                 "box, so its metadata cannot be rewritten exactly")};
        if (type == "moov") {
            if (layout.moovIndex >= 0)
                return files::Failure{QStringLiteral("the file has more than one moov box")};
            layout.moovIndex = i;
        }
    }
    if (layout.moovIndex < 0)
        return files::Failure{QStringLiteral("the file has no moov box")};
    const BoxHeader &moov = boxes->at(layout.moovIndex);
    if (moov.size > MaxMoovSize)
        return files::Failure{QStringLiteral("the moov box is too large (%1 bytes)").arg(moov.size)};
    return layout;
}

// One read at an offset, past the file's buffer: a 16-byte sample of the media data reads 16
// bytes, not the 16 KiB a buffered read fills (twice per sampled chunk, more than a small clip).
bool readAt(QFile &file, qint64 offset, qint64 length, QByteArray *out)
{
    if (offset < 0 || length < 0 || file.handle() < 0)
        return false;
    out->resize(length);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(file.handle(), out->data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The movie header and every track as they stand, their chunk offset tables left out (those are
// checked against the plan): all a player takes the streams, their kinds, lengths and samples
// from. A rewrite of the metadata changes none of it, so a new file whose description differs
// from the source's is refused (the metadata boxes and the padding at the moov's end are left
// out for that).
QByteArray streamsDescription(const Box &box)
{
    if (box.type == "stco" || box.type == "co64")
        return QByteArrayLiteral("offsets;");
    if (!box.container)
        return box.type + QByteArray::number(box.payload.size()) + ':' + box.payload + ';';
    QByteArray out = box.type + '{' + box.prefix + '|';
    for (const Box &child : box.children) {
        if (box.type == "moov" && (child.type == "udta" || child.type == "meta" || child.type == "free"))
            continue;
        out += streamsDescription(child);
    }
    return out + '}';
}

// The output holds what the plan says: its boxes fit, the moov reads as metadata with the written
// identifiers, and the media data sits at the new chunk offsets (sampled against the source).
QString checkWritten(const QString &path, QFile &source, const Layout &layout, const MoovPlan &plan,
                     const QByteArray &sourceMoov)
{
    QFile out;
    if (const files::Result<void> opened = files::openRegularFile(out, path); !opened)
        return QStringLiteral("the new file cannot be read back: %1").arg(opened.error());
    const auto written = layoutOf(out);
    if (!written)
        return QStringLiteral("the new file does not read back: %1").arg(written.error());
    if (written->boxes.size() != layout.boxes.size() || written->moovIndex != layout.moovIndex)
        return QStringLiteral("the new file's boxes differ from the source's");
    for (qsizetype i = 0; i < layout.boxes.size(); ++i) {
        if (written->boxes[i].type != layout.boxes[i].type
            || (i != layout.moovIndex && written->boxes[i].size != layout.boxes[i].size))
            return QStringLiteral("the new file's boxes differ from the source's");
    }
    const BoxHeader &moov = written->boxes[written->moovIndex];
    QByteArray moovBytes;
    if (!readAt(out, moov.offset, moov.size, &moovBytes))
        return QStringLiteral("the new moov box cannot be read back");
    const auto tree = parseBox("moov", moovBytes.mid(moov.headerSize));
    if (!tree)
        return QStringLiteral("the new moov box does not read back");
    const qsizetype sourceHeader = layout.boxes[layout.moovIndex].headerSize;
    const auto sourceTree = parseBox("moov", sourceMoov.mid(sourceHeader));
    if (!sourceTree || streamsDescription(*sourceTree) != streamsDescription(*tree))
        return QStringLiteral("the new file's tracks differ from the source's");
    QSet<QString> found;
    for (const MetadataItem &item : itemsFromMoov(*tree))
        found.insert(item.identifier);
    for (const QString &id : plan.writtenIdentifiers)
        if (!found.contains(id))
            return QStringLiteral("the new file does not read back the item %1").arg(id);
    const auto tables = chunkOffsetsOf(moovBytes);
    if (!tables)
        return QStringLiteral("the new moov box does not read back: %1").arg(tables.error());
    if (*tables != plan.newOffsets)
        return QStringLiteral("the new file's chunk offsets are not where the media data is");
    // A sample never reaches into the source's moov, which is what changed: the last chunk before a
    // moov at the end may be shorter than the sample (a chapter title, a subtitle).
    const qint64 moovBegin = layout.boxes[layout.moovIndex].offset;
    const qint64 sourceSize = source.size();
    for (const auto &[from, to] : plan.samplePairs) {
        QByteArray a, b;
        qint64 n = qMin<qint64>(16, sourceSize - qint64(from));
        if (qint64(from) < moovBegin)
            n = qMin<qint64>(n, moovBegin - qint64(from));
        if (n <= 0)
            continue;
        if (!readAt(source, qint64(from), n, &a) || !readAt(out, qint64(to), n, &b) || a != b)
            return QStringLiteral("the new file's media data is not at its chunk offsets");
    }
    return {};
}

} // namespace

QString movieRewriteProblem(const QString &source)
{
    QFile in;
    if (const files::Result<void> opened = files::openRegularFile(in, source); !opened)
        return QStringLiteral("cannot open the file: %1").arg(opened.error());
    const auto layout = layoutOf(in);
    if (!layout)
        return layout.error();
    const BoxHeader &moov = layout->boxes[layout->moovIndex];
    QByteArray moovBytes;
    if (!readAt(in, moov.offset, moov.size, &moovBytes))
        return QStringLiteral("the moov box cannot be read");
    return planMoovRewrite(moovBytes, moov.offset, {}).error();
}

files::Result<MovieRewritten> rewriteMovieMetadata(const QString &source, const QString &output,
                                                   const MovieMetadataEdit &edit, bool syncToDisk)
{
    QFile in;
    if (const files::Result<void> opened = files::openRegularFile(in, source); !opened)
        return files::Failure{QStringLiteral("cannot open the file: %1").arg(opened.error())};
    const auto layout = layoutOf(in);
    if (!layout)
        return files::Failure{layout.error()};
    const BoxHeader &moov = layout->boxes[layout->moovIndex];
    QByteArray moovBytes;
    if (!readAt(in, moov.offset, moov.size, &moovBytes))
        return files::Failure{QStringLiteral("the moov box cannot be read")};
    const auto plan = planMoovRewrite(moovBytes, moov.offset, edit);
    if (!plan)
        return files::Failure{plan.error()};

    // Everything around the moov is copied by the kernel, never held in memory.
    const QString failed =
        writeWithRangeReplaced(in, source, output, moov.offset, moov.offset + moov.size, plan->moov, syncToDisk,
                               [&](const QString &written) { return checkWritten(written, in, *layout, *plan, moovBytes); });
    if (!failed.isEmpty())
        return files::Failure{failed};
    return MovieRewritten{plan->dropped, plan->offsetsMoved, plan->offsetsWidened};
}

} // namespace mediaasset::mp4
