// The menu bar and the toolbar pop-up menus. Items of commands that other modules provide are
// listed disabled until those modules connect them, so the menus already show the whole product.
#include "app/main/MainWindowController.h"

#include "app/AppDelegate.h"
#include "app/WidgetNames.h"

#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Builds the menu bar with its drop-down menus, then switches on and extends them for the metadata
// commands. buildMenus creates the actions, names them and either ties their triggered signal to
// an AppDelegate member function or leaves them disabled through pending. wireMetadataCommands has
// to run afterwards, since it looks actions up by object name inside the same menus, enables and
// connects them, and places further ones beside them. The object names are therefore the link
// between the two steps. Apart from Exit, which stays within this controller, a connected action
// calls AppDelegate with itself as the argument.
QAction *pending(QMenu *menu, const QString &text, const char *name)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(false);
    return action;
}

} // namespace

// Expects mainWindow and mainMenuBar to exist, because the menus are parented to the window and
// added to the bar as they are finished. The order of the addMenu calls is the order on the bar.
// Shortcuts are copied to the window in the loop at the end, so an action added to a menu after
// this method returns has to be registered on the window separately.
void MainWindowController::buildMenus()
{
    // The inner lambda captures slot and action by value because it runs long after buildMenus has
    // returned. Handing over the action lets the AppDelegate function receive a sender, as it
    // would from a button. Using this as the context object ends the connection when the
    // controller is destroyed.
    auto connectAction = [this](QAction *action, void (AppDelegate::*slot)(QObject *)) {
        connect(action, &QAction::triggered, this, [this, slot, action] { (m_app.*slot)(action); });
    };

    LT_NEW(importPhotoMenu, QMenu, mainWindow);
    importPhotoMenu->setTitle(tr("&File"));
    QAction *open = importPhotoMenu->addAction(tr("Import Photos…"));
    open->setObjectName(QStringLiteral("importPhotosMenuItem"));
    // A standard key follows the platform's own convention, while the combinations spelled out
    // with Qt::CTRL are fixed here; on macOS Qt maps Qt::CTRL to the Command key.
    open->setShortcut(QKeySequence::Open);
    connectAction(open, &AppDelegate::OpenComputerFoldertoImportAction);
    QAction *media = importPhotoMenu->addAction(tr("Import Audio and Video…"));
    media->setObjectName(QStringLiteral("importMediaMenuItem"));
    media->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connectAction(media, &AppDelegate::ClickImportPhotosAction);
    QAction *clearImport = importPhotoMenu->addAction(tr("Clear and Import Audio and Video…"));
    clearImport->setObjectName(QStringLiteral("clearAndImportMenuItem"));
    connectAction(clearImport, &AppDelegate::ClickClearandImportPhotosAction);
    importPhotoMenu->addSeparator();
    QAction *removeSelected = importPhotoMenu->addAction(tr("Remove Selected from List"));
    removeSelected->setObjectName(QStringLiteral("removeSelectedMenuItem"));
    removeSelected->setShortcut(QKeySequence::Delete);
    connectAction(removeSelected, &AppDelegate::ClearSelectedLeftPhotos);
    QAction *removeAll = importPhotoMenu->addAction(tr("Remove All from List"));
    removeAll->setObjectName(QStringLiteral("removeAllMenuItem"));
    connectAction(removeAll, &AppDelegate::ClearLeftPhotos);
    importPhotoMenu->addSeparator();
    QAction *prefs = importPhotoMenu->addAction(tr("Preferences…"));
    prefs->setObjectName(QStringLiteral("preferencesMenuItem"));
    prefs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The role matters on macOS, where Qt moves the item into the application menu; on other
    // platforms it stays where it was added.
    prefs->setMenuRole(QAction::PreferencesRole);
    connectAction(prefs, &AppDelegate::ShowPreferenceSetting);
    QAction *quit = importPhotoMenu->addAction(tr("Exit"));
    quit->setObjectName(QStringLiteral("exitMenuItem"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Exit goes through CloseTheMainWindow and not straight to termination, so unsaved edits are
    // settled or the exit question is asked first.
    connect(quit, &QAction::triggered, this, [this] { CloseTheMainWindow(); });
    mainMenuBar->addMenu(importPhotoMenu);

    // Shortens the repeated add, name, shortcut and connect steps for the menus below. The default
    // shortcut is an empty key sequence, which leaves the action without a key. Capturing by
    // reference is fine here because this lambda is called only while buildMenus runs.
    auto command = [&](QMenu *menu, const QString &text, const char *name, void (AppDelegate::*slot)(QObject *),
                       const QKeySequence &shortcut = {}) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        connectAction(action, slot);
        return action;
    };

    LT_NEW(editExifMenu, QMenu, mainWindow);
    editExifMenu->setTitle(tr("&Edit"));
    command(editExifMenu, tr("Change Photo Dates…"), "changeDateMenuItem", &AppDelegate::ChangeDateExifFromPhoto,
            QKeySequence(Qt::CTRL | Qt::Key_D));
    // Added disabled but already in its final place: wireMetadataCommands finds it by this name
    // and later inserts two more GPS items between it and the separator that follows. Changing the
    // name in one method alone would make the lookup miss and append a second item at the end of
    // the menu.
    pending(editExifMenu, tr("Change GPS Position…"), "changeGPSMenuItem");
    editExifMenu->addSeparator();
    command(editExifMenu, tr("Copy EXIF Date to File Dates"), "copyExifToFileMenuItem",
            &AppDelegate::ClickCopyExifDateToCreateDateAction);
    command(editExifMenu, tr("Copy File Date to EXIF Dates"), "copyFileToExifMenuItem",
            &AppDelegate::ClickCopyCreatedDateToCameraDateAction);
    command(editExifMenu, tr("Copy Creation Date to Modification Date"), "copyCreatedToModifiedMenuItem",
            &AppDelegate::ClickCopyCreatedDateToModifyDateAction);
    command(editExifMenu, tr("Copy Modification Date to Creation Date"), "copyModifiedToCreatedMenuItem",
            &AppDelegate::ClickCopyModiyDateToCreateDateAction);
    command(editExifMenu, tr("Copy File Name to Comments"), "copyNameToCommentMenuItem",
            &AppDelegate::ClickCopyFileNameToCommentsAction);
    editExifMenu->addSeparator();
    pending(editExifMenu, tr("Stamp Date onto Photos"), "stampDateMenuItem");
    command(editExifMenu, tr("Open Metadata Editor"), "openEditorMenuItem", &AppDelegate::StartEditViewAction,
            QKeySequence(Qt::CTRL | Qt::Key_E));
    mainMenuBar->addMenu(editExifMenu);

    LT_NEW(removeExifMenu, QMenu, mainWindow);
    removeExifMenu->setTitle(tr("&Remove"));
    command(removeExifMenu, tr("Remove EXIF"), "removeExifMenuItem", &AppDelegate::RemoveExifDataFromPhoto);
    command(removeExifMenu, tr("Remove GPS"), "removeGPSMenuItem", &AppDelegate::RemoveGPSDataFromPhoto,
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    command(removeExifMenu, tr("Remove IPTC"), "removeIPTCMenuItem", &AppDelegate::RemoveIPTCDataFromPhoto);
    command(removeExifMenu, tr("Remove EXIF and GPS"), "removeExifAndGPSMenuItem", &AppDelegate::DeleteExifAndGPSData);
    removeExifMenu->addSeparator();
    command(removeExifMenu, tr("Remove All Metadata"), "removeAllMetadataMenuItem",
            &AppDelegate::DeleteAllPhotoMetadataData, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace));
    mainMenuBar->addMenu(removeExifMenu);

    LT_NEW(extractMetaMenu, QMenu, mainWindow);
    extractMetaMenu->setTitle(tr("E&xport"));
    pending(extractMetaMenu, tr("Export TIFF Information"), "exportTiffMenuItem");
    pending(extractMetaMenu, tr("Export EXIF Information"), "exportExifMenuItem");
    pending(extractMetaMenu, tr("Export EXIF and TIFF Information"), "exportExifTiffMenuItem");
    pending(extractMetaMenu, tr("Export EXIF and GPS Information"), "exportExifGPSMenuItem");
    pending(extractMetaMenu, tr("Export All Metadata"), "exportAllMenuItem");
    // This text is provisional: wireMetadataCommands replaces it when it connects the command.
    pending(extractMetaMenu, tr("Export Selected Photo…"), "exportSingleMenuItem");
    mainMenuBar->addMenu(extractMetaMenu);

    LT_NEW(importandExportMenu, QMenu, mainWindow);
    importandExportMenu->setTitle(tr("&Templates"));
    pending(importandExportMenu, tr("Apply Template…"), "applyTemplateMenuItem");
    pending(importandExportMenu, tr("Apply Property List…"), "applyPlistMenuItem");
    mainMenuBar->addMenu(importandExportMenu);

    auto *view = new QMenu(tr("&View"), mainWindow);
    view->setObjectName(QStringLiteral("viewMenu"));
    QAction *local = view->addAction(tr("Photos on This Computer"));
    local->setObjectName(QStringLiteral("changtolocalmodemenu"));
    connectAction(local, &AppDelegate::ChangeToImportComputerPhoto);
    // Kept in a member, unlike the local-photo action above, so the controller can still reach it
    // after the menus are built.
    changtoiOSmodemenu = view->addAction(tr("Photos on Camera or Phone"));
    changtoiOSmodemenu->setObjectName(QStringLiteral("changtoiOSmodemenu"));
    connectAction(changtoiOSmodemenu, &AppDelegate::ChangeToImportiOSDevicePhoto);
    mainMenuBar->addMenu(view);

    auto *help = new QMenu(tr("&Help"), mainWindow);
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction *guide = help->addAction(tr("User Guide"));
    guide->setObjectName(QStringLiteral("guideMenuItem"));
    guide->setShortcut(QKeySequence::HelpContents);
    connectAction(guide, &AppDelegate::CLICkProductGuide);
    QAction *support = help->addAction(tr("Support"));
    support->setObjectName(QStringLiteral("supportMenuItem"));
    connectAction(support, &AppDelegate::CLICkSupport);
    pending(help, tr("Check for Updates…"), "checkUpdateMenuItem");
    help->addSeparator();
    QAction *about = help->addAction(tr("About Lumetag"));
    about->setObjectName(QStringLiteral("aboutMenuItem"));
    about->setMenuRole(QAction::AboutRole);
    connectAction(about, &AppDelegate::ClickAbout);
    mainMenuBar->addMenu(help);

    // The window has no native title bar, so its menu shortcuts must live on the window itself.
    for (QAction *top : mainMenuBar->actions())
        if (top->menu())
            mainWindow->addActions(top->menu()->actions());
}


// Connects the menu items and the editor's template button to the GPS, map, date-stamp and
// property-list commands. The menus list some of these items (disabled) from the start; the
// others are added next to them here.
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

void MainWindowController::wireMetadataCommands()
{
    using Slot = void (AppDelegate::*)(QObject *);
    auto connectTo = [this](QAction *action, Slot slot) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, slot, action] { (m_app.*slot)(action); });
    };
    // A listed item, or a new one at the end of the menu when the menu does not list it.
    auto item = [&](QMenu *menu, const char *name, const QString &text, Slot slot) {
        QAction *action = menu->findChild<QAction *>(QLatin1String(name));
        if (!action) {
            action = menu->addAction(text);
            action->setObjectName(QLatin1String(name));
        }
        connectTo(action, slot);
        return action;
    };
    // A new item placed right after another one of the same menu.
    auto after = [&](QMenu *menu, QAction *previous, const char *name, const QString &text, Slot slot,
                     const QKeySequence &shortcut = {}) {
        auto *action = new QAction(text, menu);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        const QList<QAction *> actions = menu->actions();
        const qsizetype at = actions.indexOf(previous);
        if (at >= 0 && at + 1 < actions.size())
            menu->insertAction(actions.at(at + 1), action);
        else
            menu->addAction(action);
        // The window has no native menu bar: shortcuts must live on the window itself.
        if (!shortcut.isEmpty())
            mainWindow->addAction(action);
        connectTo(action, slot);
        return action;
    };

    QAction *editGps = item(editExifMenu, "changeGPSMenuItem", tr("Change GPS Position…"), &AppDelegate::EditeGPSExifDataPhoto);
    QAction *addGps = after(editExifMenu, editGps, "addGPSMenuItem", tr("Add GPS Position…"),
                            &AppDelegate::AddGPSExifDataPhoto);
    QAction *showMap = after(editExifMenu, addGps, "showMapMenuItem", tr("Show Photo on Map"), &AppDelegate::ShowMapAction,
                             QKeySequence(Qt::CTRL | Qt::Key_M));
    QAction *geotag = after(editExifMenu, showMap, "geotagMenuItem", tr("Geotag from Track Logs…"),
                            &AppDelegate::GeotagPhotosFromTrackAction, QKeySequence(Qt::CTRL | Qt::Key_G));
    after(editExifMenu, geotag, "fillPlacesMenuItem", tr("Fill Place Names from GPS"), &AppDelegate::FillPlaceNamesAction);
    item(editExifMenu, "stampDateMenuItem", tr("Stamp Date onto Photos"), &AppDelegate::AddDateOnPhotoAction);

    item(extractMetaMenu, "exportTiffMenuItem", tr("Export TIFF Information"), &AppDelegate::ExportTIFFtoPlistAction);
    item(extractMetaMenu, "exportExifMenuItem", tr("Export EXIF Information"), &AppDelegate::ExportExiftoPlistAction);
    item(extractMetaMenu, "exportExifTiffMenuItem", tr("Export EXIF and TIFF Information"),
         &AppDelegate::ExportExifAndIiFFDataToPlist);
    item(extractMetaMenu, "exportExifGPSMenuItem", tr("Export EXIF and GPS Information"),
         &AppDelegate::ExportExifAndGPSDataToPlist);
    item(extractMetaMenu, "exportAllMenuItem", tr("Export All Metadata"), &AppDelegate::WriteExifDataToPlist);
    QAction *single = item(extractMetaMenu, "exportSingleMenuItem", tr("Export Current Photo's Metadata"),
                           &AppDelegate::WriteSelectedItemsExifDataToPlist);
    single->setText(tr("Export Current Photo's Metadata")); // written at once: no dialog follows
    single->setToolTip(tr("The complete property set of the photo shown, as <name>.plist"));

    QAction *applyTemplate = item(importandExportMenu, "applyTemplateMenuItem", tr("Apply Template…"),
                                  &AppDelegate::ImportTemplateDataPlistAction);
    QAction *applyAll = item(importandExportMenu, "applyPlistMenuItem", tr("Apply All Metadata…"),
                             &AppDelegate::ImportMetaDataPlistAction);
    applyAll->setText(tr("Apply All Metadata…"));
    QAction *previous = applyAll;
    const std::tuple<const char *, QString, Slot> imports[] = {
        {"applyTiffMenuItem", tr("Apply TIFF Information…"), &AppDelegate::ImportTIFFtoPlistAction},
        {"applyExifMenuItem", tr("Apply EXIF Information…"), &AppDelegate::ImportExiFtoPlistAction},
        {"applyExifTiffMenuItem", tr("Apply EXIF and TIFF Information…"), &AppDelegate::ImportExiFAndTiffPlistAction},
        {"applyExifGPSMenuItem", tr("Apply EXIF and GPS Information…"), &AppDelegate::ImportExiFAndGPSPlistAction},
    };
    for (const auto &[name, text, slot] : imports)
        previous = after(importandExportMenu, previous, name, text, slot);
    // The editor's template button, also at the top of this menu.
    auto *saveTemplate = new QAction(tr("Save Editor Fields as Template"), importandExportMenu);
    saveTemplate->setObjectName(QStringLiteral("saveTemplateMenuItem"));
    importandExportMenu->insertAction(applyTemplate, saveTemplate);
    importandExportMenu->insertSeparator(applyTemplate);
    connectTo(saveTemplate, &AppDelegate::ExportTemplateDataToPlist);
}
