#pragma once

#include "platform/files/Result.h"

#include <QString>
#include <QStringList>

class QFile;

namespace files {

// Inputs are opened only when they are regular files. A named pipe given a photo's name would
// block the open or the first read forever, and a link to a device such as /dev/zero reads
// without end; both are refused with a reason instead. The check is made on the opened
// descriptor (fstat), so a name swapped between a check and the open cannot slip through.

// Opens path read-only (close-on-exec). Answers the descriptor, or the reason there is none
// ("not a regular file: a named pipe", or the system's text). The caller closes it.
Result<int> openRegularFileDescriptor(const QString &path);

// Opens file read-only on such a descriptor (the QFile closes it). file must not be open yet;
// after a QFile is opened on a descriptor its fileName() is empty, so keep the path yourself.
Result<void> openRegularFile(QFile &file, const QString &path);

// For a library that opens the path itself (Exiv2, TagLib, FFmpeg, id3lib): empty when path is
// a regular file that can be opened for reading, otherwise the reason. Check right before the
// library's own open.
QString regularFileProblem(const QString &path);

// Empty unless path (links followed) is a named pipe, a device or a socket, which would block a
// reader or never end: then the reason. A missing or unreadable file passes, and so does a
// folder (opening one fails at once); their readers report them as they always have. Never
// opens path.
QString specialFileProblem(const QString &path);

// The paths without those special files, in order; each left-out path goes to refused (when
// given) as "path: reason". This is for choosers and drops.
QStringList regularFilesOnly(const QStringList &paths, QStringList *refused = nullptr);

} // namespace files
