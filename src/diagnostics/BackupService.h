#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The backup service the checks talk to. Each operation answers what the tool printed, or says
// why there is no answer (the tool is missing, failed, hung, or the service cannot do that):
// nothing is pretended.
namespace diagnostics {

struct ServiceAnswer
{
    bool ok = false;
    QString text;      // plain text: no terminal escape sequences or control characters
    QStringList lines; // the listing operations' parsed lines
    QString note;      // why there is no answer, or what the service cannot do; "" otherwise

    static ServiceAnswer failed(const QString &why)
    {
        ServiceAnswer a;
        a.note = why;
        return a;
    }
};

class BackupService
{
public:
    virtual ~BackupService() = default;

    virtual QString serviceName() const = 0; // "Time Machine", "Timeshift"
    // A missing access grant the service needs, as an alert's message and explanation; an empty
    // message when nothing is missing.
    struct AccessProblem
    {
        QString message;
        QString information;
    };
    virtual AccessProblem accessProblem() const { return {}; }
    // Whether the check advises against ExFAT on this service.
    virtual bool advisesAgainstExFat() const { return false; }

    virtual ServiceAnswer usbReport() = 0;
    virtual ServiceAnswer listBackups() = 0;        // lines: one per backup, as printed
    virtual ServiceAnswer listLocalSnapshots() = 0; // lines: the snapshot names
    // The snapshot a listed name stands for, as deleteLocalSnapshot takes it; "" for none.
    virtual QString snapshotDate(const QString &name) const = 0;
    virtual ServiceAnswer deleteLocalSnapshot(const QString &date) = 0;
    virtual ServiceAnswer unmountVolume(const QString &mountPath) = 0;
    virtual ServiceAnswer stopBackup() = 0;
    virtual ServiceAnswer startBackup() = 0;
    // The filtered backup log. Runs on the log scan's own thread.
    virtual ServiceAnswer backupLog() = 0;
};

// Where the tools are and how long each may take. Empty paths keep the defaults.
struct BackupToolPaths
{
    QString tmutil = QStringLiteral("/usr/bin/tmutil");
    QString systemProfiler = QStringLiteral("/usr/sbin/system_profiler");
    QString log = QStringLiteral("/usr/bin/log");
    QString diskutil = QStringLiteral("/usr/sbin/diskutil");
    QString timeshift = QStringLiteral("timeshift");
    QString lsusb = QStringLiteral("lsusb");
    QString timeshiftLogFolder = QStringLiteral("/var/log/timeshift");
    int timeoutMs = 30000;
    int logTimeoutMs = 120000;
    // A file readable only with full disk access ("" when the system has no such grant).
    QString accessProbe;
    // Whether this process has the administrator rights Timeshift needs (default: runs as root).
    std::function<bool()> privileged;
};

enum class BackupBackend { Auto, TimeMachine, Timeshift, None };

// Auto: the Time Machine tools when tmutil is there, else Timeshift when it is installed, else
// a service that says that none was found.
std::unique_ptr<BackupService> makeBackupService(const BackupToolPaths &paths, BackupBackend backend = BackupBackend::Auto);
BackupBackend backendFromName(const QString &name); // "timemachine", "timeshift", "none", else Auto

} // namespace diagnostics
