/*
 * Decodes on a thread pool and hands each result back through the event loop. A request is
 * answered from the cache, or the path is marked pending and a job is queued; deliver then stores
 * the picture or records the failure. Workers touch neither the cache nor the path sets, which
 * have no lock, so callers must stay on this object's thread.
 */
#include "ui/ThumbnailCache.h"
#include "platform/files/RegularFile.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>

namespace {

QImage decodeThumbnail(const QString &path, int side)
{
    QFile file; // a named pipe or a device would hang or exhaust the decoder
    if (!files::openRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Reading at twice the target leaves detail for the smooth scaling below: with side 72, a 4000
    // by 3000 photo is read at 144 by 108 and ends at 72 by 54.
    if (full.isValid() && (full.width() > side || full.height() > side))
        reader.setScaledSize(full.scaled(side * 2, side * 2, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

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
    // Queued jobs are dropped first, so the wait covers just the decodes already running.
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
        const QImage image = decodeThumbnail(path, side);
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
    // Pixmaps belong to the GUI thread, hence the conversion here. The cache owns the copy and
    // counts each as 1, so beyond 4000 old ones are evicted and decoded again on request.
    m_cache.insert(path, new QPixmap(QPixmap::fromImage(image)));
    emit thumbnailReady(path);
}

void ThumbnailCache::clear()
{
    // Pending marks stay: a job still under way delivers afterwards and refills the cache.
    m_cache.clear();
    m_failed.clear();
}

void ThumbnailCache::waitForDecodes() { m_pool.waitForDone(); }
