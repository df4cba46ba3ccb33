/*
 * Assembles the output from three consecutive pieces, the source's head, the replacement and the
 * source's tail, and commits it through AtomicFile once complete.
 */
#include "platform/mediaasset/RangeReplace.h"

#include "platform/files/AtomicFile.h"

#include <QFile>

namespace mediaasset::mp4 {

QString writeWithRangeReplaced(QFile &source, const QString &sourcePath, const QString &output, qint64 from, qint64 to,
                               const QByteArray &replacement, bool syncToDisk,
                               const std::function<QString(const QString &temporaryPath)> &check)
{
    files::WriteOptions options;
    options.sourcePath = sourcePath;
    // output may name the very file that is still being read as the source.
    options.allowWritingOntoSource = true;
    options.syncToDisk = syncToDisk;
    files::AtomicFile out(output, options);
    if (const files::FileResult opened = out.open(); !opened.written())
        return opened.error;
    // The flush has to precede check, which reads the file by its path and would otherwise miss
    // buffered bytes.
    if (!out.copyFrom(source.handle(), 0, from) || !out.write(replacement)
        || !out.copyFrom(source.handle(), to, source.size() - to) || !out.flush())
        return out.errorString();
    if (check) {
        if (const QString wrong = check(out.temporaryPath()); !wrong.isEmpty()) {
            out.abort();
            return wrong;
        }
    }
    const files::FileResult committed = out.commit();
    return committed.written() ? QString() : committed.error;
}

} // namespace mediaasset::mp4
