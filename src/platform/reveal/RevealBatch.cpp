/*
 * Gathers reveal requests and passes them to the target on flush, files ahead of folders.
 * Normalized absolute paths serve only for comparing; the target receives the paths as the callers
 * wrote them. The destructor flushes as well, so the target must outlive the batch.
 */
#include "platform/reveal/RevealBatch.h"

#include <QDir>
#include <QFileInfo>

namespace reveal {

namespace {

QString folderKey(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

RevealBatch::RevealBatch(Revealer &target)
    : m_target(target)
{
}

RevealBatch::~RevealBatch()
{
    flush();
}

void RevealBatch::revealFile(const QString &path)
{
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (m_seenFiles.contains(key))
        return;
    m_seenFiles.insert(key);
    m_files.append(path);
}

void RevealBatch::revealFileInFolder(const QString &path, const QString &)
{
    revealFile(path);
}

void RevealBatch::revealFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        revealFile(path);
}

void RevealBatch::revealFolder(const QString &folder)
{
    m_folders.append(folder);
}

void RevealBatch::flush()
{
    // After /a/1.jpg this holds /a, so a request for the folder "/a/" is skipped below.
    QSet<QString> shown;
    for (const QString &file : std::as_const(m_files))
        shown.insert(QFileInfo(folderKey(file)).path());
    // The members are emptied before the target is called, so a reveal added during those calls
    // waits for the next flush.
    const QStringList files = std::exchange(m_files, {});
    const QStringList folders = std::exchange(m_folders, {});
    m_seenFiles.clear();

    if (!files.isEmpty())
        m_target.revealFiles(files);
    for (const QString &folder : folders) {
        const QString key = folderKey(folder);
        if (shown.contains(key))
            continue;
        shown.insert(key);
        m_target.revealFolder(folder);
    }
}

} // namespace reveal
