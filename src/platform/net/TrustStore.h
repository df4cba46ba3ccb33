#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace net {

struct ExtraAuthorities
{
    QList<QSslCertificate> certificates;
    QString error; // empty when nothing was asked for or it was read
    bool ok() const { return error.isEmpty(); }
};

// The authorities named by the environment variable SSL_CERT_FILE (PEM), which the usual TLS
// libraries trust beside the system store; Qt does not read it by itself. None when it is unset
// or empty; an error when it names a file without a readable certificate.
ExtraAuthorities authoritiesFromEnvironment();

} // namespace net
