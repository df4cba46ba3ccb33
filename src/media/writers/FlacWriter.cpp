/*
 * Writes tag changes to a FLAC file by building a fresh copy from the source at the output path.
 * The save first checks the source and settles the output path, then gathers the changed keys
 * through a field table and chooses a picture, and hands both to the audio library. The source's
 * dates are put on the copy last, once the write has succeeded.
 */
#include "media/writers/FlacWriter.h"

#include "media/writers/ArtworkData.h"
#include "media/writers/MediaOutput.h"
#include "media/writers/OutputDates.h"

#include "platform/audioinfo/InfoKeys.h"
#include "platform/files/FileDates.h"

namespace mediawriters::flac {

namespace {

enum class Group { Basic, Second };

// The key is held by address, so building the table does not read key strings that another source
// file may not have initialised yet.
struct Row
{
    PanelField AudioPanel::*field;
    Group group;
    const QString *key;
};

namespace ik = audioinfo::keys;

const Row Rows[] = {
    {&AudioPanel::title, Group::Basic, &ik::Title},           {&AudioPanel::subtitle, Group::Basic, &ik::SubTitle},
    {&AudioPanel::album, Group::Basic, &ik::Album},           {&AudioPanel::artist, Group::Basic, &ik::Artist},
    {&AudioPanel::track, Group::Basic, &ik::TrackNumber},     {&AudioPanel::composer, Group::Basic, &ik::Composer},
    {&AudioPanel::recordDate, Group::Second, &ik::RecordedDate}, {&AudioPanel::releaseYear, Group::Second, &ik::Year},
    {&AudioPanel::copyright, Group::Second, &ik::Copyright},  {&AudioPanel::comments, Group::Second, &ik::Comments},
    {&AudioPanel::lyrics, Group::Second, &ik::Lyricist},
};

} // namespace

audioinfo::InfoDictionary changedKeys(const AudioPanel &panel)
{
    audioinfo::InfoDictionary keys;
    for (const Row &row : Rows) {
        // Two conditions must hold: a title marked as changed is still left out while
        // basicInfoChange is false.
        const bool open = row.group == Group::Basic ? panel.basicInfoChange : panel.cameraInfoChange;
        if (open && (panel.*row.field).changed())
            keys.insert(*row.key, (panel.*row.field).text);
    }
    return keys;
}

std::optional<QByteArray> newArtwork(const IKImageItem &item, const AudioPanel &panel)
{
    if (!panel.showsArtwork())
        return std::nullopt;
    if (const EncodedPicture dropped = droppedArtworkOf(item); !dropped.isEmpty())
        return dropped.data;
    // The shown picture is the source's own: its bytes stay (no JPEG turned into a PNG).
    const auto source = audioinfo::readAudioFileInfo(item.filePath);
    // A source whose info cannot be read falls through to the shown picture, just like one without
    // artwork.
    if (source && !source->artwork.isEmpty())
        return std::nullopt;
    if (const EncodedPicture picture = tagArtworkOf(item); !picture.isEmpty())
        return picture.data;
    return std::nullopt;
}

ItemResult save(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder)
{
    if (const QString problem = sourceProblem(item); !problem.isEmpty())
        return ItemResult::skipped(problem);
    const auto output = mediaOutputPath(item, storageFolder);
    if (!output.ok())
        return ItemResult::skipped(output.error());
    // Read before the write, because the output may replace the source itself and its dates would
    // go with it.
    const std::optional<files::FileDates> before = files::FileDates::read(item.filePath);

    const std::optional<QByteArray> artwork = newArtwork(item, panel);
    // Built from the source every time, so the copy always holds the source's audio.
    const files::FileResult written =
        audioinfo::writeFlacInfo(item.filePath, output->path, changedKeys(panel), artwork);
    if (!written.ok())
        return ItemResult::skipped(written.error);
    ItemResult result = ItemResult::written(output->path);
    // A copy whose creation date cannot be set still counts as written; the result just carries
    // the flag.
    result.creationUnsupported = applyOutputDates(output->path, sourceDates(before));
    return result;
}

} // namespace mediawriters::flac
