// What a press on the main window's notifying buttons does: the pressed pictures, the pop-up menus
// and the commands. The camera window's buttons go to its own controller first.
#include "app/main/MainWindowController.h"

#include "app/AppDelegate.h"
#include "app/camera/CameraWindowController.h"

#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/PRClosedButton.h"

#include <QMenu>

// Returns true when the press was handled, here or by the camera window, and false for an object
// neither knows, so the caller can tell the two apart.
bool MainWindowController::press(QObject *s)
{
    auto picture = [](PRButton *button, const char *name) { Pictures::setOn(button, QLatin1String(name)); };

    if (m_app.cameraWindow().press(s))
        return true;
    if (s == importPhotobtn) {
        m_app.popUpMenu(importPhotoMenu, importPhotobtn, false);
    } else if (s == remoMetaDataLocalBtn) {
        m_app.popUpMenu(removeExifMenu, remoMetaDataLocalBtn, false);
    } else if (s == extractMetaBtn) {
        m_app.popUpMenu(extractMetaMenu, extractMetaBtn, false);
    } else if (s == editMetaDataLocalBtn) {
        m_app.popUpMenu(editExifMenu, editMetaDataLocalBtn, true);
    } else if (s == importandExportBtn) {
        m_app.popUpMenu(importandExportMenu, importandExportBtn, true);
    } else if (s == cameraphotoBtn) {
        // The two source buttons act as a pair, one down and one normal. The pictures are set
        // before the switch so they change first, and again after it so the pair ends in this
        // state whatever the switch did to them.
        picture(cameraphotoBtn, "cameraphotodown.png");
        picture(localphotoBtn, "localphotonom.png");
        ChangeToImportiOSDevicePhoto();
        picture(cameraphotoBtn, "cameraphotodown.png");
        picture(localphotoBtn, "localphotonom.png");
    } else if (s == localphotoBtn) {
        picture(cameraphotoBtn, "cameraphotonom.png");
        picture(localphotoBtn, "localphotodown.png");
        ChangeToImportComputerPhoto();
        picture(cameraphotoBtn, "cameraphotonom.png");
        picture(localphotoBtn, "localphotodown.png");
    } else if (s == starteditBtn) {
        // Down only while the edit command runs, then back to normal.
        picture(starteditBtn, "editdown.png");
        m_app.StartEditViewAction(starteditBtn);
        picture(starteditBtn, "editnom.png");
    } else {
        return false;
    }
    return true;
}

// Ignores every sender but the close button.
void MainWindowController::pressClose(QObject *sender)
{
    if (sender != closedButton)
        return;
    // Chooses the picture set: 10 gives the Close_ pictures, 9 the titlebarred ones.
    const bool flat = m_app.macOsVer > 9;
    Pictures::setOn(closedButton, flat ? QStringLiteral("Close_Down.png") : QStringLiteral("titlebarreddown.png"));
    CloseTheMainWindow();
    // Runs after the close command returns, so that command must leave the button alive.
    Pictures::setOn(closedButton, flat ? QStringLiteral("Close_Nom.png") : QStringLiteral("titlebarred.png"));
}
