/*
 * Turns edited video fields into metadata items and writes them into a new output movie. For a
 * save, the changed panel fields become items, are compared with the items read from the source,
 * and leave a list of only what must be written. For a removal, the fields the item already holds
 * become empty items, and nothing else is kept. Both ways end in one writing step, which checks
 * the source, picks the output path, rewrites the movie and then sets the file dates. When the
 * rewrite fails, that step falls back to an unchanged copy and puts the reason in the result.
 */
#include "video/VideoMetadataWriter.h"

#include "media/AudioIdentifierTables.h"
#include "media/LocationRule.h"
#include "media/MediaDateRule.h"
#include "media/writers/ArtworkData.h"
#include "media/writers/MediaOutput.h"
#include "media/writers/OutputDates.h"
#include "platform/dates/DateText.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileDates.h"
#include "platform/mediaasset/CommonKeys.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/MovieRewrite.h"
#include "platform/mediaasset/Mp4Metadata.h"

#include <QTimeZone>

#include <cmath>

namespace video {

namespace {

namespace mk = mediaasset::keys;
using mediaasset::MetadataItem;
using mediaasset::MetadataItems;
using mediawriters::ItemResult;

// Which panel flag must be set for a row to be saved: Basic goes with basicInfoChange, Second with
// cameraInfoChange.
enum class Group { Basic, Second };

// Ties one panel field to the item it becomes. The strings are held by address, so a row must
// point at the mk constant itself and not at a copy: savedItems recognises the keywords row by
// comparing addresses.
struct SaveRow
{
    // A pointer to member, so one table serves whichever panel is passed in, read as
    // panel.*row.field.
    PanelField VideoPanel::*field;
    Group group;
    const QString *keySpace;
    const char *key;
    const QString *identifier;
};

// The save's item table, in order.
const SaveRow SaveRows[] = {
    {&VideoPanel::title, Group::Basic, &mk::KeySpaceiTunes, "title", &mk::IdentifieriTunesMetadataSongName},
    {&VideoPanel::album, Group::Basic, &mk::KeySpaceiTunes, "albumName", &mk::IdentifieriTunesMetadataAlbum},
    {&VideoPanel::artist, Group::Basic, &mk::KeySpaceiTunes, "artist", &mk::IdentifieriTunesMetadataArtist},
    {&VideoPanel::director, Group::Basic, &mk::KeySpaceQuickTimeMetadata, "com.apple.quicktime.director",
     &mk::IdentifierQuickTimeMetadataDirector},
    {&VideoPanel::performer, Group::Basic, &mk::KeySpaceQuickTimeMetadata, "com.apple.quicktime.performer",
     &mk::IdentifierQuickTimeMetadataPerformer},
    {&VideoPanel::producer, Group::Basic, &mk::KeySpaceQuickTimeMetadata, "com.apple.quicktime.producer",
     &mk::IdentifierQuickTimeMetadataProducer},
    {&VideoPanel::publisher, Group::Second, &mk::KeySpaceCommon, "publisher", &mk::CommonIdentifierPublisher},
    {&VideoPanel::copyright, Group::Second, &mk::KeySpaceCommon, "copyrights", &mk::CommonIdentifierCopyrights},
    {&VideoPanel::keywords, Group::Second, &mk::KeySpaceQuickTimeMetadata, "com.apple.quicktime.keywords",
     &mk::IdentifierQuickTimeMetadataKeywords},
    {&VideoPanel::description, Group::Second, &mk::KeySpaceCommon, "description", &mk::CommonIdentifierDescription},
    {&VideoPanel::recordingDate, Group::Second, &mk::KeySpaceISOUserData, "date", &mk::IdentifierISOUserDataDate},
};

// The data type and language tag keep their defaults; a caller that needs others sets them
// afterwards, as keywordsItem does.
MetadataItem makeItem(const QString &keySpace, const QString &key, const QString &identifier, const QVariant &value)
{
    MetadataItem item;
    item.keySpace = keySpace;
    item.key = key;
    item.identifier = identifier;
    item.value = value;
    return item;
}

MetadataItem keywordsItem(const QString &text)
{
    // Written as raw UTF-8 bytes with an undetermined language, as the platform writes them.
    MetadataItem item = makeItem(mk::KeySpaceQuickTimeMetadata, mk::QuickTimeMetadataKeyKeywords,
                                 mk::IdentifierQuickTimeMetadataKeywords, text.toUtf8());
    // inFormOf looks at this type too, and hands an item that carries it bytes instead of text.
    item.dataType = mk::DataTypeRawData;
    item.extendedLanguageTag = mk::LanguageUndetermined;
    return item;
}

// Where an item is written in the file.
QString placeOf(const MetadataItem &item)
{
    // Saved items may carry common or iTunes identifiers while the source's items are compared by
    // their own, so both sides are brought to the identifier used in the file. The container is
    // M4V whatever the source's extension.
    return mediaasset::isoIdentifierFor(mediaasset::effectiveIdentifier(item), mediaasset::mp4::Container::M4V);
}

// A position in signed numbers, negative for south and west. An absent altitude stays empty and is
// not taken as 0.
struct Position
{
    double latitude = 0, longitude = 0;
    std::optional<double> altitude;
};

// Gives nothing unless both latitude and longitude can be read; a missing altitude does not fail
// the reading.
std::optional<Position> positionOf(const QString &iso6709)
{
    const media::Iso6709Position p = media::readIso6709(iso6709);
    if (!p.latitude || !p.longitude)
        return std::nullopt;
    // The reader gives magnitude and sign apart: "-" with 33.5 becomes -33.5, and with another
    // sign text the number stays as it is.
    auto signedValue = [](const QString &sign, double v) { return sign == QLatin1String("-") ? -v : v; };
    Position out{signedValue(p.latitudeFormat, *p.latitude), signedValue(p.longtitudeFormat, *p.longitude), {}};
    if (p.altitude)
        out.altitude = signedValue(p.AtitudeFormat, *p.altitude);
    return out;
}

// The reading the video reader makes of an item for a field, to tell whether two items say the
// same thing.
bool readsTheSame(media::ItemField field, const MetadataItem &a, const MetadataItem &b)
{
    switch (field) {
    case media::ItemField::Location: {
        const auto pa = positionOf(a.stringValue());
        const auto pb = positionOf(b.stringValue());
        // Two unreadable positions count as the same, while a readable one never equals an
        // unreadable one.
        if (!pa || !pb)
            return !pa && !pb;
        // In degrees. isoText rounds to six decimals, an error of at most 0.0000005, so a position
        // written by it still matches the one it came from.
        constexpr double Close = 1e-6;
        if (std::abs(pa->latitude - pb->latitude) > Close || std::abs(pa->longitude - pb->longitude) > Close)
            return false;
        // An altitude missing on either side is no difference. When both are there, the tolerance
        // covers the three decimals isoText writes.
        return !pa->altitude || !pb->altitude || std::abs(*pa->altitude - *pb->altitude) <= 1e-3;
    }
    case media::ItemField::RecordingDate:
        // Compares the dates as the reader gives them, so two items that write the same date in
        // different forms can match.
        return media::readRecordingDate(a.stringValue()).shootDateStr == media::readRecordingDate(b.stringValue()).shootDateStr;
    case media::ItemField::CoverPicture:
    case media::ItemField::Id3Picture:
        return a.dataValue() == b.dataValue();
    default:
        return a.stringValue() == b.stringValue();
    }
}

// Two identifiers fill the same panel field, or stand for the same common key (a movie's
// ©nam in its user data beside the iTunes title).
bool sameMeaning(const QString &a, const QString &b)
{
    const media::IdentifierTable &table = media::videoReaderTable();
    const auto fa = media::fieldFor(table, a);
    // The test of fa comes first because two identifiers unknown to the table both give an empty
    // result, and would otherwise compare as equal.
    if (fa && fa == media::fieldFor(table, b))
        return true;
    const QString ca = mediaasset::commonKeyFor(a);
    // The same guard for common keys: two identifiers without one have nothing in common.
    return !ca.isEmpty() && ca == mediaasset::commonKeyFor(b);
}

// How an item's value is read and compared: by the video reader's field, else by its common key.
std::optional<media::ItemField> kindOf(const QString &identifier)
{
    if (const auto field = media::fieldFor(media::videoReaderTable(), identifier))
        return field;
    const QString common = mediaasset::commonKeyFor(identifier);
    // With no kind, reconciledItems still writes the saved item but looks for no other items to
    // bring into line.
    if (common.isEmpty())
        return std::nullopt;
    if (common == mk::CommonKeyLocation)
        return media::ItemField::Location;
    if (common == mk::CommonKeyCreationDate)
        return media::ItemField::RecordingDate;
    if (common == mk::CommonKeyArtwork)
        return media::ItemField::CoverPicture;
    // Title leads readsTheSame and inFormOf into their default branches, which compare and write
    // plain strings.
    return media::ItemField::Title; // a text
}

QString isoText(const Position &p)
{
    // The widths count the sign and pad with zeros, giving latitude two whole digits and longitude
    // three: 33.5, -7.5 and altitude 12 become "+33.500000-007.500000+12.000/".
    QString text = QString::asprintf("%+010.6f%+011.6f", p.latitude, p.longitude);
    if (p.altitude)
        text += QString::asprintf("%+.3f", *p.altitude);
    return text + QLatin1Char('/');
}

// A written value in the form of another item of the same field.
MetadataItem inFormOf(const MetadataItem &other, media::ItemField field, const MetadataItem &written)
{
    // Starting from a copy keeps the other item's key space, key, identifier, data type and
    // language; only the value is replaced.
    MetadataItem out = other;
    const QString text = written.stringValue();
    switch (field) {
    case media::ItemField::Location: {
        const auto p = positionOf(text);
        // A text that does not read as a position is passed on as it stands.
        out.value = p ? isoText(*p) : text;
        break;
    }
    case media::ItemField::RecordingDate:
        if (out.identifier != mk::IdentifierISOUserDataDate) {
            // Creation dates and ©day hold an ISO 8601 time with its offset from UTC.
            out.value = text;
            // The plain text set above stays as the value when it cannot be parsed as a date.
            if (const auto date = dates::parseDateText(text)) {
                const int offset = date->offsetFromUtc();
                // The sign is written separately and the parts come from the absolute offset,
                // since dividing a negative number would put a minus in both. An offset of -12600
                // seconds gives 3 hours and 1800 / 60 = 30 minutes, so "-0330".
                out.value = date->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                            + QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                                                (std::abs(offset) % 3600) / 60);
            }
        } else {
            out.value = text;
        }
        break;
    default:
        out.value = other.dataType == mk::DataTypeRawData ? QVariant(text.toUtf8()) : QVariant(text);
        break;
    }
    return out;
}

// The rewrite, then the output's dates; a rewrite that cannot be made leaves an unchanged copy of
// the source at the output path.
ItemResult writeVideo(const IKImageItem &item, const QString &storageFolder, const mediaasset::mp4::MovieMetadataEdit &edit,
                      const VideoPanel &panel, bool removal)
{
    // Ends before an output path is chosen, so a source with a problem leaves nothing behind.
    if (const QString problem = mediawriters::sourceProblem(item); !problem.isEmpty())
        return ItemResult::skipped(problem);
    const auto output = mediawriters::mediaOutputPath(item, storageFolder);
    if (!output.ok())
        return ItemResult::skipped(output.error());
    // Read before the rewrite, because an output that replaces its source takes the old file's
    // dates away with it.
    const std::optional<files::FileDates> before = files::FileDates::read(item.filePath);

    // A file that replaces its source waits for the disk before the rename; copies into the
    // storage folder do not, as cp does not.
    const auto rewrite = mediaasset::mp4::rewriteMovieMetadata(item.filePath, output->path, edit, output->replacesSource);
    if (rewrite) {
        // The dates are set only once the file is in place, since writing it gives it new ones.
        ItemResult result = ItemResult::written(output->path);
        result.creationUnsupported =
            mediawriters::applyOutputDates(output->path, mediawriters::createdDateRule(panel.createdDate, before));
        return result;
    }

    // A rewrite that gives no reason still gets a text, so the result is never reported without
    // one.
    const QString why = rewrite.error().isEmpty() ? QStringLiteral("the file could not be rewritten") : rewrite.error();
    // Source and output are the same file here, so there is nothing to copy, and its dates are not
    // touched.
    if (output->replacesSource)
        return ItemResult::copiedUnchanged(output->path, why + QStringLiteral(" (the source is kept as it was)"));
    const files::FileResult copied = files::AtomicFile::copy(item.filePath, output->path);
    // Both reasons are reported: why the rewrite failed and why the copy did.
    if (!copied.ok())
        return ItemResult::skipped(why + QStringLiteral("; the unchanged copy failed too: ") + copied.error);
    ItemResult result = ItemResult::copiedUnchanged(output->path, why);
    // After a failed removal the copy keeps the source's dates; after a failed save it gets the
    // dates a successful save would have had.
    result.creationUnsupported = mediawriters::applyOutputDates(
        output->path, removal ? mediawriters::sourceDates(before) : mediawriters::createdDateRule(panel.createdDate, before));
    return result;
}

} // namespace

// "33.5", "-7.25" and "12" give "+33.5-7.25+12". The texts are joined as typed, with no check that
// they are numbers and no closing slash.
QString locationValue(const QString &latitude, const QString &longitude, const QString &altitude)
{
    auto part = [](const QString &text) {
        return text.contains(QLatin1Char('-')) ? text : QStringLiteral("+") + text;
    };
    return part(latitude) + part(longitude) + part(altitude);
}

MetadataItems savedItems(const IKImageItem &item, const VideoPanel &panel)
{
    MetadataItems items;
    for (const SaveRow &row : SaveRows) {
        const bool open = row.group == Group::Basic ? panel.basicInfoChange : panel.cameraInfoChange;
        const PanelField &field = panel.*row.field;
        // Both conditions must hold: the group's flag and a change in the field itself. A changed
        // field whose text is empty still gives an item, with the empty text as its value.
        if (!open || !field.changed())
            continue;
        // Compares addresses, not contents. Keywords need a data type and language that makeItem
        // does not set.
        if (row.identifier == &mk::IdentifierQuickTimeMetadataKeywords)
            items.append(keywordsItem(field.text));
        else
            items.append(makeItem(*row.keySpace, QString::fromLatin1(row.key), *row.identifier, field.text));
    }
    // Depends on neither change flag, so an untouched location is listed on each save;
    // reconciledItems drops it when the source already says the same.
    if (!panel.latitude.isEmpty() && !panel.longitude.isEmpty())
        items.append(makeItem(mk::KeySpaceISOUserData, QStringLiteral("loci"), mk::Identifier3GPUserDataLocation,
                              locationValue(panel.latitude, panel.longitude, panel.altitude)));
    // The picture comes from the item, not the panel. If none can be made, no artwork item is
    // added and the save leaves the source's cover alone.
    if (panel.showsArtwork()) {
        // Covers are written as JPEG or PNG: players show no TIFF cover.
        if (const mediawriters::EncodedPicture picture = mediawriters::tagArtworkOf(item); !picture.isEmpty())
            items.append(makeItem(mk::KeySpaceCommon, mk::CommonKeyArtwork, mk::CommonIdentifierArtwork, picture.data));
    }
    return items;
}

MetadataItems reconciledItems(const MetadataItems &saved, const MetadataItems &source)
{
    MetadataItems out;
    MetadataItems updates;
    // Source identifiers that already have an update. Each is updated once, so the first saved
    // item with that meaning decides its value.
    QStringList updated;
    for (const MetadataItem &item : saved) {
        const QString place = placeOf(item);
        const std::optional<media::ItemField> kind = kindOf(place);
        // The source already says this wherever the reader looks for the field: its boxes stay.
        const auto field = media::fieldFor(media::videoReaderTable(), place);
        // Stays false when the reader has no field for this place, so such an item is always
        // written.
        bool same = false;
        if (field) {
            int sayIt = 0, sayOther = 0;
            for (const MetadataItem &s : source) {
                if (media::fieldFor(media::videoReaderTable(), s.identifier) != field)
                    continue;
                ++(readsTheSame(*field, s, item) ? sayIt : sayOther);
            }
            // One source item must agree and none may differ. Saving "Dusk" over "Dusk" and "Dusk"
            // counts 2 and 0 and is dropped; over "Dusk" and "Dawn" it counts 1 and 1 and is
            // written.
            same = sayIt > 0 && sayOther == 0;
        }
        if (!same)
            out.append(item);
        if (!kind || *kind == media::ItemField::CoverPicture || *kind == media::ItemField::Id3Picture)
            continue; // a picture has no other form: it stays in covr
        for (const MetadataItem &s : source) {
            // The item's own place is passed over because the saved item itself covers it.
            if (s.identifier == place || updated.contains(s.identifier) || !sameMeaning(s.identifier, place))
                continue;
            if (readsTheSame(*kind, s, item))
                continue;
            updated.append(s.identifier);
            updates.append(inFormOf(s, *kind, item));
        }
    }
    return out + updates;
}

MetadataItems removalItems(const IKImageItem &item)
{
    MetadataItems items;
    // The empty value is a string unless the caller gives another; the artwork passes empty bytes,
    // as a picture's value is binary.
    auto add = [&items](bool present, const QString &keySpace, const QString &key, const QString &identifier,
                        const QVariant &empty = QString()) {
        if (present)
            items.append(makeItem(keySpace, key, identifier, empty));
    };
    add(!item.fileTitle.isEmpty(), mk::KeySpaceiTunes, QStringLiteral("title"), mk::IdentifieriTunesMetadataSongName);
    add(!item.fileAblumName.isEmpty(), mk::KeySpaceiTunes, QStringLiteral("albumName"), mk::IdentifieriTunesMetadataAlbum);
    add(!item.fileArist.isEmpty(), mk::KeySpaceiTunes, QStringLiteral("artist"), mk::IdentifieriTunesMetadataArtist);
    add(!item.fileDirector.isEmpty(), mk::KeySpaceQuickTimeMetadata, mk::QuickTimeMetadataKeyDirector,
        mk::IdentifierQuickTimeMetadataDirector);
    add(!item.fileActor.isEmpty(), mk::KeySpaceQuickTimeMetadata, mk::QuickTimeMetadataKeyPerformer,
        mk::IdentifierQuickTimeMetadataPerformer);
    add(!item.fileproducer.isEmpty(), mk::KeySpaceQuickTimeMetadata, mk::QuickTimeMetadataKeyProducer,
        mk::IdentifierQuickTimeMetadataProducer);
    add(!item.filePublisher.isEmpty(), mk::KeySpaceCommon, mk::CommonKeyPublisher, mk::CommonIdentifierPublisher);
    add(!item.fileCopyright.isEmpty(), mk::KeySpaceCommon, mk::CommonKeyCopyrights, mk::CommonIdentifierCopyrights);
    // Emptied under the 3GPP keyword list, a different identifier from the QuickTime one
    // savedItems uses.
    add(!item.fileKeyWords.isEmpty(), mk::KeySpaceISOUserData, QStringLiteral("keywords"), mk::Identifier3GPUserDataKeywordList);
    add(!item.fileDescription.isEmpty(), mk::KeySpaceCommon, mk::CommonKeyDescription, mk::CommonIdentifierDescription);
    add(!item.shootDateStr.isEmpty(), mk::KeySpaceISOUserData, mk::ISOUserDataKeyDate, mk::IdentifierISOUserDataDate);
    add(item.filelongtitude > 0 && item.filelatitude > 0, mk::KeySpaceISOUserData, QStringLiteral("loci"),
        mk::Identifier3GPUserDataLocation);
    add(!item.fileImage.isNull(), mk::KeySpaceCommon, mk::CommonKeyArtwork, mk::CommonIdentifierArtwork, QByteArray());
    return items;
}

ItemResult saveChangedVideo(const IKImageItem &item, const VideoPanel &panel, const QString &storageFolder)
{
    mediaasset::mp4::MovieMetadataEdit edit;
    const auto source = mediaasset::mp4::readItems(item.filePath);
    // If the source's items cannot be read, the comparison runs against an empty list and all
    // saved items are written.
    edit.items = reconciledItems(savedItems(item, panel), source ? *source : MetadataItems{});
    // Needed because reconciledItems leaves out what is unchanged: without it, those fields would
    // be lost from the output.
    edit.keepOtherItems = true;
    return writeVideo(item, storageFolder, edit, panel, false);
}

ItemResult removeVideoMetadata(const IKImageItem &item, const VideoPanel &panel, const QString &storageFolder)
{
    mediaasset::mp4::MovieMetadataEdit edit;
    edit.items = removalItems(item);
    // Drops whatever the removal items do not name, so the list need not cover each item in the
    // source.
    edit.keepOtherItems = false;
    // The panel serves only for its created date here, and the last argument matters only when an
    // unchanged copy is made.
    return writeVideo(item, storageFolder, edit, panel, true);
}

} // namespace video
