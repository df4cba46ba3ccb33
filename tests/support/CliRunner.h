#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the built lumetag-cli as a user would, never with the user's own preferences: the
// configuration folder is a private empty one unless the test names its own, the time zone is
// pinned.
namespace testsupport {

struct CliRun
{
    int exitCode = -1; // -1: it crashed or did not finish
    QByteArray out;
    QByteArray err;
    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
    QStringList outLines() const { return outText().split(u'\n', Qt::SkipEmptyParts); }
    QStringList errLines() const { return errText().split(u'\n', Qt::SkipEmptyParts); }
};

struct CliOptions
{
    QString configHome;          // XDG_CONFIG_HOME; empty: a private empty folder
    QProcessEnvironment extra;   // further variables, set over the defaults
    int timeoutMs = 120000;
    QByteArray input;            // written to its standard input, which is then closed
};

// The lumetag-cli of the build under test (LUMETAG_BUILD_DIR/bin).
QString cliPath();
CliRun runCli(const QStringList &arguments, const CliOptions &options = {});
inline CliRun runCli(const QStringList &arguments, const QString &configHome)
{
    CliOptions options;
    options.configHome = configHome;
    return runCli(arguments, options);
}

} // namespace testsupport
