#pragma once

#include "catalogue/Catalogue.h"
#include "media/writers/AudioPanel.h"
#include "photo/EditorSave.h"
#include "photo/RewritePipeline.h"
#include "platform/imageio/PropertySet.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDialog;
class QFontDialog;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMenuBar;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QProgressDialog;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace mapview {
class MapView;
}
namespace photo {
class PropertyTreeModel;
}
namespace reveal {
class Revealer;
}

namespace media {
class MediaImporter;
class MediaTableModel;
}
namespace mediawriters {
struct AudioPanel;
struct Outcome;
struct VideoWriters;
}
class MediaPlayerView;
class MediaWriteTask;

class AudioVideoPageController;
class BatchDateWindowController;
class ColorWell;
class DateStampController;
class DateWindowController;
class GpsWindowController;
class PhotoPageController;
class PhotoWalkController;
class PlistActionsController;
class PreferencesController;
class FileChooser;
class MediaImportStarter;
class NSDragImageBrowserView;
class PhotoBrowserModel;
class PRButton;
class PRClosedButton;
class PRCustomeWindow;
class PRDragImageView;
class PRDragTableView;
class PWindowView;
struct Notification;

// Defined by the devices and diagnostics modules; the controller only holds them.
class CameraDevice;
class PRVolumeFileInfo;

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

// The one controller of the application. It owns every window, list, flag and remembered value;
// the controls post notifications and it dispatches them. Actions take the sending control and
// ignore it. Start-up runs in three stages: the constructor (registration and empty state),
// awakeFromNib (the windows and their first state) and applicationDidFinishLaunching.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    void awakeFromNib();
    void applicationDidFinishLaunching();

    // --- Lists ------------------------------------------------------------------------------
    Catalogue localPhotoItemArray;
    Catalogue cameItemArray;
    QList<std::shared_ptr<CameraDevice>> mCameras;
    QList<std::shared_ptr<PRVolumeFileInfo>> TMLocalSnapArray;
    QList<std::shared_ptr<PRVolumeFileInfo>> TMBackupDiskArray;
    QList<std::shared_ptr<PRVolumeFileInfo>> TMBackupNodesArray;
    QList<std::shared_ptr<PRVolumeFileInfo>> TMBackupLocalSnapArray;
    QByteArray theImageData;

    // --- Selection ----------------------------------------------------------------------------
    QString currentChooseFilePath; // null: none
    QString currentFileName;
    imageio::PropertySet currentExifDictionary;
    Coordinates currentCoords;
    bool bMapPreview = false;
    std::shared_ptr<CameraDevice> currentDevice;

    // --- Mode and flags -----------------------------------------------------------------------
    bool blocalMode = true;
    // The editor change flags (basicInfoChange, cameraInfoChange, gpsInfoChange), shared by the
    // photo editor and the audio panel.
    editorsave::Flags changeFlags;
    bool bAddGPS = false;
    bool bDownloadandimportToEdit = false;

    // --- Remembered field values: what each editor field showed when its item was displayed,
    // in the Field::shown parts (oldTitleStr is photoEditorFields().title.shown, oldAlbumStr is
    // shownAudioPanel().album.shown, and so on).
    editorsave::EditorFields photoEditorFields() const;

    // --- System version -----------------------------------------------------------------------
    int macOSmajor = 10;
    int macOsVer = 10;

    // --- Preferences in memory ----------------------------------------------------------------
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

    // The default storage folder: the user's videos folder and "com.Quillmar.corvexadata".
    static QString defaultStoragePath();
    // The maker's web server (setting "webHost"), used for the guide, support and update pages.
    static QString webHost();
    static QUrl webPage(const QString &path);

    // --- Shared by the window controllers ------------------------------------------------------
    // The shared end of every photo action: walk the browser's selection with this operation,
    // in the background behind a progress dialog when there are many photos, then report.
    void runPhotoWalk(const QString &title, const rewrite::Choices &choices, const rewrite::Operation &operation,
                      std::function<void()> after = {});
    // A window-modal alert with one " Ok " button on that window.
    QMessageBox *showAlert(QWidget *parent, const QString &name, const QString &message, const QString &information);
    void popUpMenu(QMenu *menu, QWidget *button, bool below);
    // A result line (and the skipped photos) in the status bar, as a photo walk shows its own.
    void showActionResult(const QString &text, const QList<rewrite::Skipped> &skipped);
    std::shared_ptr<reveal::Revealer> sharedRevealer()
    {
        revealer();
        return m_revealer;
    }
    PhotoWalkController &walk() { return *m_walk; }
    FileChooser &fileChooser() { return *m_fileChooser; }
    // The creation date the photo facts show for the current photo.
    QString shownCreatedDate() const;
    DateWindowController &dateWindow() { return *m_dateWindow; }
    BatchDateWindowController &batchDateWindow() { return *m_batchDateWindow; }
    GpsWindowController &gpsWindow() { return *m_gpsWindow; }
    PreferencesController &preferences() { return *m_preferences; }

    // --- Seams --------------------------------------------------------------------------------
    void setFileChooser(std::shared_ptr<FileChooser> chooser);
    void setMediaImportStarter(std::shared_ptr<MediaImportStarter> starter);
    std::function<void(int)> terminateApplication; // default: QCoreApplication::exit
    std::function<bool(const QUrl &)> openUrl;     // default: QDesktopServices::openUrl
    // Where written photos are shown; by default the desktop's file manager (made on first use).
    void setRevealer(std::shared_ptr<reveal::Revealer> revealer);
    reveal::Revealer &revealer();
    // A walk over more photos than this runs off the main thread behind a progress dialog.
    static constexpr int kBackgroundWalkThreshold = 5;
    bool isWalkRunning() const;
    int walkThreads = 0; // threads of a background walk; 0: one per core

    // --- Actions: preferences, modes, windows (AppDelegate.cpp, Preferences.cpp, Modes.cpp) ----
    void ShowPreferenceSetting(QObject *sender = nullptr);
    void ChangeStoreLocation(QObject *sender = nullptr);
    void ResetPreferenceSetting(QObject *sender = nullptr);
    void CancelPreferenceSetting(QObject *sender = nullptr);
    void ShowFontPanelAction(QObject *sender = nullptr);
    void changeFont(const QFont &font);
    void ClickAddTimeAction(QObject *sender = nullptr);
    void ClickRemoveTimeAction(QObject *sender = nullptr);
    void ClickAbout(QObject *sender = nullptr);
    void CLICkProductGuide(QObject *sender = nullptr);
    void CLICkSupport(QObject *sender = nullptr);
    void ChangeToImportComputerPhoto(QObject *sender = nullptr);
    void ChangeToImportiOSDevicePhoto(QObject *sender = nullptr);
    void CloseTheMainWindow();
    bool windowShouldClose(QWidget *window);
    void startProgreess();
    void endProgress();

    // --- Actions: photo import (PhotoImport.cpp) ----------------------------------------------
    void OpenComputerFoldertoImportAction(QObject *sender = nullptr);
    void ClickImportPhotosAction(QObject *sender = nullptr);
    void ClickClearandImportPhotosAction(QObject *sender = nullptr);
    void openPanelDidEnd(int returnCode, const QStringList &paths);
    void openPanelDidEnd1(int returnCode1, const QStringList &paths);
    void ClearSelectedLeftPhotos(QObject *sender = nullptr);
    void ClearLeftPhotos(QObject *sender = nullptr);

    // --- Photo browser data source and selection (PhotoSelection.cpp) -------------------------
    int numberOfItemsInImageBrowser(QObject *browser) const;
    IKImageItemPtr imageBrowserItemAtIndex(QObject *browser, int index) const;
    void imageBrowserSelectionDidChange(QObject *browser);
    void cellWasDoubleClickedAtIndex(QObject *browser, int index);

    // --- Editor panel and editing hook (EditorPanel.cpp) ---------------------------------------
    void StartEditViewAction(QObject *sender = nullptr);
    void HideEditViewAction(QObject *sender = nullptr);
    void ClickApplyChangeAction(QObject *sender = nullptr);
    // Called when the user begins editing a field (its first edit since it was filled or last
    // left): raises the change flag of the field's group. Always answers that editing may begin.
    bool controlTextShouldBeginEditing(QWidget *control);
    // Installs the editing hook on a field: its objectName decides the group. Media panels call
    // this for their own fields.
    void watchEditingOf(QLineEdit *field);

    // --- Photo actions: removal and dates (PhotoActions.cpp, DateWindow.cpp) ------------------
    void RemoveExifDataFromPhoto(QObject *sender = nullptr);
    void RemoveGPSDataFromPhoto(QObject *sender = nullptr);
    void RemoveIPTCDataFromPhoto(QObject *sender = nullptr);
    void DeleteExifAndGPSData(QObject *sender = nullptr);
    void DeleteAllPhotoMetadataData(QObject *sender = nullptr);
    void ChangeDateExifFromPhoto(QObject *sender = nullptr);
    void ClickDateChangedSaveAction(QObject *sender = nullptr);
    void ClickCreatedDateChangedSaveAction(QObject *sender = nullptr);
    void ClickDateChangedCancelAction(QObject *sender = nullptr);
    void ClickCopyExifDateToCreateDateAction(QObject *sender = nullptr);
    void ClickCopyCreatedDateToCameraDateAction(QObject *sender = nullptr);
    void ClickCopyCreatedDateToModifyDateAction(QObject *sender = nullptr);
    void ClickCopyModiyDateToCreateDateAction(QObject *sender = nullptr);
    void ClickCopyFileNameToCommentsAction(QObject *sender = nullptr);
    // The selection check of the operations that refuse an empty selection: false (and the
    // selection alert shown on the main window) when no photo is selected.
    bool checkPhotoSelection();
    // The rows selected in the photo browser, ascending.
    QList<int> selectedLocalRows() const;

    // --- Notification handlers (WindowChrome.cpp, PhotoImport.cpp) ---------------------------
    void MyClosebuttonMouseDownHandle(const Notification &note);
    void MybuttonMouseDownHandle(const Notification &note);
    void PRbuttonMouseEnteredHandle(const Notification &note);
    void PRbuttonMouseExitedHandle(const Notification &note);
    void PRDragOperationImageNoteHandle(const Notification &note);
    void PRDragOperationMediaNoteHandle(const Notification &note);
    void NSDragOperationImageViewNoteHandle(const Notification &note);

    // Shows the photo list when the catalogue has items and the hint when it is empty.
    void updateLeftPane();
    // Reloads the photo browser and the catalogue count in the status bar.
    void reloadLocalBrowser();
    void showStatus(const QString &message);

    // --- Windows and controls (built in MainWindow.cpp, PreferenceWindow.cpp) -----------------
    PRCustomeWindow *m_mainWindow = nullptr;
    PRCustomeWindow *mainWindow() const { return m_mainWindow; }
    QMenuBar *mainMenuBar = nullptr;
    QStatusBar *statusBar = nullptr;
    QLabel *catalogueCountlab = nullptr;
    QLabel *windowTitlelab = nullptr;
    PRClosedButton *closedButton = nullptr;
    QToolButton *minButton = nullptr;
    QToolButton *maxButton = nullptr;
    PWindowView *bannerView = nullptr;
    PRButton *importPhotobtn = nullptr;
    PRButton *remoMetaDataLocalBtn = nullptr;
    PRButton *extractMetaBtn = nullptr;
    PRButton *editMetaDataLocalBtn = nullptr;
    PRButton *importandExportBtn = nullptr;
    PRButton *starteditBtn = nullptr;
    PRButton *cameraphotoBtn = nullptr;
    PRButton *localphotoBtn = nullptr;
    QTabWidget *mainTabView = nullptr;



    QMenu *importPhotoMenu = nullptr;
    QMenu *removeExifMenu = nullptr;
    QMenu *extractMetaMenu = nullptr;
    QMenu *editExifMenu = nullptr;
    QMenu *importandExportMenu = nullptr;
    QAction *changtoiOSmodemenu = nullptr;


    QDialog *aboutWindow = nullptr;

    // The camera window and the batch date window are filled by their own modules; the shell
    // creates the controls it sets up at wake-up.
    QDialog *cameraWindow = nullptr;
    QLabel *deviceNamelab = nullptr;
    QListView *imageBrowserView = nullptr;
    PhotoBrowserModel *cameraBrowserModel = nullptr;
    QLabel *deviceWindowImageView = nullptr;
    QLabel *devicebottomWindowImageView = nullptr;
    QLabel *hasDeviceImageView = nullptr;
    PRButton *opendeviceBtn = nullptr;
    PRButton *deletePhotoBtn = nullptr;
    PRButton *downloadPhotoBtn = nullptr;
    PRButton *importEditPhotoBtn = nullptr;
    PRButton *viewExifBtn = nullptr;
    PRButton *removeExifBtn = nullptr;
    QProgressBar *taskProgressor = nullptr;
    QProgressBar *previewProgressor = nullptr;
    QProgressBar *camerataskProgressor = nullptr;
    QProgressBar *nextProgressor = nullptr;


    // ==== GPS window, map window, batch dates, property lists, date stamp =====================
    // (GpsWindow.cpp, BatchDateWindow.cpp, PlistActions.cpp, DateStampActions.cpp)
    void EditeGPSExifDataPhoto(QObject *sender = nullptr);
    void AddGPSExifDataPhoto(QObject *sender = nullptr);
    void PreviewCurrentGPSInMap(QObject *sender = nullptr);
    void ClickSaveChangeGPSAction(QObject *sender = nullptr);
    void ClickCancleSaveGPSAction(QObject *sender = nullptr);
    void ShowMapAction(QObject *sender = nullptr);

    void ChoosePhotosAction(QObject *sender = nullptr);
    void openPanelDidEnd3(int returnCode, const QStringList &paths);
    void ClickMutiDateChangedSaveAction(QObject *sender = nullptr);
    void ClickMutiCreatedDateChangedSaveAction(QObject *sender = nullptr);
    void ClickMutiDateChangedCancelAction(QObject *sender = nullptr);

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



private:
    void wireMetadataCommands();

public:
    // ==== end of GPS window, batch dates, property lists, date stamp ===========================

    // ==== Audio & video page (app/media) ======================================================
    void AddMediaFileAction(QObject *sender = nullptr);
    void RemoveMediaFileAction(QObject *sender = nullptr);
    void SaveMeidaFileChangesAction(QObject *sender = nullptr);
    void RemoveSelectedMediaFileAction(QObject *sender = nullptr);
    void RemoveAllMediaFileAction(QObject *sender = nullptr);
    void ExportSelectedArtWokrmetadataAction(QObject *sender = nullptr);
    void ExportAllArtWokrmetadataAction(QObject *sender = nullptr);
    void ExportSelectedItemSelectedmetadataAction(QObject *sender = nullptr);
    void ExportSelectedItemAllmetadataAction(QObject *sender = nullptr);
    // The refresh: the table takes a new copy of the catalogue (mediaController).
    void LoadImportedMediasonMainThread();
    void tableViewSelectionDidChange();
    void ShowAudioViewWithItem(const IKImageItemPtr &item);
    // The media table's selected rows, ascending (indexes into mediaController's copy).
    QList<int> selectedMediaRows() const;
    // What the audio panel shows now (its texts and the texts they showed), read once for a save.
    mediawriters::AudioPanel shownAudioPanel() const;
    bool audioArtworkShown() const; // audioArtImageView shows a picture, not the placeholder
    bool isMediaWriteRunning() const;
    IKImageItemPtr currentAudioItem() const; // the item the audio panel shows
    // Saves and removals over more rows than this run off the main thread.
    static constexpr int kBackgroundMediaWriteThreshold = 1;
    // Installed by the video module: the video panel for a selected video row, and its writers.
    std::function<void(const IKImageItemPtr &)> showVideoViewWithItem;
    std::shared_ptr<const mediawriters::VideoWriters> mediaVideoWriters;
    // Hands chosen or dropped media paths to the import (the installed starter, or the page's).
    void handOverToMediaImporter(const QStringList &paths);
    AudioVideoPageController &mediaPage() { return *m_mediaPage; }
    PhotoPageController &photoPage() { return *m_photoPage; }

signals:
    void mediaImportEnded(); // every running media import has finished
    void mediaWriteFinished(); // a media save, removal or export reported its result

public:

signals:
    // A photo walk ended (its status line is shown).
    void walkFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerObservers();
    void buildMainWindow();
    QWidget *buildHeader();
    QWidget *buildBanner();
    void buildMenus();
    void buildAboutWindow();
    void buildCameraWindow();
    void applyTitleBarPictures();
    void runRemoval(int what);

    std::shared_ptr<FileChooser> m_fileChooser;
    std::unique_ptr<PhotoWalkController> m_walk;
    std::unique_ptr<DateWindowController> m_dateWindow;
    std::unique_ptr<BatchDateWindowController> m_batchDateWindow;
    std::unique_ptr<GpsWindowController> m_gpsWindow;
    std::unique_ptr<PreferencesController> m_preferences;
    std::unique_ptr<PlistActionsController> m_plistActions;
    std::unique_ptr<DateStampController> m_dateStamp;
    std::unique_ptr<AudioVideoPageController> m_mediaPage;
    std::unique_ptr<PhotoPageController> m_photoPage;
    std::shared_ptr<MediaImportStarter> m_mediaImportStarter;
    std::shared_ptr<reveal::Revealer> m_revealer;
};
