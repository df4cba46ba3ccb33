#include "platform/net/TrustStore.h"

#include <QFile>

namespace net {

ExtraAuthorities authoritiesFromEnvironment()
{
    ExtraAuthorities result;
    const QString path = qEnvironmentVariable("SSL_CERT_FILE");
    if (path.isEmpty())
        return result;
    QFile file(path);
    // A trust file is small; a bigger one is not what the variable is for.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024) {
        result.error = QStringLiteral("SSL_CERT_FILE: cannot read %1").arg(path);
        return result;
    }
    result.certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (result.certificates.isEmpty())
        result.error = QStringLiteral("SSL_CERT_FILE: no certificate in %1").arg(path);
    return result;
}

} // namespace net
