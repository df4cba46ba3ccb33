#include "diagnostics/BackupCheck.h"

#include "diagnostics/LogText.h"

namespace diagnostics {

BackupCheck::BackupCheck(BackupService &service, bool newerSystem)
    : m_service(service)
    , m_newerSystem(newerSystem)
{
}

void BackupCheck::setSurvey(const VolumeSurvey &survey) { m_survey = survey; }

QString BackupCheck::say(const QString &text) const
{
    const QString name = m_service.serviceName();
    if (name == QLatin1String("Time Machine"))
        return text;
    QString t = text;
    t.replace(QLatin1String("Time Machine's"), name + QStringLiteral("'s"));
    t.replace(QLatin1String("Time Machine"), name);
    t.replace(QLatin1String("on the Mac."), QLatin1String("on this computer."));
    return t;
}

void BackupCheck::note(StepView &view, const ServiceAnswer &answer) const
{
    if (!answer.note.isEmpty())
        view.notes.append(answer.note);
}

int BackupCheck::StartFixTMDiskandVolumeAction(int row, StepView &view)
{
    if (row < 0 || row >= m_survey.TMBackupDiskArray.size()) {
        // With nothing connected no list is shown, so there is nothing to choose from.
        view.notes.append(m_survey.TMBackupDiskArray.isEmpty() ? QStringLiteral("Connect a disk for the backups first.")
                                                               : QStringLiteral("Choose a backup disk in the list first."));
        return -1;
    }
    const PRVolumeFileInfo &disk = m_survey.TMBackupDiskArray.at(row);
    if (disk.isReadOnly) {
        view.alerts.append({QStringLiteral("readOnlyAlert"),
                            QStringLiteral("The currently selected drive is read-only and cannot be used as a backup disk."), {}});
        return -1;
    }
    if (quint64(std::max<qint64>(0, disk.volumeFreefilesizenum)) < m_survey.sysDiskFreeFileSizeNum) {
        view.alerts.append({QStringLiteral("spaceAlert"),
                            QStringLiteral("The currently selected drive has not enough storage space to complete the backup.."), {}});
        return -1;
    }
    if (disk.volumeFileSystemStr == NtfsDisplayName) {
        view.alerts.append({QStringLiteral("ntfsAlert"),
                            say(QStringLiteral("The file system of currently selected drive is Windows NT File System (NTFS), it "
                                               "can't be supported by Time Machine.")),
                            {}});
        return -1;
    }
    if (disk.volumeFileSystemStr.compare(ExFatDisplayName, Qt::CaseInsensitive) == 0 && m_newerSystem
        && m_service.advisesAgainstExFat())
        view.alerts.append({QStringLiteral("exfatAlert"),
                            QStringLiteral("In current macOS versions, please use APFS or Mac OS Extended (Journaled) as the "
                                           "file system for the currently selected drive."),
                            {}});
    note(view, m_service.stopBackup()); // StopTMBackup
    view.pane = Pane::BackupList;
    return 0;
}

QStringList BackupCheck::showListing(StepView &view, const ServiceAnswer &answer, const QString &noneText) const
{
    note(view, answer);
    QStringList lines;
    if (answer.ok) {
        lines = answer.lines;
        if (lines.isEmpty())
            view.notes.append(say(noneText));
    }
    view.backupList = lines;
    return lines;
}

StepView &BackupCheck::listStep(StepView &view, const QString &columnTitle, const QString &stepText)
{
    view.pane = Pane::BackupList;
    view.columnTitle = say(columnTitle);
    view.stepText = say(stepText);
    ++m_tag;
    return view;
}

void BackupCheck::getallTimeMachineBackups(StepView &view)
{
    TMBackupNodesArray = showListing(view, m_service.listBackups(), QStringLiteral("Time Machine lists no backups."));
}

void BackupCheck::getallTimeMachineBackupLocalSnapShots(StepView &view)
{
    TMBackupLocalSnapArray = showListing(view, m_service.listLocalSnapshots(),
                                         QStringLiteral("Time Machine lists no local snapshots."));
}

void BackupCheck::DeleteRecentLocalBackupSnopwithStr(const QString &date, StepView &view)
{
    TMBackupNodesArray.clear();
    const ServiceAnswer answer = m_service.deleteLocalSnapshot(date);
    note(view, answer);
}

StepView BackupCheck::StartStepButtonAction(int selectedRow)
{
    StepView view;
    switch (m_tag) {
    case 0: {
        if (StartFixTMDiskandVolumeAction(selectedRow, view) != 0)
            return view;
        const BackupService::AccessProblem access = m_service.accessProblem();
        if (!access.message.isEmpty()) {
            view.alerts.append({QStringLiteral("accessAlert"), access.message, access.information});
            return view;
        }
        m_tag = 1;
        const ServiceAnswer usb = m_service.usbReport(); // CheckAllUSBConnectionAction
        note(view, usb);
        if (usb.ok && !usb.text.trimmed().isEmpty()) {
            view.pane = Pane::Usb;
            view.usbText = usb.text;
        }
        view.stepText = say(QStringLiteral("Step 2: Check USB connections on the Mac."));
        view.buttonPicture = QStringLiteral("nextbtn.png");
        return view;
    }
    case 1:
        getallTimeMachineBackups(view);
        return listStep(view, QStringLiteral("Time Machine Backups"),
                        QStringLiteral("Step 3: Analyze and check Time Machine's backups."));
    case 2:
        getallTimeMachineBackupLocalSnapShots(view);
        return listStep(view, QStringLiteral("Time Machine Backup Localshots"),
                        QStringLiteral("Step 4: Analyze and check Time Machine's local backup snapshots."));
    case 3:
        view.startLogScan = true;
        view.pane = Pane::Log;
        view.stepText = say(QStringLiteral("Step 5: Analyze and check Time Machine's backup log information."));
        m_tag = 4;
        return view;
    case 4: {
        for (const char *start : {"Failed to", "Couldn't", "Unrecoverable zero"}) {
            const QString key = QLatin1String(start);
            if (!tmLogString.contains(key, Qt::CaseInsensitive))
                continue;
            const QString line = getErrorMessageWholeStr(tmLogString, key);
            if (!line.isEmpty())
                view.alerts.append({QStringLiteral("logErrorAlert"), line,
                                    say(QStringLiteral("File conflict, please Quit the related application before the Time "
                                                       "Machine backup."))});
        }
        for (const PRVolumeFileInfo &snap : m_survey.TMLocalSnapArray)
            note(view, m_service.unmountVolume(snap.volumeMountStr));
        for (const QString &name : TMBackupLocalSnapArray) {
            const QString date = m_service.snapshotDate(name);
            if (!date.isEmpty())
                DeleteRecentLocalBackupSnopwithStr(date, view);
        }
        m_tag = 5;
        view.stepText = say(QStringLiteral("A Time Machine backup issue has been resolved."));
        view.buttonPicture = QStringLiteral("donebtn.png");
        view.askFinalQuestion = true;
        return view;
    }
    default:
        return view;
    }
}

StepView BackupCheck::StartScanTimeMachineLogonMainThread(const ServiceAnswer &log)
{
    StepView view;
    note(view, log);
    tmLogString = log.ok ? log.text : QString();
    view.logText = tmLogString;
    view.logScanEnded = true;
    return view;
}

QString BackupCheck::finalQuestion() const
{
    return say(QStringLiteral("Time Machine backup issue has been fixed, please back up again."));
}

StepView BackupCheck::savePanelDidEnd8(int returnCode8)
{
    StepView view;
    if (returnCode8 == 1)
        note(view, m_service.startBackup()); // StartTMBackup
    return view;
}

} // namespace diagnostics
