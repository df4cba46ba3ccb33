/*
 * Turns a return code into text, or into "error" and the number when the libraries cannot be
 * loaded or do not know the code.
 */
#include "platform/mediaasset/LibraryErrors.h"

#include "platform/mediaasset/FfmpegLibrary.h"

namespace mediaasset::internal {

QString libraryErrorText(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    const Ffmpeg *ff = ffmpeg();
    if (!ff || ff->av_strerror(code, buf, sizeof buf) < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromUtf8(buf);
}

} // namespace mediaasset::internal
