#pragma once

#include "platform/files/FileResult.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QSaveFile;
class QTemporaryFile;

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
    // true: commit waits until the content is on the disk (QSaveFile). false: the content is still
    // renamed into place whole, so a failure never leaves a partial file, but the commit does not
    // wait for the disk — as cp and other batch tools do; a walk over hundreds of photos would
    // otherwise spend most of its time waiting for each file to be flushed.
    bool syncToDisk = true;
};

// Writes a file whole or not at all: the content goes to a private temporary file in the target
// folder and is renamed into place on commit. On any failure, or when the writer is dropped or
// aborted before commit, nothing new is at the path and a file already there is untouched.
// The target folder must exist; it is not created.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &path, const WriteOptions &options = {});
    ~AtomicFile(); // aborts unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Failed, or KeptExisting when not replacing and a file is at the path (then write() does
    // nothing and commit() answers KeptExisting), or Written meaning "ready to write".
    FileResult open();
    bool write(const QByteArray &chunk);
    FileResult commit();
    void abort();

    static FileResult writeWhole(const QString &path, const QByteArray &bytes, const WriteOptions &options = {});
    // Copies source to target (options.sourcePath is taken to be source). The copy has the
    // content only: its dates are those of the moment of writing.
    static FileResult copy(const QString &source, const QString &target, WriteOptions options = {});

private:
    FileResult fail(const QString &message);

    QString m_path;
    WriteOptions m_options;
    enum class State { Closed, Writing, Keeping, Failed, Done } m_state = State::Closed;
    QString m_error;
    std::unique_ptr<QSaveFile> m_save;      // replacing
    std::unique_ptr<QTemporaryFile> m_temp; // not replacing
};

// True when a and b both exist and are the same file (same path, a link, or another hard link).
bool isSameFile(const QString &a, const QString &b);

} // namespace files
