/*
 * Serves one fixed HTTPS answer on the loopback address, using certificates that the openssl tool
 * makes at run time. The constructor has the certificates made, starts a thread and opens a
 * listener in it. A connection is normally encrypted, read up to the end of the request head,
 * answered and closed. The listener and its sockets belong to that thread, so they are opened and
 * deleted through blocking calls into it. Two free helpers give a port without a listener and a
 * version list to serve as a body.
 */
#include "LoopbackHttpsServer.h"

#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

class Listener : public QTcpServer
{
public:
    explicit Listener(const LoopbackHttpsServer::Answer &answer)
        : m_answer(answer)
    {
    }

    // The sockets go first: one still connected says so as it closes, and its handler needs
    // m_requests, which would already be gone when the base class deletes its children.
    ~Listener() override { qDeleteAll(findChildren<QAbstractSocket *>(QString(), Qt::FindDirectChildrenOnly)); }

protected:
    // Takes the raw descriptor itself and queues no pending connection, so nextPendingConnection()
    // has nothing to return. The sockets are children of the listener, which is how the destructor
    // finds those still open.
    void incomingConnection(qintptr descriptor) override
    {
        if (m_answer.silent) {
            // Keeping the socket keeps the connection open: the client's TLS handshake gets no
            // reply and lasts until the client gives up or the listener is deleted.
            auto *socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            return;
        }
        const TestPki &pki = TestPki::instance();
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key have to be a pair, and both must be set before the handshake starts
        // below.
        socket->setLocalCertificate(m_answer.otherHost ? pki.otherHostCertificate : pki.loopbackCertificate);
        socket->setPrivateKey(m_answer.otherHost ? pki.otherHostKey : pki.loopbackKey);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificate asked for
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            // A request can arrive in pieces, say "GET / HT" and then the rest, so the bytes are
            // gathered per socket until the blank line that ends the head.
            QByteArray &request = m_requests[socket];
            request += socket->readAll();
            if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            // Bytes that arrive after the answer run this handler again; the mark keeps them from
            // getting a second one.
            socket->setProperty("answered", true);
            QByteArray head = "HTTP/1.1 " + QByteArray::number(m_answer.status) + " Whatever\r\nContent-Type: application/xml\r\n";
            if (m_answer.sendLength)
                head += "Content-Length: " + QByteArray::number(m_answer.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head + m_answer.body);
            socket->disconnectFromHost(); // after what is written has gone out
        });
        connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
            m_requests.remove(socket);
            // The socket is still emitting this signal, so its deletion waits until control is
            // back in the event loop.
            socket->deleteLater();
        });
        socket->startServerEncryption();
    }

private:
    LoopbackHttpsServer::Answer m_answer;
    // Request bytes so far, by socket. An entry goes when its socket disconnects, so a later
    // socket at the same address starts empty.
    QHash<QObject *, QByteArray> m_requests;
};

// Writes *error only on failure, so calls joined by && leave the message of the one that stopped
// them. The folder serves that message alone; the file arguments already carry it.
bool openssl(const QString &folder, const QStringList &arguments, QString *error)
{
    const testsupport::ToolResult r = testsupport::runTool(QStringLiteral("openssl"), arguments, 60000);
    if (r.exitCode != 0)
        *error = QStringLiteral("openssl %1 failed in %2").arg(arguments.join(u' '), folder);
    return r.exitCode == 0;
}

} // namespace

const TestPki &TestPki::instance()
{
    // Static because authorityFile is handed out as a path into it: the folder has to outlast this
    // call.
    static QTemporaryDir folder;
    // Never destroyed: its certificates and keys belong to Qt's TLS backend, which may already be
    // torn down when static objects go at exit (after the application object), and freeing them
    // then has crashed the test program on its way out.
    static const TestPki &pki = *new TestPki([] {
        TestPki made;
        const QDir dir(folder.path());
        auto at = [&](const char *name) { return dir.filePath(QLatin1String(name)); };
        // Each certificate gets its own new P-256 key, stored without a passphrase so that it can
        // be read back below.
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                                QStringLiteral("-days"), QStringLiteral("2")};
        QString error;
        // The authority comes first because ca.pem and ca.key sign the other two. Both server
        // certificates chain to it and differ in the name they carry, so a client that trusts it
        // can object to the second for its host name.
        const bool ok =
            openssl(folder.path(), QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                        + QStringList{QStringLiteral("-keyout"), at("ca.key"), QStringLiteral("-out"), at("ca.pem"),
                                      QStringLiteral("-subj"), QStringLiteral("/CN=Lumetag Test Authority"),
                                      QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                      QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                    &error)
            && openssl(folder.path(), QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                           + QStringList{QStringLiteral("-CA"), at("ca.pem"), QStringLiteral("-CAkey"), at("ca.key"),
                                         QStringLiteral("-keyout"), at("loopback.key"), QStringLiteral("-out"), at("loopback.pem"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                         QStringLiteral("-addext"), QStringLiteral("basicConstraints=CA:FALSE"),
                                         QStringLiteral("-addext"), QStringLiteral("extendedKeyUsage=serverAuth")},
                       &error)
            && openssl(folder.path(), QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                           + QStringList{QStringLiteral("-CA"), at("ca.pem"), QStringLiteral("-CAkey"), at("ca.key"),
                                         QStringLiteral("-keyout"), at("other.key"), QStringLiteral("-out"), at("other.pem"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=updates.other.example"),
                                         QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:updates.other.example"),
                                         QStringLiteral("-addext"), QStringLiteral("basicConstraints=CA:FALSE"),
                                         QStringLiteral("-addext"), QStringLiteral("extendedKeyUsage=serverAuth")},
                       &error);
        // After a failure only the error is filled in; certificates and keys stay null.
        if (!ok) {
            made.error = error;
            return made;
        }
        auto certificate = [](const QString &path) {
            const QList<QSslCertificate> list = QSslCertificate::fromPath(path, QSsl::Pem);
            return list.isEmpty() ? QSslCertificate() : list.first();
        };
        // The algorithm has to match the "ec" asked for above: a key of another kind comes back
        // null and is reported by the check below.
        auto key = [](const QString &path) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return QSslKey(file.readAll(), QSsl::Ec, QSsl::Pem);
        };
        made.authorityFile = at("ca.pem");
        made.authority = certificate(at("ca.pem"));
        made.loopbackCertificate = certificate(at("loopback.pem"));
        made.loopbackKey = key(at("loopback.key"));
        made.otherHostCertificate = certificate(at("other.pem"));
        made.otherHostKey = key(at("other.key"));
        if (made.authority.isNull() || made.loopbackCertificate.isNull() || made.loopbackKey.isNull()
            || made.otherHostCertificate.isNull() || made.otherHostKey.isNull())
            made.error = QStringLiteral("the certificates made in %1 do not read back").arg(folder.path());
        return made;
    }());
    return pki;
}

LoopbackHttpsServer::LoopbackHttpsServer(const Answer &answer)
{
    TestPki::instance(); // made here, not in the server's thread
    m_thread.start();
    // It gets no parent, since an object that has one cannot be moved to another thread.
    auto *listener = new Listener(answer);
    listener->moveToThread(&m_thread);
    m_listener = listener;
    // Listening has to start in the listener's own thread. The call blocks until m_port is stored,
    // so port() and url() can be used once the constructor returns. Port 0 lets the system pick a
    // free one.
    QMetaObject::invokeMethod(
        listener, [this, listener] {
            listener->listen(QHostAddress::LocalHost, 0);
            m_port = listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

LoopbackHttpsServer::~LoopbackHttpsServer()
{
    QObject *listener = m_listener;
    // Runs before quit(), because the thread's event loop has to carry out the deletion, and the
    // sockets must be closed in the thread they live in. The wait() then matters because a QThread
    // must not be destroyed while running.
    QMetaObject::invokeMethod(listener, [listener] { delete listener; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// The path needs its leading slash. It is put in last, so a "%20" in it is not taken for a
// placeholder.
QString LoopbackHttpsServer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// Binds to a port the system picks, notes it and lets it go. Nothing holds the port after the
// return, so use it promptly.
quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The entries go in as they are, without escaping, so they must already be XML key and value
// elements.
QByteArray versionList(const QString &entries)
{
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n")
           + entries.toUtf8() + "</dict>\n</plist>\n";
}
