#include "media/MediaImportJob.h"

#include "media/MediaFileStep.h"
#include "media/MediaScan.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>

namespace media {

namespace {

struct Pending
{
    QString path;
    ImportOrigin origin;
    QFuture<IKImageItemPtr> item;
};

} // namespace

MediaImportJob::MediaImportJob(Catalogue &catalogue, std::shared_ptr<const VideoReader> video, ImportOptions options)
    : m_catalogue(catalogue), m_video(video ? std::move(video) : defaultVideoReader()), m_options(options)
{
}

ImportResult MediaImportJob::run(const QStringList &paths)
{
    ImportResult result;
    if (paths.isEmpty())
        return result;

    const int threads = m_options.readThreads > 0 ? m_options.readThreads : qMax(1, QThread::idealThreadCount());
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    // Enough files ahead to keep every reader busy while the next in order is finished.
    const std::size_t window = std::size_t(threads) * 4;
    std::deque<Pending> pending;

    QElapsedTimer sinceRefresh;
    bool unrefreshed = false;
    auto refresh = [&] {
        unrefreshed = false;
        ++result.refreshes;
        sinceRefresh.start();
        if (onRefresh)
            onRefresh();
    };

    auto finishFront = [&] {
        Pending p = std::move(pending.front());
        pending.pop_front();
        const IKImageItemPtr item = p.item.result();
        if (isCancelled())
            return;
        if (item) {
            m_catalogue.append(item);
            ++result.itemsAdded;
        }
        m_filesRead.store(++result.filesRead, std::memory_order_relaxed);
        unrefreshed = true;
        if (onFileRead)
            onFileRead(p.path, p.origin, item);
        if (onProgress)
            onProgress(result.filesRead);
        if (!sinceRefresh.isValid() || sinceRefresh.elapsed() >= m_options.refreshInterval.count())
            refresh();
    };

    const VideoReader &video = *m_video;
    walkMediaPaths(paths, [&](const QString &path, ImportOrigin origin) {
        if (isCancelled())
            return false;
        if (threads == 1) {
            pending.push_back({path, origin, QtFuture::makeReadyFuture(readMediaFile(path, origin, video))});
        } else {
            pending.push_back({path, origin, QtConcurrent::run(&pool, [path, origin, &video] {
                                   return readMediaFile(path, origin, video);
                               })});
        }
        while (pending.size() >= window || (threads == 1 && !pending.empty()))
            finishFront();
        return !isCancelled();
    });
    while (!pending.empty())
        finishFront();
    pool.waitForDone();

    result.cancelled = isCancelled();
    if (unrefreshed)
        refresh();
    return result;
}

} // namespace media
