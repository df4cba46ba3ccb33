// The press, hover and close dispatch of the notifying buttons, and the artwork drop.
#include "app/AppDelegate.h"
#include "app/dates/BatchDateWindowController.h"
#include "app/dates/DateWindowController.h"
#include "app/media/AudioVideoPageController.h"

#include "ui/NotificationCenter.h"
#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/PRClosedButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PRDragImageView.h"
#include "ui/PRDragTableView.h"

#include <QDialog>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPixmap>

namespace {
// Hover pictures: entered, exited.
struct HoverPictures
{
    const char *button;
    const char *entered;
    const char *exited;
};
const HoverPictures kHover[] = {
    {"editBackBtn", "backdown.png", "backnom.png"},
    {"editTemplateBtn", "templatedown.png", "templatenom.png"},
    {"editApplyBtn", "applydown.png", "applynom.png"},
    {"starteditBtn", "editdown.png", "editnom.png"},
    {"remoMetaDataLocalBtn", "quickactdown.png", "quickactnom.png"},
    {"SaveMediaChangesBtn", "savechangedown.png", "savechangenom.png"},
    {"extractMetaBtn", "extractmetadown.png", "extractmetanom.png"},
};
} // namespace

void AppDelegate::MybuttonMouseDownHandle(const Notification &note)
{
    QObject *s = note.sender;
    if (!s)
        return;
    auto picture = [](PRButton *button, const char *name) { Pictures::setOn(button, QLatin1String(name)); };
    // The camera buttons only take their pressed pictures here: their commands come with the
    // camera module.
    auto pictured = [&](PRButton *button, const char *name) { picture(button, name); };
    // A button of another window, known by its name.
    auto *control = qobject_cast<QWidget *>(s);
    auto *pressed = qobject_cast<PRButton *>(s);
    auto inWindow = [control, s](QWidget *window, const char *name) {
        return control && window && window->isAncestorOf(control) && s->objectName() == QLatin1String(name);
    };

    if (s == opendeviceBtn) {
        pictured(opendeviceBtn, "opendevice.png");
        // The camera buttons are enabled whether or not the device opened.
        for (PRButton *b : {deletePhotoBtn, downloadPhotoBtn, viewExifBtn, removeExifBtn})
            b->setEnabled(true);
    } else if (s == deletePhotoBtn) {
        pictured(deletePhotoBtn, "delete.png");
    } else if (s == downloadPhotoBtn) {
        pictured(downloadPhotoBtn, "downloadphoto.png");
    } else if (s == importEditPhotoBtn) {
        pictured(importEditPhotoBtn, "importphototoedit.png");
    } else if (s == viewExifBtn) {
        picture(viewExifBtn, "editphotometa.png");
        popUpMenu(editExifMenu, viewExifBtn, true);
    } else if (s == removeExifBtn) {
        picture(removeExifBtn, "deletemetadata.png");
        popUpMenu(removeExifMenu, removeExifBtn, true);
    } else if (s == importPhotobtn) {
        popUpMenu(importPhotoMenu, importPhotobtn, false);
    } else if (s == remoMetaDataLocalBtn) {
        popUpMenu(removeExifMenu, remoMetaDataLocalBtn, false);
    } else if (s == extractMetaBtn) {
        popUpMenu(extractMetaMenu, extractMetaBtn, false);
    } else if (inWindow(m_mainWindow, "SaveMediaChangesBtn")) {
        SaveMeidaFileChangesAction(s);
    } else if (s == editMetaDataLocalBtn) {
        popUpMenu(editExifMenu, editMetaDataLocalBtn, true);
    } else if (s == importandExportBtn) {
        popUpMenu(importandExportMenu, importandExportBtn, true);
    } else if (s == cameraphotoBtn) {
        picture(cameraphotoBtn, "cameraphotodown.png");
        picture(localphotoBtn, "localphotonom.png");
        ChangeToImportiOSDevicePhoto(cameraphotoBtn);
        picture(cameraphotoBtn, "cameraphotodown.png");
        picture(localphotoBtn, "localphotonom.png");
    } else if (s == localphotoBtn) {
        picture(cameraphotoBtn, "cameraphotonom.png");
        picture(localphotoBtn, "localphotodown.png");
        ChangeToImportComputerPhoto(localphotoBtn);
        picture(cameraphotoBtn, "cameraphotonom.png");
        picture(localphotoBtn, "localphotodown.png");
    } else if (inWindow(m_mainWindow, "editBackBtn")) {
        picture(pressed, "backdown.png");
        HideEditViewAction(s);
    } else if (inWindow(m_mainWindow, "editTemplateBtn")) {
        picture(pressed, "templatedown.png");
        ExportTemplateDataToPlist(s);
    } else if (inWindow(m_mainWindow, "editApplyBtn")) {
        picture(pressed, "applydown.png");
        ClickApplyChangeAction(s);
    } else if (s == starteditBtn) {
        picture(starteditBtn, "editdown.png");
        StartEditViewAction(starteditBtn);
        picture(starteditBtn, "editnom.png");
    } else if (inWindow(m_dateWindow->window(), "changePhotoDateBtn")) {
        m_dateWindow->pressSaveButton();
    } else if (inWindow(m_batchDateWindow->window(), "changeMutiPhotoDateBtn")) {
        m_batchDateWindow->pressSaveButton();
    }
    // Any other sender: not a button this dispatcher knows.
}

void AppDelegate::MyClosebuttonMouseDownHandle(const Notification &note)
{
    if (note.sender != closedButton)
        return;
    const bool flat = macOsVer > 9;
    Pictures::setOn(closedButton, flat ? QStringLiteral("Close_Down.png") : QStringLiteral("titlebarreddown.png"));
    CloseTheMainWindow();
    Pictures::setOn(closedButton, flat ? QStringLiteral("Close_Nom.png") : QStringLiteral("titlebarred.png"));
}

static void setHoverPicture(QObject *sender, bool entered)
{
    auto *button = qobject_cast<PRButton *>(sender);
    if (!button)
        return;
    for (const HoverPictures &h : kHover) {
        if (button->objectName() == QLatin1String(h.button)) {
            Pictures::setOn(button, QLatin1String(entered ? h.entered : h.exited));
            return;
        }
    }
}

void AppDelegate::PRbuttonMouseEnteredHandle(const Notification &note) { setHoverPicture(note.sender, true); }

void AppDelegate::PRbuttonMouseExitedHandle(const Notification &note) { setHoverPicture(note.sender, false); }

void AppDelegate::NSDragOperationImageViewNoteHandle(const Notification &note)
{
    m_mediaPage->artworkDropped(qobject_cast<PRDragImageView *>(note.sender));
}
