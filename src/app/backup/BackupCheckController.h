#pragma once

#include "diagnostics/BackupCheck.h"
#include "diagnostics/BackupService.h"
#include "platform/volumes/MountedVolume.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>

#include <memory>

class AppDelegate;
class QDialog;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

// The backup check window: the system disk, the disk list and the other panes of the check (one
// shown at a time), the step text and the step button. The survey runs at launch; the check only
// when the step button is pressed.
class BackupCheckController : public QObject
{
    Q_OBJECT
public:
    explicit BackupCheckController(AppDelegate &app);
    ~BackupCheckController() override;

    // Seams: where the volumes and the backup tools come from (the settings by default).
    void setVolumeSource(std::shared_ptr<const volumes::VolumeSource> source);
    void setBackupTools(const diagnostics::BackupToolPaths &paths, diagnostics::BackupBackend backend);

    // The launch's part: survey, then the disk pane when a backup disk was found, else the no-disk pane.
    void launch();
    void readLocalDiskandVolume();
    void ShowBackupCheckWindow();
    void StartStepButtonAction();
    void savePanelDidEnd8(int returnCode8);

    diagnostics::BackupCheck &check() { return *m_check; }
    bool isLogScanRunning() const { return m_logScan.isRunning(); }

private:
    void build();
    void makeService(const diagnostics::BackupToolPaths &paths, diagnostics::BackupBackend backend);
    void showPane(diagnostics::Pane pane);
    void show(const diagnostics::StepView &view);
    void fillDiskList();
    int selectedDiskRow() const;
    void StartScanTimeMachineLogThreader();
    void StartScanTimeMachineLogonMainThread(const diagnostics::ServiceAnswer &log);
    void showNextAlert();
    void askFinalQuestion();

    AppDelegate &m_app;
    std::shared_ptr<const volumes::VolumeSource> m_volumes;
    std::unique_ptr<diagnostics::BackupService> m_service;
    std::unique_ptr<diagnostics::BackupCheck> m_check;
    QFutureWatcher<diagnostics::ServiceAnswer> m_logScan;
    QList<diagnostics::CheckAlert> m_alerts;
    QMessageBox *m_openAlert = nullptr;
    bool m_questionPending = false;

    QDialog *backupCheckWindow = nullptr;
    QLabel *systemDiskImageView = nullptr;
    QLabel *systemDiskNamelab = nullptr;
    QLabel *systemDiskTotalSizelab = nullptr;
    QStackedWidget *backupPanes = nullptr;
    QWidget *noDeviceView = nullptr;
    QWidget *hasDiskView = nullptr;
    QWidget *scanView = nullptr;
    QWidget *scrollUSBView = nullptr;
    QWidget *scrollLogView = nullptr;
    QTableWidget *diskTableView = nullptr;
    QTableWidget *backupTableView = nullptr;
    QPlainTextEdit *scrollUSBTextView = nullptr;
    QPlainTextEdit *scrollLogTextView = nullptr;
    QLabel *stepInfolab = nullptr;
    QLabel *stepNotelab = nullptr;
    QProgressBar *nextProgressor = nullptr;
    QPushButton *stepBtn = nullptr;
};
