#pragma once

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>

// Photo thumbnails decoded off the main thread, so that a folder of thousands of photos opens at
// once and fills in as the pictures arrive (imageio::thumbnailPicture decodes them, HEIC and AVIF
// included); results are kept in a small cache keyed by path.
class ThumbnailCache : public QObject
{
    Q_OBJECT
public:
    explicit ThumbnailCache(int side = 72, QObject *parent = nullptr);
    ~ThumbnailCache() override;

    // The thumbnail when it is ready; otherwise a load is scheduled (once) and a null pixmap is
    // answered. A file that cannot be decoded stays null and is not tried again.
    QPixmap thumbnail(const QString &path);
    bool hasFailed(const QString &path) const { return m_failed.contains(path); }
    void clear();
    // Waits until every scheduled decode has finished (its result is delivered by the event loop).
    void waitForDecodes();

signals:
    void thumbnailReady(const QString &path);

private:
    void deliver(const QString &path, const QImage &image);

    int m_side;
    QThreadPool m_pool;
    QCache<QString, QPixmap> m_cache;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
};
