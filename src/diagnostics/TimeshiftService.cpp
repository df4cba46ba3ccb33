// Timeshift, the usual system snapshot tool of Linux desktops, with lsusb for the USB report and
// Timeshift's own log files for the log step.
#include "diagnostics/BackupBackends.h"
#include "platform/tools/TerminalText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace diagnostics {

namespace {

constexpr qint64 MaxLogBytesPerFile = 1024 * 1024;

class TimeshiftService : public BackupService
{
public:
    explicit TimeshiftService(BackupToolPaths paths)
        : m_paths(std::move(paths))
    {
        if (!m_paths.privileged)
            m_paths.privileged = [] { return ::geteuid() == 0; };
    }

    QString serviceName() const override { return QStringLiteral("Timeshift"); }

    ServiceAnswer usbReport() override { return lsusbReport(m_paths); }

    ServiceAnswer listBackups() override
    {
        if (!m_paths.privileged())
            return needsPrivileges(QStringLiteral("list its snapshots"));
        ServiceAnswer a = runForAnswer(m_paths.timeshift, {QStringLiteral("--list")}, m_paths.timeoutMs);
        if (!a.ok)
            return a;
        // The snapshot table follows a rule of dashes under its heading.
        const QStringList lines = nonEmptyLines(a.text);
        bool inTable = false;
        for (const QString &line : lines) {
            if (inTable)
                a.lines.append(line.trimmed());
            else if (line.trimmed().startsWith(QLatin1String("---")))
                inTable = true;
        }
        return a;
    }

    // Timeshift's snapshots are its backups, wherever they are kept: none of them is a local cache
    // that the check could clear without losing a backup.
    ServiceAnswer listLocalSnapshots() override
    {
        return ServiceAnswer::failed(QStringLiteral(
            "Timeshift keeps no local snapshots apart from its backups, so the check removes none."));
    }

    // A listed row ("0    >  2020-01-01_12-34-56  O") or a bare name.
    QString snapshotDate(const QString &name) const override
    {
        static const QRegularExpression snapshot(QStringLiteral("(?:^|\\s)(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:\\s|$)"));
        const QRegularExpressionMatch m = snapshot.match(name);
        return m.hasMatch() ? m.captured(1) : QString();
    }

    ServiceAnswer deleteLocalSnapshot(const QString &date) override
    {
        if (snapshotDate(date) != date)
            return ServiceAnswer::failed(QStringLiteral("not a Timeshift snapshot name: %1").arg(date));
        if (!m_paths.privileged())
            return needsPrivileges(QStringLiteral("delete a snapshot"));
        return runForAnswer(m_paths.timeshift, {QStringLiteral("--delete"), QStringLiteral("--snapshot"), date, QStringLiteral("--scripted")},
                            m_paths.timeoutMs);
    }

    ServiceAnswer unmountVolume(const QString &) override
    {
        return ServiceAnswer::failed(QStringLiteral("Timeshift mounts no snapshot volumes to unmount."));
    }

    ServiceAnswer stopBackup() override
    {
        return ServiceAnswer::failed(QStringLiteral("Timeshift cannot stop a running backup."));
    }

    // A backup can take hours: it runs on after the call, and Timeshift reports it in its own log.
    ServiceAnswer startBackup() override
    {
        if (!m_paths.privileged())
            return needsPrivileges(QStringLiteral("create a snapshot"));
        if (!tools::startDetachedTool(m_paths.timeshift, {QStringLiteral("--create"), QStringLiteral("--scripted")}))
            return ServiceAnswer::failed(QStringLiteral("%1 could not be started").arg(QFileInfo(m_paths.timeshift).fileName()));
        ServiceAnswer a;
        a.ok = true;
        a.note = QStringLiteral("Timeshift is creating a snapshot in the background.");
        return a;
    }

    // The log files Timeshift wrote in the last six hours, oldest first.
    ServiceAnswer backupLog() override
    {
        const QDir folder(m_paths.timeshiftLogFolder);
        if (!folder.exists() || !QFileInfo(folder.absolutePath()).isReadable())
            return ServiceAnswer::failed(QStringLiteral("Timeshift's log folder %1 cannot be read.").arg(m_paths.timeshiftLogFolder));
        const QDateTime since = QDateTime::currentDateTime().addSecs(-6 * 3600);
        QFileInfoList files = folder.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::Readable, QDir::Time | QDir::Reversed);
        ServiceAnswer a;
        a.ok = true;
        for (const QFileInfo &info : files) {
            if (info.lastModified() < since)
                continue;
            QFile f(info.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            if (f.size() > MaxLogBytesPerFile)
                f.seek(f.size() - MaxLogBytesPerFile);
            for (const QString &line : nonEmptyLines(tools::plainTerminalText(QString::fromUtf8(f.readAll()))))
                a.text += line + u'\n';
        }
        if (a.text.isEmpty())
            a.note = QStringLiteral("Timeshift wrote no log in the last 6 hours.");
        return a;
    }

private:
    ServiceAnswer needsPrivileges(const QString &what) const
    {
        return ServiceAnswer::failed(
            QStringLiteral("Timeshift needs administrator privileges to %1, and Lumetag runs without them.").arg(what));
    }

    BackupToolPaths m_paths;
};

} // namespace

std::unique_ptr<BackupService> makeTimeshiftService(const BackupToolPaths &paths)
{
    return std::make_unique<TimeshiftService>(paths);
}

} // namespace diagnostics
