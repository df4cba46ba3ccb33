


#include "app/AppDelegate.h"
#include "app/camera/CameraWindowController.h"
#include "app/FileChooser.h"
#include "app/MediaImportStarter.h"
#include "app/datestamp/DateStampController.h"
#include "app/dates/BatchDateWindowController.h"
#include "app/dates/DateWindowController.h"
#include "app/geotag/GeotagWindowController.h"
#include "app/gps/GpsWindowController.h"
#include "app/backup/BackupCheckController.h"
#include "app/update/PRUpdateController.h"
#include "update/UpdateCheck.h"
#include "app/main/MainWindowController.h"
#include "app/media/AudioVideoPageController.h"
#include "app/photo/PhotoPageController.h"
#include "app/plist/PlistActionsController.h"
#include "app/preferences/PreferencesController.h"
#include "app/walk/PhotoWalkController.h"
#include "media/MediaTableModel.h"
#include "ui/ApplicationLook.h"
#include "ui/NotificationCenter.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRCustomeWindow.h"
#include "video/VideoWriters.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSysInfo>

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
    mediaVideoWriters = std::make_shared<const mediawriters::VideoWriters>(video::videoWriters());
    registerObservers();
    // The flags, the selection and the remembered values start empty as members.
}

AppDelegate::~AppDelegate()
{
    // A background walk reports into the windows: stop it before they go.
    if (m_walk)
        m_walk->waitForWalk();
    NotificationCenter::defaultCenter().removeObserver(this);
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
    // The look first: every window built below and every dialog opened later draws from it.
    look::applyApplicationLook();
    // The pages first: the main window shows them in its tabs.
    m_photoPage = std::make_unique<PhotoPageController>(*this);
    m_mediaPage = std::make_unique<AudioVideoPageController>(*this);
    m_main = std::make_unique<MainWindowController>(*this);
    QWidget *photoPage = m_photoPage->buildPage();
    m_main->build(photoPage, m_mediaPage->buildPage());
    m_camera = std::make_unique<CameraWindowController>(*this);
    m_camera->build();
    m_walk = std::make_unique<PhotoWalkController>(*this, m_main->statusBar());
    m_photoPage->wire();
    m_mediaPage->buildSide(); // media table, audio panel, Media menu
    m_preferences = std::make_unique<PreferencesController>(*this);
    m_batchDateWindow = std::make_unique<BatchDateWindowController>(*this);
    m_dateWindow = std::make_unique<DateWindowController>(*this);
    m_gpsWindow = std::make_unique<GpsWindowController>(*this);
    m_geotagWindow = std::make_unique<GeotagWindowController>(*this);
    m_plistActions = std::make_unique<PlistActionsController>(*this);
    m_dateStamp = std::make_unique<DateStampController>(*this);
    m_updateController = std::make_unique<PRUpdateController>(*this);
    m_main->wireMetadataCommands();

    const SystemVersion version = parseSystemVersionText(runningSystemVersionText());
    macOSmajor = version.major;
    macOsVer = version.minor;
    // Its checks depend on the system version.
    m_backupCheck = std::make_unique<BackupCheckController>(*this);

    m_main->awake();
    m_camera->awake();
    m_mediaPage->awake();
    m_photoPage->awake();
    bAddGPS = false;
    m_batchDateWindow->awake();
    m_preferences->awake();
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_camera->launch(); // the camera device browser
    m_photoPage->launch();
    m_mediaPage->launch();
    m_main->launch();
    m_backupCheck->launch();
    m_preferences->loadPreferences();
    reloadLocalBrowser();
}

bool AppDelegate::settleUnsavedEdits()
{
    return m_photoPage->settleUnsavedEdits() && m_mediaPage->settleUnsavedEdits();
}

bool AppDelegate::windowShouldClose(QWidget *)
{
    // Closing the main window ends the application at once, once unsaved edits are settled.
    if (!settleUnsavedEdits())
        return false;
    if (terminateApplication)
        terminateApplication(0);
    return true;
}

PRCustomeWindow *AppDelegate::mainWindow() const { return m_main ? m_main->window() : nullptr; }

QStatusBar *AppDelegate::statusBar() const { return m_main ? m_main->statusBar() : nullptr; }

QMenuBar *AppDelegate::mainMenuBar() const { return m_main ? m_main->menuBar() : nullptr; }

std::shared_ptr<reveal::Revealer> AppDelegate::sharedRevealer()
{
    revealer();
    return m_revealer;
}

void AppDelegate::showStatus(const QString &message)
{
    if (statusBar())
        statusBar()->showMessage(message, 6000);
}

void AppDelegate::updateLeftPane() { m_main->updateLeftPane(); }

void AppDelegate::reloadLocalBrowser()
{
    m_photoPage->reload();
    LoadImportedMediasonMainThread(); // the media table's copy follows the catalogue too
    m_main->showCatalogueCount(m_photoPage->browserModel()->rowCount(), m_mediaPage->tableModel()->rowCount());
}

QString AppDelegate::defaultStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/com.Quillmar.corvexadata");
}

QString AppDelegate::webHost()
{
    return QSettings().value(QStringLiteral("webHost"), update::DefaultWebHost).toString();
}

QUrl AppDelegate::webPage(const QString &path)
{
    return update::webPage(webHost(), path); // a plain host name only, else the default
}

void AppDelegate::openWebPage(const QString &path) { openWebAddress(webPage(path)); }

void AppDelegate::openWebAddress(const QUrl &url)
{
    // Without a browser to open it the address is given, so that it can be typed elsewhere.
    if (openUrl && !openUrl(url))
        showStatus(tr("No web browser could be opened here; the page is %1").arg(url.toString()));
}

void AppDelegate::CLICkProductGuide(QObject *) { openWebPage(QStringLiteral("/guide/how-to-use-lumetag.html")); }

void AppDelegate::CLICkSupport(QObject *) { openWebPage(QStringLiteral("/support.html")); }

