/*
 * Gives window tests a launched application and the helpers to act on it. SetUp moves the home
 * folder and the settings store into a temporary folder before launchWith builds the AppDelegate,
 * so what the launch reads and writes there stays with the test. The photo builders write into the
 * same folder and return paths that can be handed to launchWith. The helpers look widgets up by
 * object name or through the delegate's members, and trigger, select and dismiss end in settle(),
 * so their effects can be checked right after the call.
 */
#pragma once

#include "app/AppDelegate.h"
#include "app/FileChooser.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/ImageFixtures.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRCustomeWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "support/AnsweringChooser.h"


// The whole window started as at launch, with photos in its browser, its own home, preferences
// store and storage folder, a recording revealer and no map downloads. Everything is driven
// through the widgets and menu items as a user would.
class WindowTest : public ::testing::Test
{
protected:
    // Deletes the folder and everything in it when the fixture is destroyed, after TearDown.
    QTemporaryDir home;
    // Shared with the application, so a test can still reach the chooser after launchWith.
    std::shared_ptr<AnsweringChooser> chooser = std::make_shared<AnsweringChooser>();
    std::shared_ptr<reveal::RecordingRevealer> revealer = std::make_shared<reveal::RecordingRevealer>();
    // Empty until launchWith has run.
    QString storage;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        // setPath has no effect on QSettings objects that already exist, so it comes before the
        // first one is made on the next line.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + QStringLiteral("/config"));
        QSettings().clear();
    }

    void TearDown() override { QSettings().clear(); }

    std::unique_ptr<AppDelegate> launchWith(const QStringList &paths)
    {
        // The chooser and the quit and open-URL hooks are replaced before awakeFromNib, so nothing
        // during launch can end the test process or open a browser.
        auto app = std::make_unique<AppDelegate>();
        app->setFileChooser(chooser);
        app->terminateApplication = [](int) {};
        app->openUrl = [](const QUrl &) { return true; };
        app->awakeFromNib();
        app->applicationDidFinishLaunching();
        app->setRevealer(revealer);
        for (mapview::MapView *map : {app->currentlocalMapView, app->previewMapView, app->currentMapView})
            map->setTileLoader(nullptr);
        storage = file(QStringLiteral("storage"));
        QDir().mkpath(storage);
        app->setStoragelocation(storage);
        // select() clicks at real cell positions, so the window gets a fixed size and is shown
        // before photos are loaded.
        app->mainWindow->resize(1200, 760);
        app->mainWindow->show();
        // Photos come in through the open panel's completion handler, without a panel being shown.
        app->openPanelDidEnd(1, paths);
        settle();
        return app;
    }

    // Only builds the path; nothing is created on disk.
    QString file(const QString &name) const { return home.filePath(name); }

    static void settle()
    {
        // One pass may queue further events or start short timers, so four rounds are run, at
        // least about 40 ms in all. Work that takes longer needs its own wait in the test.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }

    static QAction *menuItem(AppDelegate &app, const char *name)
    {
        return app.mainWindow->findChild<QAction *>(QLatin1String(name));
    }

    static void trigger(AppDelegate &app, const char *name)
    {
        // A missing or disabled item fails here and returns from this helper only, so the test
        // itself goes on.
        QAction *action = menuItem(app, name);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        settle();
    }

    // Clicks on the cells, the later ones added with Ctrl as a user extends the selection.
    static void select(AppDelegate &app, std::initializer_list<int> rows)
    {
        bool first = true;
        for (int row : rows) {
            // visualRect answers in viewport coordinates, which is why the click is sent to
            // viewport() and not to the view.
            const QRect cell = app.localImageBrowserView->visualRect(app.localBrowserModel->index(row));
            ASSERT_TRUE(cell.isValid()) << row;
            // The first click has no modifier and so replaces any earlier selection. Listing a row
            // twice would toggle it off again under the usual Ctrl behaviour.
            QTest::mouseClick(app.localImageBrowserView->viewport(), Qt::LeftButton,
                              first ? Qt::NoModifier : Qt::ControlModifier, cell.center());
            first = false;
        }
        settle();
    }

    static void replaceText(QLineEdit *field, const QString &text)
    {
        // Goes through key events so that the field reports user edits, which setText would not
        // do. No Return is sent and focus stays in the field, so a test that relies on the end of
        // editing must cause it itself.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // The window-modal alert of that name on that window, while it is open.
    static QMessageBox *openAlert(QWidget *window, const char *name)
    {
        // Closed boxes can still exist as children of the window, so the name alone is not enough.
        for (QMessageBox *box : window->findChildren<QMessageBox *>(QLatin1String(name)))
            if (box->isVisible())
                return box;
        return nullptr;
    }

    static void dismiss(QMessageBox *alert)
    {
        // Meant for alerts with a single button; the spaces around "Ok" are part of the expected
        // label.
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().constFirst()->text(), QStringLiteral(" Ok "));
        QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
        settle();
    }

    // Bare file names without folders or hidden files, in QDir's default order by name.
    static QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files); }

    static QString screenshotPath(const QString &name)
    {
        // The environment variable, when set, takes precedence over the build folder compiled in.
        const QString build = qEnvironmentVariable("LUMETAG_BUILD_DIR", QStringLiteral(LUMETAG_BUILD_DIR));
        QDir().mkpath(build + QStringLiteral("/screenshots"));
        return build + QStringLiteral("/screenshots/") + name;
    }

    // A JPEG with capture dates, a TIFF date and a GPS position (south, west).
    QString gpsPhoto(const QString &name, QSize size = QSize(64, 48))
    {
        const QString path = file(name);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; the path is returned even when a step failed.
        EXPECT_TRUE(testsupport::makeImage(path, "jpg", size));
        // The coordinates are given unsigned with their hemisphere in the Ref tags, so in signed
        // degrees the position is -33.5, -151.25. CreateDate is one second later than
        // DateTimeOriginal, so a test can tell which of the two was used.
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
        // Goes unchanged into all three tags, so it must already have the EXIF form, such as
        // 2021:06:07 08:09:10.
        const QString date = QString::fromLatin1(when);
        EXPECT_TRUE(testsupport::exiftoolSet(path, {"-EXIF:DateTimeOriginal=" + date, "-EXIF:CreateDate=" + date,
                                                    "-IFD0:ModifyDate=" + date}));
        return path;
    }
};
