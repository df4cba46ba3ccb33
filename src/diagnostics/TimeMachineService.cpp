// The platform's own backup tools: tmutil, system_profiler and log.
#include "diagnostics/BackupBackends.h"
#include "diagnostics/LogText.h"

#include <QFileInfo>

namespace diagnostics {

namespace {

class TimeMachineService : public BackupService
{
public:
    explicit TimeMachineService(BackupToolPaths paths)
        : m_paths(std::move(paths))
    {
    }

    QString serviceName() const override { return QStringLiteral("Time Machine"); }

    AccessProblem accessProblem() const override
    {
        if (m_paths.accessProbe.isEmpty() || QFileInfo(m_paths.accessProbe).isReadable())
            return {};
        return {QStringLiteral("Please add Vaultmend.app to the Full Disk Access List to access Time Machine backups in Mac 10.14 and later."),
                QStringLiteral("Open System Settings/Preferences -> Security & Privacy -> Privacy -> Full Disk Access. Add or drag and drop Vaultmend.app to the right table view.")};
    }

    bool advisesAgainstExFat() const override { return true; }

    ServiceAnswer usbReport() override { return run(m_paths.systemProfiler, {QStringLiteral("SPUSBDataType")}); }

    ServiceAnswer listBackups() override
    {
        ServiceAnswer a = run(m_paths.tmutil, {QStringLiteral("listbackups")});
        a.lines = nonEmptyLines(a.text);
        return a;
    }

    ServiceAnswer listLocalSnapshots() override
    {
        ServiceAnswer a = run(m_paths.tmutil, {QStringLiteral("listlocalsnapshots"), QStringLiteral("/")});
        // The first line is a heading ("Snapshots for disk /:").
        const QStringList lines = nonEmptyLines(a.text);
        if (lines.size() >= 2)
            a.lines = lines.mid(1);
        return a;
    }

    // com.apple.TimeMachine.2020-01-01-123456.local names the snapshot 2020-01-01-123456.
    QString snapshotDate(const QString &name) const override
    {
        const QStringList parts = name.trimmed().split(u'.');
        if (parts.size() != 5)
            return {};
        const QString date = parts.at(3);
        // Handed to the tool as an argument: never one that it would read as an option.
        return date.isEmpty() || date.startsWith(u'-') ? QString() : date;
    }

    ServiceAnswer deleteLocalSnapshot(const QString &date) override
    {
        if (date.isEmpty() || date.startsWith(u'-'))
            return ServiceAnswer::failed(QStringLiteral("not a snapshot date: %1").arg(date));
        return run(m_paths.tmutil, {QStringLiteral("deletelocalsnapshots"), date});
    }

    ServiceAnswer unmountVolume(const QString &mountPath) override
    {
        return run(m_paths.diskutil, {QStringLiteral("unmount"), mountPath});
    }

    ServiceAnswer stopBackup() override { return run(m_paths.tmutil, {QStringLiteral("stopbackup")}); }
    ServiceAnswer startBackup() override { return run(m_paths.tmutil, {QStringLiteral("startbackup")}); }

    ServiceAnswer backupLog() override
    {
        ServiceAnswer a = runForAnswer(m_paths.log,
                                       {QStringLiteral("show"), QStringLiteral("--predicate"),
                                        QStringLiteral("subsystem == \"com.apple.TimeMachine\""), QStringLiteral("--info"),
                                        QStringLiteral("--last"), QStringLiteral("6h")},
                                       m_paths.logTimeoutMs);
        if (a.ok)
            a.text = filterTimeMachineLog(a.text);
        return a;
    }

private:
    ServiceAnswer run(const QString &program, const QStringList &arguments)
    {
        return runForAnswer(program, arguments, m_paths.timeoutMs);
    }

    BackupToolPaths m_paths;
};

// Answers every backup operation with the reason there is no service; the USB report still
// comes from lsusb.
class NoBackupService : public BackupService
{
public:
    NoBackupService(BackupToolPaths paths, QString why)
        : m_paths(std::move(paths))
        , m_why(std::move(why))
    {
    }

    QString serviceName() const override { return QStringLiteral("Backup"); }
    ServiceAnswer usbReport() override { return lsusbReport(m_paths); }
    ServiceAnswer listBackups() override { return ServiceAnswer::failed(m_why); }
    ServiceAnswer listLocalSnapshots() override { return ServiceAnswer::failed(m_why); }
    QString snapshotDate(const QString &) const override { return {}; }
    ServiceAnswer deleteLocalSnapshot(const QString &) override { return ServiceAnswer::failed(m_why); }
    ServiceAnswer unmountVolume(const QString &) override { return ServiceAnswer::failed(m_why); }
    ServiceAnswer stopBackup() override { return ServiceAnswer::failed(m_why); }
    ServiceAnswer startBackup() override { return ServiceAnswer::failed(m_why); }
    ServiceAnswer backupLog() override { return ServiceAnswer::failed(m_why); }

private:
    BackupToolPaths m_paths;
    QString m_why;
};

} // namespace

std::unique_ptr<BackupService> makeTimeMachineService(const BackupToolPaths &paths)
{
    return std::make_unique<TimeMachineService>(paths);
}

std::unique_ptr<BackupService> makeNoBackupService(const BackupToolPaths &paths, const QString &why)
{
    return std::make_unique<NoBackupService>(paths, why);
}

} // namespace diagnostics
