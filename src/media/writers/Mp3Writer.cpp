#include "media/writers/Mp3Writer.h"

#include "media/writers/ArtworkData.h"
#include "media/writers/MediaOutput.h"
#include "media/writers/Mp3Check.h"
#include "media/writers/OutputDates.h"

#include "platform/files/FileDates.h"

namespace mediawriters::mp3 {

namespace {

enum class Group { Basic, Second };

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

void addArtwork(id3::TagContent &content, const IKImageItem &item, const AudioPanel &panel)
{
    if (!panel.showsArtwork())
        return;
    const EncodedPicture picture = tagArtworkOf(item);
    if (picture.isEmpty())
        return;
    content.picture = id3::Picture{picture.data, picture.mimeType, 3};
}

ItemResult writeCopy(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder,
                     const id3::TagContent &content)
{
    if (const QString problem = sourceProblem(item); !problem.isEmpty())
        return ItemResult::skipped(problem);
    const OutputPath output = mediaOutputPath(item, storageFolder);
    if (!output.ok())
        return ItemResult::skipped(output.error);
    if (const QString problem = mp3Problem(item.filePath); !problem.isEmpty())
        return ItemResult::skipped(problem);

    const std::optional<files::FileDates> before = files::FileDates::read(item.filePath);
    const id3::Result written = id3::writeTaggedCopy(item.filePath, output.path, content);
    if (!written.ok())
        return ItemResult::skipped(written.error);
    ItemResult result = ItemResult::written(output.path);
    result.creationUnsupported = applyOutputDates(output.path, createdDateRule(panel.createdDate, before));
    return result;
}

} // namespace

id3::TagContent saveContent(const IKImageItem &item, const AudioPanel &panel)
{
    id3::TagContent content;
    for (const Row &row : Rows) {
        const bool open = row.group == Group::Basic ? panel.basicInfoChange : panel.cameraInfoChange;
        const QString &text = (panel.*row.field).text;
        if (open && !text.isEmpty())
            content.frames.append({QString::fromLatin1(row.frame), text});
    }
    addArtwork(content, item, panel);
    return content;
}

id3::TagContent removalContent(const IKImageItem &item, const AudioPanel &panel)
{
    QStringList ids;
    for (const Row &row : Rows) {
        if (!(panel.*row.field).text.isEmpty())
            ids.append(QString::fromLatin1(row.frame));
    }
    id3::TagContent content = id3::emptyFrames(ids);
    addArtwork(content, item, panel);
    return content;
}

ItemResult save(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder)
{
    return writeCopy(item, panel, storageFolder, saveContent(item, panel));
}

ItemResult removeMetadata(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder)
{
    return writeCopy(item, panel, storageFolder, removalContent(item, panel));
}

} // namespace mediawriters::mp3
