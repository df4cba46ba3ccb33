#pragma once

#include "ui/map/MapProjection.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

namespace mapview {

// Fetches slippy-map tiles for the map views: only the tiles some view currently shows, a few
// at a time, through a disk cache, and only images that decode are handed out.
class MapTileLoader : public QObject
{
    Q_OBJECT

public:
    explicit MapTileLoader(QObject *parent = nullptr);
    ~MapTileLoader() override;

    // The one loader the application's map views share (one cache, one request limit).
    static MapTileLoader *shared();

    static QString defaultUrlTemplate();
    // The "mapTileUrl" setting, or the default when it is missing or unusable.
    static QString urlTemplateFromSettings();
    static bool isUsableUrlTemplate(const QString &urlTemplate);
    static QByteArray userAgent();

    // False (and nothing changes) for a template that is not http(s) with {z}, {x} and {y}.
    bool setUrlTemplate(const QString &urlTemplate);
    QString urlTemplate() const { return m_urlTemplate; }
    QString tileUrl(const TileKey &key) const;

    void setCacheDirectory(const QString &directory);
    QString cacheDirectory() const;

    void setMaxConcurrentRequests(int count);
    int maxConcurrentRequests() const { return m_maxConcurrent; }
    int requestsInFlight() const { return int(m_inFlight.size()); }

    // A decoded tile, or a null image when it is not (yet) at hand.
    QImage tile(const TileKey &key) const;
    bool hasFailed(const TileKey &key) const;

    // The tiles a view shows, most important first; replaces that view's earlier list.
    void setWanted(const QObject *owner, const QList<TileKey> &tiles);

signals:
    void tileReady(const mapview::TileKey &key);
    void tileFailed(const mapview::TileKey &key);

private:
    void pump();
    void finished(QNetworkReply *reply, const TileKey &key);

    QNetworkAccessManager *m_network;
    QNetworkDiskCache *m_diskCache;
    QString m_urlTemplate;
    int m_maxConcurrent = 2;
    QHash<const QObject *, QList<TileKey>> m_wanted;
    QHash<TileKey, QNetworkReply *> m_inFlight;
    mutable QCache<TileKey, QImage> m_images;
    QHash<TileKey, qint64> m_failedAt;
    QElapsedTimer m_clock;
};

} // namespace mapview
