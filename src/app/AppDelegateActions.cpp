// The action names as the menus and buttons call them: each hands over to the controller of its
// window.
#include "app/AppDelegate.h"
#include "app/backup/BackupCheckController.h"
#include "app/camera/CameraWindowController.h"
#include "app/update/PRUpdateController.h"

#include "app/dates/BatchDateWindowController.h"
#include "app/dates/DateWindowController.h"
#include "app/datestamp/DateStampController.h"
#include "app/geotag/GeotagWindowController.h"
#include "app/gps/GpsWindowController.h"
#include "app/main/MainWindowController.h"
#include "app/media/AudioVideoPageController.h"
#include "app/photo/PhotoPageController.h"

#include "ui/NSDragImageBrowserView.h"
#include "ui/PhotoBrowserModel.h"

#include <QListView>
#include "app/plist/PlistActionsController.h"
#include "app/preferences/PreferencesController.h"

// Controllers are called without a null check unless the line shows one, so they must exist before
// a menu item, button or chooser can reach this code. The sender is dropped because the date
// window's methods for these three actions take none.
void AppDelegate::ChangeDateExifFromPhoto(QObject *) { m_dateWindow->ChangeDateExifFromPhoto(); }
void AppDelegate::ClickDateChangedSaveAction(QObject *) { m_dateWindow->ClickDateChangedSaveAction(); }
void AppDelegate::ClickCreatedDateChangedSaveAction(QObject *) { m_dateWindow->ClickCreatedDateChangedSaveAction(); }
// Cancel is the one action of this window that passes its sender on, so the date window can still
// see which object triggered it.
void AppDelegate::ClickDateChangedCancelAction(QObject *sender) { m_dateWindow->ClickDateChangedCancelAction(sender); }

void AppDelegate::ChoosePhotosAction(QObject *) { m_batchDateWindow->ChoosePhotosAction(); }
// Fits FileChooser::Done, where 1 means OK with the chosen paths and 0 means Cancel. Both values
// go on unchanged, so a Cancel reaches the batch window too and has to be told apart there by the
// code.
void AppDelegate::openPanelDidEnd3(int returnCode, const QStringList &paths) { m_batchDateWindow->openPanelDidEnd3(returnCode, paths); }
void AppDelegate::ClickMutiDateChangedSaveAction(QObject *) { m_batchDateWindow->ClickMutiDateChangedSaveAction(); }
void AppDelegate::ClickMutiCreatedDateChangedSaveAction(QObject *) { m_batchDateWindow->ClickMutiCreatedDateChangedSaveAction(); }
void AppDelegate::ClickMutiDateChangedCancelAction(QObject *) { m_batchDateWindow->ClickMutiDateChangedCancelAction(); }
void AppDelegate::ClickAddTimeAction(QObject *) { m_batchDateWindow->ClickAddTimeAction(); }
void AppDelegate::ClickRemoveTimeAction(QObject *) { m_batchDateWindow->ClickRemoveTimeAction(); }

// wireMetadataCommands takes this, AddGPSExifDataPhoto and ShowMapAction as void
// (AppDelegate::*)(QObject *) and calls them with the triggering QAction. The unused parameter has
// to stay, or the pointer no longer converts to that type.
void AppDelegate::EditeGPSExifDataPhoto(QObject *) { m_gpsWindow->EditeGPSExifDataPhoto(); }
void AppDelegate::AddGPSExifDataPhoto(QObject *) { m_gpsWindow->AddGPSExifDataPhoto(); }
void AppDelegate::PreviewCurrentGPSInMap(QObject *) { m_gpsWindow->PreviewCurrentGPSInMap(); }
void AppDelegate::ClickSaveChangeGPSAction(QObject *) { m_gpsWindow->ClickSaveChangeGPSAction(); }
void AppDelegate::ClickCancleSaveGPSAction(QObject *) { m_gpsWindow->ClickCancleSaveGPSAction(); }
void AppDelegate::ShowMapAction(QObject *) { m_gpsWindow->ShowMapAction(); }
void AppDelegate::GeotagPhotosFromTrackAction(QObject *) { m_geotagWindow->GeotagPhotosFromTrackAction(); }

void AppDelegate::ShowPreferenceSetting(QObject *) { m_preferences->ShowPreferenceSetting(); }
void AppDelegate::ChangeStoreLocation(QObject *) { m_preferences->ChangeStoreLocation(); }
void AppDelegate::ResetPreferenceSetting(QObject *) { m_preferences->ResetPreferenceSetting(); }
void AppDelegate::CancelPreferenceSetting(QObject *) { m_preferences->CancelPreferenceSetting(); }
void AppDelegate::ShowFontPanelAction(QObject *) { m_preferences->ShowFontPanelAction(); }
// Takes the font itself instead of a sender, so it can't be bound through the QObject * signature
// the other preference actions share.
void AppDelegate::changeFont(const QFont &font) { m_preferences->changeFont(font); }

// The plist exports and imports are enabled and connected in wireMetadataCommands. They share one
// signature, so a swapped pair would still compile; when adding one, check both the menu entry and
// the forwarder.
void AppDelegate::ExportTIFFtoPlistAction(QObject *) { m_plistActions->ExportTIFFtoPlistAction(); }
void AppDelegate::ExportExiftoPlistAction(QObject *) { m_plistActions->ExportExiftoPlistAction(); }
void AppDelegate::ExportExifAndIiFFDataToPlist(QObject *) { m_plistActions->ExportExifAndIiFFDataToPlist(); }
void AppDelegate::ExportExifAndGPSDataToPlist(QObject *) { m_plistActions->ExportExifAndGPSDataToPlist(); }
void AppDelegate::WriteExifDataToPlist(QObject *) { m_plistActions->WriteExifDataToPlist(); }
void AppDelegate::WriteSelectedItemsExifDataToPlist(QObject *) { m_plistActions->WriteSelectedItemsExifDataToPlist(); }
void AppDelegate::ExportTemplateDataToPlist(QObject *) { m_plistActions->ExportTemplateDataToPlist(); }
void AppDelegate::ImportTIFFtoPlistAction(QObject *) { m_plistActions->ImportTIFFtoPlistAction(); }
void AppDelegate::ImportExiFtoPlistAction(QObject *) { m_plistActions->ImportExiFtoPlistAction(); }
void AppDelegate::ImportExiFAndTiffPlistAction(QObject *) { m_plistActions->ImportExiFAndTiffPlistAction(); }
void AppDelegate::ImportExiFAndGPSPlistAction(QObject *) { m_plistActions->ImportExiFAndGPSPlistAction(); }
// The imports appear in the menu as Apply commands: this one is Apply All Metadata, the next one
// Apply Template.
void AppDelegate::ImportMetaDataPlistAction(QObject *) { m_plistActions->ImportMetaDataPlistAction(); }
void AppDelegate::ImportTemplateDataPlistAction(QObject *) { m_plistActions->ImportTemplateDataPlistAction(); }
// Six chooser answers share one signature, so the number in the name is all that tells them apart.
// Forward each to the method of the same number; the series skips 15 here.
void AppDelegate::openPanelDidEnd10(int returnCode, const QStringList &paths) { m_plistActions->openPanelDidEnd10(returnCode, paths); }
void AppDelegate::openPanelDidEnd11(int returnCode, const QStringList &paths) { m_plistActions->openPanelDidEnd11(returnCode, paths); }
void AppDelegate::openPanelDidEnd12(int returnCode, const QStringList &paths) { m_plistActions->openPanelDidEnd12(returnCode, paths); }
void AppDelegate::openPanelDidEnd13(int returnCode, const QStringList &paths) { m_plistActions->openPanelDidEnd13(returnCode, paths); }
void AppDelegate::openPanelDidEnd14(int returnCode, const QStringList &paths) { m_plistActions->openPanelDidEnd14(returnCode, paths); }
void AppDelegate::openPanelDidEnd16(int returnCode, const QStringList &paths) { m_plistActions->openPanelDidEnd16(returnCode, paths); }

void AppDelegate::AddDateOnPhotoAction(QObject *) { m_dateStamp->AddDateOnPhotoAction(); }

void AppDelegate::RemoveMediaFileAction(QObject *) { m_mediaPage->RemoveMediaFileAction(); }
void AppDelegate::SaveMeidaFileChangesAction(QObject *) { m_mediaPage->SaveMeidaFileChangesAction(); }
void AppDelegate::RemoveSelectedMediaFileAction(QObject *) { m_mediaPage->RemoveSelectedMediaFileAction(); }
void AppDelegate::RemoveAllMediaFileAction(QObject *) { m_mediaPage->RemoveAllMediaFileAction(); }
void AppDelegate::RemoveVideoExifDateAction(QObject *) { m_mediaPage->RemoveVideoExifDateAction(); }
void AppDelegate::ExportSelectedArtWokrmetadataAction(QObject *) { m_mediaPage->ExportSelectedArtWokrmetadataAction(); }
void AppDelegate::ExportAllArtWokrmetadataAction(QObject *) { m_mediaPage->ExportAllArtWokrmetadataAction(); }
void AppDelegate::ExportSelectedItemSelectedmetadataAction(QObject *) { m_mediaPage->ExportSelectedItemSelectedmetadataAction(); }
void AppDelegate::ExportSelectedItemAllmetadataAction(QObject *) { m_mediaPage->ExportSelectedItemAllmetadataAction(); }
// The null test lets this be called while there is no media page; the call then does nothing. The
// other media forwarders have no such test and need the page to exist.
void AppDelegate::LoadImportedMediasonMainThread()
{
    if (m_mediaPage)
        m_mediaPage->LoadImportedMediasonMainThread();
}
void AppDelegate::tableViewSelectionDidChange() { m_mediaPage->tableViewSelectionDidChange(); }
void AppDelegate::ShowAudioViewWithItem(const IKImageItemPtr &item) { m_mediaPage->ShowAudioViewWithItem(item); }
void AppDelegate::ShowVideoViewWithItem(const IKImageItemPtr &item) { m_mediaPage->ShowVideoViewWithItem(item); }
// This and the other media getters ask the page on every call. The controller keeps no copy of
// their answers, so a result holds only for the moment it was given.
mediawriters::VideoPanel AppDelegate::shownVideoPanel() const { return m_mediaPage->shownVideoPanel(); }
IKImageItemPtr AppDelegate::currentVideoItem() const { return m_mediaPage->currentVideoItem(); }
void AppDelegate::ClickSetVideoDateFromFileNameAction(QObject *) { m_mediaPage->ClickSetVideoDateFromFileNameAction(); }
void AppDelegate::ClickCopyVideoExifDateToCreateDateAction(QObject *) { m_mediaPage->ClickCopyVideoExifDateToCreateDateAction(); }
void AppDelegate::ClickCopyVideoCreatedDateToCameraDateAction(QObject *) { m_mediaPage->ClickCopyVideoCreatedDateToCameraDateAction(); }
QList<int> AppDelegate::selectedMediaRows() const { return m_mediaPage->selectedMediaRows(); }
mediawriters::AudioPanel AppDelegate::shownAudioPanel() const { return m_mediaPage->shownAudioPanel(); }
bool AppDelegate::audioArtworkShown() const { return m_mediaPage->audioArtworkShown(); }
bool AppDelegate::isMediaWriteRunning() const { return m_mediaPage->isMediaWriteRunning(); }
IKImageItemPtr AppDelegate::currentAudioItem() const { return m_mediaPage->currentAudioItem(); }

void AppDelegate::StartEditViewAction(QObject *) { m_photoPage->StartEditViewAction(); }
void AppDelegate::HideEditViewAction(QObject *) { m_photoPage->HideEditViewAction(); }
void AppDelegate::ClickApplyChangeAction(QObject *) { m_photoPage->ClickApplyChangeAction(); }
// Pointer identity decides whose event this is. Only the photo page's browser is passed on; a
// selection change in the camera's browser ends here without effect.
void AppDelegate::imageBrowserSelectionDidChange(QObject *browser)
{
    if (browser == m_photoPage->browser())
        m_photoPage->imageBrowserSelectionDidChange();
}
void AppDelegate::cellWasDoubleClickedAtIndex(QObject *browser, int index)
{
    if (browser == m_photoPage->browser())
        m_photoPage->cellWasDoubleClickedAtIndex(index);
}
// Answers an empty list while there is no photo page, which a caller can't tell from a page with
// nothing selected. The two getters below have no such fallback.
QList<int> AppDelegate::selectedLocalRows() const { return m_photoPage ? m_photoPage->selectedLocalRows() : QList<int>{}; }
editorsave::EditorFields AppDelegate::photoEditorFields() const { return m_photoPage->photoEditorFields(); }
QString AppDelegate::shownCreatedDate() const { return m_photoPage->shownCreatedDate(); }

// One data source serves two browsers, told apart by pointer. Photos are counted by the photo
// page, camera items by cameItemArray, which this class reads directly. With 5 camera items, the
// camera's browser gets 5 and a browser that is neither gets 0.
int AppDelegate::numberOfItemsInImageBrowser(QObject *browser) const
{
    if (browser == m_photoPage->browser())
        return m_photoPage->photoCount();
    if (browser == m_camera->browser())
        return int(cameItemArray.count());
    return 0;
}

// Has to pick its source by the same tests as numberOfItemsInImageBrowser, or a browser would be
// told one count and served from another list. No range check is made here, so the index must lie
// below that count: with 5 camera items, 0 to 4.
IKImageItemPtr AppDelegate::imageBrowserItemAtIndex(QObject *browser, int index) const
{
    if (browser == m_photoPage->browser())
        return m_photoPage->browserModel()->itemAt(index);
    if (browser == m_camera->browser())
        return cameItemArray.at(index);
    // A null item for an unknown browser matches the count of 0 reported for it.
    return nullptr;
}


void AppDelegate::ClickAbout(QObject *) { m_main->ClickAbout(); }
void AppDelegate::CheckforUpdateAction(QObject *)
{
    // The flag is set before the check starts, so the check already runs with it on; swapping the
    // two calls would start a check without it.
    m_updateController->setCheckUpdate(true);
    m_updateController->checkServerVersion();
}
void AppDelegate::ChangeToImportComputerPhoto(QObject *) { m_main->ChangeToImportComputerPhoto(); }
void AppDelegate::ChangeToImportiOSDevicePhoto(QObject *) { m_main->ChangeToImportiOSDevicePhoto(); }
void AppDelegate::CloseTheMainWindow() { m_main->CloseTheMainWindow(); }
void AppDelegate::startProgreess() { m_camera->startProgreess(); }
void AppDelegate::endProgress() { m_camera->endProgress(); }
void AppDelegate::OpenDeviceAction(QObject *) { m_camera->OpenDeviceAction(); }
void AppDelegate::DownloadPhotoAction(QObject *) { m_camera->DownloadPhotoAction(); }
void AppDelegate::DownloadImportEditePhotoAction(QObject *) { m_camera->DownloadImportEditePhotoAction(); }
void AppDelegate::DeletePhotoAction(QObject *) { m_camera->DeletePhotoAction(); }
void AppDelegate::ViewExifData(QObject *) { m_camera->ViewExifData(); }

void AppDelegate::readLocalDiskandVolume(QObject *) { m_backupCheck->readLocalDiskandVolume(); }

// The target's name differs from the action's here, so a search for the action name alone won't
// lead to ShowBackupCheckWindow.
void AppDelegate::ShowBackupCheckAction(QObject *) { m_backupCheck->ShowBackupCheckWindow(); }

void AppDelegate::StartStepButtonAction(QObject *) { m_backupCheck->StartStepButtonAction(); }
