/*
 * Keeps a list of wanted tiles per view and works through the lists with a limited number of
 * parallel downloads. setWanted stores a list and calls pump, which starts requests; finished
 * decodes each answer, stores the image or the time of failure, emits the matching signal and
 * calls pump again to use the free slot. The tables for running requests, decoded images and
 * failures share the tile key, so a tile wanted by two views is fetched once. No timer drives
 * retries: a failed tile is asked for again when some later pump finds its waiting time over.
 */
#include "ui/map/MapTileLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace mapview {

namespace {

constexpr qint64 kMaxTileBytes = 2 * 1024 * 1024;
constexpr int kMaxTileSide = 1024;
constexpr qint64 kRetryAfterMs = 60 * 1000;
constexpr int kTransferTimeoutMs = 20 * 1000;

// Decodes untrusted bytes into a tile-sized image; a null image when they are not one.
QImage decodeTile(const QByteArray &bytes)
{
    // The size is asked for before read(), so an oversized picture is refused without decoding its
    // pixels. Square images from 64 to 1024 pixels a side pass; one of 512 is scaled down to 256,
    // so callers get a single size and format.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.width() > kMaxTileSide || size.height() > kMaxTileSide
        || size.width() < kTileSize / 4 || size.width() != size.height())
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() != kTileSize)
        image = image.scaled(kTileSize, kTileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The memory cache counts each image as 1, so it holds 192 tiles; at 256 * 256 pixels of 4 bytes
// that is about 48 MiB. The clock must run before the first failure is recorded, because hasFailed
// compares its readings.
MapTileLoader::MapTileLoader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_diskCache(new QNetworkDiskCache(this))
    , m_urlTemplate(urlTemplateFromSettings())
    , m_images(192)
{
    m_clock.start();
    m_diskCache->setMaximumCacheSize(64 * 1024 * 1024);
    setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/maptiles"));
    m_network->setCache(m_diskCache);
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

MapTileLoader::~MapTileLoader()
{
    // abort() emits finished at once, so the reply is disconnected first; otherwise finished()
    // would run on a loader that is being destroyed and change m_inFlight during the loop.
    for (QNetworkReply *reply : std::as_const(m_inFlight)) {
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
    }
}

MapTileLoader *MapTileLoader::shared()
{
    static MapTileLoader *loader = new MapTileLoader(QCoreApplication::instance());
    return loader;
}

QString MapTileLoader::defaultUrlTemplate()
{
    return QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
}

QString MapTileLoader::urlTemplateFromSettings()
{
    const QString configured = QSettings().value(QStringLiteral("mapTileUrl")).toString();
    if (configured.isEmpty())
        return defaultUrlTemplate();
    if (!isUsableUrlTemplate(configured)) {
        qWarning("mapTileUrl is not an http(s) address with {z}, {x} and {y}; using the default tile server");
        return defaultUrlTemplate();
    }
    return configured;
}

bool MapTileLoader::isUsableUrlTemplate(const QString &urlTemplate)
{
    if (!urlTemplate.contains(QLatin1String("{z}")) || !urlTemplate.contains(QLatin1String("{x}"))
        || !urlTemplate.contains(QLatin1String("{y}")))
        return false;
    // Zeros take the place of the placeholders so that the strict parser judges an address of the
    // kind tileUrl later builds.
    QString sample = urlTemplate;
    sample.replace(QLatin1String("{z}"), QLatin1String("0"))
        .replace(QLatin1String("{x}"), QLatin1String("0"))
        .replace(QLatin1String("{y}"), QLatin1String("0"));
    const QUrl url(sample, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
           && !url.host().isEmpty();
}

QByteArray MapTileLoader::userAgent()
{
    return QByteArrayLiteral("Lumetag/" LUMETAG_VERSION);
}

bool MapTileLoader::setUrlTemplate(const QString &urlTemplate)
{
    if (!isUsableUrlTemplate(urlTemplate))
        return false;
    if (urlTemplate == m_urlTemplate)
        return true;
    m_urlTemplate = urlTemplate;
    // Replies are cut off before the abort so that finished() neither edits m_inFlight during this
    // loop nor records failures for the old server. Since finished() will not run for them,
    // deleteLater has to be called here.
    for (QNetworkReply *reply : std::as_const(m_inFlight)) {
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    // All three tables describe tiles of the previous address. They have to be empty before
    // pump(), which skips keys it finds in them.
    m_inFlight.clear();
    m_images.clear();
    m_failedAt.clear();
    pump();
    return true;
}

QString MapTileLoader::tileUrl(const TileKey &key) const
{
    QString url = m_urlTemplate;
    url.replace(QLatin1String("{z}"), QString::number(key.z))
        .replace(QLatin1String("{x}"), QString::number(key.x))
        .replace(QLatin1String("{y}"), QString::number(key.y));
    return url;
}

void MapTileLoader::setCacheDirectory(const QString &directory)
{
    QDir().mkpath(directory);
    m_diskCache->setCacheDirectory(directory);
}

QString MapTileLoader::cacheDirectory() const
{
    return m_diskCache->cacheDirectory();
}

void MapTileLoader::setMaxConcurrentRequests(int count)
{
    // A limit of zero would stop loading altogether. Lowering the limit aborts nothing; pump just
    // starts no request until enough running ones have ended.
    m_maxConcurrent = std::max(1, count);
    pump();
}

QImage MapTileLoader::tile(const TileKey &key) const
{
    // The lookup also marks the tile as recently used, so tiles being painted are evicted last.
    // The returned QImage shares its pixels and stays valid after an eviction.
    const QImage *image = m_images.object(key);
    return image ? *image : QImage();
}

bool MapTileLoader::hasFailed(const TileKey &key) const
{
    const auto it = m_failedAt.constFind(key);
    // A failure recorded at 5000 ms counts until the clock reaches 65000 ms; from then on pump may
    // ask for the tile again.
    return it != m_failedAt.cend() && m_clock.elapsed() - it.value() < kRetryAfterMs;
}

// The owner pointer serves as a hash key and is not dereferenced. An owner has to pass an empty
// list before it goes away, or its tiles stay wanted.
void MapTileLoader::setWanted(const QObject *owner, const QList<TileKey> &tiles)
{
    if (tiles.isEmpty())
        m_wanted.remove(owner);
    else
        m_wanted.insert(owner, tiles);
    // Requests already under way are left to finish: an aborted one may still occupy the
    // server, and the request limit is there for the server's sake.
    pump();
}

void MapTileLoader::pump()
{
    // Order is kept within one view's list, but the order among views is that of the hash.
    // Returning at the limit loses nothing, as finished() calls pump again and the scan starts
    // over.
    for (const QList<TileKey> &tiles : std::as_const(m_wanted)) {
        for (const TileKey &key : tiles) {
            if (m_inFlight.size() >= m_maxConcurrent)
                return;
            if (m_inFlight.contains(key) || m_images.contains(key) || hasFailed(key))
                continue;
            QNetworkRequest request{QUrl(tileUrl(key))};
            request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
            request.setTransferTimeout(kTransferTimeoutMs);
            QNetworkReply *reply = m_network->get(request);
            m_inFlight.insert(key, reply);
            // The size check runs during the download, so an endless answer is stopped early. The
            // abort arrives in finished() as an error and is treated like any other failure.
            connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
                if (received > kMaxTileBytes)
                    reply->abort();
            });
            connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
        }
    }
}

void MapTileLoader::finished(QNetworkReply *reply, const TileKey &key)
{
    reply->deleteLater();
    // A reply that is no longer the registered one for its key is ignored; for a missing key
    // value() gives a null pointer, which differs from reply too. Deletion is scheduled above so
    // that this early return does not leak.
    if (m_inFlight.value(key) != reply)
        return;
    m_inFlight.remove(key);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        // Reading one byte more than allowed tells a body of exactly the maximum size from one
        // that is too long, without loading the rest.
        const QByteArray bytes = reply->read(kMaxTileBytes + 1);
        if (bytes.size() <= kMaxTileBytes)
            image = decodeTile(bytes);
    }
    if (image.isNull()) {
        // A cached answer that does not decode must not be served again.
        m_diskCache->remove(reply->url());
        m_failedAt.insert(key, m_clock.elapsed());
        emit tileFailed(key);
    } else {
        m_failedAt.remove(key);
        m_images.insert(key, new QImage(std::move(image)));
        emit tileReady(key);
    }
    // Runs after the tile was stored or marked as failed; otherwise pump would find the key in no
    // table and request it again straight away.
    pump();
}

} // namespace mapview
