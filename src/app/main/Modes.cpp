// Local-photo and camera modes, the exit question and the about window.
#include "app/main/MainWindowController.h"

#include "app/AppDelegate.h"
#include "app/ConfirmQuestion.h"
#include "app/camera/CameraWindowController.h"
#include "app/media/AudioVideoPageController.h"
#include "app/photo/PhotoPageController.h"

#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/WindowPlacement.h"

#include <QDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>

void MainWindowController::updateLeftPane()
{
    // The hint stays until there are photos: audio and video are listed on their own page.
    m_app.photoPage().showLeftPane(m_app.photoPage().photoCount() == 0 ? PhotoPageController::LeftPane::Hint
                                                                        : PhotoPageController::LeftPane::Photos);
}

void MainWindowController::ChangeToImportComputerPhoto()
{
    updateLeftPane();
    m_app.blocalMode = true;
}

// With no camera in mCameras the left pane shows the camera hint and the call ends there, so the
// camera window opens only when there is a camera to work with. With one, the pane is settled
// first, on the photos or on the plain hint as in updateLeftPane, and the window comes up last.
void MainWindowController::ChangeToImportiOSDevicePhoto()
{
    if (m_app.mCameras.isEmpty()) {
        m_app.photoPage().showLeftPane(PhotoPageController::LeftPane::CameraHint);
        return;
    }
    if (m_app.photoPage().photoCount() > 0) {
        m_app.photoPage().showLeftPane(PhotoPageController::LeftPane::Photos);
        // The left pane still lists local photos, so the mode buttons take the local look even
        // though the camera window is about to open.
        showLocalModeLook();
    } else {
        m_app.photoPage().showLeftPane(PhotoPageController::LeftPane::Hint);
    }
    m_app.cameraWindow().showWindow();
}

void MainWindowController::ClickAbout()
{
    showAboveMainWindow(aboutWindow, mainWindow, false);
}

void MainWindowController::CloseTheMainWindow()
{
    // Unsaved edits are asked about first; once applied or discarded the window closes.
    if (m_app.photoPage().hasUnsavedEdits() || m_app.mediaPage().hasUnsavedEdits()) {
        // A false answer from settleUnsavedEdits keeps the program running. terminateApplication
        // is a callable that may be unset, so it is tested before it is called.
        if (m_app.settleUnsavedEdits() && m_app.terminateApplication)
            m_app.terminateApplication(0);
        // Returns whatever the answer was, so the exit question never follows the one about edits.
        return;
    }
    if (confirmAction(mainWindow, QStringLiteral("exitAlert"), tr("Are you sure you want to Exit ?"), tr(" Exit "),
                      QMessageBox::AcceptRole)
        && m_app.terminateApplication)
        m_app.terminateApplication(0);
}

void MainWindowController::showLocalModeLook()
{
    Pictures::setOn(cameraphotoBtn, QStringLiteral("cameraphotonom.png"));
    Pictures::setOn(localphotoBtn, QStringLiteral("localphotodown.png"));
}

