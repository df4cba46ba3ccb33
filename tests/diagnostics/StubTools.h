#pragma once

// Stand-ins for the backup tools: shell scripts written into a folder of the test's own, which
// print what the real tools print, fail or hang as the test asks, and note every call they get.
#include "diagnostics/BackupService.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class StubTools
{
public:
    StubTools() { m_dir.setAutoRemove(true); }

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A tool whose body is a shell case over "$*" (patterns without single quotes): each branch prints its text (byte for byte)
    // or runs its own commands. Every call is noted in calls.txt as "name arguments".
    QString tool(const QString &name, const QList<std::pair<QString, QByteArray>> &answers, const QByteArray &otherwise = "exit 9")
    {
        QByteArray body = "#!/bin/sh\necho \"" + name.toUtf8() + " $*\" >> '" + path(QStringLiteral("calls.txt")).toUtf8() + "'\n";
        body += "case \"$*\" in\n";
        int n = 0;
        for (const auto &[arguments, answer] : answers) {
            const QString file = path(QStringLiteral("%1.%2.out").arg(name).arg(n++));
            if (answer.startsWith("run:")) {
                body += "  '" + arguments.toUtf8() + "') " + answer.mid(4) + " ;;\n";
                continue;
            }
            writeFile(file, answer);
            body += "  '" + arguments.toUtf8() + "') cat '" + file.toUtf8() + "' ;;\n";
        }
        body += "  *) " + otherwise + " ;;\nesac\n";
        const QString script = path(name);
        writeFile(script, body);
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    QStringList calls() const
    {
        QFile f(path(QStringLiteral("calls.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

// The tools' outputs as the platform prints them.
namespace stuboutput {

inline const QByteArray listBackups = "/Volumes/Backup/Backups.backupdb/Mac/2020-01-01-123456\n"
                                      "/Volumes/Backup/Backups.backupdb/Mac/2020-01-02-090000\n";
inline const QByteArray listLocalSnapshots = "Snapshots for disk /:\n"
                                             "com.apple.TimeMachine.2020-01-01-123456.local\n";
inline const QByteArray usbReport = "USB:\n\n    USB 3.1 Bus:\n\n      Host Controller Driver: AppleT8112USBXHCI\n"
                                    "        Backup Drive:\n          Product ID: 0x2620\n";
// log show: a heading, a state line that the filter drops, a plain line and a failure, with a
// terminal sequence in front as the tool prints it to a terminal.
inline const QByteArray logShow =
    "\x1b[3JTimestamp                       Thread     Type        Activity             PID    TTL\n"
    "2020-01-01 12:00:00.000000+0100 0x1a2b     Default     0x0                  120    0    backupd: [com.apple.TimeMachine:State] etat 3\n"
    "2020-01-01 12:34:56.789012+0100 0x1a2b     Default     0x0                  120    0    backupd: [com.apple.TimeMachine:General] Starting automatic backup\n"
    "2020-01-01 12:35:10.000000+0100 0x1a2b     Error       0x0                  120    0    backupd: [com.apple.TimeMachine:BackupCopy] \x1b[31mFailed to copy /Users/ann/notes.txt\x1b[0m\n";

} // namespace stuboutput
