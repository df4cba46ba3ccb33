// Files entering and leaving the catalogue: the photo chooser, the drop onto the photo browser,
// the hand-over to the media importer and the two clear commands.
#include "app/AppDelegate.h"
#include "app/FileChooser.h"
#include "app/MediaImportStarter.h"
#include "app/media/AudioVideoPageController.h"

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

#include <algorithm>

namespace {
const char *const kChooserMessage = "Please select videos or auidos to import.";

QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}
} // namespace

void AppDelegate::OpenComputerFoldertoImportAction(QObject *)
{
    FileChooser::Request request{FileChooser::Mode::Files, tr(kChooserMessage)};
    m_fileChooser->choose(m_mainWindow, request,
                          [this](int code, const QStringList &paths) { openPanelDidEnd(code, paths); });
}

void AppDelegate::ClickImportPhotosAction(QObject *)
{
    FileChooser::Request request{FileChooser::Mode::FilesAndFolders, tr(kChooserMessage)};
    m_fileChooser->choose(m_mainWindow, request,
                          [this](int code, const QStringList &paths) { openPanelDidEnd1(code, paths); });
}

void AppDelegate::ClickClearandImportPhotosAction(QObject *)
{
    ClearLeftPhotos();
    FileChooser::Request request{FileChooser::Mode::Files, tr(kChooserMessage)};
    m_fileChooser->choose(m_mainWindow, request,
                          [this](int code, const QStringList &paths) { openPanelDidEnd1(code, paths); });
}

void AppDelegate::openPanelDidEnd(int returnCode, const QStringList &paths)
{
    if (returnCode != 1)
        return;
    QList<IKImageItemPtr> items;
    for (const QString &path : paths)
        items.append(IKImageItem::fromPath(path));
    localPhotoItemArray.append(items);
    reloadLocalBrowser();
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
    leftphotoScrView->show();
    leftTipView->hide();
    leftTipCameraImageView->hide();
    handOverToMediaImporter(paths);
    blocalMode = true;
}

void AppDelegate::handOverToMediaImporter(const QStringList &paths)
{
    if (m_mediaImportStarter)
        m_mediaImportStarter->importMediaItemsThreader(paths);
    else
        m_mediaPage->startMediaImport(paths);
}

void AppDelegate::PRDragOperationImageNoteHandle(const Notification &note)
{
    auto *browser = qobject_cast<NSDragImageBrowserView *>(note.sender);
    if (!browser || browser != localImageBrowserView)
        return;
    blocalMode = true;
    QList<IKImageItemPtr> items;
    for (const QString &path : localPaths(browser->geturlArray()))
        items.append(IKImageItem::fromPath(path));
    localPhotoItemArray.append(items);
    reloadLocalBrowser();
    updateLeftPane();
    // The first item of the whole catalogue, not the first dropped one, becomes the selection.
    const QModelIndex first = localBrowserModel->index(0);
    if (first.isValid())
        localImageBrowserView->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
}

void AppDelegate::PRDragOperationMediaNoteHandle(const Notification &note)
{
    m_mediaPage->mediaDropped(qobject_cast<PRDragTableView *>(note.sender));
}

QList<IKImageItemPtr> AppDelegate::selectedLocalItems() const
{
    QList<int> rows;
    for (const QModelIndex &index : localImageBrowserView->selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<IKImageItemPtr> items;
    for (int row : rows)
        if (IKImageItemPtr item = localPhotoItemArray.at(row))
            items.append(item);
    return items;
}

void AppDelegate::ClearSelectedLeftPhotos(QObject *)
{
    if (!blocalMode)
        return;
    const QList<IKImageItemPtr> items = selectedLocalItems();
    if (items.isEmpty())
        return;
    localPhotoItemArray.remove(items);
    reloadLocalBrowser();
    updateLeftPane();
}

void AppDelegate::ClearLeftPhotos(QObject *)
{
    localPhotoItemArray.clear();
    reloadLocalBrowser();
    for (QLabel *field : {photoNamelab, photoCreateDatelab, photoFileSizelab, photoImageSizelab, photoDPIlab,
                          photoModDatelab})
        field->setText(QString());
    for (QLineEdit *field : {titlelab, artistlab, imageDescrilab, copyrightlab, cameraMakelab, cameraModelab,
                             cameraDatelab, commentslab, keywordslab, gpsDatelab, gpsTimelab, gpsAitlab, gpsLatilab,
                             gpsLongtlab})
        field->setText(QString());
    updateLeftPane();
}
