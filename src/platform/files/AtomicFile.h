#pragma once

#include "platform/files/FileResult.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace files {

struct WriteOptions
{
    // false: a file already at the target is kept as it is and the result is KeptExisting (the
    // check and the rename are one step: a file that appears meanwhile is kept too).
    bool replaceExisting = true;
    // The file the content comes from, when there is one. Writing onto it (the same path, or
    // another name of the same file) is refused unless allowWritingOntoSource is set.
    QString sourcePath;
    bool allowWritingOntoSource = false;
    // true: commit waits until the content (and the new name) is on the disk. false: the content
    // is still checked and renamed into place whole, so a failure never leaves a partial file,
    // but the commit does not wait for the disk — as cp and other batch tools do; a walk over
    // hundreds of photos would otherwise spend most of its time waiting for each file.
    bool syncToDisk = true;
};

// Writes a file whole or not at all: the content goes to a private temporary file in the target
// folder (created exclusively, named .lumetag-XXXXXXXX with the target's extension) and is renamed
// over the name on commit. Whatever is at the name — a file, a symbolic link — is replaced, never
// written through. Every write, the final close and (when asked) the flush to the disk are
// checked; a failure carries the system's reason. On any failure, or when the writer is dropped
// or aborted before commit, nothing new is at the path and what was there is untouched.
// The new file keeps the permissions of a regular file it replaces; otherwise it gets those of
// any new file of the user (the umask). The target folder must exist; it is not created.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &path, const WriteOptions &options = {});
    ~AtomicFile(); // aborts unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Failed, or KeptExisting when not replacing and something is at the path (then the writes do
    // nothing and commit() answers KeptExisting), or Written meaning "ready to write".
    FileResult open();
    bool write(const QByteArray &chunk);
    bool write(const char *data, qint64 size);
    // Appends length bytes of the open file sourceFd from offset, without holding them in memory
    // (the kernel copies where the file systems allow, otherwise bounded blocks). A source that
    // ends before offset + length fails the write.
    bool copyFrom(int sourceFd, qint64 offset, qint64 length);
    // Appends length bytes of the file at sourcePath from offset.
    bool copyFrom(const QString &sourcePath, qint64 offset, qint64 length);

    // Hands what write() holds back to the file (commit does it too).
    bool flush();
    // For a library that writes by name (FFmpeg, TagLib, id3lib): the temporary file, empty before
    // open; flush() first. What is under that name at commit is what is renamed into place.
    QString temporaryPath() const;
    qint64 bytesWritten() const { return m_written; }
    QString errorString() const { return m_error; }

    FileResult commit();
    void abort();

    static FileResult writeWhole(const QString &path, const QByteArray &bytes, const WriteOptions &options = {});
    // Copies source to target (options.sourcePath is taken to be source). The copy has the
    // content only: its dates are those of the moment of writing.
    static FileResult copy(const QString &source, const QString &target, WriteOptions options = {});

private:
    FileResult fail(const QString &message);
    bool failWrite(int error);
    bool flushBuffer();
    bool copyRun(int sourceFd, qint64 offset, qint64 length);

    QString m_path;
    WriteOptions m_options;
    enum class State { Closed, Writing, Keeping, Failed, Done } m_state = State::Closed;
    QString m_error;
    QByteArray m_tempName; // native bytes
    int m_fd = -1;
    int m_mode = -1; // permissions of the file being replaced; -1: the user's default
    QByteArray m_buffer;
    qint64 m_written = 0;
};

// A check of every file this thread commits while the scope lives, made on the complete new file
// just before it is renamed over target; a non-empty answer is the reason the commit fails (and
// nothing is replaced). The media writers use it to refuse an output whose streams or length
// differ from the source's, whichever library wrote it. Scopes nest; the innermost counts.
using OutputCheck = std::function<QString(const QString &newFile, const QString &target)>;
class OutputCheckScope
{
public:
    explicit OutputCheckScope(OutputCheck check);
    ~OutputCheckScope();
    OutputCheckScope(const OutputCheckScope &) = delete;
    OutputCheckScope &operator=(const OutputCheckScope &) = delete;

private:
    OutputCheck m_previous;
};

// True when a and b both exist and are the same file (same path, a link, or another hard link).
bool isSameFile(const QString &a, const QString &b);

} // namespace files
