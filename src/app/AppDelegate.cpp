#include "app/AppDelegate.h"

#include "app/FileChooser.h"
#include "app/dates/BatchDateWindowController.h"
#include "app/dates/DateWindowController.h"
#include "app/datestamp/DateStampController.h"
#include "app/gps/GpsWindowController.h"
#include "app/media/AudioVideoPageController.h"
#include "app/photo/PhotoPageController.h"
#include "app/plist/PlistActionsController.h"
#include "app/walk/PhotoWalkController.h"
#include "app/preferences/PreferencesController.h"
#include "app/MediaImportStarter.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "ui/NotificationCenter.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/Pictures.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRButton.h"
#include "ui/PRClosedButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PRDragImageView.h"
#include "ui/PRDragTableView.h"

#include <QApplication>
#include <QDialog>
#include <QFontDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>

#include <climits>

namespace {

// The integer value of a text as a numeric scan reads it: leading spaces, a sign, then digits;
// 0 when there are none.
int leadingInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i)
        value = qMin<qint64>(value * 10 + text.at(i).digitValue(), INT_MAX);
    return int(negative ? -value : value);
}

} // namespace

SystemVersion parseSystemVersionText(const QString &text)
{
    QString rest = text;
    rest.remove(QStringLiteral("Version"));
    rest.remove(QLatin1Char(' '));
    const QStringList parts = rest.split(QLatin1Char('.'));
    SystemVersion version;
    if (parts.size() >= 3) {
        version.major = leadingInt(parts.at(0));
        version.minor = leadingInt(parts.at(1));
    }
    return version;
}

QString runningSystemVersionText()
{
    QStringList parts = QSysInfo::productVersion().split(QLatin1Char('.'));
    bool numeric = !parts.isEmpty();
    for (const QString &part : parts) {
        bool ok = false;
        part.toInt(&ok);
        numeric = numeric && ok;
    }
    // "unknown" (or a rolling release without numbers) is left alone and so keeps the defaults.
    if (numeric)
        while (parts.size() < 3)
            parts.append(QStringLiteral("0"));
    // The kernel version names the build; its dots are replaced so they cannot count as parts.
    QString build = QSysInfo::kernelVersion();
    build.replace(QLatin1Char('.'), QLatin1Char('-'));
    return QStringLiteral("Version %1 (Build %2)").arg(parts.join(QLatin1Char('.')), build);
}

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    terminateApplication = [](int code) { QCoreApplication::exit(code); };
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_fileChooser = std::make_shared<QtFileChooser>();

    registerObservers();
    changeFlags.basicInfoChange = changeFlags.cameraInfoChange = changeFlags.gpsInfoChange = false;
    currentExifDictionary = imageio::PropertySet();
    currentChooseFilePath = QString();
    blocalMode = true;
    // The lists and remembered values start empty as members.
}

AppDelegate::~AppDelegate()
{
    // A background walk reports into the windows: stop it before they go.
    if (m_walk)
        m_walk->waitForWalk();
    NotificationCenter::defaultCenter().removeObserver(this);
    // The windows have no parent; the controller owns them.
    delete aboutWindow;
    delete cameraWindow;
    delete m_mainWindow;
}

void AppDelegate::registerObservers()
{
    auto &center = NotificationCenter::defaultCenter();
    using Handler = void (AppDelegate::*)(const Notification &);
    const std::pair<const QString &, Handler> wiring[] = {
        {Notes::MyClosebuttonMouseDown, &AppDelegate::MyClosebuttonMouseDownHandle},
        {Notes::MybuttonMouseDown, &AppDelegate::MybuttonMouseDownHandle},
        {Notes::PRbuttonMouseEntered, &AppDelegate::PRbuttonMouseEnteredHandle},
        {Notes::PRbuttonMouseExited, &AppDelegate::PRbuttonMouseExitedHandle},
        {Notes::NSDragOperationImageNote, &AppDelegate::PRDragOperationImageNoteHandle},
        {Notes::NSDragOperationMediaNote, &AppDelegate::PRDragOperationMediaNoteHandle},
        {Notes::NSDragOperationImageViewNote, &AppDelegate::NSDragOperationImageViewNoteHandle},
    };
    for (const auto &[name, handler] : wiring)
        center.addObserver(name, this, [this, handler](const Notification &note) { (this->*handler)(note); });
}

void AppDelegate::setFileChooser(std::shared_ptr<FileChooser> chooser) { m_fileChooser = std::move(chooser); }

void AppDelegate::setMediaImportStarter(std::shared_ptr<MediaImportStarter> starter)
{
    m_mediaImportStarter = std::move(starter);
}

void AppDelegate::awakeFromNib()
{
    buildMainWindow();
    m_preferences = std::make_unique<PreferencesController>(*this);
    buildAboutWindow();
    buildCameraWindow();
    m_batchDateWindow = std::make_unique<BatchDateWindowController>(*this);
    m_dateWindow = std::make_unique<DateWindowController>(*this);
    m_gpsWindow = std::make_unique<GpsWindowController>(*this);
    m_plistActions = std::make_unique<PlistActionsController>(*this);
    m_dateStamp = std::make_unique<DateStampController>(*this);
    wireMetadataCommands();

    const SystemVersion version = parseSystemVersionText(runningSystemVersionText());
    macOSmajor = version.major;
    macOsVer = version.minor;

    const std::pair<QLabel *, const char *> backgrounds[] = {
        {deviceWindowImageView, "mainwindow.png"}, {devicebottomWindowImageView, "bottomwindow.png"},
        {hasDeviceImageView, "bgroud.png"},
    };
    for (const auto &[view, picture] : backgrounds) {
        view->setScaledContents(true);
        view->setPixmap(Pictures::pixmap(QLatin1String(picture), QSize(256, 256)));
    }

    m_mediaPage->awake();

    m_photoPage->awake();
    imageBrowserView->setGridSize(QSize(85, 85));
    QPalette pal = imageBrowserView->palette();
    pal.setColor(QPalette::Base, QColor(63, 58, 57));
    imageBrowserView->setPalette(pal);

    for (PRButton *button : {deletePhotoBtn, downloadPhotoBtn, viewExifBtn, removeExifBtn})
        button->setEnabled(false);
    taskProgressor->setValue(0);
    for (QProgressBar *bar : {taskProgressor, previewProgressor, camerataskProgressor, nextProgressor})
        bar->hide();
    changtoiOSmodemenu->setEnabled(false);
    bAddGPS = false;

    m_batchDateWindow->awake();

    m_preferences->awake();
}

void AppDelegate::applicationDidFinishLaunching()
{
    theImageData.clear();
    // The camera device browser is started by the devices module.

    m_photoPage->launch();

    QPalette pal = m_mainWindow->palette();
    pal.setColor(QPalette::Window, QColor(44, 62, 80));
    m_mainWindow->setPalette(pal);

    m_mediaPage->launch();
    // The volume survey belongs to the diagnostics module.

    bDownloadandimportToEdit = false;
    applyTitleBarPictures();


    if (m_mainWindow->isVisible()) {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }

    m_preferences->loadPreferences();
    reloadLocalBrowser();
}

void AppDelegate::applyTitleBarPictures()
{
    // Only the second number of the version decides the look.
    const bool flat = macOsVer > 9;
    Pictures::setOn(closedButton, flat ? QStringLiteral("Close_Nom.png") : QStringLiteral("titlebarred.png"));
    Pictures::setOn(minButton, flat ? QStringLiteral("Min_Nom.png") : QStringLiteral("titlebaryellow.png"));
    Pictures::setOn(maxButton, flat ? QStringLiteral("Resize_Nom.png") : QStringLiteral("titlebargreen.png"));
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow && event->type() == QEvent::Close) {
        if (windowShouldClose(m_mainWindow))
            event->accept();
        else
            event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool AppDelegate::windowShouldClose(QWidget *)
{
    // Closing the main window ends the application at once; nothing is saved at exit.
    if (terminateApplication)
        terminateApplication(0);
    return true;
}

void AppDelegate::showStatus(const QString &message)
{
    if (statusBar)
        statusBar->showMessage(message, 6000);
}

void AppDelegate::reloadLocalBrowser()
{
    m_photoPage->reload();
    LoadImportedMediasonMainThread(); // the media table's copy follows the catalogue too
    const qsizetype n = localPhotoItemArray.count();
    if (catalogueCountlab)
        catalogueCountlab->setText(n == 0 ? tr("No files") : n == 1 ? tr("1 file") : tr("%1 files").arg(n));
}

QString AppDelegate::defaultStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/com.Quillmar.corvexadata");
}
