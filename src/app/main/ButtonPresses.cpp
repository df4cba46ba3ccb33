// What a press on the main window's and the camera window's notifying buttons does: the pressed
// pictures, the pop-up menus and the commands. The camera buttons only take their pictures here;
// their commands come with the camera module.
#include "app/main/MainWindowController.h"

#include "app/AppDelegate.h"

#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/PRClosedButton.h"

#include <QMenu>

// Finds the button by comparing pointers and runs its branch. The result tells the caller whether
// the sender was one of these buttons: true after any branch, false for an unknown sender, with
// nothing changed.
bool MainWindowController::press(QObject *s)
{
    auto picture = [](PRButton *button, const char *name) { Pictures::setOn(button, QLatin1String(name)); };

    if (s == opendeviceBtn) {
        picture(opendeviceBtn, "opendevice.png");
        // The camera buttons are enabled whether or not the device opened.
        for (PRButton *b : {deletePhotoBtn, downloadPhotoBtn, viewExifBtn, removeExifBtn})
            b->setEnabled(true);
    } else if (s == deletePhotoBtn) {
        picture(deletePhotoBtn, "delete.png");
    } else if (s == downloadPhotoBtn) {
        picture(downloadPhotoBtn, "downloadphoto.png");
    } else if (s == importEditPhotoBtn) {
        picture(importEditPhotoBtn, "importphototoedit.png");
    } else if (s == viewExifBtn) {
        picture(viewExifBtn, "editphotometa.png");
        // The edit and remove menus are each shared between a camera button and a main window
        // button. A change to their entries therefore shows in both places.
        m_app.popUpMenu(editExifMenu, viewExifBtn, true);
    } else if (s == removeExifBtn) {
        picture(removeExifBtn, "deletemetadata.png");
        m_app.popUpMenu(removeExifMenu, removeExifBtn, true);
    } else if (s == importPhotobtn) {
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
        // The two source buttons work as a pair, one down and one normal. The pictures are set
        // before the command so they are right while it runs, and again afterwards so the pair
        // ends in this state even if the command changed them.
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
        picture(starteditBtn, "editdown.png");
        // The button looks pressed only while this call runs; the normal picture returns as soon
        // as it does.
        m_app.StartEditViewAction(starteditBtn);
        picture(starteditBtn, "editnom.png");
    } else {
        return false;
    }
    return true;
}

// Ignores any sender but the close button. The pressed picture is shown during the close command
// and the normal one put back after it, which matters when the window stays open.
void MainWindowController::pressClose(QObject *sender)
{
    if (sender != closedButton)
        return;
    // The same test as in applyTitleBarPictures(), so that the picture restored below is the one
    // set at launch: 10 selects the Close pictures, 9 the titlebar ones.
    const bool flat = m_app.macOsVer > 9;
    Pictures::setOn(closedButton, flat ? QStringLiteral("Close_Down.png") : QStringLiteral("titlebarreddown.png"));
    CloseTheMainWindow();
    Pictures::setOn(closedButton, flat ? QStringLiteral("Close_Nom.png") : QStringLiteral("titlebarred.png"));
}
