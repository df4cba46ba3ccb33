#include "media/VideoReader.h"

#include "media/MediaCommonFacts.h"

namespace media {

IKImageItemPtr GenericVideoReader::readVideo(const QString &path, ImportOrigin) const
{
    auto item = std::make_shared<IKImageItem>();
    setCommonFacts(*item, path, QStringLiteral("Movie"), readSpotlightAttributes(path), true);
    return item;
}

std::shared_ptr<const VideoReader> defaultVideoReader()
{
    static const auto reader = std::make_shared<const GenericVideoReader>();
    return reader;
}

} // namespace media
