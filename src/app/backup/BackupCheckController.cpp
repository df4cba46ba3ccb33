/*
 * Runs the backup check dialog: a survey of the mounted volumes fills the disk list, and each
 * accepted press of the step button asks BackupCheck for a StepView that show() puts on the
 * widgets. The log step reads its text on a worker thread, and the answer returns through
 * m_logScan to the same show(). Alerts queue up and open one at a time, with the final question
 * after the last of them. The worker uses the service through a plain pointer, so the service must
 * not be replaced or destroyed while a scan runs.
 */
#include "app/backup/BackupCheckController.h"

#include "app/AppDelegate.h"
#include "app/WidgetNames.h"
#include "diagnostics/VolumeSurvey.h"
#include "ui/ApplicationLook.h"
#include "ui/Pictures.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using diagnostics::Pane;

namespace {

// The disk list's columns by identifier, and what the header says.
struct DiskColumn
{
    const char *identifier;
    const char *title;
};
// The identifiers do not describe the contents: "Time" heads the format and "Artist" the read-only
// flag. fillDiskList writes cells by column number, so the order here and the numbers there must
// change together.
const DiskColumn DiskColumns[] = {{"Name", "Name"},        {"Size", "Size"},         {"Time", "Format"},
                                  {"Type", "Available"},   {"Artist", "Read-Only"},  {"Album", "Mount Point"}};

QTableWidgetItem *listItem(const QString &text)
{
    // In the palette's text colour, as every list of the application: a fixed dark colour would
    // not read on the dark look.
    auto *item = new QTableWidgetItem(text);
    // Leaving out ItemIsEditable keeps a double-click from opening an editor in the cell.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Starts from the defaults of BackupToolPaths and replaces only what the settings group names; a
// missing or empty entry leaves the default in place.
diagnostics::BackupToolPaths pathsFromSettings(bool newerSystem)
{
    diagnostics::BackupToolPaths paths;
    QSettings settings;
    settings.beginGroup(QStringLiteral("backupTools"));
    auto path = [&](const char *key, QString &into) {
        const QString value = settings.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            into = value;
    };
    path("tmutil", paths.tmutil);
    path("systemProfiler", paths.systemProfiler);
    path("log", paths.log);
    path("diskutil", paths.diskutil);
    path("timeshift", paths.timeshift);
    path("lsusb", paths.lsusb);
    path("timeshiftLogFolder", paths.timeshiftLogFolder);
    bool ok = false;
    const int seconds = settings.value(QStringLiteral("timeoutSeconds")).toInt(&ok);
    // Accepts 1 to 3600 seconds: 90 becomes 90000 ms, while 0, 3601 or text that is no number
    // keeps the default timeout.
    if (ok && seconds > 0 && seconds <= 3600)
        paths.timeoutMs = seconds * 1000;
#ifdef Q_OS_MACOS
    // Readable only with full disk access, which the backups need from 10.14 on.
    if (newerSystem)
        paths.accessProbe = QStringLiteral("/Users/%1/Library/Safari/Bookmarks.plist").arg(qEnvironmentVariable("USER"));
#else
    Q_UNUSED(newerSystem)
#endif
    return paths;
}

} // namespace

BackupCheckController::BackupCheckController(AppDelegate &app)
    : QObject(nullptr)
    , m_app(app)
    , m_volumes(std::make_shared<volumes::SystemVolumeSource>())
{
    // Must come before makeService, which writes to stepBtn, stepInfolab and stepNotelab.
    build();
    // makeService repeats this version test for BackupCheck; keep the two alike, or the access
    // probe and the check would disagree about the system.
    makeService(pathsFromSettings(m_app.macOsVer > 13 || m_app.macOSmajor >= 11),
                diagnostics::backendFromName(QSettings().value(QStringLiteral("backupTools/service")).toString()));
    // The watcher emits finished in its own thread, not the worker's, so the slot may touch
    // widgets and result() does not block.
    connect(&m_logScan, &QFutureWatcher<diagnostics::ServiceAnswer>::finished, this,
            [this] { StartScanTimeMachineLogonMainThread(m_logScan.result()); });

    // Reached from the Help menu, after the update check.
    if (auto *help = m_app.mainWindow()->findChild<QMenu *>(QStringLiteral("helpMenu"))) {
        auto *item = new QAction(tr("Check Backups…"), help);
        item->setObjectName(QStringLiteral("backupCheckMenuItem"));
        QAction *before = nullptr;
        const QList<QAction *> actions = help->actions();
        // Finds the action after the update check, to insert in front of it. The bound stops one
        // short of the end so that i + 1 stays valid; if the update check is last or absent,
        // before stays null and insertAction appends the item.
        for (qsizetype i = 0; i + 1 < actions.size(); ++i)
            if (actions.at(i)->objectName() == QLatin1String("checkUpdateMenuItem"))
                before = actions.at(i + 1);
        help->insertAction(before, item);
        connect(item, &QAction::triggered, this, [this] { ShowBackupCheckWindow(); });
    }
}

BackupCheckController::~BackupCheckController()
{
    // The scan uses the service: it must end before the service goes.
    m_logScan.waitForFinished();
}

// Only swaps the source; the disk list keeps its old contents until readLocalDiskandVolume runs
// again.
void BackupCheckController::setVolumeSource(std::shared_ptr<const volumes::VolumeSource> source)
{
    m_volumes = std::move(source);
}

void BackupCheckController::setBackupTools(const diagnostics::BackupToolPaths &paths, diagnostics::BackupBackend backend)
{
    // A running scan still holds a pointer to the service that makeService is about to replace, so
    // it has to end first. This blocks the calling thread until the log has been read.
    m_logScan.waitForFinished();
    makeService(paths, backend);
    readLocalDiskandVolume();
}

// Replaces the service and the check built on it, and puts the step controls back to the first
// step. Needs the widgets from build() and no scan in progress.
void BackupCheckController::makeService(const diagnostics::BackupToolPaths &paths, diagnostics::BackupBackend backend)
{
    m_service = diagnostics::makeBackupService(paths, backend);
    // Copied rather than referenced, because the old check is destroyed on the next line. Carrying
    // it over keeps the new check in line with the disks already listed; on the first call there
    // is no check yet and the survey is empty.
    const diagnostics::VolumeSurvey survey = m_check ? m_check->survey() : diagnostics::VolumeSurvey();
    m_check = std::make_unique<diagnostics::BackupCheck>(*m_service, m_app.macOsVer > 13 || m_app.macOSmajor >= 11);
    m_check->setSurvey(survey);
    // Mirrors the check's step number; StartStepButtonAction refreshes it after each step.
    stepBtn->setProperty("tag", 0);
    Pictures::setOn(stepBtn, QString());
    stepBtn->setText(tr("Start"));
    stepBtn->setEnabled(true);
    stepInfolab->setText(tr("Step 1: Choose a disk for the backups."));
    stepNotelab->clear();
}

void BackupCheckController::build()
{
    QWidget *parent = m_app.mainWindow();
    LT_NEW(backupCheckWindow, QDialog, parent);
    backupCheckWindow->setWindowTitle(tr("Backup Checks"));
    backupCheckWindow->setStyleSheet(look::dialogSheet());

    LT_NEW(systemDiskImageView, QLabel, backupCheckWindow);
    systemDiskImageView->setFixedSize(256, 256);
    systemDiskImageView->setAlignment(Qt::AlignCenter);
    LT_NEW(systemDiskNamelab, QLabel, backupCheckWindow);
    LT_NEW(systemDiskTotalSizelab, QLabel, backupCheckWindow);
    auto *diskFacts = new QVBoxLayout;
    diskFacts->addStretch();
    diskFacts->addWidget(systemDiskNamelab);
    diskFacts->addWidget(systemDiskTotalSizelab);
    diskFacts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(systemDiskImageView);
    top->addLayout(diskFacts, 1);

    LT_NEW(backupPanes, QStackedWidget, backupCheckWindow);
    // Wraps the content in a page of its own and stores that page in the given member, which
    // showPane later uses to select it. The layout takes over the content as a child, which is why
    // the tables and text views can be created without a parent.
    auto pane = [this](QWidget *&member, const char *name, QWidget *content) {
        member = new QWidget(backupPanes);
        member->setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(member);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        backupPanes->addWidget(member);
    };
    auto *noDisk = new QLabel(tr("No disk that could hold backups is connected."));
    noDisk->setAlignment(Qt::AlignCenter);
    noDisk->setWordWrap(true);
    pane(noDeviceView, "noDeviceView", noDisk);

    LT_NEW(diskTableView, QTableWidget, 0, int(std::size(DiskColumns)));
    for (int c = 0; c < int(std::size(DiskColumns)); ++c) {
        auto *header = new QTableWidgetItem(tr(DiskColumns[c].title));
        // The title is translated, so the identifier is kept beside it as a name that does not
        // change with the language.
        header->setData(Qt::UserRole, QLatin1String(DiskColumns[c].identifier));
        diskTableView->setHorizontalHeaderItem(c, header);
    }
    diskTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // selectedDiskRow reads only the first selected range, so it relies on one row at most being
    // selected.
    diskTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    diskTableView->setIconSize(QSize(32, 32));
    diskTableView->verticalHeader()->hide();
    diskTableView->horizontalHeader()->setStretchLastSection(true);
    pane(hasDiskView, "hasDiskView", diskTableView);

    LT_NEW(backupTableView, QTableWidget, 0, 1);
    auto *nameHeader = new QTableWidgetItem(tr("Name"));
    nameHeader->setData(Qt::UserRole, QStringLiteral("Name"));
    backupTableView->setHorizontalHeaderItem(0, nameHeader);
    backupTableView->verticalHeader()->hide();
    backupTableView->horizontalHeader()->setStretchLastSection(true);
    pane(scanView, "scanView", backupTableView);

    auto textView = [this](QPlainTextEdit *&member, const char *name) {
        member = new QPlainTextEdit;
        member->setObjectName(QLatin1String(name));
        member->setReadOnly(true);
        member->setLineWrapMode(QPlainTextEdit::NoWrap);
        return member;
    };
    pane(scrollUSBView, "scrollUSBView", textView(scrollUSBTextView, "scrollUSBTextView"));
    pane(scrollLogView, "scrollLogView", textView(scrollLogTextView, "scrollLogTextView"));

    LT_NEW(stepInfolab, QLabel, backupCheckWindow);
    QFont bold = stepInfolab->font();
    bold.setBold(true);
    stepInfolab->setFont(bold);
    LT_NEW(stepNotelab, QLabel, backupCheckWindow);
    stepNotelab->setWordWrap(true);
    // Notes quote tools and logs: shown as the text they are, never read as markup.
    stepNotelab->setTextFormat(Qt::PlainText);
    stepNotelab->setStyleSheet(look::sheet(QLatin1String("color: @muted;")));
    stepNotelab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LT_NEW(nextProgressor, QProgressBar, backupCheckWindow);
    // A range of 0 to 0 makes the bar a busy indicator, since the log scan reports no progress.
    nextProgressor->setRange(0, 0);
    nextProgressor->setTextVisible(false);
    nextProgressor->hide();
    LT_NEW(stepBtn, QPushButton, backupCheckWindow);
    connect(stepBtn, &QPushButton::clicked, this, [this] { StartStepButtonAction(); });
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(stepInfolab, 1);
    bottom->addWidget(nextProgressor);
    bottom->addWidget(stepBtn);

    auto *layout = new QVBoxLayout(backupCheckWindow);
    layout->addLayout(top);
    layout->addWidget(backupPanes, 1);
    layout->addWidget(stepNotelab);
    layout->addLayout(bottom);
    backupCheckWindow->resize(860, 640);
    backupPanes->setCurrentWidget(noDeviceView);
    backupCheckWindow->hide();
}

// The constructor does not read the disks. Until a survey is taken, the window stays on the "no
// disk" page chosen in build().
void BackupCheckController::launch()
{
    readLocalDiskandVolume();
}

void BackupCheckController::readLocalDiskandVolume()
{
    const diagnostics::VolumeSurvey survey = diagnostics::readLocalDiskandVolume(m_volumes->mountedVolumes());
    // The check must have the new survey first: fillDiskList and launchPane below both take their
    // data from it.
    m_check->setSurvey(survey);
    if (survey.hasSystemDisk) {
        systemDiskImageView->setPixmap(Pictures::art(QStringLiteral("systemdisk"), QSize(256, 256)));
        systemDiskNamelab->setText(QStringLiteral("%1 (%2)").arg(survey.sysLocalDiskName, survey.sysLocalDiskFileFormat));
        systemDiskTotalSizelab->setText(
            tr("%1 (Available: %2)").arg(survey.sysLocalDiskFileSize, survey.sysLocalDiskFreeFileSize));
    } else {
        // Cleared so that the facts of an earlier survey do not stay on screen.
        systemDiskImageView->clear();
        systemDiskNamelab->clear();
        systemDiskTotalSizelab->clear();
    }
    fillDiskList();
    showPane(m_check->launchPane());
}

// Row n shows entry n of TMBackupDiskArray. The selected row number is passed straight to the
// check, so sorting or filtering the table would break that link.
void BackupCheckController::fillDiskList()
{
    const QList<PRVolumeFileInfo> &disks = m_check->survey().TMBackupDiskArray;
    diskTableView->clearContents();
    diskTableView->setRowCount(int(disks.size()));
    QFileIconProvider icons;
    for (int row = 0; row < disks.size(); ++row) {
        const PRVolumeFileInfo &d = disks.at(row);
        // The cell has the shortened name; the tooltip keeps the full one.
        QTableWidgetItem *name = listItem(diagnostics::shortVolumeName(d.volumeName));
        name->setIcon(icons.icon(QFileInfo(d.volumeMountStr)).pixmap(32, 32));
        name->setToolTip(d.volumeName);
        diskTableView->setItem(row, 0, name);
        diskTableView->setItem(row, 1, listItem(d.volumeFileSize));
        diskTableView->setItem(row, 2, listItem(d.volumeFileSystemStr));
        diskTableView->setItem(row, 3, listItem(d.volumeFreeFileSize));
        diskTableView->setItem(row, 4, listItem(d.isReadOnly ? QStringLiteral("YES") : QStringLiteral("NO")));
        diskTableView->setItem(row, 5, listItem(d.volumeMountStr));
    }
    diskTableView->resizeColumnsToContents();
    diskTableView->resizeRowsToContents();
}

int BackupCheckController::selectedDiskRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = diskTableView->selectedRanges();
    // -1 stands for no selection and is passed on to the check as it is.
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void BackupCheckController::ShowBackupCheckWindow()
{
    backupCheckWindow->show();
    backupCheckWindow->raise();
    backupCheckWindow->activateWindow();
}

void BackupCheckController::showPane(Pane pane)
{
    // A new Pane value needs a case here; without one the page in front would simply stay.
    switch (pane) {
    case Pane::NoDisk:
        backupPanes->setCurrentWidget(noDeviceView);
        break;
    case Pane::DiskList:
        backupPanes->setCurrentWidget(hasDiskView);
        break;
    case Pane::BackupList:
        backupPanes->setCurrentWidget(scanView);
        break;
    case Pane::Usb:
        backupPanes->setCurrentWidget(scrollUSBView);
        break;
    case Pane::Log:
        backupPanes->setCurrentWidget(scrollLogView);
        break;
    }
}

void BackupCheckController::StartStepButtonAction()
{
    if (m_logScan.isRunning())
        return; // the log step's text is not in yet
    const diagnostics::StepView view = m_check->StartStepButtonAction(selectedDiskRow());
    // Read after the call, because the step may have changed the tag.
    stepBtn->setProperty("tag", m_check->tag());
    show(view);
    // Started after show(), so the step's own page and text are up while the worker reads; the log
    // arrives later through a second show().
    if (view.startLogScan)
        StartScanTimeMachineLogThreader();
}

// Puts one step's result on the widgets. Most fields are optional, and an unset one leaves its
// widget as it was; the note label is the exception and is rewritten each time. It ends by moving
// the alert queue on, so callers need not do that.
void BackupCheckController::show(const diagnostics::StepView &view)
{
    if (view.pane)
        showPane(*view.pane);
    if (!view.stepText.isEmpty())
        stepInfolab->setText(view.stepText);
    if (!view.buttonPicture.isEmpty()) {
        Pictures::setOn(stepBtn, view.buttonPicture);
        // The caption follows the picture's name: "donebtn.png" gives Done, any other picture
        // gives Next.
        stepBtn->setText(view.buttonPicture == QLatin1String("donebtn.png") ? tr("Done") : tr("Next"));
    }
    if (view.columnTitle)
        backupTableView->horizontalHeaderItem(0)->setText(*view.columnTitle);
    // A list that is present but empty sets zero rows and so clears the table, while an absent
    // list keeps the rows of the earlier step.
    if (view.backupList) {
        backupTableView->clearContents();
        backupTableView->setRowCount(int(view.backupList->size()));
        for (int row = 0; row < view.backupList->size(); ++row)
            backupTableView->setItem(row, 0, listItem(view.backupList->at(row)));
    }
    if (view.pane == Pane::Usb)
        scrollUSBTextView->setPlainText(view.usbText);
    if (view.logText)
        scrollLogTextView->setPlainText(*view.logText);
    // Two notes give two lines; no notes empty the label, so nothing from the previous step
    // lingers.
    stepNotelab->setText(view.notes.join(u'\n'));
    m_alerts.append(view.alerts);
    // Only ever raised here: a later view without the flag does not cancel a question still
    // waiting behind alerts. askFinalQuestion lowers it.
    if (view.askFinalQuestion)
        m_questionPending = true;
    showNextAlert();
}

// Reads the backup log off the GUI thread, as the call may take long. The button stays disabled
// until the answer has been shown, so no further step can overtake the scan.
void BackupCheckController::StartScanTimeMachineLogThreader()
{
    nextProgressor->show();
    stepBtn->setEnabled(false);
    diagnostics::BackupService *service = m_service.get();
    // Captures the service alone, not this, so the worker touches no widget or member. The
    // destructor and setBackupTools wait for the scan, which keeps the pointer valid.
    m_logScan.setFuture(QtConcurrent::run([service] { return service->backupLog(); }));
}

// Back on the GUI thread, hands the answer to the check and shows the outcome. The button is
// enabled again whatever the answer holds, so a failed read does not leave the dialog stuck.
void BackupCheckController::StartScanTimeMachineLogonMainThread(const diagnostics::ServiceAnswer &log)
{
    show(m_check->StartScanTimeMachineLogonMainThread(log));
    nextProgressor->hide();
    stepBtn->setEnabled(true);
}

// Opens the next waiting box, if none is open. With two alerts and a pending question, the first
// alert opens now, closing it opens the second, and closing that one opens the question.
void BackupCheckController::showNextAlert()
{
    // The open box calls back here when it closes, so whatever was queued meanwhile is not lost.
    if (m_openAlert)
        return;
    if (m_alerts.isEmpty()) {
        if (m_questionPending)
            askFinalQuestion();
        return;
    }
    const diagnostics::CheckAlert alert = m_alerts.takeFirst();
    m_openAlert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Lumetag"), alert.message, QMessageBox::NoButton,
                                  backupCheckWindow);
    m_openAlert->setTextFormat(Qt::PlainText);
    m_openAlert->setObjectName(alert.name);
    m_openAlert->setInformativeText(alert.information);
    m_openAlert->setDefaultButton(m_openAlert->addButton(tr(" OK "), QMessageBox::AcceptRole));
    m_openAlert->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_openAlert, &QMessageBox::finished, this, [this] {
        // Reset before the call below, which would otherwise stop at its first test and leave the
        // rest of the queue unshown.
        m_openAlert = nullptr;
        showNextAlert();
    });
    m_openAlert->open();
}

void BackupCheckController::askFinalQuestion()
{
    // Lowered before the box opens: the answer leads through show() back to showNextAlert, which
    // would otherwise ask the same question again.
    m_questionPending = false;
    auto *question = new QMessageBox(QMessageBox::Question, QStringLiteral("Lumetag"), m_check->finalQuestion(),
                                     QMessageBox::NoButton, backupCheckWindow);
    question->setObjectName(QStringLiteral("backupAgainQuestion"));
    QPushButton *now = question->addButton(m_check->backupNowTitle(), QMessageBox::AcceptRole);
    question->addButton(m_check->backupLaterTitle(), QMessageBox::RejectRole);
    question->setDefaultButton(now);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // Holding the question in m_openAlert makes alerts that arrive meanwhile wait behind it.
    m_openAlert = question;
    connect(question, &QMessageBox::finished, this, [this, question, now] {
        m_openAlert = nullptr;
        // The "now" button gives 1; the "later" button or closing the box gives 0. The box is
        // still alive here, since delete-on-close defers the deletion to the event loop.
        savePanelDidEnd8(question->clickedButton() == now ? 1 : 0);
    });
    question->open();
}

// The view for the answer may carry alerts of its own. show() restarts the queue, which is why the
// question's handler does not call showNextAlert itself.
void BackupCheckController::savePanelDidEnd8(int returnCode8)
{
    show(m_check->savePanelDidEnd8(returnCode8));
}
