/*
 * Checks the web host for a newer version and reports the answer in one of two dialogs. A check
 * begun by checkServerVersion ends in showResult, either through the checker's finished signal or
 * directly when the extra authorities cannot be read. A newer version opens the update window
 * whatever started the check; the other outcomes open the no-update window only while checkUpdate
 * is set, so the flag has to be right before the result arrives. The dialogs are built once, in
 * the constructor, and afterwards only filled, shown and hidden.
 */
#include "app/update/PRUpdateController.h"

#include "app/AppDelegate.h"
#include "platform/net/TrustStore.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The main window must exist by now: the dialogs take it as parent and the menu item is looked up
// in it. This object has no Qt parent to delete it; the checker is its child and goes with it.
PRUpdateController::PRUpdateController(AppDelegate &app)
    : QObject(nullptr)
    , m_app(app)
    , m_checker(new update::UpdateChecker(this))
{
    connect(m_checker, &update::UpdateChecker::finished, this, &PRUpdateController::showResult);
    // Has to come before hidUpdateWindow, which uses updateWindow without a null check.
    build();
    // Called here for its other effect as well: it reads the application version that
    // checkServerVersion sends.
    hidUpdateWindow();
    // The Help menu lists the item from the start; it works from here on.
    if (QAction *item = m_app.mainWindow()->findChild<QAction *>(QStringLiteral("checkUpdateMenuItem"))) {
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, [this, item] { m_app.CheckforUpdateAction(item); });
    }
}

// The dialogs belong to the main window and the widgets to their dialogs, so the pointers kept
// here own nothing and are dead once the main window is gone.
void PRUpdateController::build()
{
    QWidget *parent = m_app.mainWindow();
    updateWindow = new QDialog(parent);
    updateWindow->setObjectName(QStringLiteral("UpdateWindow"));
    updateWindow->setWindowTitle(tr("Software Update"));
    newversionlab = new QLabel(updateWindow);
    newversionlab->setObjectName(QStringLiteral("newversionlab"));
    QFont bold = newversionlab->font();
    bold.setBold(true);
    newversionlab->setFont(bold);
    currentversionlab = new QLabel(updateWindow);
    currentversionlab->setObjectName(QStringLiteral("currentversionlab"));
    currentversionlab->setWordWrap(true);
    whatsnewContentView = new QPlainTextEdit(updateWindow);
    whatsnewContentView->setObjectName(QStringLiteral("whatsnewContentView"));
    whatsnewContentView->setReadOnly(true);
    auto *notNow = new QPushButton(tr("Not Now"), updateWindow);
    notNow->setObjectName(QStringLiteral("notNowBtn"));
    auto *download = new QPushButton(tr("Download Now"), updateWindow);
    download->setObjectName(QStringLiteral("downloadBtn"));
    download->setDefault(true);
    // The lambdas bridge the signatures: clicked carries a bool, while the actions take a QObject
    // pointer, here left at null.
    connect(notNow, &QPushButton::clicked, this, [this] { ClickNotNowAction(); });
    connect(download, &QPushButton::clicked, this, [this] { ClickGoDownloadAction(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(notNow);
    buttons->addWidget(download);
    auto *layout = new QVBoxLayout(updateWindow);
    layout->addWidget(newversionlab);
    layout->addWidget(currentversionlab);
    layout->addWidget(whatsnewContentView);
    layout->addLayout(buttons);
    updateWindow->resize(480, 320);

    noUpdateWindow = new QDialog(parent);
    noUpdateWindow->setObjectName(QStringLiteral("noUpdateWindow"));
    noUpdateWindow->setWindowTitle(tr("Software Update"));
    noUpdatelab = new QLabel(noUpdateWindow);
    noUpdatelab->setObjectName(QStringLiteral("noUpdatelab"));
    noUpdatelab->setWordWrap(true);
    noUpdatelab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *ok = new QPushButton(tr(" Ok "), noUpdateWindow);
    ok->setObjectName(QStringLiteral("okBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { ClickOkAction(); });
    auto *noLayout = new QVBoxLayout(noUpdateWindow);
    noLayout->addWidget(noUpdatelab);
    noLayout->addWidget(ok, 0, Qt::AlignRight);
    noUpdateWindow->resize(400, 120);
}

void PRUpdateController::hidUpdateWindow()
{
    currentVersion = QCoreApplication::applicationVersion();
    updateWindow->hide();
}

void PRUpdateController::checkServerVersion()
{
    update::CheckRequest request;
    request.versionList = versionListOverride.isEmpty() ? update::webPage(AppDelegate::webHost(), update::VersionListPath)
                                                        : versionListOverride;
    request.downloadPage = AppDelegate::webPage(update::DownloadPagePath);
    request.currentVersion = currentVersion;
    // A copy, so the authorities added below stay with this check and do not pile up in
    // fetchOptions from one check to the next.
    request.fetch = fetchOptions;
    // Read at each check, so a trust file the user mended is taken without a restart. A named
    // file that cannot be read fails the check as the command line does: the user asked for
    // those authorities, and the system store alone may not vouch for the server.
    const auto extra = net::authoritiesFromEnvironment();
    if (!extra) {
        // The outcome is not set here, so which message appears depends on the value a fresh
        // CheckResult starts with.
        update::CheckResult failed;
        failed.currentVersion = currentVersion;
        failed.failure = extra.error();
        showResult(failed);
        return;
    }
    request.fetch.extraAuthorities += *extra;
    m_checker->start(request); // a running check is replaced
}

void PRUpdateController::showResult(const update::CheckResult &result)
{
    auto bringUp = [](QDialog *window) {
        window->show();
        window->raise();
        window->activateWindow();
    };
    switch (result.outcome) {
    case update::Outcome::Newer:
        // Kept for the "Download Now" button, which may be clicked long after the result itself is
        // gone.
        downloadPage = result.downloadPage;
        newversionlab->setText(update::headline(result.latestVersion));
        currentversionlab->setText(update::currentVersionLine(result.currentVersion));
        // Set as plain text, so markup in the release notes shows as typed.
        whatsnewContentView->setPlainText(result.whatsNew);
        bringUp(updateWindow);
        // Returns instead of breaking, so the test of checkUpdate below is passed over and a newer
        // version is announced even by a check nobody asked for.
        return;
    case update::Outcome::UpToDate:
        noUpdatelab->setText(tr("You are using the newest version (%1).").arg(result.currentVersion));
        break;
    case update::Outcome::Failed:
        noUpdatelab->setText(tr("The check for a newer version failed: %1").arg(result.failure));
        break;
    }
    // Only a check the user asked for speaks up.
    if (checkUpdate)
        bringUp(noUpdateWindow);
}

// Nothing is remembered about the refusal: the next check that finds the version opens the window
// again.
void PRUpdateController::ClickNotNowAction(QObject *) { updateWindow->hide(); }

void PRUpdateController::ClickGoDownloadAction(QObject *)
{
    // downloadPage is empty until a check has found a newer version, and then the standard
    // download page is opened. The window stays open after the click.
    m_app.openWebAddress(downloadPage.isEmpty() ? AppDelegate::webPage(update::DownloadPagePath) : downloadPage);
}

void PRUpdateController::ClickOkAction(QObject *) { noUpdateWindow->hide(); }
