#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// A new output gets the permissions any new file of the user gets; QTemporaryFile makes 0600.
mode_t creationMask()
{
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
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
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails just the same when the name is taken.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

bool isSameFile(const QString &a, const QString &b)
{
    struct stat sa{}, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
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

FileResult AtomicFile::fail(const QString &message)
{
    abort();
    m_state = State::Failed;
    m_error = message;
    return FileResult::failure(message);
}

FileResult AtomicFile::open()
{
    if (m_state != State::Closed)
        return fail(QStringLiteral("already opened"));
    if (m_path.isEmpty())
        return fail(QStringLiteral("no output path"));
    const QFileInfo target(m_path);
    if (target.isDir())
        return fail(QStringLiteral("a folder is in the way"));
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("the folder %1 does not exist").arg(target.absolutePath()));
    if (!m_options.sourcePath.isEmpty() && !m_options.allowWritingOntoSource
        && isSameFile(m_options.sourcePath, m_path))
        return fail(QStringLiteral("the output would replace its own source"));

    if (!m_options.replaceExisting || !m_options.syncToDisk) {
        if (!m_options.replaceExisting && (target.exists() || target.isSymLink())) {
            m_state = State::Keeping;
            return FileResult::kept();
        }
        m_temp = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                                  + QStringLiteral(".XXXXXX"));
        if (!m_temp->open())
            return fail(m_temp->errorString());
    } else {
        m_save = std::make_unique<QSaveFile>(m_path);
        if (!m_save->open(QIODevice::WriteOnly))
            return fail(m_save->errorString());
    }
    m_state = State::Writing;
    return FileResult::success();
}

bool AtomicFile::write(const QByteArray &chunk)
{
    if (m_state == State::Keeping)
        return true;
    if (m_state != State::Writing)
        return false;
    QFileDevice *device = m_save ? static_cast<QFileDevice *>(m_save.get()) : m_temp.get();
    if (device->write(chunk) != chunk.size()) {
        fail(device->errorString());
        return false;
    }
    return true;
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

    if (m_save) {
        if (!m_save->commit())
            return fail(m_save->errorString());
        m_save.reset();
        m_state = State::Done;
        return FileResult::success();
    }

    if (!m_temp->flush() || (m_options.syncToDisk && ::fsync(m_temp->handle()) != 0))
        return fail(m_temp->errorString());
    ::fchmod(m_temp->handle(), 0666 & ~creationMask());
    const QByteArray from = QFile::encodeName(m_temp->fileName());
    m_temp->close();
    if (m_options.replaceExisting) {
        // rename(2) replaces the target in one step: readers see the old file or the new one.
        if (::rename(from.constData(), QFile::encodeName(m_path).constData()) != 0)
            return fail(systemError(errno));
        m_temp->setAutoRemove(false);
        m_temp.reset();
        m_state = State::Done;
        return FileResult::success();
    }
    if (!renameNoReplace(from, QFile::encodeName(m_path))) {
        const int error = errno;
        if (error == EEXIST) {
            abort();
            m_state = State::Done;
            return FileResult::kept();
        }
        return fail(systemError(error));
    }
    m_temp->setAutoRemove(false);
    m_temp.reset();
    m_state = State::Done;
    return FileResult::success();
}

void AtomicFile::abort()
{
    if (m_save) {
        m_save->cancelWriting();
        m_save.reset(); // QSaveFile removes its temporary file when dropped uncommitted
    }
    m_temp.reset(); // auto-removes its file
    if (m_state == State::Writing || m_state == State::Keeping)
        m_state = State::Closed;
}

FileResult AtomicFile::writeWhole(const QString &path, const QByteArray &bytes, const WriteOptions &options)
{
    AtomicFile file(path, options);
    const FileResult opened = file.open();
    if (!opened.written())
        return opened;
    if (!file.write(bytes))
        return FileResult::failure(file.m_error);
    return file.commit();
}

FileResult AtomicFile::copy(const QString &source, const QString &target, WriteOptions options)
{
    options.sourcePath = source;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return FileResult::failure(in.errorString());
    AtomicFile out(target, options);
    const FileResult opened = out.open();
    if (!opened.written())
        return opened;
    constexpr qint64 chunkSize = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(chunkSize);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return FileResult::failure(in.errorString());
        if (!out.write(chunk))
            return FileResult::failure(out.m_error);
    }
    if (in.error() != QFileDevice::NoError)
        return FileResult::failure(in.errorString());
    return out.commit();
}

} // namespace files
