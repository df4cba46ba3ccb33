#include "platform/net/TrustStore.h"

#include <QFile>

namespace net {

files::Result<QList<QSslCertificate>> authoritiesFromEnvironment()
{
    const QString path = qEnvironmentVariable("SSL_CERT_FILE");
    if (path.isEmpty())
        return QList<QSslCertificate>();
    QFile file(path);
    // A trust file is small; a bigger one is not what the variable is for.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
        return files::Failure{QStringLiteral("SSL_CERT_FILE: cannot read %1").arg(path)};
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return files::Failure{QStringLiteral("SSL_CERT_FILE: no certificate in %1").arg(path)};
    return certificates;
}

} // namespace net
