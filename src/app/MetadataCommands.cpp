// Connects the menu items and the editor's template button to the GPS, map, date-stamp and
// property-list commands. The menus list some of these items (disabled) from the start; the
// others are added next to them here.
#include "app/AppDelegate.h"

#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

void AppDelegate::wireMetadataCommands()
{
    using Slot = void (AppDelegate::*)(QObject *);
    auto connectTo = [this](QAction *action, Slot slot) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, slot, action] { (this->*slot)(action); });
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
            m_mainWindow->addAction(action);
        connectTo(action, slot);
        return action;
    };

    QAction *editGps = item(editExifMenu, "changeGPSMenuItem", tr("Change GPS Position…"), &AppDelegate::EditeGPSExifDataPhoto);
    QAction *addGps = after(editExifMenu, editGps, "addGPSMenuItem", tr("Add GPS Position…"),
                            &AppDelegate::AddGPSExifDataPhoto);
    after(editExifMenu, addGps, "showMapMenuItem", tr("Show Photo on Map"), &AppDelegate::ShowMapAction,
          QKeySequence(Qt::CTRL | Qt::Key_M));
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
