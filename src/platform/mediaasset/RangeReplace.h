#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;

namespace mediaasset::mp4 {

// Writes output as the source with its bytes [from, to) (a movie's moov) replaced: the bytes
// around them are copied by the kernel, never held in memory, into a temporary file beside the
// output that is renamed into place when complete. check, when given, reads that temporary file
// first; a text it answers is the error and nothing is written. syncToDisk waits for the disk
// before the rename (an output that replaces its source). Answers the error, empty once the
// output is in place.
QString writeWithRangeReplaced(QFile &source, const QString &sourcePath, const QString &output, qint64 from, qint64 to,
                               const QByteArray &replacement, bool syncToDisk,
                               const std::function<QString(const QString &temporaryPath)> &check = {});

} // namespace mediaasset::mp4
