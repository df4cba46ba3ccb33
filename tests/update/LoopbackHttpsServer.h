#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QThread>

class QObject;

// Certificates made by the openssl tool at test time: a test authority and two server
// certificates it signed, one for 127.0.0.1 and one for another host name.
struct TestPki
{
    QString authorityFile; // PEM, for SSL_CERT_FILE
    QSslCertificate authority;
    QSslCertificate loopbackCertificate;
    QSslKey loopbackKey;
    QSslCertificate otherHostCertificate;
    QSslKey otherHostKey;
    QString error; // empty when made

    // Made once per test program, in a folder that lives as long as it.
    static const TestPki &instance();
};

// An HTTPS server on 127.0.0.1 in its own thread, so that a test can block (running the CLI)
// while it answers. Every request gets the same answer; it stops when destroyed.
class LoopbackHttpsServer
{
public:
    struct Answer
    {
        QByteArray body;
        int status = 200;
        bool sendLength = true;   // false: no Content-Length, the body ends when the connection does
        bool silent = false;      // accept the connection and never say anything
        bool otherHost = false;   // present the certificate for another host name
    };

    explicit LoopbackHttpsServer(const Answer &answer);
    ~LoopbackHttpsServer();

    quint16 port() const { return m_port; }
    QString url(const QString &path = QStringLiteral("/product/corvexaVersion.plist")) const;

private:
    QThread m_thread;
    QObject *m_listener = nullptr;
    quint16 m_port = 0;
};

// A loopback port where nothing listens.
quint16 closedLoopbackPort();

// An XML property list with the given dictionary body.
QByteArray versionList(const QString &entries);
