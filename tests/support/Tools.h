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

// exiftool -j -G1 -n (numeric values) of one file, the first object of its answer.
QJsonObject exiftoolTags(const QString &path, const QStringList &extraArguments = {});

QByteArray sha256Of(const QString &path);
QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

} // namespace testsupport
