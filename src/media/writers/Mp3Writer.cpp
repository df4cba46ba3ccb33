#include "media/writers/Mp3Writer.h"

#include "media/writers/ArtworkData.h"
#include "media/writers/MediaOutput.h"
#include "media/writers/Mp3Carry.h"
#include "media/writers/Mp3Check.h"
#include "media/writers/OutputDates.h"

#include "platform/files/FileDates.h"

namespace mediawriters::mp3 {

namespace {

enum class Group { Basic, Second };
enum class Purpose { Save, Remove };

struct Row
{
    PanelField AudioPanel::*field;
    const char *frame;
    Group group;
};

// The field-to-frame table, in the order the frames are written.
constexpr Row Rows[] = {
    {&AudioPanel::title, "TIT2", Group::Basic},        {&AudioPanel::subtitle, "TIT3", Group::Basic},
    {&AudioPanel::artist, "TPE1", Group::Basic},       {&AudioPanel::album, "TALB", Group::Basic},
    {&AudioPanel::track, "TRCK", Group::Basic},        {&AudioPanel::composer, "TCOM", Group::Basic},
    {&AudioPanel::recordDate, "TRDA", Group::Second},  {&AudioPanel::releaseYear, "TYER", Group::Second},
    {&AudioPanel::copyright, "TCOP", Group::Second},   {&AudioPanel::publisher, "TPUB", Group::Second},
    {&AudioPanel::band, "TPE2", Group::Second},        {&AudioPanel::comments, "COMM", Group::Second},
    {&AudioPanel::lyrics, "TEXT", Group::Second},
};

bool groupOpen(const Row &row, const AudioPanel &panel)
{
    return row.group == Group::Basic ? panel.basicInfoChange : panel.cameraInfoChange;
}

// What the audio panel shows for a frame's value: the readers' date rule puts a space for the
// "T" of a recording date and drops an offset after "+"; a year may come from a timestamp.
bool showsSourceFrame(const QString &text, const char *frameId, const QList<audioinfo::Id3FrameParts> &source)
{
    if (text.isEmpty())
        return false;
    const QByteArray id(frameId);
    for (const audioinfo::Id3FrameParts &p : source) {
        const QString value = p.texts.join(QLatin1Char('/'));
        if (p.id == id && (value == text || (id == "TRDA" && QString(value).replace(u'T', u' ').section(u'+', 0, 0) == text)))
            return true;
        if (id == "TYER" && p.id == "TDRC" && value.left(4) == text)
            return true;
    }
    return false;
}

id3::Picture pictureFrom(const audioinfo::Id3FrameParts &p)
{
    return id3::Picture{p.data, p.mimeType, p.number};
}

ItemResult writeCopy(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder, Purpose purpose)
{
    if (const QString problem = sourceProblem(item); !problem.isEmpty())
        return ItemResult::skipped(problem);
    const auto output = mediaOutputPath(item, storageFolder);
    if (!output.ok())
        return ItemResult::skipped(output.error());
    if (const QString problem = mp3Problem(item.filePath); !problem.isEmpty())
        return ItemResult::skipped(problem);

    const SourceTag tag = readSourceTag(item.filePath);
    const Content content = purpose == Purpose::Save ? saveContent(item, panel, tag.frames) : removalContent(item, panel, tag.frames);
    const std::optional<files::FileDates> before = files::FileDates::read(item.filePath);
    const files::FileResult written = id3::writeTaggedCopy(item.filePath, output->path, content.tag);
    if (!written.ok())
        return ItemResult::skipped(written.error);
    ItemResult result = ItemResult::written(output->path);
    result.creationUnsupported = applyOutputDates(output->path, createdDateRule(panel.createdDate, before));
    QStringList lost = content.notKept;
    if (!tag.readable)
        lost.prepend(QStringLiteral("its old tag could not be read"));
    if (!lost.isEmpty())
        result.note = QStringLiteral("%1: not kept from the source's tag: %2").arg(output->path, lost.join(QStringLiteral(", ")));
    return result;
}

} // namespace

SourceTag readSourceTag(const QString &path)
{
    // A file may hold several tags in a row (a new one put in front of an old one); readers take
    // the first tag's frames, then those of later tags that the first does not have, then the
    // ID3v1 values none of them has.
    SourceTag source;
    QSet<QByteArray> seen;
    for (const QByteArray &bytes : audioinfo::leadingId3Tags(path)) {
        const auto frames = audioinfo::readId3FrameParts(bytes);
        if (!frames) {
            source.readable = false;
            continue;
        }
        QSet<QByteArray> here;
        for (const audioinfo::Id3FrameParts &f : *frames) {
            const QByteArray key = f.id + '\0' + f.description.toUtf8();
            if (seen.contains(key))
                continue;
            here.insert(key);
            source.frames.append(f);
        }
        seen += here;
    }
    // What only the ID3v1 tag at the end holds would go with it: its values join as frames.
    for (const audioinfo::Id3FrameParts &f : audioinfo::id3v1Frames(path)) {
        bool known = false;
        for (const audioinfo::Id3FrameParts &g : source.frames)
            known = known || g.id == f.id || (f.id == "TYER" && g.id == "TDRC");
        if (!known)
            source.frames.append(f);
    }
    return source;
}

Content saveContent(const IKImageItem &item, const AudioPanel &panel, const QList<audioinfo::Id3FrameParts> &source)
{
    Content content;
    Replaced replaced;
    QList<id3::Frame> written;
    for (const Row &row : Rows) {
        if (!groupOpen(row, panel))
            continue;
        const PanelField &field = panel.*row.field;
        const QString id = QString::fromLatin1(row.frame);
        if (!field.changed() && showsSourceFrame(field.text, row.frame, source))
            continue; // the source's own frames say it exactly: they stay as they are
        if (!field.text.isEmpty()) {
            id3::Frame frame;
            frame.id = id;
            frame.text = field.text;
            written << frame;
            replaced.ids << id;
        } else if (field.changed()) {
            replaced.ids << id; // cleared by the user
        }
    }
    // The source's pictures stay as they are (same bytes, same type) unless a new picture was
    // dropped on the panel; a picture that is not in the source is written as a new front cover.
    const EncodedPicture dropped = panel.showsArtwork() ? droppedArtworkOf(item) : EncodedPicture{};
    replaced.frontCovers = !dropped.isEmpty();
    const Carried carried = carriedFrames(source, replaced);
    content.tag.frames = written + carried.frames;
    content.notKept = carried.notKept;
    if (!dropped.isEmpty()) {
        content.tag.picture = id3::Picture{dropped.data, dropped.mimeType, 3};
    } else if (panel.showsArtwork() && !shownPicture(source)) {
        if (const EncodedPicture picture = tagArtworkOf(item); !picture.isEmpty())
            content.tag.picture = id3::Picture{picture.data, picture.mimeType, 3};
    }
    return content;
}

Content removalContent(const IKImageItem &item, const AudioPanel &panel, const QList<audioinfo::Id3FrameParts> &source)
{
    QStringList ids;
    for (const Row &row : Rows) {
        if (!(panel.*row.field).text.isEmpty())
            ids.append(QString::fromLatin1(row.frame));
    }
    Content content;
    content.tag = id3::emptyFrames(ids);
    if (!panel.showsArtwork())
        return content;
    // The picture the panel shows goes in again with the source's own bytes.
    const EncodedPicture dropped = droppedArtworkOf(item);
    if (!dropped.isEmpty())
        content.tag.picture = id3::Picture{dropped.data, dropped.mimeType, 3};
    else if (const audioinfo::Id3FrameParts *shown = shownPicture(source))
        content.tag.picture = pictureFrom(*shown);
    else if (const EncodedPicture picture = tagArtworkOf(item); !picture.isEmpty())
        content.tag.picture = id3::Picture{picture.data, picture.mimeType, 3};
    return content;
}

ItemResult save(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder)
{
    return writeCopy(item, panel, storageFolder, Purpose::Save);
}

ItemResult removeMetadata(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder)
{
    return writeCopy(item, panel, storageFolder, Purpose::Remove);
}

} // namespace mediawriters::mp3
