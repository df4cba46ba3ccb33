/*
 * Runs each import on a thread of its own and passes its callbacks on as signals. MediaImporter
 * starts a MediaImportThread for each non-empty list, relays its signals and keeps it in m_threads
 * until it finishes. Both destructors cancel before they wait, so no job goes on using the
 * catalogue reference after them.
 */
#include "media/MediaImportThread.h"

namespace media {

MediaImportThread::MediaImportThread(Catalogue &catalogue, QStringList paths, std::shared_ptr<const VideoReader> video,
                                     ImportOptions options, QObject *parent)
    : QThread(parent), m_paths(std::move(paths)), m_job(catalogue, std::move(video), options)
{
    // Queued signals copy their arguments through the meta-type system, so the type is registered
    // before any is emitted.
    qRegisterMetaType<media::ImportResult>();
    m_job.onRefresh = [this] { emit refreshRequested(); };
    m_job.onProgress = [this](int filesRead) { emit progressChanged(filesRead); };
}

MediaImportThread::~MediaImportThread()
{
    m_job.cancel();
    wait();
}

void MediaImportThread::run()
{
    m_result = m_job.run(m_paths);
    emit importFinished(m_result);
}

MediaImporter::MediaImporter(Catalogue &catalogue, std::shared_ptr<const VideoReader> video, ImportOptions options,
                             QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_video(std::move(video)), m_options(options)
{
}

MediaImporter::~MediaImporter()
{
    // Cancelling all of them first lets the imports wind down together instead of one after
    // another.
    cancelAll();
    qDeleteAll(m_threads); // each waits for its thread
}

void MediaImporter::importMediaItemsThreader(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    auto *thread = new MediaImportThread(m_catalogue, paths, m_video, m_options);
    connect(thread, &MediaImportThread::refreshRequested, this, &MediaImporter::refreshRequested);
    connect(thread, &MediaImportThread::progressChanged, this, &MediaImporter::progressChanged);
    connect(thread, &MediaImportThread::importFinished, this, &MediaImporter::importFinished);
    // finished() is queued to this object's thread; by then run() has returned.
    connect(thread, &QThread::finished, this, [this, thread] {
        // Taken off the list first, so that the destructor does not delete the same thread again.
        m_threads.removeOne(thread);
        thread->deleteLater();
    });
    m_threads.append(thread);
    thread->start();
}

void MediaImporter::cancelAll()
{
    for (MediaImportThread *thread : std::as_const(m_threads))
        thread->cancel();
}

} // namespace media
