#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a command-line tool directly (never through a shell), its arguments as a list, its input
// closed, with a time limit and a cap on what it may print.
namespace tools {

struct ToolRequest
{
    QString program;        // an absolute path, or a name looked up in PATH
    QStringList arguments;
    int timeoutMs = 30000;
    qint64 maxOutputBytes = 16 * 1024 * 1024;
};

enum class ToolStatus {
    Finished,   // ended with exit status 0
    Failed,     // ended with another exit status
    NotFound,   // no such program, or not executable
    Crashed,    // ended by a signal
    TimedOut,   // killed at the time limit
    TooMuchOutput,
};

struct ToolResult
{
    ToolStatus status = ToolStatus::NotFound;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return status == ToolStatus::Finished; }
    QString outText() const { return QString::fromUtf8(out); }
    // Why there is no answer, for the user: "tmutil exited with status 1: …".
    QString failure(const QString &program) const;
};

ToolResult runTool(const ToolRequest &request);

// Starts a tool that outlives this call (a long backup); false when it could not be started.
bool startDetachedTool(const QString &program, const QStringList &arguments);

// The program's path when it exists and can be run: absolute paths as given, other names
// through PATH. Empty when not found.
QString findProgram(const QString &program);

} // namespace tools
