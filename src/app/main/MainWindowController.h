#pragma once

#include <QObject>

class AppDelegate;
class PhotoBrowserModel;
class PRButton;
class PRClosedButton;
class PRCustomeWindow;
class PWindowView;
class QAction;
class QDialog;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QWidget;

// The main window and its modes: the header with the title-bar buttons and the menu bar, the
// banner's toolbar buttons and their pop-up menus, the two pages' tabs, the status bar, the
// local-photo and camera modes, the exit question and the about window. The camera window has its
// own controller (app/camera/).
class MainWindowController : public QObject
{
    Q_OBJECT
public:
    explicit MainWindowController(AppDelegate &app);
    ~MainWindowController() override;

    // The window with both pages (built by their controllers), the status bar and the menus.
    void build(QWidget *photoPage, QWidget *mediaPage);
    // Connects the menu items of the GPS, map, date-stamp and property-list commands.
    void wireMetadataCommands();
    void awake();
    void launch();
    void applyTitleBarPictures();

    // A press on a notifying button of the main window or the camera window: its pictures and
    // its command or menu. False for a button of another window.
    bool press(QObject *sender);
    void pressClose(QObject *sender);

    void updateLeftPane();
    void ChangeToImportComputerPhoto();
    void ChangeToImportiOSDevicePhoto();
    void ClickAbout();
    void CloseTheMainWindow();
    void showCatalogueCount(qsizetype photos, qsizetype media);

    PRCustomeWindow *window() const { return mainWindow; }
    QStatusBar *statusBar() const { return m_statusBar; }
    QMenuBar *menuBar() const { return mainMenuBar; }
    // What the camera window shares with the main window.
    QMenu *editMenu() const { return editExifMenu; }
    QMenu *removeMenu() const { return removeExifMenu; }
    QAction *cameraModeMenuItem() const { return changtoiOSmodemenu; }
    void showLocalModeLook(); // the mode buttons' local-photo pictures

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBanner();
    void buildMenus();
    void buildAboutWindow();

    AppDelegate &m_app;
    PRCustomeWindow *mainWindow = nullptr;
    QMenuBar *mainMenuBar = nullptr;
    QStatusBar *m_statusBar = nullptr; // "statusBar"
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

};
