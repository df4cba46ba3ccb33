/*
 * Turns an audio file into a new catalogue item, along one of two paths. Files read through a
 * media asset have their metadata items sorted into fields by an identifier table; WAV-type files,
 * and Ogg once its asset is open, take an info dictionary instead. Both paths start from the
 * common facts, so a file whose metadata cannot be read still gives an item and not a null
 * pointer. Artwork from either path goes through imageFromBytes, which keeps recently decoded
 * pictures in a locked list shared by the reading threads.
 */
#include "media/AudioReaders.h"

#include "catalogue/SizeText.h"
#include "media/LocationRule.h"
#include "media/MediaCommonFacts.h"
#include "media/MediaDateRule.h"
#include "platform/audioinfo/AudioInfo.h"
#include "platform/audioinfo/InfoKeys.h"
#include "platform/mediaasset/MediaAsset.h"
#include "platform/mediaasset/MetadataKeys.h"

#include <QHash>
#include <QLoggingCategory>

#include <list>
#include <mutex>

namespace media {

namespace {

// The readers' plain diagnostic lines. Missing tags or artwork are normal for most files, so
// those lines are informational; set QT_LOGGING_RULES="lumetag.media.read.info=true" to see them.
Q_LOGGING_CATEGORY(lcRead, "lumetag.media.read", QtWarningMsg)

namespace mk = mediaasset::keys;
namespace ik = audioinfo::keys;

// The kind an item starts with; setCommonFacts replaces it when the attributes name a kind of
// their own.
const QString AudioKind = QStringLiteral("Audio");

IKImageItemPtr newAudioItem(const QString &path, const QVariantMap &attributes)
{
    auto item = std::make_shared<IKImageItem>();
    // The last argument is off because audio has no pixel width or height to take from the
    // attributes.
    setCommonFacts(*item, path, AudioKind, attributes, false);
    return item;
}

// When the file has no readable asset, the search index's few facts stand in.
void applySpotlightFallback(IKImageItem &item, const QVariantMap &attributes)
{
    // Validity is tested, not the value, so a duration of 0 is still taken. Runs after
    // setCommonFacts, and an attribute that is absent leaves what was set there.
    if (const QVariant d = attributes.value(mk::MDItemDurationSeconds); d.isValid())
        item.fileduration = d.toDouble();
    if (const QString name = attributes.value(mk::MDItemDisplayName).toString(); !name.isEmpty())
        item.fileName = name;
    if (const QVariant size = attributes.value(mk::MDItemFSSize); size.isValid())
        item.fileSize = sizeText(size.toULongLong());
    if (const QString album = attributes.value(mk::MDItemAlbum).toString(); !album.isEmpty())
        item.fileAblumName = album;
    if (const QVariant year = attributes.value(mk::MDItemRecordingYear); year.isValid())
        item.fileReleasedYear = year.toString();
    // Takes the place of the file system's creation date that setCommonFacts put here.
    if (const QVariant created = attributes.value(mk::MDItemContentCreationDate); created.isValid())
        item.fileCreateDate = created.toDateTime();
}

// The tracks of an album carry the same artwork. Each picture met lately is decoded once and
// its items share the pixels (QImage is implicitly shared), which also keeps a large import to
// one decoded copy per picture instead of one per file. Readers on several threads use it.
class RecentPictures
{
public:
    // Gives a null image when the picture is not held. The caller works out the hash beforehand,
    // so no hashing happens under the lock.
    QImage find(const QByteArray &bytes, std::size_t hash)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            // Comparing hashes first spares most byte comparisons; comparing the bytes as well
            // keeps two pictures with the same hash apart.
            if (it->hash == hash && it->bytes == bytes) {
                // Moves the node to the front without copying it, which keeps the list in order of
                // use. The iterator is not advanced afterwards, because the next line returns.
                m_entries.splice(m_entries.begin(), m_entries, it);
                return m_entries.front().image;
            }
        }
        return {};
    }

    // Does not look for an equal entry. Two threads that both missed the same picture may both add
    // it; find then answers with the first one it meets.
    void add(const QByteArray &bytes, std::size_t hash, const QImage &image)
    {
        // The limit is on decoded pixels, not on the encoded bytes. A 2048 by 2048 picture at 4
        // bytes a pixel is exactly 16 MiB and is kept; one more row is too much. The caller still
        // has its image, it is just not remembered.
        if (image.sizeInBytes() > MaxPictureBytes)
            return;
        QByteArray own = bytes;
        own.detach(); // never keep a view of a buffer the reader frees
        // Taken only after the bytes are copied, so a large copy does not hold up other threads.
        std::lock_guard lock(m_mutex);
        m_entries.push_front({hash, std::move(own), image});
        // Each call adds one entry, so dropping one from the back, the least recently used, is
        // enough to return to the limit.
        if (m_entries.size() > MaxPictures)
            m_entries.pop_back();
    }

private:
    // With the size limit below, the list holds at most 16 × 16 MiB = 256 MiB of pixels, besides
    // the encoded bytes.
    static constexpr std::size_t MaxPictures = 16;
    static constexpr qsizetype MaxPictureBytes = 16 * 1024 * 1024;
    struct Entry
    {
        std::size_t hash;
        QByteArray bytes;
        QImage image;
    };
    // Guards m_entries. Even find needs it exclusively, since a hit reorders the list.
    std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
};

RecentPictures &recentPictures()
{
    static RecentPictures pictures;
    return pictures;
}

// "2019-05-01T10:20" → "2019"; a timestamp that does not start with four digits gives none.
QString yearOfTimestamp(const QString &timestamp)
{
    const QString t = timestamp.trimmed();
    // Answers false past the end of the text, so the checks need no length test: "2019" passes
    // because there is no fifth character, "201" fails at the fourth, and "20190501" fails because
    // its fifth is a digit.
    const auto digit = [&t](qsizetype i) { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; };
    if (!digit(0) || !digit(1) || !digit(2) || !digit(3) || digit(4))
        return {};
    return t.left(4);
}

// The info dictionary and artwork, as the WAV reader takes them.
void applyAudioFileInfo(IKImageItem &item, const audioinfo::AudioFileInfo &file)
{
    if (!file.info)
        qCInfo(lcRead, "AudioFileGetProperty failed for property info dictionary");
    // Artwork is handled before the return for a missing dictionary, so a file with a picture but
    // no texts still gets its picture.
    if (file.artwork.isEmpty())
        qCInfo(lcRead, "Get picture failed");
    else
        item.fileImage = imageFromBytes(file.artwork);
    if (!file.info)
        return;

    const audioinfo::InfoDictionary &info = *file.info;
    // Pairs each dictionary key with the member it fills. The track number goes to fileAlbumArist,
    // the same field the identifier tables lead to.
    const struct {
        const QString &key;
        QString IKImageItem::*field;
    } texts[] = {
        {ik::Album, &IKImageItem::fileAblumName},   {ik::Artist, &IKImageItem::fileArist},
        {ik::Title, &IKImageItem::fileTitle},       {ik::SubTitle, &IKImageItem::fileSubTitle},
        {ik::TrackNumber, &IKImageItem::fileAlbumArist}, {ik::Year, &IKImageItem::fileReleasedYear},
        {ik::Copyright, &IKImageItem::fileCopyright}, {ik::Composer, &IKImageItem::fileComposer},
        {ik::Comments, &IKImageItem::fileComments}, {ik::Lyricist, &IKImageItem::fileLyricist},
    };
    // A key that is absent leaves its field alone; one that is present with an empty text
    // overwrites it.
    for (const auto &t : texts)
        if (const auto it = info.constFind(t.key); it != info.cend())
            item.*(t.field) = it.value();
    // Kept out of the list above because the date rule fills two fields from this one text.
    if (const auto it = info.constFind(ik::RecordedDate); it != info.cend())
        applyRecordingDate(item, it.value());
}

IKImageItemPtr readWithAsset(const QString &path, const IdentifierTable &table)
{
    const QVariantMap attributes = readSpotlightAttributes(path);
    IKImageItemPtr item = newAudioItem(path, attributes);
    const auto asset = mediaasset::MediaAsset::open(path);
    if (!asset) {
        applySpotlightFallback(*item, attributes);
        return item;
    }
    // Ogg comments are Vorbis comments, as in FLAC: they fill the same fields as the FLAC
    // file's (the asset lists them as info-dictionary items, which the tables do not name).
    if (asset->format() == QLatin1String("ogg")) {
        // Opens the file a second time, through the audio info reader. If that fails, the item
        // keeps just its common facts.
        if (const auto file = audioinfo::readAudioFileInfo(path))
            applyAudioFileInfo(*item, *file);
        return item;
    }
    applyMetadataItems(*item, asset->metadata(), table);
    return item;
}

} // namespace

// Looks among the recent pictures before decoding. The lock is not held between find and add, so
// decoding one picture does not stop other threads.
QImage imageFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const std::size_t hash = qHash(bytes);
    if (QImage known = recentPictures().find(bytes, hash); !known.isNull())
        return known;
    const QImage image = QImage::fromData(bytes);
    // Bytes that do not decode are not remembered, so they are tried again the next time they
    // come.
    if (!image.isNull())
        recentPictures().add(bytes, hash, image);
    return image;
}

QImage pictureOf(const mediaasset::MetadataItem &item)
{
    if (item.keySpace == mk::KeySpaceiTunes)
        return imageFromBytes(item.dataValue());
    // A dictionary without a byte array under "data" gives a null image; the value is not tried in
    // another way.
    if (item.value.typeId() == QMetaType::QVariantMap) {
        const QVariant data = item.value.toMap().value(QStringLiteral("data"));
        return data.typeId() == QMetaType::QByteArray ? imageFromBytes(data.toByteArray()) : QImage();
    }
    if (item.value.typeId() == QMetaType::QByteArray)
        return imageFromBytes(item.value.toByteArray());
    return {};
}

// Most cases assign without looking at the value, so an empty later text replaces an earlier one.
// The location and timestamp cases keep what is there when their text is empty.
void applyMetadataItems(IKImageItem &record, const mediaasset::MetadataItems &items, const IdentifierTable &table)
{
    for (const mediaasset::MetadataItem &item : items) {
        const auto field = fieldFor(table, item.identifier);
        if (!field)
            continue;
        // There is no default case, so a compiler that warns about unhandled enum values can point
        // to a new ItemField without one.
        switch (*field) {
        case ItemField::AlbumName: record.fileAblumName = item.stringValue(); break;
        case ItemField::Artist: record.fileArist = item.stringValue(); break;
        case ItemField::Id3Picture: record.fileImage = pictureOf(item); break;
        case ItemField::CoverPicture: record.fileImage = imageFromBytes(item.dataValue()); break;
        case ItemField::Title: record.fileTitle = item.stringValue(); break;
        case ItemField::Location: applyLocation(record, item.stringValue()); break;
        case ItemField::ReleasedYear: record.fileReleasedYear = item.stringValue(); break;
        case ItemField::YearOfTimestamp:
            // A timestamp without a readable year must not wipe out a year that an earlier item
            // gave.
            if (const QString year = yearOfTimestamp(item.stringValue()); !year.isEmpty())
                record.fileReleasedYear = year;
            break;
        case ItemField::Publisher: record.filePublisher = item.stringValue(); break;
        case ItemField::Copyright: record.fileCopyright = item.stringValue(); break;
        case ItemField::Description: record.fileDescription = item.stringValue(); break;
        case ItemField::Comments: record.fileComments = item.stringValue(); break;
        case ItemField::SubTitle: record.fileSubTitle = item.stringValue(); break;
        case ItemField::Band: record.fileBand = item.stringValue(); break;
        case ItemField::Lyricist: record.fileLyricist = item.stringValue(); break;
        case ItemField::Composer: record.fileComposer = item.stringValue(); break;
        case ItemField::TrackNumber: record.fileAlbumArist = item.stringValue(); break;
        case ItemField::RecordingDate: applyRecordingDate(record, item.stringValue()); break;
        case ItemField::Make: record.fileMake = item.stringValue(); break;
        case ItemField::Model: record.fileModel = item.stringValue(); break;
        case ItemField::KeyWords: record.fileKeyWords = item.stringValue(); break;
        case ItemField::Director: record.fileDirector = item.stringValue(); break;
        case ItemField::Actor: record.fileActor = item.stringValue(); break;
        case ItemField::Producer: record.fileproducer = item.stringValue(); break;
        }
    }
}

IKImageItemPtr readSomeMp3AudioFileWithFilePath(const QString &path)
{
    return readWithAsset(path, generalReaderTable());
}

IKImageItemPtr readSomeAiffAudioFileWithFilePath(const QString &path)
{
    return readWithAsset(path, aiffReaderTable());
}

// Unlike readWithAsset, this does not apply the attribute fallback: when the file does not open,
// the item returns with its common facts alone.
IKImageItemPtr readSomeWAVAudioFileWithFilePath(const QString &path)
{
    IKImageItemPtr item = newAudioItem(path, readSpotlightAttributes(path));
    const auto file = audioinfo::readAudioFileInfo(path);
    if (!file) {
        qCWarning(lcRead, "AudioFileOpenURL failed");
        return item;
    }
    applyAudioFileInfo(*item, *file);
    return item;
}

} // namespace media
