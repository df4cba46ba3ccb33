/*
 * Input files are opened for reading here only once fstat on the open descriptor shows a regular
 * file; otherwise the caller gets a reason in words. openRegularFileDescriptor does this work,
 * openRegularFile passes its descriptor on to a QFile, and regularFileProblem keeps only the
 * reason. specialFileProblem, which regularFilesOnly applies to each path, goes by stat on the
 * name, so its answer can be out of date by the time the file is opened.
 */
#include "platform/files/RegularFile.h"

#include "platform/files/NativeNames.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Callers rule out regular files first; one passed here would come out as "a special file".
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

// Reads errno, so call it right after the failed call.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Result<int> openRegularFileDescriptor(const QString &path)
{
    if (path.isEmpty())
        return Failure{QStringLiteral("No file name")};
    // O_NONBLOCK: opening a named pipe with no writer would otherwise wait for one.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Failure{systemError()};
    struct stat status{};
    if (::fstat(fd, &status) != 0) {
        // Taken before close, which may overwrite errno.
        const QString why = systemError();
        ::close(fd);
        return Failure{why};
    }
    // A read-only open of a folder succeeds, so folders are refused here too, as "not a regular
    // file: a folder".
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return Failure{QStringLiteral("not a regular file: ") + kindOf(status.st_mode)};
    }
    // Reads of a regular file never block anyway; clear the flag so that nothing downstream sees
    // EAGAIN semantics it does not expect.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

Result<void> openRegularFile(QFile &file, const QString &path)
{
    const Result<int> fd = openRegularFileDescriptor(path);
    if (!fd)
        return Failure{fd.error()};
    // The QFile takes over closing the descriptor only if this open succeeds; until then it must
    // be closed here.
    if (!file.open(*fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*fd);
        return Failure{file.errorString()};
    }
    return {};
}

QString regularFileProblem(const QString &path)
{
    const Result<int> fd = openRegularFileDescriptor(path);
    if (!fd)
        return fd.error();
    ::close(*fd);
    return {};
}

QString specialFileProblem(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
        return {};
    return QStringLiteral("not a regular file: ") + kindOf(status.st_mode);
}

QStringList regularFilesOnly(const QStringList &paths, QStringList *refused)
{
    QStringList kept;
    for (const QString &path : paths) {
        // A pipe at /tmp/p is reported as "/tmp/p: not a regular file: a named pipe"; without
        // refused it is dropped silently.
        if (const QString problem = specialFileProblem(path); problem.isEmpty())
            kept.append(path);
        else if (refused)
            refused->append(path + QStringLiteral(": ") + problem);
    }
    return kept;
}

} // namespace files
