// Local-photo and camera modes, the exit question, the about, guide and support commands, the
// camera progress indicator and the batch-date button pair.
#include "app/AppDelegate.h"
#include "app/photo/PhotoPageController.h"

#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PRDragImageView.h"

#include <QDialog>
#include <QLabel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

// Chooses the pane from the photo list alone: the hint when it is empty, the photos otherwise. It
// does not look at the mode, and it has to be called again after the list changes between empty
// and filled.
void AppDelegate::updateLeftPane()
{
    m_photoPage->showLeftPane(localPhotoItemArray.isEmpty() ? PhotoPageController::LeftPane::Hint
                                                            : PhotoPageController::LeftPane::Photos);
}

void AppDelegate::ChangeToImportComputerPhoto(QObject *)
{
    updateLeftPane();
    blocalMode = true;
}

// Without a camera only the camera hint appears and the camera window stays as it is. With one,
// the left pane keeps showing the computer's side, photos or hint, and the camera gets its own
// window.
void AppDelegate::ChangeToImportiOSDevicePhoto(QObject *)
{
    if (mCameras.isEmpty()) {
        m_photoPage->showLeftPane(PhotoPageController::LeftPane::CameraHint);
        return;
    }
    if (!localPhotoItemArray.isEmpty()) {
        m_photoPage->showLeftPane(PhotoPageController::LeftPane::Photos);
        // The pane still shows local photos, so the computer button stays marked although the
        // camera button was pressed.
        Pictures::setOn(cameraphotoBtn, QStringLiteral("cameraphotonom.png"));
        Pictures::setOn(localphotoBtn, QStringLiteral("localphotodown.png"));
    } else {
        m_photoPage->showLeftPane(PhotoPageController::LeftPane::Hint);
    }
    // Shown before it is centred, because the size of the window frame is known only once the
    // window is on screen. Moving by the frame's corner is right, since move() places the frame
    // and not the contents.
    cameraWindow->show();
    if (QScreen *screen = m_mainWindow->screen()) {
        QRect frame = cameraWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        cameraWindow->move(frame.topLeft());
    }
    cameraWindow->raise();
    cameraWindow->activateWindow();
}

QString AppDelegate::webHost()
{
    return QSettings().value(QStringLiteral("webHost"), QStringLiteral("www.lumetag.app")).toString();
}

QUrl AppDelegate::webPage(const QString &path)
{
    // The host comes from the settings: only a plain host name is taken, never a path or
    // credentials smuggled in with it.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(webHost(), QUrl::StrictMode);
    // The raw setting is checked as well as the parsed host. A name with a port, or an IPv6
    // address, contains a colon and therefore falls back to the default host.
    const bool plainHost = url.isValid() && !url.host().isEmpty() && !webHost().contains(QLatin1Char('/'))
                           && !webHost().contains(QLatin1Char('@')) && !webHost().contains(QLatin1Char(':'));
    if (!plainHost)
        url.setHost(QStringLiteral("www.lumetag.app"));
    url.setPath(path);
    return url;
}

void AppDelegate::CLICkProductGuide(QObject *)
{
    // The opener is a replaceable callable; while none is set, the command does nothing.
    if (openUrl)
        openUrl(webPage(QStringLiteral("/guide/how-to-use-lumetag.html")));
}

void AppDelegate::CLICkSupport(QObject *)
{
    if (openUrl)
        openUrl(webPage(QStringLiteral("/support.html")));
}

void AppDelegate::ClickAbout(QObject *)
{
    if (!aboutWindow->isVisible())
        aboutWindow->show();
}

// Blocks until the question is answered. Return chooses Exit, while Escape or closing the box
// counts as Cancel. The box owns both buttons, so the answer is compared while it still exists.
void AppDelegate::CloseTheMainWindow()
{
    QMessageBox alert(QMessageBox::Question, QStringLiteral("Lumetag"), tr("Are you sure you want to Exit ?"),
                      QMessageBox::NoButton, m_mainWindow);
    alert.setObjectName(QStringLiteral("exitAlert"));
    QPushButton *exitButton = alert.addButton(tr(" Exit "), QMessageBox::AcceptRole);
    QPushButton *cancelButton = alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(exitButton);
    alert.setEscapeButton(cancelButton);
    alert.exec();
    if (alert.clickedButton() == exitButton && terminateApplication)
        terminateApplication(0);
}

// Starts are not counted: a single endProgress hides the bar, however many times it was started.
void AppDelegate::startProgreess()
{
    camerataskProgressor->setRange(0, 0); // busy animation
    camerataskProgressor->show();
}

void AppDelegate::endProgress() { camerataskProgressor->hide(); }

