/*
 * Passes the fatal level on, which does not itself load the libraries.
 */
#include "platform/mediaasset/LibraryLog.h"

#include "platform/mediaasset/FfmpegLibrary.h"

namespace mediaasset {

void logOnlyFatalLibraryErrors()
{
    internal::setLogLevel(AV_LOG_FATAL);
}

} // namespace mediaasset
