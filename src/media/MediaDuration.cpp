/*
 * Writes seconds as a short text without zero padding, so 3725 gives "1h:2m:5s", and cuts
 * fractional seconds to whole ones.
 */
#include "media/MediaDuration.h"

#include <cmath>
#include <limits>

namespace media {

QString getMediaDuration(qint32 s)
{
    if (s < 60)
        return QStringLiteral("%1s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1m:%2s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1h:%2m:%3s").arg(s / 3600).arg((s % 3600) / 60).arg(s % 60);
}

qint32 wholeSeconds(double seconds)
{
    // NaN and infinities become 0; the limits below matter because converting an out-of-range
    // double to an integer is undefined.
    if (!std::isfinite(seconds))
        return 0;
    const double cut = std::trunc(seconds);
    if (cut >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (cut <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(cut);
}

} // namespace media
