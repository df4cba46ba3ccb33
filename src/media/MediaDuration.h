#pragma once

#include <QString>
#include <QtGlobal>

namespace media {

// The duration text of a whole number of seconds: "59s", "1m:1s", "1h:0m:1s" (no zero padding).
QString getMediaDuration(qint32 seconds);

// The whole seconds of a duration in seconds, cut toward zero and held to the 32-bit range.
qint32 wholeSeconds(double seconds);

} // namespace media
