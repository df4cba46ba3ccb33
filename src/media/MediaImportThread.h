#pragma once

#include "media/MediaImportJob.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>

namespace media {

// One import command (importMediaItemsThreader) on its own thread. The thread appends the items
// to the catalogue under its lock; the window learns of them through refreshRequested, which
// reaches receivers on other threads queued, so the table takes its copy of the catalogue on
// the main thread while the import goes on.
class MediaImportThread : public QThread
{
    Q_OBJECT
public:
    MediaImportThread(Catalogue &catalogue, QStringList paths,
                      std::shared_ptr<const VideoReader> video = defaultVideoReader(), ImportOptions options = {},
                      QObject *parent = nullptr);
    // Cancels and waits: the thread never outlives the object that owns the catalogue reference.
    ~MediaImportThread() override;

    void cancel() { m_job.cancel(); }
    bool isCancelled() const { return m_job.isCancelled(); }
    int filesRead() const { return m_job.filesRead(); }
    // Valid once finished() has been emitted.
    ImportResult result() const { return m_result; }

signals:
    void refreshRequested();
    void progressChanged(int filesRead);
    void importFinished(const media::ImportResult &result);

protected:
    void run() override;

private:
    QStringList m_paths;
    MediaImportJob m_job;
    ImportResult m_result;
};

// The controller's import command: each call starts one import thread and returns at once.
// Imports running side by side append under the catalogue's lock, never at the same time.
class MediaImporter : public QObject
{
    Q_OBJECT
public:
    explicit MediaImporter(Catalogue &catalogue, std::shared_ptr<const VideoReader> video = defaultVideoReader(),
                           ImportOptions options = {}, QObject *parent = nullptr);
    ~MediaImporter() override; // cancels every running import and waits for it

    // An empty list ends at once (no thread, no refresh).
    void importMediaItemsThreader(const QStringList &paths);
    void cancelAll();
    int runningImports() const { return int(m_threads.size()); }
    void setVideoReader(std::shared_ptr<const VideoReader> video) { m_video = std::move(video); }

signals:
    void refreshRequested();                 // coalesced by each import (ImportOptions)
    void progressChanged(int filesRead);     // of the import that reported last
    void importFinished(const media::ImportResult &result);

private:
    Catalogue &m_catalogue;
    std::shared_ptr<const VideoReader> m_video;
    ImportOptions m_options;
    QList<MediaImportThread *> m_threads;
};

} // namespace media

Q_DECLARE_METATYPE(media::ImportResult)
