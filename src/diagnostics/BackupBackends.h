#pragma once

#include "diagnostics/BackupService.h"
#include "platform/tools/ToolRun.h"

// The back-ends behind makeBackupService, and what they share.
namespace diagnostics {

std::unique_ptr<BackupService> makeTimeMachineService(const BackupToolPaths &paths);
std::unique_ptr<BackupService> makeTimeshiftService(const BackupToolPaths &paths);
std::unique_ptr<BackupService> makeNoBackupService(const BackupToolPaths &paths, const QString &why);

// A tool's answer: its output as plain text, or why there is none.
ServiceAnswer toolAnswer(const tools::ToolResult &result, const QString &program);
ServiceAnswer runForAnswer(const QString &program, const QStringList &arguments, int timeoutMs);
// The USB devices as lsusb lists them (the report of the systems without system_profiler).
ServiceAnswer lsusbReport(const BackupToolPaths &paths);
// The lines of a text without the empty ones.
QStringList nonEmptyLines(const QString &text);

} // namespace diagnostics
