// The notifications of the notifying buttons and drop views, dispatched to the controllers of their windows.
#include "app/AppDelegate.h"
#include "app/dates/BatchDateWindowController.h"
#include "app/dates/DateWindowController.h"
#include "app/main/MainWindowController.h"
#include "app/media/AudioVideoPageController.h"
#include "app/photo/PhotoPageController.h"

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
// Matched on the button's objectName by setHoverPicture, so renaming a button here or in its
// window ends its hover change without any error.
const HoverPictures kHover[] = {
    {"editBackBtn", "backdown.png", "backnom.png"},
    {"editTemplateBtn", "templatedown.png", "templatenom.png"},
    {"editApplyBtn", "applydown.png", "applynom.png"},
    {"starteditBtn", "editdown.png", "editnom.png"},
    {"remoMetaDataLocalBtn", "quickactdown.png", "quickactnom.png"},
    {"SaveMediaChangesBtn", "savechangedown.png", "savechangenom.png"},
    {"RemoveVideoMetadataBtn", "quickactdown.png", "quickactnom.png"},
    {"extractMetaBtn", "extractmetadown.png", "extractmetanom.png"},
};
} // namespace

// The main window's controller is offered the press first, and a true from press() ends the
// matter. What is left is matched on both window and name, and the first matching branch runs.
void AppDelegate::MybuttonMouseDownHandle(const Notification &note)
{
    QObject *s = note.sender;
    if (!s || m_main->press(s))
        return;
    // The buttons of the other windows and panels, known by their names.
    auto *control = qobject_cast<QWidget *>(s);
    auto *pressed = qobject_cast<PRButton *>(s);
    // isAncestorOf only accepts widgets of the same window, so a button in a dialog does not count
    // as the main window's even when the dialog is its child. A sender that is no widget, or a
    // window that is null, matches nothing.
    auto inWindow = [control, s](QWidget *window, const char *name) {
        return control && window && window->isAncestorOf(control) && s->objectName() == QLatin1String(name);
    };
    auto picture = [pressed](const char *name) { Pictures::setOn(pressed, QLatin1String(name)); };
    if (inWindow(mainWindow(), "SaveMediaChangesBtn")) {
        SaveMeidaFileChangesAction(s);
    } else if (inWindow(mainWindow(), "RemoveVideoMetadataBtn")) {
        RemoveVideoExifDateAction(s);
    } else if (inWindow(mainWindow(), "editBackBtn")) {
        // The pressed picture goes on before the action, so a picture the action may set itself is
        // not overwritten afterwards.
        picture("backdown.png");
        HideEditViewAction(s);
    } else if (inWindow(mainWindow(), "editTemplateBtn")) {
        picture("templatedown.png");
        ExportTemplateDataToPlist(s);
    } else if (inWindow(mainWindow(), "editApplyBtn")) {
        picture("applydown.png");
        ClickApplyChangeAction(s);
    } else if (inWindow(m_dateWindow->window(), "changePhotoDateBtn")) {
        // The two date windows save through their own controllers; only the press is passed on
        // here.
        m_dateWindow->pressSaveButton();
    } else if (inWindow(m_batchDateWindow->window(), "changeMutiPhotoDateBtn")) {
        m_batchDateWindow->pressSaveButton();
    }
    // Any other sender: not a button this dispatcher knows.
}

void AppDelegate::MyClosebuttonMouseDownHandle(const Notification &note) { m_main->pressClose(note.sender); }

// Shared by the enter and exit handlers. For editBackBtn, entering sets backdown.png and leaving
// sets backnom.png; a button without a row in kHover keeps the picture it has.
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

// The drop is not routed by view here: both pages are handed the same pointer, which is null when
// the sender is not a PRDragImageView.
void AppDelegate::NSDragOperationImageViewNoteHandle(const Notification &note)
{
    auto *view = qobject_cast<PRDragImageView *>(note.sender);
    m_photoPage->hintDropped(view);
    m_mediaPage->artworkDropped(view);
}
