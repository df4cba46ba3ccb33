// The location rule: ISO 6709 texts ("+37.3349-122.0090+010.000/") into an item's position, and
// the 3GPP loci payload read and built from such texts.
#include "FuzzSupport.h"

#include "catalogue/IKImageItem.h"
#include "media/LocationRule.h"
#include "platform/mediaasset/Mp4Metadata.h"

#include <cmath>

namespace {

bool sound(const std::optional<double> &v)
{
    return !v || (std::isfinite(*v) && *v >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const QString text = QString::fromUtf8(bytes);

    const media::Iso6709Position pos = media::readIso6709(text);
    // Magnitudes only: the signs are kept apart.
    FUZZ_CHECK(sound(pos.latitude) && sound(pos.longitude) && sound(pos.altitude));
    IKImageItem item;
    media::applyLocation(item, text);

    const QByteArray loci = mediaasset::mp4::iso6709ToLoci(text);
    if (!loci.isEmpty())
        FUZZ_CHECK(!mediaasset::mp4::lociToIso6709(loci).isEmpty());
    (void)mediaasset::mp4::lociToIso6709(bytes);
    return 0;
}
