#include "platform/files/FileDates.h"

#include "platform/files/NativeNames.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace files {

namespace {

QDateTime localTimeOf(const statx_timestamp &t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::LocalTime);
}

} // namespace

// By the name's own bytes (a name need not be UTF-8), following a link as QFileInfo does.
std::optional<FileDates> FileDates::read(const QString &path)
{
    struct statx status{};
    if (path.isEmpty()
        || ::statx(AT_FDCWD, nativePath(path).constData(), 0, STATX_MTIME | STATX_BTIME, &status) != 0)
        return std::nullopt;
    FileDates dates;
    dates.modification = localTimeOf(status.stx_mtime);
    if (status.stx_mask & STATX_BTIME) {
        dates.creation = localTimeOf(status.stx_btime);
    } else {
        dates.creation = dates.modification;
        dates.creationIsModification = true;
    }
    return dates;
}

FileDatesWrite setFileDates(const QString &path, const std::optional<QDateTime> &creation,
                            const std::optional<QDateTime> &modification)
{
    FileDatesWrite result;
    const bool wantCreation = creation && creation->isValid();
    const bool wantModification = modification && modification->isValid();
    const QByteArray native = nativePath(path);
    if (!wantCreation && !wantModification) {
        struct stat st{};
        result.ok = !path.isEmpty() && ::stat(native.constData(), &st) == 0;
        if (!result.ok)
            result.error = QStringLiteral("no such file");
        return result;
    }

    // Changing times needs an open handle; read-only access is enough for the owner.
    int fd = path.isEmpty() ? -1 : ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && !path.isEmpty())
        fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        result.error = fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        if (fd >= 0)
            ::close(fd);
        return result;
    }
    result.ok = true;
    if (wantCreation) {
        result.creationStored = file.setFileTime(*creation, QFileDevice::FileBirthTime);
        if (!result.creationStored) {
            // Qt reports every refusal alike (ENOSYS on Linux); a real access problem shows on
            // the modification date below.
            result.creationUnsupported = true;
            file.unsetError();
        }
    }
    if (wantModification) {
        // Set here rather than through QFileDevice, which gives a date before 1970 with a part of
        // a second a negative nanosecond count, and the system refuses it.
        const qint64 ms = modification->toMSecsSinceEpoch();
        const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT; // the access date is left as it is
        times[1].tv_sec = time_t(seconds);
        times[1].tv_nsec = long((ms - seconds * 1000) * 1000000);
        if (::futimens(file.handle(), times) != 0) {
            result.ok = false;
            result.error = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    return result;
}

} // namespace files
