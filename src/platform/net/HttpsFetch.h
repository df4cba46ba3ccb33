#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One GET over HTTPS with the peer's certificate always checked, an overall time limit and a
// cap on the body. There is deliberately no way to accept a certificate that does not verify.
namespace net {

struct FetchOptions
{
    int timeoutMs = 15000;
    qint64 maxBodyBytes = 1024 * 1024;
    // Trusted in addition to the system's store (a test's own authority, SSL_CERT_FILE).
    QList<QSslCertificate> extraAuthorities;
};

enum class FetchError {
    None,
    NotHttps,
    NoNetwork,
    HostNotFound,
    ConnectionRefused,
    Certificate,
    Timeout,
    TooLarge,
    HttpStatus,
    Other,
};

struct FetchResult
{
    QByteArray body;
    FetchError error = FetchError::None;
    QString reason; // empty on success
    bool ok() const { return error == FetchError::None; }
};

class HttpsFetch : public QObject
{
    Q_OBJECT
public:
    explicit HttpsFetch(QObject *parent = nullptr);
    ~HttpsFetch() override;

    // Starts the download; finished is emitted exactly once, on this object's thread. A fetch
    // still running is dropped first (without its finished signal).
    void start(const QUrl &url, const FetchOptions &options);

signals:
    void finished(const net::FetchResult &result);

private:
    void onReadyRead();
    void onMetaData();
    void onFinished();
    void fail(FetchError error, const QString &reason); // aborts the running reply
    void finish(FetchResult result);
    void drop();

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timer = nullptr;
    FetchOptions m_options;
    QUrl m_url;
    QByteArray m_body;
    FetchResult m_failure; // set by our own abort (time limit, size cap)
    QStringList m_sslErrors;
    bool m_running = false;
};

// Runs one fetch in a local event loop and answers its result.
FetchResult fetchBlocking(const QUrl &url, const FetchOptions &options);

} // namespace net
