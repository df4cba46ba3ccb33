#include "media/VideoReader.h"

#include "media/AudioReaders.h"
#include "media/MediaCommonFacts.h"
#include "media/MediaDateRule.h"
#include "platform/mediaasset/MediaAsset.h"
#include "platform/mediaasset/Mp4Metadata.h"

namespace media {

namespace {

bool isNamedDateItem(const mediaasset::MetadataItem &m)
{
    return m.identifier == QLatin1String("uiso/date") || m.identifier == QLatin1String("mdta/com.apple.quicktime.creationdate");
}

// Files from cameras and phones that write none of the named date items still say when they
// were made, in the iTunes-style ©day or in the movie header's creation time (UTC, shown in
// local time); those are read only when the named items are absent.
void readFallbackRecordingDate(IKImageItem &item, const mediaasset::MediaAsset &asset)
{
    QString day;
    for (const mediaasset::MetadataItem &m : asset.metadata()) {
        if (isNamedDateItem(m) && !m.stringValue().isEmpty())
            return;
        if (m.identifier == QLatin1String("itsk/%A9day") || m.identifier == QLatin1String("udta/%A9day"))
            day = m.stringValue();
    }
    // A ©day that is a whole date wins; one that is only a year ("2010") gives way to the
    // header's full time, and stands when there is none.
    if (!day.isEmpty() && readRecordingDate(day).shootDate) {
        applyRecordingDate(item, day);
        return;
    }
    const auto created = asset.format() == QLatin1String("mp4") ? mediaasset::mp4::movieCreationTime(asset.path())
                                                                : std::nullopt;
    if (created)
        applyRecordingDate(item, created->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    else if (!day.isEmpty())
        applyRecordingDate(item, day);
}

} // namespace

// Both import paths read the same identifiers, so a file gives the same item however it came in.
IKImageItemPtr GenericVideoReader::readVideo(const QString &path, ImportOrigin) const
{
    auto item = std::make_shared<IKImageItem>();
    setCommonFacts(*item, path, QStringLiteral("Movie"),
                   m_facts == StreamFacts::Read ? readSpotlightAttributes(path) : QVariantMap(), true);
    const auto asset = mediaasset::MediaAsset::open(path);
    if (!asset)
        return item;
    // A named date item with an empty value is no date; the rule would empty the field.
    mediaasset::MetadataItems items;
    for (const mediaasset::MetadataItem &m : asset->metadata())
        if (!isNamedDateItem(m) || !m.stringValue().isEmpty())
            items.append(m);
    applyMetadataItems(*item, items, videoReaderTable());
    readFallbackRecordingDate(*item, *asset);
    return item;
}

std::shared_ptr<const VideoReader> defaultVideoReader()
{
    static const auto reader = std::make_shared<const GenericVideoReader>();
    return reader;
}

std::shared_ptr<const VideoReader> videoReaderForWriting()
{
    static const auto reader = std::make_shared<const GenericVideoReader>(GenericVideoReader::StreamFacts::Skipped);
    return reader;
}

} // namespace media
