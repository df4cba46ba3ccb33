/*
 * Runs the command-line program as a child process, feeds it the input and collects what it wrote,
 * or gives up after the time limit.
 */
#include "support/CliRunner.h"

#include "support/IsolatedHome.h"

#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

QString cliPath() { return buildDir() + QStringLiteral("/bin/lumetag-cli"); }

CliRun runCli(const QStringList &arguments, const CliOptions &options)
{
    // Static, so runs without a configHome share one folder and see what earlier runs left there.
    static const QTemporaryDir emptyConfig;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), options.configHome.isEmpty() ? emptyConfig.path() : options.configHome);
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Applied last, so a test can override even the pinned time zone.
    for (const QString &key : options.extra.keys())
        env.insert(key, options.extra.value(key));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(cliPath(), arguments);
    if (!options.input.isEmpty())
        process.write(options.input);
    process.closeWriteChannel();
    CliRun r;
    // Also false when the program could not start; exitCode then keeps its -1.
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        r.err = process.readAllStandardError();
        return r;
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

} // namespace testsupport
