#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Entries that look like media by name but are not regular files: a named pipe with no writer
// (opening or reading it would wait forever) and a link to /dev/zero (reads without end).
namespace testsupport {

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool makeLinkToDevZero(const QString &path)
{
    return ::symlink("/dev/zero", QFile::encodeName(path).constData()) == 0;
}

} // namespace testsupport
