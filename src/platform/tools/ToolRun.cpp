#include "platform/tools/ToolRun.h"

#include "platform/tools/TerminalText.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tools {

namespace {

// The tool leads a process group of its own (set in the child before it runs the tool), so
// whatever it starts can be stopped with it: a hanging grandchild would otherwise run on, and
// hold the output pipe open, after the tool itself was killed.
void killGroup(qint64 pid)
{
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}

} // namespace

QString findProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

QString ToolResult::failure(const QString &program) const
{
    const QString name = QFileInfo(program).fileName();
    QString detail = QString::fromUtf8(err).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(out).trimmed();
    detail = plainTerminalText(detail.section(u'\n', 0, 0)).left(300);
    switch (status) {
    case ToolStatus::Finished:
        return {};
    case ToolStatus::NotFound:
        return QStringLiteral("%1 was not found (%2)").arg(name, program);
    case ToolStatus::TimedOut:
        return QStringLiteral("%1 did not finish in time and was stopped").arg(name);
    case ToolStatus::Crashed:
        return QStringLiteral("%1 ended abnormally").arg(name);
    case ToolStatus::TooMuchOutput:
        return QStringLiteral("%1 printed more than can be shown and was stopped").arg(name);
    case ToolStatus::Failed:
        break;
    }
    return detail.isEmpty() ? QStringLiteral("%1 exited with status %2").arg(name).arg(exitCode)
                            : QStringLiteral("%1 exited with status %2: %3").arg(name).arg(exitCode).arg(detail);
}

ToolResult runTool(const ToolRequest &request)
{
    ToolResult result;
    const QString path = findProgram(request.program);
    if (path.isEmpty())
        return result;

    QProcess process;
    process.setProgram(path);
    process.setArguments(request.arguments);
    // Tools speak the C locale's plain English, which is what the output rules expect.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    process.setProcessEnvironment(env);
    // A group of its own, so that a time limit takes the tool's children too. It also takes the tool
    // out of the terminal's Ctrl-C: the parent's death signal ends the tool with the program instead.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the program ended before the line above
            ::_exit(127);
    });
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(5000)) {
        result.status = ToolStatus::NotFound;
        return result;
    }
    const qint64 pid = process.processId();
    process.closeWriteChannel(); // a question on the terminal reads end of input, never waits

    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = request.timeoutMs - clock.elapsed();
        if (left <= 0) {
            result.status = ToolStatus::TimedOut;
            break;
        }
        process.waitForReadyRead(int(std::min<qint64>(left, 200)));
        result.out += process.readAllStandardOutput();
        result.err += process.readAllStandardError();
        if (result.out.size() + result.err.size() > request.maxOutputBytes) {
            result.status = ToolStatus::TooMuchOutput;
            break;
        }
    }
    if (process.state() != QProcess::NotRunning) {
        // The tool is not yet reaped here, so its process group id cannot belong to anyone else.
        killGroup(pid);
        process.kill();
        process.waitForFinished(5000);
        result.out.clear();
        result.err.clear();
        return result;
    }
    result.out += process.readAllStandardOutput();
    result.err += process.readAllStandardError();
    result.exitCode = process.exitCode();
    if (process.exitStatus() == QProcess::CrashExit) {
        // What the tool started may outlive it; the group stays while any member is left.
        killGroup(pid);
        result.status = ToolStatus::Crashed;
    } else
        result.status = result.exitCode == 0 ? ToolStatus::Finished : ToolStatus::Failed;
    return result;
}

bool startDetachedTool(const QString &program, const QStringList &arguments)
{
    const QString path = findProgram(program);
    if (path.isEmpty())
        return false;
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace tools
