#pragma once

// The fixtures of the window tests: the controller launched as at start-up in a home of its own,
// its choosers answered at once, and helpers that drive the window as a user would.
#include "app/AppDelegate.h"
#include "app/FileChooser.h"
#include "app/MediaImportStarter.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/AnsweringChooser.h"
#include "support/AppWidgets.h"
#include "support/ImageFixtures.h"
#include "support/IsolatedHome.h"
#include "support/Tools.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRCustomeWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using testsupport::screenshotPath;
using FakeFileChooser = AnsweringChooser;

class FakeMediaImportStarter : public MediaImportStarter
{
public:
    QList<QStringList> imports;
    void importMediaItemsThreader(const QStringList &paths) override { imports.append(paths); }
};

// Every test gets its own home, preferences store and videos folder.
class AppTest : public ::testing::Test
{
protected:
    testsupport::IsolatedHome home;
    std::shared_ptr<FakeFileChooser> chooser = std::make_shared<FakeFileChooser>();
    std::shared_ptr<FakeMediaImportStarter> importer = std::make_shared<FakeMediaImportStarter>();
    QList<int> terminations;
    QList<QUrl> openedUrls;

    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    std::unique_ptr<AppDelegate> launch()
    {
        auto app = std::make_unique<AppDelegate>();
        app->setFileChooser(chooser);
        app->setMediaImportStarter(importer);
        app->terminateApplication = [this](int code) { terminations.append(code); };
        app->openUrl = [this](const QUrl &url) {
            openedUrls.append(url);
            return true;
        };
        app->awakeFromNib();
        app->applicationDidFinishLaunching();
        return app;
    }

    QString file(const QString &name) const { return home.filePath(name); }

    // Delivers what is queued (posted events, zero timers, deferred deletes) without sleeping.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    static void replaceText(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // The window-modal alert of that name on that window, while it is open.
    static QMessageBox *openAlert(QWidget *window, const char *name)
    {
        for (QMessageBox *box : window->findChildren<QMessageBox *>(QLatin1String(name)))
            if (box->isVisible())
                return box;
        return nullptr;
    }

    static void dismiss(QMessageBox *alert)
    {
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().constFirst()->text(), QStringLiteral(" Ok "));
        QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
        settle();
    }

    // A menu item of the main window or of one of the application's other windows.
    static QAction *menuItem(AppDelegate &app, const char *name)
    {
        if (QAction *action = app.mainWindow()->findChild<QAction *>(QLatin1String(name)))
            return action;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (QAction *action = top->findChild<QAction *>(QLatin1String(name)))
                return action;
        return nullptr;
    }

    static void trigger(AppDelegate &app, const char *name)
    {
        QAction *action = menuItem(app, name);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        settle();
    }

    static QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files); }
};

// The window with photos in its browser, a storage folder of its own, a recording revealer and
// no map downloads. Photos are selected and edited through the widgets as a user would.
class PhotoWindowTest : public AppTest
{
protected:
    std::shared_ptr<reveal::RecordingRevealer> revealer = std::make_shared<reveal::RecordingRevealer>();
    QString storage;

    std::unique_ptr<AppDelegate> launchWith(const QStringList &paths)
    {
        auto app = launch();
        app->setRevealer(revealer);
        for (const char *map : {"currentlocalMapView", "previewMapView", "currentMapView"})
            widget<mapview::MapView>(*app, map)->setTileLoader(nullptr); // no tile downloads in tests
        storage = file(QStringLiteral("storage"));
        QDir().mkpath(storage);
        app->setStoragelocation(storage);
        app->mainWindow()->resize(1200, 760);
        app->mainWindow()->show();
        app->openPanelDidEnd(1, paths);
        settle();
        return app;
    }

    // A click on the cell, with modifiers as a user would add to the selection.
    static void clickCell(AppDelegate &app, int row, Qt::KeyboardModifiers modifiers = {})
    {
        auto *browser = widget<NSDragImageBrowserView>(app, "localImageBrowserView");
        const QRect cell = browser->visualRect(photoModel(app)->index(row));
        ASSERT_TRUE(cell.isValid()) << row;
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // Clicks on the cells, the later ones added with Ctrl as a user extends the selection.
    static void select(AppDelegate &app, std::initializer_list<int> rows)
    {
        bool first = true;
        for (int row : rows) {
            clickCell(app, row, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
        settle();
    }

    // A JPEG with descriptive, camera and GPS tags (a southern, western position).
    QString taggedPhoto(const QString &name)
    {
        const QString path = file(name);
        EXPECT_TRUE(testsupport::makeImage(path, "jpg", QSize(64, 48)));
        EXPECT_TRUE(testsupport::exiftoolSet(
            path, {"-IPTC:ObjectName=Harbour at dusk", "-IPTC:Keywords=sea", "-IFD0:Make=Quillcam",
                   "-IFD0:Model=Q-7", "-IFD0:Artist=Ann", "-EXIF:DateTimeOriginal=2021:06:07 08:09:10",
                   "-EXIF:CreateDate=2021:06:07 08:09:11", "-GPSLatitude=33.5", "-GPSLatitudeRef=S",
                   "-GPSLongitude=151.25", "-GPSLongitudeRef=W", "-GPSAltitude=12", "-GPSAltitudeRef=0"}));
        return path;
    }

    // A JPEG with capture dates, a TIFF date and a GPS position (south, west).
    QString gpsPhoto(const QString &name, QSize size = QSize(64, 48))
    {
        const QString path = file(name);
        EXPECT_TRUE(testsupport::makeImage(path, "jpg", size));
        EXPECT_TRUE(testsupport::exiftoolSet(
            path, {"-IFD0:Make=Quillcam", "-IFD0:ModifyDate=2021:06:07 08:09:10",
                   "-EXIF:DateTimeOriginal=2021:06:07 08:09:10", "-EXIF:CreateDate=2021:06:07 08:09:11",
                   "-GPSLatitude=33.5", "-GPSLatitudeRef=S", "-GPSLongitude=151.25", "-GPSLongitudeRef=W",
                   "-GPSAltitude=12", "-GPSAltitudeRef=0", "-GPSDateStamp=2021:06:07", "-GPSTimeStamp=08:09:10"}));
        return path;
    }

    // A JPEG with capture dates and a TIFF date, no GPS.
    QString datedPhoto(const QString &name, const char *when)
    {
        const QString path = file(name);
        EXPECT_TRUE(testsupport::makeImage(path, "jpg"));
        const QString date = QString::fromLatin1(when);
        EXPECT_TRUE(testsupport::exiftoolSet(path, {"-EXIF:DateTimeOriginal=" + date, "-EXIF:CreateDate=" + date,
                                                    "-IFD0:ModifyDate=" + date}));
        return path;
    }

    QString plainPhoto(const QString &name, const char *format = "png")
    {
        const QString path = file(name);
        EXPECT_TRUE(testsupport::makeImage(path, format, QSize(40, 30)));
        return path;
    }

    static void setFileTime(const QString &path, const QDateTime &when)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
};
