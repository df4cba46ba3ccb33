/*
 * Decodes thumbnails on a thread pool and hands them out on the owner's thread. thumbnail() marks
 * a path pending and starts a job, and the job queues its image back to deliver(), which caches it
 * or marks the path failed. The sets and the cache are thus not touched by the jobs.
 */
#include "ui/ThumbnailCache.h"
#include "platform/imageio/ViewPicture.h"

#include <QImage>
#include <QMetaObject>
#include <QPointer>

ThumbnailCache::ThumbnailCache(int side, QObject *parent)
    : QObject(parent)
    , m_side(side)
    , m_cache(4000)
{
    // Leave a core for the interface; decoding is I/O- and CPU-bound.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
}

ThumbnailCache::~ThumbnailCache()
{
    // Queued jobs are dropped and running ones awaited while the object is still whole, since they
    // post to it.
    m_pool.clear();
    m_pool.waitForDone();
}

QPixmap ThumbnailCache::thumbnail(const QString &path)
{
    if (QPixmap *cached = m_cache.object(path))
        return *cached;
    if (path.isEmpty() || m_failed.contains(path) || m_pending.contains(path))
        return {};
    m_pending.insert(path);
    const int side = m_side;
    QPointer<ThumbnailCache> self(this);
    m_pool.start([self, path, side] {
        const QImage image = imageio::thumbnailPicture(path, side);
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(), [self, path, image] {
                if (self)
                    self->deliver(path, image);
            },
            Qt::QueuedConnection);
    });
    return {};
}

void ThumbnailCache::deliver(const QString &path, const QImage &image)
{
    m_pending.remove(path);
    if (image.isNull()) {
        m_failed.insert(path);
        return;
    }
    // The cache owns the pixmap. Each costs 1, so 4000 fit; an evicted one is decoded again when
    // asked for.
    m_cache.insert(path, new QPixmap(QPixmap::fromImage(image)));
    emit thumbnailReady(path);
}

void ThumbnailCache::clear()
{
    m_cache.clear();
    m_failed.clear();
}

void ThumbnailCache::waitForDecodes() { m_pool.waitForDone(); }
