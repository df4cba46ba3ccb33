#pragma once

#include "platform/files/Result.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace net {

// The authorities named by the environment variable SSL_CERT_FILE (PEM), which the usual TLS
// libraries trust beside the system store; Qt does not read it by itself. None when it is unset
// or empty; the reason when it names a file without a readable certificate.
files::Result<QList<QSslCertificate>> authoritiesFromEnvironment();

} // namespace net
