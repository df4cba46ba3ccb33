#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A home folder of the test's own: HOME, XDG_CONFIG_HOME and the preferences store point into
// it for as long as it lives, and the preferences start empty but for a map tile address on
// loopback, and end empty. Nothing a test does reaches the user's own settings or folders, or a
// tile server.
class IsolatedHome
{
public:
    IsolatedHome();
    ~IsolatedHome();
    IsolatedHome(const IsolatedHome &) = delete;
    IsolatedHome &operator=(const IsolatedHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString configPath() const { return m_dir.path() + QStringLiteral("/config"); }

private:
    QTemporaryDir m_dir;
};

// The build under test: LUMETAG_BUILD_DIR, by default the build these tests belong to.
QString buildDir();
// Where a test leaves a picture of a window for people to look at: build/screenshots/<name>.
QString screenshotPath(const QString &name);

} // namespace testsupport
