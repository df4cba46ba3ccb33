/*
 * Saves or removes an audio item's tags by writing an output file, through one path that save()
 * and removeMetadata() share. run() checks the source, picks the output path and tries a stream
 * copy into M4A; Ogg branches off before that, and some other containers fall back to
 * writeNative() when the export does not complete. The Rows table feeds both routes:
 * changedItems() turns it into metadata items for the export, nativeEditOf() into tags for the
 * native writers. The source's dates are read before the writing and applied to the output after
 * it.
 */
#include "media/writers/ExportWriter.h"

#include "media/writers/ArtworkData.h"
#include "media/writers/FlacWriter.h"
#include "media/writers/MediaOutput.h"
#include "media/writers/NativeEdit.h"
#include "media/writers/OutputDates.h"

#include "platform/files/FileDates.h"
#include "platform/mediaasset/CommonKeys.h"
#include "platform/mediaasset/MediaAsset.h"
#include "platform/mediaasset/MediaExport.h"
#include "platform/mediaasset/MetadataKeys.h"

#include <QSet>

namespace mediawriters::exportsave {

namespace {

namespace mk = mediaasset::keys;

// Selects the panel flag that opens a row: basicInfoChange for Basic, cameraInfoChange for Second.
enum class Group { Basic, Second };

// Ties one panel field to its two destinations: key space, key and identifier for the M4A item,
// tag for the native writers. The key space and identifier are held by address, so their strings
// are read when a save runs and not while the table is set up. A new field needs a row here to
// reach either route.
struct Row
{
    PanelField AudioPanel::*field;
    Group group;
    const QString *keySpace;
    const char *key;
    const QString *identifier;
    native::Tag tag;
};


// The item table of the save, in order; the identifier decides what an item is.
const Row Rows[] = {
    {&AudioPanel::title, Group::Basic, &mk::KeySpaceiTunes, "title", &mk::IdentifieriTunesMetadataSongName, native::Tag::Title},
    {&AudioPanel::subtitle, Group::Basic, &mk::KeySpaceiTunes, "title", &mk::IdentifieriTunesMetadataTrackSubTitle, native::Tag::Subtitle},
    {&AudioPanel::album, Group::Basic, &mk::KeySpaceiTunes, "albumName", &mk::IdentifieriTunesMetadataAlbum, native::Tag::Album},
    {&AudioPanel::artist, Group::Basic, &mk::KeySpaceiTunes, "artist", &mk::IdentifieriTunesMetadataArtist, native::Tag::Artist},
    {&AudioPanel::track, Group::Basic, &mk::KeySpaceiTunes, "trkn", &mk::IdentifieriTunesMetadataTrackNumber, native::Tag::Track},
    {&AudioPanel::composer, Group::Basic, &mk::KeySpaceiTunes, "\u00A9wrt", &mk::IdentifieriTunesMetadataComposer, native::Tag::Composer},
    {&AudioPanel::recordDate, Group::Second, &mk::KeySpaceCommon, "creationDate", &mk::CommonIdentifierCreationDate, native::Tag::RecordDate},
    {&AudioPanel::releaseYear, Group::Second, &mk::KeySpaceiTunes, "\u00A9day", &mk::IdentifieriTunesMetadataReleaseDate, native::Tag::Year},
    {&AudioPanel::copyright, Group::Second, &mk::KeySpaceCommon, "copyrights", &mk::CommonIdentifierCopyrights, native::Tag::Copyright},
    {&AudioPanel::publisher, Group::Second, &mk::KeySpaceCommon, "publisher", &mk::CommonIdentifierPublisher, native::Tag::Publisher},
    {&AudioPanel::band, Group::Second, &mk::KeySpaceID3, "TPE2", &mk::IdentifierID3MetadataBand, native::Tag::Band},
    {&AudioPanel::comments, Group::Second, &mk::KeySpaceiTunes, "\u00A9cmt", &mk::IdentifieriTunesMetadataUserComment, native::Tag::Comments},
    {&AudioPanel::lyrics, Group::Second, &mk::KeySpaceiTunes, "\u00A9lyr", &mk::IdentifieriTunesMetadataLyrics, native::Tag::Lyrics},
};

// Both conditions must hold: an edited publisher is left out while cameraInfoChange is clear, even
// if basicInfoChange is set.
bool isChanged(const Row &row, const AudioPanel &panel)
{
    const bool open = row.group == Group::Basic ? panel.basicInfoChange : panel.cameraInfoChange;
    return open && (panel.*row.field).changed();
}

// Where an item ends up in the M4A file; items with no place there have none.
QString placeInM4a(const mediaasset::MetadataItem &item)
{
    return mediaasset::isoIdentifierFor(mediaasset::effectiveIdentifier(item), mediaasset::mp4::Container::M4A);
}

// A changed field is passed on even when its text is now empty, so clearing a field reaches the
// writer as an edit and is not mistaken for an untouched one.
native::Edit nativeEditOf(const IKImageItem &item, const AudioPanel &panel)
{
    native::Edit edit;
    for (const Row &row : Rows) {
        if (isChanged(row, panel))
            edit.texts.append({row.tag, (panel.*row.field).text});
    }
    // A picture that yields no bytes leaves edit.artwork unset, so the writer is not handed an
    // empty picture.
    if (panel.showsArtwork()) {
        if (EncodedPicture picture = tagArtworkOf(item); !picture.isEmpty())
            edit.artwork = picture;
    }
    return edit;
}

// The source's audio cannot go into an M4A file by stream copy: write the tags into a copy in
// its own container instead, when it is one we can write.
ItemResult writeNative(const QString &format, const IKImageItem &item, const QString &output,
                       const native::Edit &edit, const QString &exportError)
{
    // WAVE and AIFF take both saves and removals, FLAC takes removals here. Any other combination,
    // such as CAF, ends as skipped with the export's error in the message.
    files::FileResult r;
    if (format == QLatin1String("wav"))
        r = native::writeWaveCopy(item.filePath, output, edit);
    else if (format == QLatin1String("aiff"))
        r = native::writeAiffCopy(item.filePath, output, edit);
    else if (format == QLatin1String("flac") && edit.removeAll)
        r = native::writeFlacCopyWithoutTags(item.filePath, output);
    else
        return ItemResult::skipped(QStringLiteral("cannot be written: an M4A file cannot carry its audio by stream "
                                                  "copy (%1), and its %2 container has no tag writer here")
                                       .arg(exportError, format.toUpper()));
    if (!r.ok())
        return ItemResult::skipped(r.error);
    ItemResult result = ItemResult::written(output);
    // The note tells the user that the result is not an M4A file, although the item counts as
    // written.
    result.note = QStringLiteral("%1: written as %2 (an M4A file cannot carry its audio by stream copy)")
                      .arg(output, format == QLatin1String("wav") ? QStringLiteral("WAVE") : format.toUpper());
    return result;
}

// Ogg audio stays in its own container: its comments are written there, as FLAC's are.
ItemResult writeOgg(const IKImageItem &item, const AudioPanel &panel, const QString &output, bool removal)
{
    // A removal ignores the panel's fields and artwork. A save reuses the FLAC helpers to work out
    // the changed keys and the picture.
    const files::FileResult r =
        removal ? audioinfo::writeOggWithoutTags(item.filePath, output)
                : audioinfo::writeOggInfo(item.filePath, output, flac::changedKeys(panel), flac::newArtwork(item, panel));
    return r.ok() ? ItemResult::written(output) : ItemResult::skipped(r.error);
}

ItemResult run(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder, bool removal)
{
    if (const QString problem = sourceProblem(item); !problem.isEmpty())
        return ItemResult::skipped(problem);
    const auto output = mediaOutputPath(item, storageFolder);
    if (!output.ok())
        return ItemResult::skipped(output.error());
    // Read before any output is written, so the created-date rule starts from the source's dates
    // as they stood when the command began.
    const std::optional<files::FileDates> before = files::FileDates::read(item.filePath);
    const auto asset = mediaasset::MediaAsset::open(item.filePath);
    if (!asset)
        return ItemResult::skipped(asset.error().isEmpty() ? QStringLiteral("the file cannot be read") : asset.error());

    // Handled ahead of the export, so an Ogg source is not tried as M4A. Dates are set only after
    // a successful write, as there is no new output otherwise.
    if (asset->format() == QLatin1String("ogg")) {
        ItemResult result = writeOgg(item, panel, output->path, removal);
        if (result.ok())
            result.creationUnsupported = applyOutputDates(output->path, createdDateRule(panel.createdDate, before));
        return result;
    }
    // A removal passes an empty list. A save passes its changes plus the source items they do not
    // replace, so editing the title does not cost the file its album.
    const mediaasset::MetadataItems items =
        removal ? mediaasset::MetadataItems{} : withSourceItems(changedItems(item, panel), asset->metadata());
    const mediaasset::ExportResult exported =
        mediaasset::exportPassthrough(item.filePath, output->path, items, mk::FileTypeAppleM4A);

    ItemResult result;
    if (exported.status == mediaasset::ExportStatus::Completed) {
        result = ItemResult::written(output->path);
    } else {
        const QString format = asset->format();
        // These formats go on to writeNative(), which writes the copy or explains why it cannot.
        // For the rest the export's own error is the more useful answer.
        const bool ownContainer = format == QLatin1String("wav") || format == QLatin1String("aiff")
                                  || format == QLatin1String("caf") || format == QLatin1String("au")
                                  || format == QLatin1String("flac");
        if (!ownContainer)
            return ItemResult::skipped(exported.error.isEmpty() ? QStringLiteral("the export failed") : exported.error);
        // A removal starts from an empty edit, so no panel text or artwork can slip into the copy;
        // removeAll then tells the writers what is wanted.
        native::Edit edit = removal ? native::Edit{} : nativeEditOf(item, panel);
        edit.removeAll = removal;
        result = writeNative(format, item, output->path, edit, exported.error);
        if (!result.ok())
            return result;
    }
    // Comes last on both routes, because writing to the output afterwards would change its
    // modification date again.
    result.creationUnsupported = applyOutputDates(output->path, createdDateRule(panel.createdDate, before));
    return result;
}

} // namespace

// Items come out in table order with the artwork last; the list is empty when nothing was changed.
mediaasset::MetadataItems changedItems(const IKImageItem &item, const AudioPanel &panel)
{
    mediaasset::MetadataItems items;
    for (const Row &row : Rows) {
        if (!isChanged(row, panel))
            continue;
        mediaasset::MetadataItem m;
        m.keySpace = *row.keySpace;
        m.key = QString::fromUtf8(row.key);
        // Title and subtitle share the same key space and key, so the identifier is what tells
        // them apart.
        m.identifier = *row.identifier;
        m.value = (panel.*row.field).text;
        items.append(m);
    }
    if (panel.showsArtwork()) {
        const EncodedPicture picture = tagArtworkOf(item);
        if (!picture.isEmpty()) {
            mediaasset::MetadataItem m;
            m.keySpace = mk::KeySpaceCommon;
            m.key = mk::CommonKeyArtwork;
            m.identifier = mk::IdentifieriTunesMetadataCoverArt;
            m.value = picture.data;
            // tagArtworkOf() gives either JPEG or PNG, so whatever is not JPEG is marked as PNG.
            m.dataType = picture.mimeType == QLatin1String("image/jpeg") ? mk::DataTypeJPEG : mk::DataTypePNG;
            items.append(m);
        }
    }
    return items;
}

// Merges the edits with the source's own items, the edits first. A source item gives way when a
// change has the same identifier or would land in the same place in the M4A file.
mediaasset::MetadataItems withSourceItems(const mediaasset::MetadataItems &changed,
                                          const mediaasset::MetadataItems &source)
{
    // Holds identifiers and M4A places together. Two items with different identifiers can share
    // one place, and comparing identifiers alone would then keep the old value beside the new.
    QSet<QString> taken;
    for (const mediaasset::MetadataItem &item : changed) {
        taken.insert(mediaasset::effectiveIdentifier(item));
        // Empty places are not recorded; otherwise one change without a place would push out every
        // source item without one.
        if (const QString place = placeInM4a(item); !place.isEmpty())
            taken.insert(place);
    }
    mediaasset::MetadataItems out = changed;
    for (const mediaasset::MetadataItem &item : source) {
        const QString place = placeInM4a(item);
        // Source items are checked against the changes and not against each other, so several with
        // the same identifier stay if no change replaces them.
        if (taken.contains(mediaasset::effectiveIdentifier(item)) || (!place.isEmpty() && taken.contains(place)))
            continue;
        out.append(item);
    }
    return out;
}

ItemResult save(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder)
{
    return run(item, panel, storageFolder, false);
}

// The panel still counts in a removal: its createdDate field decides the dates given to the
// output.
ItemResult removeMetadata(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder)
{
    return run(item, panel, storageFolder, true);
}

} // namespace mediawriters::exportsave
