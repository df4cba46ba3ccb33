// Files entering and leaving the catalogue: the photo chooser, the drop onto the photo browser,
// the hand-over to the media importer and the two clear commands.
#include "app/AppDelegate.h"
#include "app/FileChooser.h"
#include "app/MediaImportStarter.h"
#include "app/media/AudioVideoPageController.h"
#include "app/photo/PhotoPageController.h"
#include "platform/files/RegularFile.h"

#include "catalogue/ExtensionTables.h"

#include "ui/NotificationCenter.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PRDragImageView.h"
#include "ui/PRDragTableView.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

namespace {
// Shown by the three photo choosers below; the media page's chooser has its own wording.
const char *const kChooserMessage = "Please select videos or auidos to import.";
} // namespace

void AppDelegate::OpenComputerFoldertoImportAction(QObject *)
{
    FileChooser::Request request{FileChooser::Mode::Files, tr(kChooserMessage)};
    m_fileChooser->choose(mainWindow(), request,
                          [this](int code, const QStringList &paths) { openPanelDidEnd(code, paths); });
}

namespace {

QString filterOf(const QString &title, const QStringList &patterns)
{
    return QStringLiteral("%1 (%2)").arg(title, patterns.join(QLatin1Char(' ')));
}

} // namespace

// Unlike the action above, the answer goes to openPanelDidEnd1, which passes the paths to the
// media importer instead of building list items here. Folders may therefore be among the paths.
void AppDelegate::ClickImportPhotosAction(QObject *)
{
    FileChooser::Request request{FileChooser::Mode::FilesAndFolders, tr(kChooserMessage)};
    request.nameFilters = {filterOf(tr("Photos"), ExtensionTables::imagePatterns()),
                           filterOf(tr("Audio and video"), ExtensionTables::audioVideoPatterns())};
    m_fileChooser->choose(mainWindow(), request,
                          [this](int code, const QStringList &paths) { openPanelDidEnd1(code, paths); });
}

void AppDelegate::AddMediaFileAction(QObject *)
{
    // The media page's own chooser: its files first, folders through the chooser's folder button.
    FileChooser::Request request{FileChooser::Mode::FilesAndFolders, tr("Choose audio and video files or folders to add")};
    request.nameFilters = {filterOf(tr("Audio and video"), ExtensionTables::audioVideoPatterns())};
    m_fileChooser->choose(mainWindow(), request, [this](int code, const QStringList &paths) {
        // Code 1 means confirmed. The left pane and blocalMode stay as they are, since this import
        // belongs to the media page.
        if (code == 1 && !paths.isEmpty())
            handOverToMediaImporter(paths);
    });
}

void AppDelegate::ClickClearandImportPhotosAction(QObject *)
{
    // The list is emptied before the chooser opens, without waiting for its answer.
    ClearLeftPhotos();
    FileChooser::Request request{FileChooser::Mode::Files, tr(kChooserMessage)};
    m_fileChooser->choose(mainWindow(), request,
                          [this](int code, const QStringList &paths) { openPanelDidEnd1(code, paths); });
}

void AppDelegate::openPanelDidEnd(int returnCode, const QStringList &paths)
{
    if (returnCode != 1)
        return;
    importChosenFiles(paths);
    if (!paths.isEmpty()) {
        blocalMode = true;
        // Show what was imported rather than leaving the hint over it.
        updateLeftPane();
    }
    if (!storagelocation.isEmpty())
        QDir().mkpath(storagelocation);
}

void AppDelegate::openPanelDidEnd1(int returnCode1, const QStringList &paths)
{
    if (returnCode1 != 1 || paths.isEmpty())
        return;
    handOverToMediaImporter(paths);
    blocalMode = true;
}

void AppDelegate::importChosenFiles(const QStringList &paths)
{
    QList<IKImageItemPtr> items;
    // A named pipe or a device under a photo's name would hang the browser or exhaust its memory.
    QStringList refused;
    QStringList media;
    for (const QString &path : files::regularFilesOnly(paths, &refused)) {
        IKImageItemPtr item = IKImageItem::fromPath(path);
        // Audio and video are read by the media import and listed on their own page.
        if (isAudioOrVideoItem(*item))
            media.append(path);
        else
            items.append(item);
    }
    if (!refused.isEmpty())
        showStatus(tr("Not imported: %1").arg(refused.join(QStringLiteral("; "))));
    if (!media.isEmpty())
        handOverToMediaImporter(media);
    localPhotoItemArray.append(items);
    reloadLocalBrowser();
}

// The single way into the media import for the choosers here. A starter that has been set takes
// precedence; otherwise the media page runs the import itself.
void AppDelegate::handOverToMediaImporter(const QStringList &paths)
{
    if (m_mediaImportStarter)
        m_mediaImportStarter->importMediaItemsThreader(paths);
    else
        m_mediaPage->startMediaImport(paths);
}

void AppDelegate::PRDragOperationImageNoteHandle(const Notification &note)
{
    // The cast yields null when the sender is not this kind of view, and that null is passed on to
    // the page.
    m_photoPage->photoDropped(qobject_cast<NSDragImageBrowserView *>(note.sender));
}

void AppDelegate::PRDragOperationMediaNoteHandle(const Notification &note)
{
    m_mediaPage->mediaDropped(qobject_cast<PRDragTableView *>(note.sender));
}

void AppDelegate::ClearSelectedLeftPhotos(QObject *)
{
    // The command (and its Delete key) takes the selected items of the view in front: with the
    // Audio & Video page in front, its rows, never photos selected out of sight.
    const auto *pages = mainWindow() ? mainWindow()->findChild<QTabWidget *>(QStringLiteral("mainTabView")) : nullptr;
    if (pages && pages->currentWidget() && pages->currentWidget()->objectName() == QLatin1String("mediaPageView")) {
        m_mediaPage->RemoveMediaFileAction();
        return;
    }
    if (!blocalMode)
        return;
    const QList<IKImageItemPtr> items = m_photoPage->selectedLocalItems();
    if (items.isEmpty())
        return;
    localPhotoItemArray.remove(items);
    reloadLocalBrowser();
    updateLeftPane();
}

// Empties the whole list whatever the mode, and also blanks the fields that described the photo
// shown. The browser is reloaded after the list changes, because it displays that list.
void AppDelegate::ClearLeftPhotos(QObject *)
{
    localPhotoItemArray.clear();
    reloadLocalBrowser();
    m_photoPage->clearShownFields();
    updateLeftPane();
}
