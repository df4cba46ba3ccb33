#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Runs external programs the tests use as independent oracles and fixture makers (exiftool,
// ffmpeg, ffprobe). Never through a shell.
namespace testsupport {

struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs = 120000);

// A program as a user without a display runs it: no X or Wayland display, and no Qt platform
// chosen or (platform non-empty) one that needs the missing display, so that a GUI application
// it starts dies. workingFolder empty: the test's own.
ToolResult runWithoutDisplay(const QString &program, const QStringList &arguments, const QString &platform = {},
                             const QString &workingFolder = {});

// exiftool -j -G1 -n (numeric values) of one file, the first object of its answer.
QJsonObject exiftoolTags(const QString &path, const QStringList &extraArguments = {});

QByteArray sha256Of(const QString &path);
QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

} // namespace testsupport
