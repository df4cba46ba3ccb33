#include "support/IsolatedHome.h"

#include <QDir>
#include <QSettings>

namespace testsupport {

IsolatedHome::IsolatedHome()
{
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", configPath().toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configPath());
    QSettings().clear();
    // Maps in tests fetch their tiles from a loopback port where nothing listens, never from the
    // public tile server the program uses by default.
    QSettings().setValue(QStringLiteral("mapTileUrl"), QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
}

// The body runs before m_dir is destroyed, while the settings folder still exists.
IsolatedHome::~IsolatedHome() { QSettings().clear(); }

QString buildDir() { return qEnvironmentVariable("LUMETAG_BUILD_DIR", QStringLiteral(LUMETAG_BUILD_DIR)); }

QString screenshotPath(const QString &name)
{
    const QString folder = buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

} // namespace testsupport
