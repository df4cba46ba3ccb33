/*
 * Starts external programs and collects their output, and reads, writes and hashes whole files.
 * Both public runners prepare a QProcess and hand it to run(), which turns every outcome into a
 * ToolResult; exiftoolTags builds on that and parses the JSON.
 */
#include "support/Tools.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace testsupport {

namespace {

ToolResult run(QProcess &process, const QString &program, const QStringList &arguments, int timeoutMs)
{
    process.start(program, arguments);
    ToolResult result;
    // The result keeps its initial exit code of -1 here, so ok() is false for a program that is
    // not installed.
    if (!process.waitForStarted(timeoutMs)) {
        result.err = "could not start " + program.toUtf8();
        return result;
    }
    // Closing standard input gives a tool that reads it an end of file instead of a wait.
    process.closeWriteChannel();
    process.waitForFinished(timeoutMs);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // After a crash exitCode() means nothing, so -1 stands in for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace

ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    return run(process, program, arguments, timeoutMs);
}

ToolResult runWithoutDisplay(const QString &program, const QStringList &arguments, const QString &platform,
                             const QString &workingFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test's own main sets QT_QPA_PLATFORM to offscreen when it is empty; inherited, that
    // would let a GUI program start without a display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    return run(process, program, arguments, 60000);
}

QJsonObject exiftoolTags(const QString &path, const QStringList &extraArguments)
{
    QStringList args{QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-n")};
    args += extraArguments;
    args << path;
    const ToolResult r = runTool(QStringLiteral("exiftool"), args);
    // Output that is not a JSON array, such as nothing at all, ends as an empty array and so as an
    // empty object.
    const QJsonArray array = QJsonDocument::fromJson(r.out).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure.
    return file.write(bytes) == bytes.size();
}

QByteArray sha256Of(const QString &path)
{
    // A file that cannot be opened hashes like an empty one, because readAll returns no bytes for
    // both.
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex();
}

} // namespace testsupport
