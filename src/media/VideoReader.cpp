#include "media/VideoReader.h"

#include "media/MediaCommonFacts.h"
#include "media/MediaDateRule.h"
#include "platform/mediaasset/MediaAsset.h"
#include "platform/mediaasset/Mp4Metadata.h"

namespace media {

namespace {

// The recording date of a video: the date items the video table names ("uiso/date", the
// QuickTime creation date; the later one wins). Files from cameras and phones that write
// neither still say when they were made, in the iTunes-style ©day or in the movie header's
// creation time (UTC, shown in local time); those are read only when the named items are absent.
void readVideoRecordingDate(IKImageItem &item, const QString &path)
{
    const auto asset = mediaasset::MediaAsset::open(path);
    if (!asset)
        return;
    QString named, day;
    for (const mediaasset::MetadataItem &m : asset->metadata()) {
        if (m.identifier == QLatin1String("uiso/date") || m.identifier == QLatin1String("mdta/com.apple.quicktime.creationdate"))
            named = m.stringValue();
        else if (m.identifier == QLatin1String("itsk/%A9day") || m.identifier == QLatin1String("udta/%A9day"))
            day = m.stringValue();
    }
    if (!named.isEmpty()) {
        applyRecordingDate(item, named);
        return;
    }
    // A ©day that is a whole date wins; one that is only a year ("2010") gives way to the
    // header's full time, and stands when there is none.
    if (!day.isEmpty() && readRecordingDate(day).shootDate) {
        applyRecordingDate(item, day);
        return;
    }
    const auto created = asset->format() == QLatin1String("mp4") ? mediaasset::mp4::movieCreationTime(path)
                                                                 : std::nullopt;
    if (created)
        applyRecordingDate(item, created->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    else if (!day.isEmpty())
        applyRecordingDate(item, day);
}

} // namespace

IKImageItemPtr GenericVideoReader::readVideo(const QString &path, ImportOrigin) const
{
    auto item = std::make_shared<IKImageItem>();
    setCommonFacts(*item, path, QStringLiteral("Movie"), readSpotlightAttributes(path), true);
    readVideoRecordingDate(*item, path);
    return item;
}

std::shared_ptr<const VideoReader> defaultVideoReader()
{
    static const auto reader = std::make_shared<const GenericVideoReader>();
    return reader;
}

} // namespace media
