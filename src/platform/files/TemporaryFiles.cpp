#include "platform/files/TemporaryFiles.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

constexpr char prefix[] = ".lumetag-";
// sizeof counts the closing NUL, so this is 9, and the shortest temporary name has 9 + 8 = 17
// bytes.
constexpr int prefixLength = sizeof(prefix) - 1;
constexpr int randomLength = 8;
constexpr int longestExtension = 16;

// Taken when the program starts: a temporary file older than this was left by an earlier run.
const timespec processStart = [] {
    // Linux commonly stamps files from this coarse clock. The precise one can run slightly ahead,
    // which would make a file created just after the start look older than the process.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}();

bool isAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isExtension(const QByteArray &text)
{
    // The dot plus 1 to 16 letters or digits, so 2 to 17 bytes in all.
    if (text.size() < 2 || text.size() > longestExtension + 1 || text.at(0) != '.')
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!isAlnum(text.at(i)))
            return false;
    }
    return true;
}

// Tools that pick a format by the name (FFmpeg, TagLib) see the output's extension.
QByteArray extensionOf(const QByteArray &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    // "song.mp3" gives ".mp3"; a name without a dot, or with its only dot in front, gives nothing.
    if (dot <= 0 || !isExtension(name.mid(dot)))
        return {};
    return name.mid(dot);
}

bool olderThanProcess(const struct stat &st)
{
    // Nanoseconds decide only within the same second, and an equal time does not count as older.
    if (st.st_mtim.tv_sec != processStart.tv_sec)
        return st.st_mtim.tv_sec < processStart.tv_sec;
    return st.st_mtim.tv_nsec < processStart.tv_nsec;
}

} // namespace

bool isTemporaryName(const QByteArray &name)
{
    if (!name.startsWith(prefix) || name.size() < prefixLength + randomLength)
        return false;
    for (int i = prefixLength; i < prefixLength + randomLength; ++i) {
        if (!isAlnum(name.at(i)))
            return false;
    }
    const QByteArray rest = name.mid(prefixLength + randomLength);
    return rest.isEmpty() || isExtension(rest);
}

TemporaryFile createTemporaryFile(const QByteArray &folder, const QByteArray &targetName)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray extension = extensionOf(targetName);
    TemporaryFile temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name(prefix);
        for (int i = 0; i < randomLength; ++i)
            name.append(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
        name.append(extension);
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            temp.error = errno;
            return temp;
        }
        // The lock tells a cleaning run that this file is in use, whatever its age. A run of another
        // process may have taken it between its creation and the lock (its start time is coarse: a
        // file made a moment earlier looks left over) and removed it: then the name is given up.
        struct stat mine{}, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &mine) != 0
            || ::lstat(path.constData(), &named) != 0 || mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        temp.fd = fd;
        temp.path = path;
        return temp;
    }
    temp.error = EEXIST;
    return temp;
}

void removeStaleTemporaryFiles(const QByteArray &folder)
{
    static QMutex mutex;
    static QSet<QByteArray> cleaned;
    {
        const QMutexLocker lock(&mutex);
        if (cleaned.contains(folder))
            return;
        // Marked before the scan, so a second thread returns at once instead of waiting, and a
        // folder that cannot be opened is not tried again.
        cleaned.insert(folder);
    }
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryName(QByteArray(entry->d_name)))
            continue;
        // Opened relative to dirFd, so the entry comes from the folder being listed even if its
        // path changes. O_NOFOLLOW refuses links, and O_NONBLOCK keeps a named pipe from stalling
        // the scan.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st{};
        // Only a plain file of ours, that nobody writes now and that an earlier run left.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && olderThanProcess(st)
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now{};
            // Still the same file under that name: nothing renamed it meanwhile.
            if (::fstatat(dirFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino
                && now.st_dev == st.st_dev)
                ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace files
