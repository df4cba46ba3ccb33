/*
 * Sets the libavutil log level, which the whole process shares.
 */
#include "platform/mediaasset/LibraryLog.h"

extern "C" {
#include <libavutil/log.h>
}

namespace mediaasset {

void logOnlyFatalLibraryErrors()
{
    av_log_set_level(AV_LOG_FATAL);
}

} // namespace mediaasset
