/*
 * Starts this same executable as a child process with a test filter, waits for it, and judges it
 * by its exit status and the summary GoogleTest prints. The caller is blocked throughout.
 */
#include "support/Rerun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace testsupport {

RerunResult rerunTests(const QString &gtestFilter, const QMap<QString, QString> &environment, const QStringList &wrapper)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    QStringList command = wrapper;
    command << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + gtestFilter;
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // takeFirst leaves only the arguments in command, and start takes that list by reference, so
    // the order of evaluation does not matter.
    run.start(command.takeFirst(), command);
    const bool finished = run.waitForFinished(300000);
    // After five minutes the child is asked to end, and killed if it is still there five seconds
    // later.
    if (!finished) {
        run.terminate();
        if (!run.waitForFinished(5000)) {
            run.kill();
            run.waitForFinished();
        }
    }
    RerunResult result;
    result.output = QString::fromLocal8Bit(run.readAll());
    const QRegularExpressionMatch passed =
        QRegularExpression(QStringLiteral("\\[  PASSED  \\] (\\d+) test")).match(result.output);
    result.passedTests = passed.hasMatch() ? passed.captured(1).toInt() : 0;
    // A filter that matches nothing also exits with 0, hence the demand for a passed test.
    result.passed = finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0
                    && result.passedTests > 0 && !result.output.contains(QLatin1String("[  FAILED  ]"));
    return result;
}

} // namespace testsupport
