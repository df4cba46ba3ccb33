#include "diagnostics/BackupBackends.h"
#include "platform/tools/TerminalText.h"

#include <QFileInfo>

namespace diagnostics {

ServiceAnswer toolAnswer(const tools::ToolResult &result, const QString &program)
{
    if (!result.ok())
        return ServiceAnswer::failed(result.failure(program));
    ServiceAnswer a;
    a.ok = true;
    a.text = tools::plainTerminalText(result.outText());
    return a;
}

ServiceAnswer runForAnswer(const QString &program, const QStringList &arguments, int timeoutMs)
{
    tools::ToolRequest request;
    request.program = program;
    request.arguments = arguments;
    request.timeoutMs = timeoutMs;
    return toolAnswer(tools::runTool(request), program);
}

ServiceAnswer lsusbReport(const BackupToolPaths &paths)
{
    return runForAnswer(paths.lsusb, {}, paths.timeoutMs);
}

QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    return lines;
}

BackupBackend backendFromName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("timemachine"))
        return BackupBackend::TimeMachine;
    if (n == QLatin1String("timeshift"))
        return BackupBackend::Timeshift;
    if (n == QLatin1String("none"))
        return BackupBackend::None;
    return BackupBackend::Auto;
}

std::unique_ptr<BackupService> makeBackupService(const BackupToolPaths &paths, BackupBackend backend)
{
    switch (backend) {
    case BackupBackend::TimeMachine:
        return makeTimeMachineService(paths);
    case BackupBackend::Timeshift:
        return makeTimeshiftService(paths);
    case BackupBackend::None:
        return makeNoBackupService(paths, QStringLiteral("No backup service is set up for the checks."));
    case BackupBackend::Auto:
        break;
    }
    if (!tools::findProgram(paths.tmutil).isEmpty())
        return makeTimeMachineService(paths);
    if (!tools::findProgram(paths.timeshift).isEmpty())
        return makeTimeshiftService(paths);
    return makeNoBackupService(
        paths, QStringLiteral("No backup service was found: neither %1 nor %2 is installed.")
                   .arg(QFileInfo(paths.tmutil).fileName(), QFileInfo(paths.timeshift).fileName()));
}

} // namespace diagnostics
