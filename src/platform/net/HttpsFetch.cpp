/*
 * Downloads one HTTPS address into memory under a time limit and a size cap, and turns the outcome
 * into a FetchResult. start resets the state and sends the request; the reply's signals then fill
 * m_body or call fail. fail stores its reason in m_failure and aborts the reply, whose finished
 * signal leads to onFinished, so own limits and network errors are reported from the same place.
 * finish clears the running state and emits the result. fetchBlocking wraps this in a local event
 * loop.
 */
#include "platform/net/HttpsFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

namespace net {

namespace {

// port() is -1 when the address names none, so the port shows only when it was written out.
QString hostAndPort(const QUrl &url)
{
    return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

// Three significant digits: 15000 gives "15", 1500 gives "1.5".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

} // namespace

HttpsFetch::HttpsFetch(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        fail(FetchError::Timeout, QStringLiteral("no answer from %1 within %2 s").arg(hostAndPort(m_url), seconds(m_options.timeoutMs)));
    });
}

HttpsFetch::~HttpsFetch()
{
    // Detaches the reply first, so its abort cannot call back into an object being destroyed.
    drop();
}

// Ends the current fetch silently. The order matters: abort emits finished at once, so the reply
// is forgotten and disconnected before it, or onFinished would report a fetch nobody wants any
// more.
void HttpsFetch::drop()
{
    m_timer->stop();
    m_running = false;
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpsFetch::start(const QUrl &url, const FetchOptions &options)
{
    drop();
    m_url = url;
    m_options = options;
    m_body.clear();
    // A failure left from the previous fetch would make fail ignore new ones and onFinished report
    // the old one.
    m_failure = {};
    m_sslErrors.clear();
    m_running = true;

    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        // Reported from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this, url] {
            // If start ran again with another address in the meantime, m_url no longer matches and
            // this stale call does nothing.
            if (m_running && m_url == url)
                finish({{}, FetchError::NotHttps, QStringLiteral("not an HTTPS address: %1").arg(url.toDisplayString())});
        });
        return;
    }

    QNetworkRequest request(url);
    // A redirect may move to another HTTPS address, never down to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // setCaCertificates replaces the whole list, so the system's certificates have to be added
    // back beside the extra ones.
    if (!options.extraAuthorities.isEmpty())
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + options.extraAuthorities);
    request.setSslConfiguration(tls);

    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &HttpsFetch::onReadyRead);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpsFetch::onMetaData);
    connect(reply, &QNetworkReply::finished, this, &HttpsFetch::onFinished);
    // Only collects the texts for the message in onFinished. The errors are not ignored on the
    // reply, so the handshake still fails.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            m_sslErrors << error.errorString();
    });
    // Started once and not restarted when data arrives: the limit covers connecting, redirects and
    // the whole body.
    m_timer->start(options.timeoutMs);
}

// Refuses an oversized answer by its declared length, before the body is read. Without a usable
// Content-Length nothing happens here, and the count in onReadyRead enforces the cap.
void HttpsFetch::onMetaData()
{
    if (!m_reply)
        return;
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > m_options.maxBodyBytes)
        fail(FetchError::TooLarge, QStringLiteral("the answer is larger than %1 bytes").arg(m_options.maxBodyBytes));
}

void HttpsFetch::onReadyRead()
{
    if (!m_reply)
        return;
    // Read no more than one byte past the cap: that byte is enough to know it is over.
    m_body += m_reply->read(m_options.maxBodyBytes + 1 - m_body.size());
    // With a cap of 1024 and 1000 bytes held, the read above takes at most 25; reaching 1025
    // fails, while exactly 1024 is accepted.
    if (m_body.size() > m_options.maxBodyBytes)
        fail(FetchError::TooLarge, QStringLiteral("the answer is larger than %1 bytes").arg(m_options.maxBodyBytes));
}

// The first failure wins; later ones are ignored. m_failure must be set before abort, which runs
// onFinished before it returns.
void HttpsFetch::fail(FetchError error, const QString &reason)
{
    if (!m_running || m_failure.error != FetchError::None)
        return;
    m_failure = {{}, error, reason};
    if (m_reply)
        m_reply->abort(); // finished follows, and reports m_failure
    else
        finish(m_failure);
}

void HttpsFetch::onFinished()
{
    QNetworkReply *reply = m_reply.data();
    if (!reply || !m_running)
        return;
    // Forgotten before finish is called, so a receiver that calls start again does not have drop
    // act on this reply. Deletion is deferred because this runs inside the reply's own signal and
    // the reply is still read below.
    m_reply.clear();
    reply->deleteLater();

    // Checked before reply->error(), which after our own abort would only say that the operation
    // was cancelled.
    if (m_failure.error != FetchError::None) {
        finish(m_failure);
        return;
    }
    if (reply->error() == QNetworkReply::NoError) {
        // Takes bytes not yet collected by onReadyRead, under the same cap.
        m_body += reply->read(m_options.maxBodyBytes + 1 - m_body.size());
        if (m_body.size() > m_options.maxBodyBytes)
            m_failure = {{}, FetchError::TooLarge, QStringLiteral("the answer is larger than %1 bytes").arg(m_options.maxBodyBytes)};
        if (m_failure.error != FetchError::None) {
            finish(m_failure);
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only 200 counts as success; another status without a network error, such as 204, is
        // reported as HttpStatus.
        if (status != 200) {
            finish({{}, FetchError::HttpStatus, QStringLiteral("the server answered HTTP %1").arg(status)});
            return;
        }
        finish({m_body, FetchError::None, {}});
        return;
    }

    const QString host = hostAndPort(m_url);
    // Stays 0 when no HTTP answer arrived, which the end of this method relies on.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply->error()) {
    case QNetworkReply::HostNotFoundError:
        finish({{}, FetchError::HostNotFound, QStringLiteral("host not found: %1").arg(m_url.host())});
        return;
    case QNetworkReply::ConnectionRefusedError:
        finish({{}, FetchError::ConnectionRefused, QStringLiteral("connection refused by %1").arg(host)});
        return;
    case QNetworkReply::SslHandshakeFailedError:
        // Collected certificate errors give the precise reason. Other handshake failures have none
        // and use the reply's text under the same error code.
        if (!m_sslErrors.isEmpty())
            finish({{}, FetchError::Certificate,
                    QStringLiteral("certificate of %1 not accepted: %2").arg(host, m_sslErrors.join(QStringLiteral("; ")))});
        else
            finish({{}, FetchError::Certificate, QStringLiteral("secure connection to %1 failed: %2").arg(host, reply->errorString())});
        return;
    case QNetworkReply::TimeoutError:
        finish({{}, FetchError::Timeout, QStringLiteral("no answer from %1 within %2 s").arg(host, seconds(m_options.timeoutMs))});
        return;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        finish({{}, FetchError::NoNetwork, QStringLiteral("no network: %1").arg(reply->errorString())});
        return;
    case QNetworkReply::InsecureRedirectError:
        finish({{}, FetchError::NotHttps, QStringLiteral("%1 redirected to an address that is not HTTPS").arg(host)});
        return;
    default:
        break;
    }
    // Reached by errors without a case above: a 404 is reported as HttpStatus with its number, a
    // failure before any HTTP answer as Other.
    if (status != 0)
        finish({{}, FetchError::HttpStatus, QStringLiteral("the server answered HTTP %1").arg(status)});
    else
        finish({{}, FetchError::Other, QStringLiteral("%1: %2").arg(host, reply->errorString())});
}

// The result is taken by value and the state cleared before the signal, so a receiver may call
// start from its slot without changing what is being delivered.
void HttpsFetch::finish(FetchResult result)
{
    m_timer->stop();
    m_running = false;
    m_body.clear();
    emit finished(result);
}

FetchResult fetchBlocking(const QUrl &url, const FetchOptions &options)
{
    HttpsFetch fetch;
    FetchResult result;
    QEventLoop loop;
    QObject::connect(&fetch, &HttpsFetch::finished, &loop, [&](const FetchResult &r) {
        result = r;
        loop.quit();
    });
    // Relies on outcomes arriving from the event loop, even for a rejected address: a quit before
    // exec would have no effect and the loop would wait on. Other events of this thread are
    // handled meanwhile.
    fetch.start(url, options);
    loop.exec();
    return result;
}

} // namespace net
