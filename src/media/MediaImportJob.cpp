/*
 * Imports media files into the catalogue, reading several at once but adding them in the order the
 * path walk gives them. run() submits each path to OrderedReaders, whose threads call
 * readMediaFile(), and takes finished files from the front. Appending to the catalogue and calling
 * the callbacks happen in run()'s own lambdas, not in the reading threads. A limit on pending
 * files holds the walk back when reading is slower.
 */
#include "media/MediaImportJob.h"

#include "media/MediaFileStep.h"
#include "media/MediaScan.h"

#include <QElapsedTimer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

namespace {

// A few reading threads that finish files in any order while the import takes them in the order
// given. Plain std threads and locks, so that the hand-over of each item is visible to the
// thread sanitizer.
class OrderedReaders
{
public:
    // The threads start in the body, when every member they use has been constructed. The video
    // reader is held by reference and must outlive this object.
    OrderedReaders(int threads, const VideoReader &video) : m_video(video)
    {
        for (int i = 0; i < threads; ++i)
            m_workers.emplace_back([this] { work(); });
    }

    // Workers leave only when the queue is empty, so joining also waits until files already
    // submitted have been read. The flag is set under the lock, or a worker about to sleep could
    // miss the wake-up.
    ~OrderedReaders()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_workers)
            t.join();
    }

    // The slot enters both lists under one lock: m_queue holds it until a worker claims it,
    // m_order until takeFront() hands it over.
    void submit(const QString &path, ImportOrigin origin)
    {
        auto slot = std::make_shared<Slot>(Slot{path, origin, nullptr, {}, false});
        {
            std::lock_guard lock(m_mutex);
            m_order.push_back(slot);
            m_queue.push_back(slot);
        }
        m_wake.notify_one();
    }

    std::size_t pending() const
    {
        std::lock_guard lock(m_mutex);
        return m_order.size();
    }

    struct Finished
    {
        QString path;
        ImportOrigin origin;
        IKImageItemPtr item;
        QString refusal;
    };

    // Waits for the oldest file submitted.
    Finished takeFront()
    {
        // Needs at least one pending file, since front() of an empty deque is undefined; run()
        // checks pending() before each call.
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping, so a file finished earlier, while it was not
        // yet the oldest, is taken without a notification.
        m_done.wait(lock, [this] { return m_order.front()->done; });
        const std::shared_ptr<Slot> slot = m_order.front();
        m_order.pop_front();
        return {slot->path, slot->origin, std::move(slot->item), std::move(slot->refusal)};
    }

private:
    struct Slot
    {
        QString path;
        ImportOrigin origin;
        IKImageItemPtr item;
        QString refusal;
        bool done;
    };

    void work()
    {
        for (;;) {
            std::shared_ptr<Slot> slot;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                slot = m_queue.front();
                m_queue.pop_front();
            }
            // The lock is released here, so reads run side by side; only claiming a slot and
            // storing its result are serialised.
            QString refusal;
            IKImageItemPtr item;
            // An exception leaving this thread would end the program; it ends this file only.
            try {
                files::Result<IKImageItemPtr> read = readMediaFile(slot->path, slot->origin, m_video);
                refusal = read.error();
                item = std::move(read).value_or(nullptr);
            } catch (const std::exception &e) {
                refusal = QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(e.what()));
            } catch (...) {
                refusal = QStringLiteral("cannot be read");
            }
            bool oldest = false;
            {
                std::lock_guard lock(m_mutex);
                slot->item = std::move(item);
                slot->refusal = std::move(refusal);
                slot->done = true;
                // m_order cannot be empty here: takeFront() removes a slot only once it is done,
                // and this one became done under this same lock.
                oldest = m_order.front() == slot;
            }
            // Only the import thread waits, and only for the oldest file: waking it for any
            // other would cost a switch to find it still waiting.
            if (oldest)
                m_done.notify_one();
        }
    }

    const VideoReader &m_video;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<std::shared_ptr<Slot>> m_queue, m_order;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace

// A null reader is replaced by the default one, because run() dereferences m_video.
MediaImportJob::MediaImportJob(Catalogue &catalogue, std::shared_ptr<const VideoReader> video, ImportOptions options)
    : m_catalogue(catalogue), m_video(video ? std::move(video) : defaultVideoReader()), m_options(options)
{
}

ImportResult MediaImportJob::run(const QStringList &paths)
{
    ImportResult result;
    if (paths.isEmpty())
        return result;

    // At least one thread is needed, or takeFront() would wait forever.
    const int threads = m_options.readThreads > 0 ? m_options.readThreads : qMax(1, QThread::idealThreadCount());
    OrderedReaders readers(threads, *m_video);
    // Enough files ahead to keep every reader busy while the next in order is finished.
    const std::size_t window = std::size_t(threads) * 4;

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
        // Taken even after a cancel, so that the pending count falls and the loops calling this
        // come to an end; the file is then dropped without being added or counted.
        const OrderedReaders::Finished f = readers.takeFront();
        if (isCancelled())
            return;
        if (f.item) {
            m_catalogue.append(f.item);
            ++result.itemsAdded;
        }
        // Counts refused files and files without an item too. Relaxed order is enough for a number
        // that publishes no other data.
        m_filesRead.store(++result.filesRead, std::memory_order_relaxed);
        unrefreshed = true;
        if (!f.refusal.isEmpty()) {
            result.refused.append({f.path, f.refusal});
            if (onFileRefused)
                onFileRefused(f.path, f.origin, f.refusal);
        }
        if (onFileRead)
            onFileRead(f.path, f.origin, f.item);
        if (onProgress)
            onProgress(result.filesRead);
        // The timer is invalid until the first refresh, so the first file shows at once and later
        // ones at most once per interval.
        if (!sinceRefresh.isValid() || sinceRefresh.elapsed() >= m_options.refreshInterval.count())
            refresh();
    };

    walkMediaPaths(paths, [&](const QString &path, ImportOrigin origin) {
        if (isCancelled())
            return false;
        readers.submit(path, origin);
        // With 8 threads the window is 32: the 32nd pending file makes the walk wait for the
        // oldest, which bounds the finished items held in memory.
        while (readers.pending() >= window)
            finishFront();
        return !isCancelled();
    });
    while (readers.pending() > 0)
        finishFront();

    result.cancelled = isCancelled();
    // Covers files finished since the last timed refresh, also when the import was cancelled after
    // them.
    if (unrefreshed)
        refresh();
    return result;
}

} // namespace media
