// The window as a whole: its controls by name, its pictures, a screenshot, and the real program
// starting on an X display.
#include "support/AppFixture.h"

#include "ui/NSDragImageBrowserView.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/Pictures.h"
#include "ui/PRCustomeWindow.h"
#include "ui/ThumbnailCache.h"

#include <QAbstractButton>
#include <QDialog>
#include "ui/PRDragImageView.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTest>

// Other code and tests look controls up by object name, so renaming one in the window breaks them
// without a compile error. The search asks for QWidget, which fits every control type in the list.
TEST_F(AppTest, EveryNamedControlIsFoundByItsName)
{
    auto app = launch();
    const char *const names[] = {
        "leftContentView", "leftphotoScrView", "localImageBrowserView", "leftTipView", "leftTipCameraImageView",
        "localExifDataView", "photoNamelab", "photoCreateDatelab", "photoFileSizelab", "photoImageSizelab",
        "photoDPIlab", "photoModDatelab", "titlelab", "artistlab", "imageDescrilab", "copyrightlab", "commentslab",
        "keywordslab", "cameraMakelab", "cameraModelab", "cameraDatelab", "gpsDatelab", "gpsTimelab", "gpsAitlab",
        "gpsLatilab", "gpsLongtlab", "editView", "currentlocalMapView", "mediaContentView", "mediaMetaView",
        "audioContentView", "importPhotobtn", "remoMetaDataLocalBtn", "extractMetaBtn", "editMetaDataLocalBtn",
        "importandExportBtn", "starteditBtn", "cameraphotoBtn", "localphotoBtn", "closedButton", "minButton",
        "maxButton", "dragtableView", "localPhotoImageView"};
    for (const char *name : names)
        EXPECT_NE(app->mainWindow()->findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    // Searched from the dialog and not from the main window, so the test also fails if one of
    // these controls leaves the dialog.
    EXPECT_NE(widget<QDialog>(*app, "preferenceWindow")->findChild<QWidget *>("storePathlab"), nullptr);
    EXPECT_NE(widget<QDialog>(*app, "preferenceWindow")->findChild<QWidget *>("colorwell"), nullptr);
    // The window has not been shown, so isHidden is used: it reads each widget's own flag. At the
    // start the editor, the map and the media views are hidden and the drop hint takes the place
    // of the photo list.
    EXPECT_TRUE(widget<QWidget>(*app, "editView")->isHidden());
    EXPECT_TRUE(widget<mapview::MapView>(*app, "currentlocalMapView")->isHidden());
    EXPECT_TRUE(widget<QWidget>(*app, "mediaMetaView")->isHidden());
    EXPECT_TRUE(widget<QWidget>(*app, "audioContentView")->isHidden());
    EXPECT_TRUE(widget<QWidget>(*app, "leftphotoScrView")->isHidden());
    EXPECT_FALSE(widget<PRDragImageView>(*app, "leftTipView")->isHidden());
}

TEST_F(AppTest, MenuShortcutsReachTheirCommands)
{
    auto app = launch();
    // A missing action gives an empty key sequence, so the comparison reports it as a mismatch and
    // no null pointer is followed.
    auto shortcutOf = [&](const char *name) {
        auto *action = app->mainWindow()->findChild<QAction *>(QLatin1String(name));
        return action ? action->shortcut() : QKeySequence();
    };
    EXPECT_EQ(shortcutOf("importPhotosMenuItem"), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(shortcutOf("preferencesMenuItem"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(shortcutOf("exitMenuItem"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(shortcutOf("removeSelectedMenuItem"), QKeySequence(QKeySequence::Delete));

    chooser->answerCode = 1;
    // One path is handed over, so one new entry in the catalogue is the sign that the shortcut
    // reached the import command.
    chooser->answerPaths = {file("k.jpg")};
    app->mainWindow()->show();
    // Shortcuts are delivered to the active window, so the key press has to wait until activation
    // is confirmed.
    QApplication::setActiveWindow(app->mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->mainWindow()));
    QTest::keyClick(app->mainWindow(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(app->localPhotoItemArray.count(), 1);
}

// Draws each named picture at 32 by 32 and looks for content, because a pixmap can be valid and
// still be fully transparent.
TEST(Pictures, EveryPictureTheControllerSetsIsDrawn)
{
    const char *const names[] = {
        "backdown.png",        "backnom.png",         "templatedown.png",  "templatenom.png",   "applydown.png",
        "applynom.png",        "editdown.png",        "editnom.png",       "quickactdown.png",  "quickactnom.png",
        "savechangedown.png",  "savechangenom.png",   "extractmetadown.png", "extractmetanom.png",
        "cameraphotodown.png", "cameraphotonom.png",  "localphotodown.png", "localphotonom.png", "Close_Nom.png",
        "Close_Down.png",      "Min_Nom.png",         "Resize_Nom.png",    "titlebarred.png",   "titlebarreddown.png",
        "titlebaryellow.png",  "titlebargreen.png",   "opendevice.png",    "delete.png",        "downloadphoto.png",
        "importphototoedit.png", "editphotometa.png", "deletemetadata.png", "editexifnom.png",  "savechanges.png",
        "mainwindow.png",      "bottomwindow.png",    "bgroud.png",        "editimageview.png", "blackground.png"};
    for (const char *name : names) {
        const QImage image = Pictures::pixmap(QLatin1String(name), QSize(32, 32)).toImage();
        ASSERT_FALSE(image.isNull()) << name;
        // One pixel with an alpha above 0 is enough. Both loops test the flag, so the search ends
        // at the first hit.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << name;
    }
    // An unknown name gives a null icon and no substitute picture, so a misspelled name can be
    // noticed.
    EXPECT_TRUE(Pictures::icon("no-such.png").isNull());
    for (const char *art : {"drophint", "camerahint", "photo", "video", "audio", "lumetag", "windowtopbanner"})
        EXPECT_FALSE(Pictures::art(QLatin1String(art), QSize(48, 48)).isNull()) << art;
}


// Saves pictures of the window empty, with photos and with the editor open, then of the
// preferences. The images are not compared with references; the checks cover saving, the
// background colour and the editor's position.
TEST_F(AppTest, ScreenshotsOfTheMainWindow)
{
    auto app = launch();
    app->mainWindow()->resize(1200, 760);
    app->mainWindow()->show();
    settle();
    const QImage first = app->mainWindow()->grab().toImage();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first.save(screenshotPath("main-window.png")));
    // The window background is our dark blue, not the toolkit's grey.
    EXPECT_EQ(app->mainWindow()->palette().color(QPalette::Window), QColor(44, 62, 80));

    // With a catalogue: thumbnails arrive from the decoding threads.
    QStringList paths;
    const QColor colors[] = {QColor(231, 76, 60), QColor(46, 204, 113), QColor(52, 152, 219), QColor(241, 196, 15),
                             QColor(155, 89, 182), QColor(26, 188, 156), QColor(230, 126, 34), QColor(236, 240, 241)};
    for (int i = 0; i < 14; ++i) {
        // Every third picture is upright: 0, 3, 6, 9 and 12, which makes five upright and nine
        // wide ones.
        QImage image(i % 3 == 0 ? QSize(480, 640) : QSize(640, 427), QImage::Format_RGB32);
        // The eight colours repeat from i = 8, but the darkening factor grows by 8 each time.
        // Picture 0 uses 100 and keeps its colour, while picture 8 uses 164 and differs from it.
        image.fill(colors[i % 8].darker(100 + 8 * i));
        const QString path = file(QStringLiteral("IMG_%1.jpg").arg(4100 + i));
        ASSERT_TRUE(image.save(path, "JPEG"));
        paths << path;
    }
    paths << file("holiday.mov");
    // Called directly with the accepting code 1, so no chooser is involved. The movie path makes
    // 15 entries in all.
    app->openPanelDidEnd(1, paths);
    widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->selectionModel()->setCurrentIndex(photoModel(*app)->index(0),
                                                                  QItemSelectionModel::ClearAndSelect);
    // The order matters: the first settle lets the view ask for its thumbnails, waitForDecodes
    // waits for the worker threads, and the second settle lets the window take in the results
    // before the screenshot.
    settle();
    photoModel(*app)->thumbnails()->waitForDecodes();
    settle();
    EXPECT_TRUE(app->mainWindow()->grab().toImage().save(screenshotPath("main-window-photos.png")));

    app->StartEditViewAction();
    // The panel slides in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return widget<QWidget>(*app, "editView")->x() == 500; }, 3000));
    settle();
    // QRect::right() is the last column inside, one less than the outer edge, so 1 is added before
    // comparing with the width. The open panel has to end flush with the right side of
    // localphotoView.
    EXPECT_EQ(widget<QWidget>(*app, "editView")->geometry().right() + 1, widget<QWidget>(*app, "localphotoView")->width());
    EXPECT_TRUE(app->mainWindow()->grab().toImage().save(screenshotPath("main-window-editor.png")));
    app->ShowPreferenceSetting();
    settle();
    EXPECT_TRUE(widget<QDialog>(*app, "preferenceWindow")->grab().toImage().save(screenshotPath("preferences.png")));
}

// Runs the built program as a separate process, so it uses plain TEST and none of the fixture's
// doubles.
TEST(Program, StartsOnAnXDisplayAndQuits)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display (the test script runs the tests under xvfb-run)";
    QTemporaryDir home;
    // The environment variable takes precedence; the path compiled into the test is used when it
    // is empty or unset.
    QString build = qEnvironmentVariable("LUMETAG_BUILD_DIR");
    if (build.isEmpty())
        build = QStringLiteral(LUMETAG_BUILD_DIR);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    // Set along with HOME because QSettings prefers this variable. An inherited value would send
    // the preferences to the real configuration folder, and the last check would not find them.
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    program.setProcessEnvironment(env);
    program.start(build + "/bin/lumetag", {"--quit-after-launch"});
    ASSERT_TRUE(program.waitForStarted(10000)) << qPrintable(program.errorString());
    // The program has to end by itself within 60 seconds, and the exit status and code have a
    // meaning only after that.
    ASSERT_TRUE(program.waitForFinished(60000));
    // A crash is told apart from a normal exit before the code is looked at. The error output is
    // read only when a check fails, and reading empties it, so if both fail the second message may
    // have none.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().constData();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
    // The first launch wrote its preferences into the fresh home.
    EXPECT_TRUE(QFileInfo(home.path() + "/config/Lumetag/Lumetag.conf").isFile());
}
