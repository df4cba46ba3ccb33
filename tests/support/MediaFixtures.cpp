/*
 * Produces small media on demand from ffmpeg's synthetic lavfi sources, so the tests need no
 * sample files; only the PNG comes from Qt. The audio and video makers go through runFfmpeg, while
 * streamHash calls runTool itself because it needs the printed output.
 */
#include "support/MediaFixtures.h"

#include "support/Tools.h"

#include <QBuffer>
#include <QImage>

namespace testsupport {

bool runFfmpeg(const QStringList &arguments)
{
    return runTool(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments).ok();
}

bool makeTone(const QString &out, const QStringList &outputArguments, double seconds)
{
    return runFfmpeg(QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)}
                     + outputArguments + QStringList{out});
}

bool makeClip(const QString &out, const QStringList &outputArguments, const QStringList &extraInputs)
{
    // Extra inputs must come before the codec options, because ffmpeg applies options to the next
    // file named.
    return runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=10", "-f", "lavfi", "-i",
                                 "sine=frequency=440:duration=1"}
                     + extraInputs + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}
                     + outputArguments + QStringList{out});
}

QByteArray makePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray streamHash(const QString &path)
{
    // The question marks make both maps optional, so a file with sound alone still hashes. Capital
    // V leaves out attached pictures such as cover art.
    const ToolResult r = runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", "0:a?", "-map", "0:V?",
                                                            "-c", "copy", "-f", "md5", "-"});
    return r.ok() ? r.out.trimmed() : QByteArray();
}

} // namespace testsupport
