#pragma once

#include "catalogue/Catalogue.h"
#include "media/writers/AudioPanel.h"
#include "media/writers/VideoPanel.h"
#include "photo/EditorSave.h"
#include "photo/RewritePipeline.h"
#include "platform/imageio/PropertySet.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QFont;
class QLineEdit;
class QMenu;
class QMenuBar;
class QMessageBox;
class QStatusBar;
class QWidget;
namespace reveal {
class Revealer;
}
namespace mediawriters {
struct VideoWriters;
}
class AudioVideoPageController;
class BackupCheckController;
class BatchDateWindowController;
class CameraDevice; // defined by the devices module; the controller only holds them
class CameraWindowController;
class DateStampController;
class DateWindowController;
class FileChooser;
class GeotagWindowController;
class GpsWindowController;
class PRUpdateController;
class MainWindowController;
class MediaImportStarter;
class PhotoPageController;
class PhotoWalkController;
class PlistActionsController;
class PreferencesController;
class PRCustomeWindow;
struct Notification;

struct Coordinates
{
    double latitude = 0;
    double longitude = 0;
};

// The version numbers the title bar look depends on, parsed from a text like
// "Version 10.15.7 (Build 19H2)": both stay 10 unless the text has at least three dot parts.
struct SystemVersion
{
    int major = 10;
    int minor = 10;
};
SystemVersion parseSystemVersionText(const QString &text);
// The running system's version in that text form. Linux distributions give one or two numbers
// ("12", "22.04"); they are padded with ".0" to three parts so the numbers are read as given
// ("Version 12.0.0 (Build 6-1-0-18-amd64)" gives 12 and 0).
QString runningSystemVersionText();

// The application's controller: the catalogue, the selection, the flags and the preferences in
// use, the action names (each handed to the controller of its window, app/<window>/), and the
// notification wiring of the controls, which post and never call. Actions take the sending
// control and ignore it. Start-up runs in three stages: the constructor (registration and empty
// state), awakeFromNib (the windows and their first state) and applicationDidFinishLaunching.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    void awakeFromNib();
    void applicationDidFinishLaunching();

    // --- Shared state -------------------------------------------------------------------------
    Catalogue localPhotoItemArray; // photos, audio and video: the one catalogue
    Catalogue cameItemArray;       // the camera window's items
    QList<std::shared_ptr<CameraDevice>> mCameras; // the connected cameras (camerasChanged)
    std::shared_ptr<CameraDevice> currentDevice;   // the camera in use: the one added last
    bool bDownloadandimportToEdit = false;         // the last camera download goes into the catalogue

    QString currentChooseFilePath; // null: none
    QString currentFileName;
    imageio::PropertySet currentExifDictionary;
    Coordinates currentCoords;
    bool bMapPreview = false;
    bool blocalMode = true;
    bool bAddGPS = false;
    // The editor change flags (basicInfoChange, cameraInfoChange, gpsInfoChange), shared by the
    // photo editor and the audio panel.
    editorsave::Flags changeFlags;

    int macOSmajor = 10;
    int macOsVer = 10;

    // Preferences in use (the preferences window shows and stores them).
    QString storagelocation;
    QString currentFontname;
    qint32 currentFontSize = 0;
    QColor currentFontColor = Qt::white;
    void setStoragelocation(const QString &value) { storagelocation = value; }
    void setCurrentFontname(const QString &value) { currentFontname = value; }
    void setCurrentFontSize(qint32 value) { currentFontSize = value; }
    void setCurrentFontColor(const QColor &value) { currentFontColor = value; }
    void setCurrentChooseFilePath(const QString &value) { currentChooseFilePath = value; }
    void setCurrentFileName(const QString &value) { currentFileName = value; }
    void setCurrentExifDictionary(const imageio::PropertySet &value) { currentExifDictionary = value; }
    void setBlocalMode(bool value) { blocalMode = value; }

    // The remembered field values: what each editor field showed when its item was displayed, in
    // the Field::shown parts (oldTitleStr is photoEditorFields().title.shown, oldAlbumStr is
    // shownAudioPanel().album.shown, and so on), next to the fields' texts now.
    editorsave::EditorFields photoEditorFields() const;
    mediawriters::AudioPanel shownAudioPanel() const;

    // The default storage folder: the user's videos folder and "com.Quillmar.corvexadata".
    static QString defaultStoragePath();
    // The maker's web server (setting "webHost"), used for the guide, support and update pages.
    static QString webHost();
    static QUrl webPage(const QString &path);

    // --- Seams --------------------------------------------------------------------------------
    void setFileChooser(std::shared_ptr<FileChooser> chooser);
    void setMediaImportStarter(std::shared_ptr<MediaImportStarter> starter);
    std::function<void(int)> terminateApplication; // default: QCoreApplication::exit
    std::function<bool(const QUrl &)> openUrl;     // default: QDesktopServices::openUrl
    // Where written files are shown; by default the desktop's file manager (made on first use).
    void setRevealer(std::shared_ptr<reveal::Revealer> revealer);
    reveal::Revealer &revealer();
    std::shared_ptr<reveal::Revealer> sharedRevealer();
    // Installed by the video module: the video panel for a selected video row, and its writers.
    std::function<void(const IKImageItemPtr &)> showVideoViewWithItem;
    std::shared_ptr<const mediawriters::VideoWriters> mediaVideoWriters;
    // A photo walk over more photos than this runs off the main thread behind a progress dialog;
    // media saves and removals over more rows than kBackgroundMediaWriteThreshold do too.
    static constexpr int kBackgroundWalkThreshold = 5;
    static constexpr int kBackgroundMediaWriteThreshold = 1;
    int walkThreads = 0; // threads of a background walk; 0: one per core
    bool isWalkRunning() const;
    bool isMediaWriteRunning() const;

    // --- What the window controllers share -----------------------------------------------------
    PRCustomeWindow *mainWindow() const;
    QStatusBar *statusBar() const;
    QMenuBar *mainMenuBar() const;
    FileChooser &fileChooser() { return *m_fileChooser; }
    // The shared end of every photo action: walk the browser's selection with this operation,
    // in the background behind a progress dialog when there are many photos, then report.
    void runPhotoWalk(const QString &title, const rewrite::Choices &choices, const rewrite::Operation &operation,
                      std::function<void()> after = {});
    // A result line (and the skipped photos) in the status bar, as a photo walk shows its own.
    void showActionResult(const QString &text, const QList<rewrite::Skipped> &skipped);
    void showStatus(const QString &message);
    void openWebPage(const QString &path); // a page of the product's site, or its address when none opens
    void openWebAddress(const QUrl &url);  // the same for any address
    // A window-modal alert with one " Ok " button on that window.
    QMessageBox *showAlert(QWidget *parent, const QString &name, const QString &message, const QString &information);
    // The selection check of the operations that refuse an empty selection: false (and the
    // selection alert shown on the main window) when no photo is selected.
    bool checkPhotoSelection();
    QList<int> selectedLocalRows() const; // the photo browser's, ascending
    QList<int> selectedMediaRows() const; // the media table's, ascending
    IKImageItemPtr currentAudioItem() const;
    bool audioArtworkShown() const;
    QString shownCreatedDate() const; // the creation date the photo facts show
    void popUpMenu(QMenu *menu, QWidget *button, bool below);
    // Shows the photo list when the catalogue has items and the hint when it is empty.
    void updateLeftPane();
    // Reloads the photo browser, the media table's copy and the catalogue count.
    void reloadLocalBrowser();
    // Hands chosen or dropped media paths to the import (the installed starter, or the page's).
    void handOverToMediaImporter(const QStringList &paths);
    // Chosen or dropped paths into the catalogue: photos into the browser (reloaded), audio and
    // video to the media import; special files are refused on the status line.
    void importChosenFiles(const QStringList &paths);
    // The editing hook: the first edit of a field since it was filled or left raises the change
    // flag of its group (its objectName decides which). Answers that editing may begin.
    bool controlTextShouldBeginEditing(QWidget *control);
    void watchEditingOf(QLineEdit *field);

    PhotoWalkController &walk() { return *m_walk; }
    PhotoPageController &photoPage() { return *m_photoPage; }
    AudioVideoPageController &mediaPage() { return *m_mediaPage; }
    DateWindowController &dateWindow() { return *m_dateWindow; }
    BatchDateWindowController &batchDateWindow() { return *m_batchDateWindow; }
    GpsWindowController &gpsWindow() { return *m_gpsWindow; }
    GeotagWindowController &geotagWindow() { return *m_geotagWindow; }
    PRUpdateController &updateController() { return *m_updateController; }
    BackupCheckController &backupCheck() { return *m_backupCheck; }
    PreferencesController &preferences() { return *m_preferences; }
    CameraWindowController &cameraWindow() { return *m_camera; }
    MainWindowController &mainWindowController() { return *m_main; }

    // --- Actions (AppDelegateActions.cpp hands each to its window's controller) ----------------
    // Preferences, modes, help, exit
    void ShowPreferenceSetting(QObject *sender = nullptr);
    void ChangeStoreLocation(QObject *sender = nullptr);
    void ResetPreferenceSetting(QObject *sender = nullptr);
    void CancelPreferenceSetting(QObject *sender = nullptr);
    void ShowFontPanelAction(QObject *sender = nullptr);
    void changeFont(const QFont &font);
    void ClickAbout(QObject *sender = nullptr);
    void CheckforUpdateAction(QObject *sender = nullptr);
    // The volume survey and the backup check (app/backup/)
    void readLocalDiskandVolume(QObject *sender = nullptr);
    void ShowBackupCheckAction(QObject *sender = nullptr);
    void StartStepButtonAction(QObject *sender = nullptr);
    void CLICkProductGuide(QObject *sender = nullptr);
    void CLICkSupport(QObject *sender = nullptr);
    void ChangeToImportComputerPhoto(QObject *sender = nullptr);
    void ChangeToImportiOSDevicePhoto(QObject *sender = nullptr);
    void CloseTheMainWindow();
    bool windowShouldClose(QWidget *window);
    // The unsaved-edit questions of the photo editor and the media panels, in turn: true when
    // both were applied or discarded (or had none), false when the user stays.
    bool settleUnsavedEdits();
    void startProgreess();
    void endProgress();
    // Cameras and phones (app/camera/)
    void OpenDeviceAction(QObject *sender = nullptr);
    void DownloadPhotoAction(QObject *sender = nullptr);
    void DownloadImportEditePhotoAction(QObject *sender = nullptr);
    void DeletePhotoAction(QObject *sender = nullptr);
    void ViewExifData(QObject *sender = nullptr);
    // Photo import; openPanelDidEnd (photos) and openPanelDidEnd1 (audio and video) are also
    // the entry points for files given at start.
    void OpenComputerFoldertoImportAction(QObject *sender = nullptr);
    void ClickImportPhotosAction(QObject *sender = nullptr);
    void ClickClearandImportPhotosAction(QObject *sender = nullptr);
    void openPanelDidEnd(int returnCode, const QStringList &paths);
    void openPanelDidEnd1(int returnCode1, const QStringList &paths);
    void ClearSelectedLeftPhotos(QObject *sender = nullptr);
    void ClearLeftPhotos(QObject *sender = nullptr);
    // Photo browser and editor
    int numberOfItemsInImageBrowser(QObject *browser) const;
    IKImageItemPtr imageBrowserItemAtIndex(QObject *browser, int index) const;
    void imageBrowserSelectionDidChange(QObject *browser);
    void cellWasDoubleClickedAtIndex(QObject *browser, int index);
    void StartEditViewAction(QObject *sender = nullptr);
    void HideEditViewAction(QObject *sender = nullptr);
    void ClickApplyChangeAction(QObject *sender = nullptr);
    // Removals and copies (PhotoActions.cpp)
    void RemoveExifDataFromPhoto(QObject *sender = nullptr);
    void RemoveGPSDataFromPhoto(QObject *sender = nullptr);
    void RemoveIPTCDataFromPhoto(QObject *sender = nullptr);
    void DeleteExifAndGPSData(QObject *sender = nullptr);
    void DeleteAllPhotoMetadataData(QObject *sender = nullptr);
    void ClickCopyExifDateToCreateDateAction(QObject *sender = nullptr);
    void ClickCopyCreatedDateToCameraDateAction(QObject *sender = nullptr);
    void ClickCopyCreatedDateToModifyDateAction(QObject *sender = nullptr);
    void ClickCopyModiyDateToCreateDateAction(QObject *sender = nullptr);
    void ClickCopyFileNameToCommentsAction(QObject *sender = nullptr);
    // City, state and country of each selected photo's position, from the offline place data.
    void FillPlaceNamesAction(QObject *sender = nullptr);
    // Date window and batch date window
    void ChangeDateExifFromPhoto(QObject *sender = nullptr);
    void ClickDateChangedSaveAction(QObject *sender = nullptr);
    void ClickCreatedDateChangedSaveAction(QObject *sender = nullptr);
    void ClickDateChangedCancelAction(QObject *sender = nullptr);
    void ChoosePhotosAction(QObject *sender = nullptr);
    void openPanelDidEnd3(int returnCode, const QStringList &paths);
    void ClickMutiDateChangedSaveAction(QObject *sender = nullptr);
    void ClickMutiCreatedDateChangedSaveAction(QObject *sender = nullptr);
    void ClickMutiDateChangedCancelAction(QObject *sender = nullptr);
    void ClickAddTimeAction(QObject *sender = nullptr);
    void ClickRemoveTimeAction(QObject *sender = nullptr);
    // GPS and map windows
    void EditeGPSExifDataPhoto(QObject *sender = nullptr);
    void AddGPSExifDataPhoto(QObject *sender = nullptr);
    void PreviewCurrentGPSInMap(QObject *sender = nullptr);
    void ClickSaveChangeGPSAction(QObject *sender = nullptr);
    void ClickCancleSaveGPSAction(QObject *sender = nullptr);
    void ShowMapAction(QObject *sender = nullptr);
    void GeotagPhotosFromTrackAction(QObject *sender = nullptr);
    // Property lists and the date stamp
    void ExportTIFFtoPlistAction(QObject *sender = nullptr);
    void ExportExiftoPlistAction(QObject *sender = nullptr);
    void ExportExifAndIiFFDataToPlist(QObject *sender = nullptr);
    void ExportExifAndGPSDataToPlist(QObject *sender = nullptr);
    void WriteExifDataToPlist(QObject *sender = nullptr);
    void WriteSelectedItemsExifDataToPlist(QObject *sender = nullptr);
    void ExportTemplateDataToPlist(QObject *sender = nullptr);
    void ImportTIFFtoPlistAction(QObject *sender = nullptr);
    void ImportExiFtoPlistAction(QObject *sender = nullptr);
    void ImportExiFAndTiffPlistAction(QObject *sender = nullptr);
    void ImportExiFAndGPSPlistAction(QObject *sender = nullptr);
    void ImportMetaDataPlistAction(QObject *sender = nullptr);
    void ImportTemplateDataPlistAction(QObject *sender = nullptr);
    void openPanelDidEnd10(int returnCode, const QStringList &paths);
    void openPanelDidEnd11(int returnCode, const QStringList &paths);
    void openPanelDidEnd12(int returnCode, const QStringList &paths);
    void openPanelDidEnd13(int returnCode, const QStringList &paths);
    void openPanelDidEnd14(int returnCode, const QStringList &paths);
    void openPanelDidEnd16(int returnCode, const QStringList &paths);
    void AddDateOnPhotoAction(QObject *sender = nullptr);
    // Audio & Video page
    void AddMediaFileAction(QObject *sender = nullptr);
    void RemoveMediaFileAction(QObject *sender = nullptr);
    void SaveMeidaFileChangesAction(QObject *sender = nullptr);
    void RemoveSelectedMediaFileAction(QObject *sender = nullptr);
    void RemoveAllMediaFileAction(QObject *sender = nullptr);
    void RemoveVideoExifDateAction(QObject *sender = nullptr); // the video panel's Remove Metadata
    void ExportSelectedArtWokrmetadataAction(QObject *sender = nullptr);
    void ExportAllArtWokrmetadataAction(QObject *sender = nullptr);
    void ExportSelectedItemSelectedmetadataAction(QObject *sender = nullptr);
    void ExportSelectedItemAllmetadataAction(QObject *sender = nullptr);
    void LoadImportedMediasonMainThread(); // the table takes a new copy of the catalogue
    void tableViewSelectionDidChange();
    void ShowAudioViewWithItem(const IKImageItemPtr &item);
    void ShowVideoViewWithItem(const IKImageItemPtr &item);
    mediawriters::VideoPanel shownVideoPanel() const;
    IKImageItemPtr currentVideoItem() const;
    // Video dates (the selected video rows)
    void ClickSetVideoDateFromFileNameAction(QObject *sender = nullptr);
    void ClickCopyVideoExifDateToCreateDateAction(QObject *sender = nullptr);
    void ClickCopyVideoCreatedDateToCameraDateAction(QObject *sender = nullptr);

    // --- Notification handlers (WindowChrome.cpp) ---------------------------------------------
    void MyClosebuttonMouseDownHandle(const Notification &note);
    void MybuttonMouseDownHandle(const Notification &note);
    void PRbuttonMouseEnteredHandle(const Notification &note);
    void PRbuttonMouseExitedHandle(const Notification &note);
    void PRDragOperationImageNoteHandle(const Notification &note);
    void PRDragOperationMediaNoteHandle(const Notification &note);
    void NSDragOperationImageViewNoteHandle(const Notification &note);

signals:
    void camerasChanged();     // mCameras changed
    void walkFinished();       // a photo walk or another photo command reported its result
    void mediaImportEnded();   // every running media import has finished
    void mediaWriteFinished(); // a media save, removal or export reported its result

private:
    void registerObservers();
    void runRemoval(int what);

    std::shared_ptr<FileChooser> m_fileChooser;
    std::shared_ptr<MediaImportStarter> m_mediaImportStarter;
    std::shared_ptr<reveal::Revealer> m_revealer;
    bool m_fileManagerUnreachableNoted = false; // said once a session
    // The main window goes last: the other controllers' widgets live in it.
    std::unique_ptr<MainWindowController> m_main;
    std::unique_ptr<CameraWindowController> m_camera; // its devices' threads end before the rest goes
    std::unique_ptr<PhotoWalkController> m_walk;
    std::unique_ptr<PreferencesController> m_preferences;
    std::unique_ptr<DateWindowController> m_dateWindow;
    std::unique_ptr<BatchDateWindowController> m_batchDateWindow;
    std::unique_ptr<GpsWindowController> m_gpsWindow;
    std::unique_ptr<GeotagWindowController> m_geotagWindow;
    std::unique_ptr<PlistActionsController> m_plistActions;
    std::unique_ptr<DateStampController> m_dateStamp;
    std::unique_ptr<PRUpdateController> m_updateController;
    std::unique_ptr<BackupCheckController> m_backupCheck; // waits for its log scan when it goes
    std::unique_ptr<PhotoPageController> m_photoPage;
    std::unique_ptr<AudioVideoPageController> m_mediaPage; // waits for its import threads when it goes
};
