#pragma once

#include "diagnostics/BackupService.h"
#include "diagnostics/VolumeSurvey.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The five-step backup check driven by one step button: choose a backup disk, look at the USB
// devices, list the backups, list the local snapshots, read the backup log, and finally clear
// what blocks a backup and offer to start one. The check decides; the window shows what each
// step answers (StepView).
namespace diagnostics {

enum class Pane { NoDisk, DiskList, BackupList, Usb, Log };

struct CheckAlert
{
    QString name; // the alert's object name
    QString message;
    QString information;
};

struct StepView
{
    std::optional<Pane> pane;
    QString stepText;      // "" leaves the step text
    QString buttonPicture; // "" leaves the button
    std::optional<QString> columnTitle;
    std::optional<QStringList> backupList;
    QString usbText;
    std::optional<QString> logText;
    QList<CheckAlert> alerts;   // shown one after another
    QStringList notes;          // what a step could not do, and why
    bool startLogScan = false;  // the window runs the log scan on its own thread
    bool logScanEnded = false;
    bool askFinalQuestion = false;
};

class BackupCheck
{
public:
    // newerSystem: a system of 10.14 or later, where the check advises against ExFAT.
    BackupCheck(BackupService &service, bool newerSystem);

    void setSurvey(const VolumeSurvey &survey);
    const VolumeSurvey &survey() const { return m_survey; }
    Pane launchPane() const { return m_survey.TMBackupDiskArray.isEmpty() ? Pane::NoDisk : Pane::DiskList; }

    int tag() const { return m_tag; }
    BackupService &service() { return m_service; }

    // Checks the disk of that row of the disk list: 0 to go on, -1 to stop.
    int StartFixTMDiskandVolumeAction(int row, StepView &view);
    // Runs the step the tag names; selectedRow is the disk list's selection (-1: none).
    StepView StartStepButtonAction(int selectedRow);
    // The log scan's text, taken on the main thread.
    StepView StartScanTimeMachineLogonMainThread(const ServiceAnswer &log);
    // The final question's answer: 1 " Backup Now ", 0 " Backup it Later ".
    StepView savePanelDidEnd8(int returnCode8);

    QString finalQuestion() const;
    QString backupNowTitle() const { return QStringLiteral(" Backup Now "); }
    QString backupLaterTitle() const { return QStringLiteral(" Backup it Later "); }

    QStringList TMBackupNodesArray;
    QStringList TMBackupLocalSnapArray;
    QString tmLogString;

private:
    QString say(const QString &text) const; // a text of the check, naming this service
    void note(StepView &view, const ServiceAnswer &answer) const;
    // The lines of a listing, shown in the backup list; an empty listing says noneText.
    QStringList showListing(StepView &view, const ServiceAnswer &answer, const QString &noneText) const;
    // A step that shows a list under columnTitle; the next press runs the next step.
    StepView &listStep(StepView &view, const QString &columnTitle, const QString &stepText);
    void getallTimeMachineBackups(StepView &view);
    void getallTimeMachineBackupLocalSnapShots(StepView &view);
    void DeleteRecentLocalBackupSnopwithStr(const QString &date, StepView &view);

    BackupService &m_service;
    bool m_newerSystem;
    VolumeSurvey m_survey;
    int m_tag = 0;
};

} // namespace diagnostics
