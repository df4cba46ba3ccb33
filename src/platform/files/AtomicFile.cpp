#include "platform/files/AtomicFile.h"

#include "platform/files/NativeNames.h"
#include "platform/files/TemporaryFiles.h"

#include <QScopeGuard>
#include <QFile>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Smaller writes gather here up to 256 KiB; a chunk larger than that bypasses the buffer.
constexpr qsizetype bufferSize = 256 * 1024;
// 1 << 20 is 1 MiB, the block of the read-and-write fallback. Single system calls are capped at 64
// of these, 64 MiB.
constexpr qint64 copyBlock = 1 << 20;

qint64 pageSize()
{
    static const qint64 size = [] {
        const long n = ::sysconf(_SC_PAGESIZE);
        return n > 0 ? qint64(n) : qint64(4096);
    }();
    return size;
}

// The block a copy that the kernel does not make goes through: one per thread, kept for the
// thread's life, so a batch does not fault in a fresh megabyte for every file.
char *copyBuffer()
{
    thread_local std::unique_ptr<char[]> block(new char[copyBlock]);
    return block.get();
}

// A new output gets the permissions any new file of the user gets. umask() cannot be read
// without setting it, which would race with other threads, so the kernel's own report is used.
mode_t creationMask()
{
    // The initialiser runs once per process, so a umask changed after the first call is not
    // noticed.
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                // For "Umask:\t0022", mid(6) leaves "\t0022", trimming drops the tab, and base 8
                // reads it as octal 022.
                if (line.startsWith("Umask:"))
                    return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
            }
        }
        return mode_t(022);
    }();
    return mask;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Moves from onto to unless to exists; false with errno set otherwise.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean the flag is unsupported. Anything else, EEXIST included, is the
    // real answer, and errno stays set for commit() to tell a taken name from a failure.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails just the same when the name is taken.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

// A rename is a change to the folder, so syncing the file alone does not make its new name
// durable.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the file itself is already on the disk
        ::close(fd);
    }
}

// A test sets LUMETAG_TEST_KILL_BEFORE_RENAME to a part of an output's name to see what a run
// killed between writing a file and renaming it into place leaves behind.
void killPointBeforeRename(const QByteArray &target)
{
    static const QByteArray marker = qgetenv("LUMETAG_TEST_KILL_BEFORE_RENAME");
    if (!marker.isEmpty() && target.contains(marker))
        ::raise(SIGKILL);
}

// write() may take fewer bytes than offered, so this loops until all are stored: 150 MiB needs at
// least three calls, 64, 64 and 22. On false, errno holds the reason.
bool writeAllTo(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, copyBlock * 64)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A zero return sets no errno; giving one here ends the loop and lets the caller
            // report a reason.
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool isSameFile(const QString &a, const QString &b)
{
    struct stat sa{}, sb{};
    if (::stat(nativePath(a).constData(), &sa) != 0 || ::stat(nativePath(b).constData(), &sb) != 0)
        return false;
    // Inode numbers are unique only within one device, so both values must agree.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

AtomicFile::AtomicFile(const QString &path, const WriteOptions &options)
    : m_path(path), m_options(options)
{
}

AtomicFile::~AtomicFile()
{
    abort();
}

namespace {

thread_local OutputCheck currentOutputCheck;

} // namespace

// The outer check is parked in m_previous and put back by the destructor, so scopes must end in
// reverse order and on the thread that created them.
OutputCheckScope::OutputCheckScope(OutputCheck check) : m_previous(std::move(currentOutputCheck))
{
    currentOutputCheck = std::move(check);
}

OutputCheckScope::~OutputCheckScope()
{
    currentOutputCheck = std::move(m_previous);
}

// Callers turn errno into text or pass it by value before coming here, because the close and
// unlink in abort() may overwrite it.
FileResult AtomicFile::fail(const QString &message)
{
    abort();
    m_state = State::Failed;
    m_error = message;
    return FileResult::failure(message);
}

bool AtomicFile::failWrite(int error)
{
    fail(QStringLiteral("cannot write %1: %2").arg(m_path, systemError(error)));
    return false;
}

FileResult AtomicFile::open()
{
    // A second open() while writing also ends in fail(), which discards the content written so
    // far. After abort() the state is Closed and opening is possible again.
    if (m_state != State::Closed)
        return fail(QStringLiteral("already opened"));
    if (m_path.isEmpty())
        return fail(QStringLiteral("no output path"));
    const QByteArray target = nativePath(m_path);
    const qsizetype slash = target.lastIndexOf('/');
    // "out.jpg" gives ".", "/out.jpg" gives "/" and "a/out.jpg" gives "a".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty())
        return fail(QStringLiteral("no output name in %1").arg(m_path));

    struct stat folderStat{};
    if (::stat(folder.constData(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        return fail(QStringLiteral("the folder %1 does not exist").arg(decodeNativePath(folder)));
    struct stat existing{};
    // lstat looks at the name itself: a dangling link counts as something there, and a link to a
    // folder is not taken for a folder.
    const bool somethingThere = ::lstat(target.constData(), &existing) == 0;
    if (somethingThere && S_ISDIR(existing.st_mode))
        return fail(QStringLiteral("a folder is in the way of %1").arg(m_path));
    if (!m_options.sourcePath.isEmpty() && !m_options.allowWritingOntoSource
        && isSameFile(m_options.sourcePath, m_path))
        return fail(QStringLiteral("the output would replace its own source"));
    if (!m_options.replaceExisting && somethingThere) {
        m_state = State::Keeping;
        return FileResult::kept();
    }
    // Only a regular file passes on its mode bits; for a link or an empty place, -1 makes commit()
    // use the umask.
    m_mode = somethingThere && S_ISREG(existing.st_mode) ? int(existing.st_mode & 07777) : -1;

    removeStaleTemporaryFiles(folder);
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    const TemporaryFile temp = createTemporaryFile(folder, name);
    if (temp.fd < 0)
        return fail(QStringLiteral("cannot create a file in %1: %2").arg(decodeNativePath(folder), systemError(temp.error)));
    m_fd = temp.fd;
    m_tempName = temp.path;
    m_written = 0;
    m_state = State::Writing;
    return FileResult::success();
}

bool AtomicFile::flushBuffer()
{
    if (m_buffer.isEmpty())
        return true;
    if (!writeAllTo(m_fd, m_buffer.constData(), m_buffer.size()))
        return failWrite(errno);
    m_buffer.clear();
    return true;
}

// With 200 KiB held, a 100 KiB chunk would exceed 256 KiB, so the 200 are flushed and the 100
// held. A 300 KiB chunk is written directly after the flush, which keeps the bytes in order.
bool AtomicFile::write(const char *data, qint64 size)
{
    if (m_state == State::Keeping)
        return true;
    if (m_state != State::Writing || size < 0)
        return false;
    // Counts bytes as accepted, before they reach the file, so flushBuffer() must not count them
    // again.
    m_written += size;
    if (m_buffer.size() + size <= bufferSize) {
        m_buffer.append(data, qsizetype(size));
        return true;
    }
    if (!flushBuffer())
        return false;
    if (size <= bufferSize) {
        m_buffer.append(data, qsizetype(size));
        return true;
    }
    return writeAllTo(m_fd, data, size) || failWrite(errno);
}

bool AtomicFile::write(const QByteArray &chunk)
{
    return write(chunk.constData(), chunk.size());
}

bool AtomicFile::copyFrom(int sourceFd, qint64 offset, qint64 length)
{
    if (m_state == State::Keeping)
        return true;
    if (m_state != State::Writing || offset < 0 || length < 0)
        return false;
    // Copies go straight to the descriptor, so bytes still held must land first or they would end
    // up behind the copied ones.
    if (!flushBuffer())
        return false;
    struct stat source{};
    // A range reaching past the source's end skips the hole search and goes to copyRun(), which
    // reports the shortfall.
    if (::fstat(sourceFd, &source) == 0 && S_ISREG(source.st_mode) && offset + length <= qint64(source.st_size)) {
        // Holes of a sparse source stay holes: only the stretches holding data are copied, the
        // output skips ahead over the rest (and is given its length at the end).
        qint64 at = offset;
        // Example: for 10000 bytes from offset 0 with a hole from 4096 to 8192, the loop copies
        // 4096, skips 4096 and copies 1808.
        const qint64 end = offset + length;
        while (at < end) {
            off_t data = ::lseek(sourceFd, off_t(at), SEEK_DATA);
            if (data < 0)
                data = errno == ENXIO ? off_t(end) : off_t(at); // ENXIO: only a hole is left
            data = std::min(off_t(end), data);
            if (data > at) {
                // Moves the output position without writing; once later data or ftruncate extends
                // the file past it, the stretch reads as zeros. It still counts as written.
                if (::lseek(m_fd, data - at, SEEK_CUR) < 0)
                    return failWrite(errno);
                m_written += data - at;
                at = data;
                continue;
            }
            off_t hole = ::lseek(sourceFd, off_t(at), SEEK_HOLE);
            // If the hole search fails, the rest of the range is copied as data.
            hole = hole < 0 ? off_t(end) : std::min(off_t(end), hole);
            if (!copyRun(sourceFd, at, hole - at))
                return false;
            at = hole;
        }
        // Seeking past the end does not lengthen a file, so a range that ends in a hole needs its
        // length set explicitly.
        const off_t size = ::lseek(m_fd, 0, SEEK_CUR);
        if (size < 0 || ::ftruncate(m_fd, size) != 0)
            return failWrite(errno);
        return true;
    }
    return copyRun(sourceFd, offset, length);
}

bool AtomicFile::copyRun(int sourceFd, qint64 offset, qint64 length)
{
    off64_t in = offset;
    qint64 left = length;
    bool kernelCopy = true;
    const off_t out = ::lseek(m_fd, 0, SEEK_CUR);
    // The kernel's copy shares the extents where the file system can, but only for ranges on block
    // boundaries in both files; a range that stands at different places within a page in the two
    // files it copies page by page through a pipe, writing each output page in two parts, which
    // costs two to three times a plain read and write. Such a range (a rewritten photo header
    // seldom keeps the image data's place) goes through a bounded block instead.
    const qint64 page = pageSize();
    const bool samePlaceInPage = out >= 0 && in % page == qint64(out) % page;
    // The kernel copies through the page cache, which gives the new file large pages only where
    // each copy starts on a 64 KiB boundary of it: a long run that starts elsewhere (the media
    // data after a rebuilt moov) first copies up to the next one, and the rest takes about a
    // third less time.
    qint64 step = copyBlock * 64;
    constexpr qint64 largePage = 64 * 1024;
    if (left > 16 * largePage && out > 0 && out % largePage != 0)
        step = largePage - out % largePage;
    while (left > 0) {
        if (kernelCopy && samePlaceInPage) {
            const ssize_t n = ::copy_file_range(sourceFd, &in, m_fd, nullptr, size_t(std::min(left, step)), 0);
            step = copyBlock * 64;
            if (n > 0) {
                left -= n;
                continue;
            }
            if (n == 0) {
                kernelCopy = false; // the end of the source, or a file system that copies nothing
                continue;
            }
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF
                || errno == EPERM || errno == ETXTBSY) {
                kernelCopy = false; // file systems or kernels that cannot: copy through a block
                continue;
            }
            return failWrite(errno);
        }
        char *block = copyBuffer();
        const ssize_t n = ::pread(sourceFd, block, size_t(std::min(left, copyBlock)), in);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("cannot read the source of %1: %2").arg(m_path, systemError(errno)));
            return false;
        }
        if (n == 0)
            break;
        if (!writeAllTo(m_fd, block, n))
            return failWrite(errno);
        in += n;
        left -= n;
    }
    if (left > 0) {
        fail(QStringLiteral("the source of %1 ended %2 bytes early").arg(m_path).arg(left));
        return false;
    }
    m_written += length;
    return true;
}

bool AtomicFile::copyFrom(const QString &sourcePath, qint64 offset, qint64 length)
{
    if (m_state == State::Keeping)
        return true;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
    const int fd = ::open(nativePath(sourcePath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fail(QStringLiteral("cannot read %1: %2").arg(sourcePath, systemError(errno)));
        return false;
    }
    const bool copied = copyFrom(fd, offset, length);
    ::close(fd);
    return copied;
}

bool AtomicFile::flush()
{
    if (m_state == State::Keeping)
        return true;
    return m_state == State::Writing && flushBuffer();
}

QString AtomicFile::temporaryPath() const
{
    return m_tempName.isEmpty() ? QString() : decodeNativePath(m_tempName);
}

FileResult AtomicFile::commit()
{
    switch (m_state) {
    case State::Keeping:
        m_state = State::Done;
        return FileResult::kept();
    case State::Failed:
        return FileResult::failure(m_error);
    case State::Closed:
    case State::Done:
        return FileResult::failure(QStringLiteral("not open"));
    case State::Writing:
        break;
    }

    if (!flushBuffer())
        return FileResult::failure(m_error);
    // A library that wrote by name may have put a new file of its own under the temporary name
    // (id3lib does, for a tag that grew): that file is the one to finish.
    struct stat mine{}, named{};
    if (::fstat(m_fd, &mine) == 0 && ::lstat(m_tempName.constData(), &named) == 0
        && (mine.st_ino != named.st_ino || mine.st_dev != named.st_dev)) {
        const int fd = ::open(m_tempName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 || !S_ISREG(named.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            return fail(QStringLiteral("cannot write %1: the new file went missing").arg(m_path));
        }
        ::close(m_fd);
        m_fd = fd;
    }
    const mode_t mode = m_mode >= 0 ? mode_t(m_mode) : mode_t(0666 & ~creationMask());
    if (::fchmod(m_fd, mode) != 0)
        return fail(QStringLiteral("cannot set the permissions of %1: %2").arg(m_path, systemError(errno)));
    if (m_options.syncToDisk && ::fsync(m_fd) != 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(m_path, systemError(errno)));
    // A second descriptor keeps the new file's lock until it has its name: another process's
    // cleaning run (one started later, to which this file looks left over) skips a locked file.
    const int lockHolder = ::dup(m_fd);
    const auto release = qScopeGuard([lockHolder] {
        if (lockHolder >= 0)
            ::close(lockHolder);
    });
    // close() reports what a delayed write-back could not store (NFS, quotas); it is final
    // whatever it answers, so the descriptor is gone either way.
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0 && errno != EINTR)
        return fail(QStringLiteral("cannot write %1: %2").arg(m_path, systemError(errno)));

    if (currentOutputCheck) {
        if (const QString why = currentOutputCheck(decodeNativePath(m_tempName), m_path); !why.isEmpty())
            return fail(why);
    }
    const QByteArray target = nativePath(m_path);
    killPointBeforeRename(target);
    if (m_options.replaceExisting) {
        // rename(2) replaces whatever is at the name (a link too, not its target) in one step:
        // readers see the old file or the new one.
        if (::rename(m_tempName.constData(), target.constData()) != 0)
            return fail(QStringLiteral("cannot move the new file to %1: %2").arg(m_path, systemError(errno)));
    } else if (!renameNoReplace(m_tempName, target)) {
        const int error = errno;
        if (error == EEXIST) {
            abort();
            m_state = State::Done;
            return FileResult::kept();
        }
        return fail(QStringLiteral("cannot move the new file to %1: %2").arg(m_path, systemError(error)));
    }
    if (m_options.syncToDisk) {
        const qsizetype slash = target.lastIndexOf('/');
        syncFolder(slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash));
    }
    m_tempName.clear();
    m_state = State::Done;
    return FileResult::success();
}

// Can run repeatedly, since the descriptor and name are reset once released. Failed and Done stay
// as they are, and the error text and byte count are kept.
void AtomicFile::abort()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.isEmpty()) {
        ::unlink(m_tempName.constData());
        m_tempName.clear();
    }
    m_buffer.clear();
    if (m_state == State::Writing || m_state == State::Keeping)
        m_state = State::Closed;
}

FileResult AtomicFile::writeWhole(const QString &path, const QByteArray &bytes, const WriteOptions &options)
{
    AtomicFile file(path, options);
    const FileResult opened = file.open();
    // A kept target returns here too, as its result does not count as written.
    if (!opened.written())
        return opened;
    if (!file.write(bytes))
        return FileResult::failure(file.m_error);
    return file.commit();
}

FileResult AtomicFile::copy(const QString &source, const QString &target, WriteOptions options)
{
    // Setting the source lets open() refuse a copy onto itself, unless the options allow it.
    options.sourcePath = source;
    const int fd = ::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FileResult::failure(QStringLiteral("cannot read %1: %2").arg(source, systemError(errno)));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileResult::failure(QStringLiteral("%1 is not a regular file").arg(source));
    }
    AtomicFile out(target, options);
    FileResult result = out.open();
    if (result.written()) {
        // The length is the size seen at fstat, so bytes appended to the source later are left
        // out.
        result = out.copyFrom(fd, 0, st.st_size) ? out.commit() : FileResult::failure(out.m_error);
    }
    ::close(fd);
    return result;
}

} // namespace files
