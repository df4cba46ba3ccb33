// The photo actions from the window: the selection alert, the date window, a walk over many
// photos with its progress dialog and status line, and a screenshot of the editor.
#include "support/AppFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <cmath>

namespace {




} // namespace

// Each round runs one command, checks its alert and closes it again. The six commands share one
// alert name, so an alert left open would be found by the next round and hide a command that shows
// none.
TEST_F(PhotoWindowTest, EveryRemovalWithNothingSelectedShowsTheSelectionAlertAndWritesNothing)
{
    auto app = launchWith({taggedPhoto(QStringLiteral("harbour.jpg"))});
    // Cleared explicitly, so the test does not depend on whether launching selects the photo it
    // was given.
    widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->clearSelection();
    for (const char *name : {"removeExifMenuItem", "removeGPSMenuItem", "removeIPTCMenuItem",
                             "removeExifAndGPSMenuItem", "removeAllMetadataMenuItem", "changeDateMenuItem"}) {
        QAction *item = menuItem(*app, name);
        ASSERT_NE(item, nullptr) << name;
        // The items stay enabled without a selection. QAction::trigger() does nothing on a
        // disabled action, so a greyed-out item would fail later with a misleading missing alert.
        ASSERT_TRUE(item->isEnabled()) << name;
        item->trigger();
        // The alert is looked up as soon as trigger() returns, so it must be opened without
        // blocking; a blocking one would hold the test on the line before.
        QMessageBox *alert = openAlert(app->mainWindow(), "selectionAlert");
        ASSERT_NE(alert, nullptr) << name;
        EXPECT_EQ(alert->text(), QStringLiteral("No Item has been selected"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("Please select at least one item to process."));
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        // Fatal, because constFirst() below needs a non-empty list.
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().constFirst()->text(), QStringLiteral(" Ok "));
        QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
        settle();
        // The alert must be gone once events have settled, not merely clicked, before the next
        // command runs.
        EXPECT_EQ(openAlert(app->mainWindow(), "selectionAlert"), nullptr) << name;
    }
    EXPECT_TRUE(filesIn(storage).isEmpty());
    EXPECT_TRUE(revealer->calls().isEmpty());
    // The date command is the one of the six that opens a window of its own; without a selection
    // the alert has to replace that window, not come on top of it.
    EXPECT_TRUE(widget<QDialog>(*app, "changeDateWindow")->isHidden());
}

// The steps build on each other: a refused save, a corrected one, a save of the file dates alone,
// a cancel, and last the batch window. The texts typed and the output written by one step are the
// starting point of the next.
TEST_F(PhotoWindowTest, TheDateWindowSavesTypedDatesAndRefusesAnInvalidOne)
{
    const QString tagged = taggedPhoto(QStringLiteral("harbour.jpg"));
    auto app = launchWith({tagged});
    clickCell(*app, 0);
    QTest::keyClick(app->mainWindow(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(widget<QDialog>(*app, "changeDateWindow")->isVisible());
    // windowHandle() is null until the native window exists, which is why visibility is asserted
    // before the handles are compared.
    EXPECT_EQ(widget<QDialog>(*app, "changeDateWindow")->windowHandle()->transientParent(), app->mainWindow()->windowHandle())
        << "kept in front of the main window";
    // The two dates differ by one second, 08:09:10 against 08:09:11, so fields filled the wrong
    // way round would be noticed.
    EXPECT_EQ(widget<QLineEdit>(*app, "orignalDatelab")->text(), QStringLiteral("2021:06:07 08:09:10"));
    EXPECT_EQ(widget<QLineEdit>(*app, "diginalDatelab")->text(), QStringLiteral("2021:06:07 08:09:11"));

    // Its save button pops up the menu of the two saves.
    QTest::mouseClick(widget<PRButton>(*app, "changePhotoDateBtn"), Qt::LeftButton);
    EXPECT_TRUE(widget<QMenu>(*app, "changePhotoDateMenu")->isVisible());
    EXPECT_EQ(widget<PRButton>(*app, "changePhotoDateBtn")->property("picture").toString(), QStringLiteral("savechanges.png"));
    // An open popup menu takes the mouse and keyboard input, so it is hidden before anything is
    // typed into the fields.
    widget<QMenu>(*app, "changePhotoDateMenu")->hide();

    // Refused: the alert on the date window, which stays open, and nothing written.
    replaceText(widget<QLineEdit>(*app, "orignalDatelab"), QStringLiteral("2019-03-04 05:06:07"));
    // Only this field is wrong: the dashes of the first are accepted, the slashes here are not.
    // One bad field has to refuse the whole save.
    replaceText(widget<QLineEdit>(*app, "diginalDatelab"), QStringLiteral("2019/03/04 05:06:07"));
    menuItem(*app, "saveExifDatesMenuItem")->trigger();
    // The lookup starts from the date window, so an alert attached to the main window would not be
    // found.
    QMessageBox *alert = openAlert(widget<QDialog>(*app, "changeDateWindow"), "invalidDateAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Invalid date format"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Input the valid date format: YYYY:MM:DD HH:MM:SS or YYYY-MM-DD HH:MM:SS"));
    QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(widget<QDialog>(*app, "changeDateWindow")->isVisible());
    // The valid first date must not be written on its own, so both fields have to be checked
    // before any file is touched.
    EXPECT_TRUE(filesIn(storage).isEmpty());

    // Only the second field is corrected. The first still holds what was typed before the refusal,
    // which shows that a refused save leaves the input alone.
    replaceText(widget<QLineEdit>(*app, "diginalDatelab"), QStringLiteral("2019-03-04 05:06:07"));
    menuItem(*app, "saveExifDatesMenuItem")->trigger();
    const QString output = storage + QStringLiteral("/harbour.jpg");
    // Checked without waiting: the save of a single photo has finished by the time trigger()
    // returns.
    ASSERT_TRUE(QFileInfo::exists(output));
    const QJsonObject tags = testsupport::exiftoolTags(output);
    // Typed with dashes, stored with colons: 2019-03-04 05:06:07 becomes 2019:03:04 05:06:07, the
    // form EXIF uses.
    EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), QStringLiteral("2019:03:04 05:06:07"));
    EXPECT_EQ(tags.value("ExifIFD:CreateDate").toString(), QStringLiteral("2019:03:04 05:06:07"));
    // The window has two date fields but the save sets this third tag as well.
    EXPECT_EQ(tags.value("IFD0:ModifyDate").toString(), QStringLiteral("2019:03:04 05:06:07"));
    // A QDateTime built from a date and a time is local time, so the typed date is taken as local
    // for the file's modification time.
    EXPECT_EQ(QFileInfo(output).lastModified(), QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7)));
    EXPECT_TRUE(widget<QDialog>(*app, "changeDateWindow")->isHidden());
    // The file is revealed (its window is the storage folder's); Linux keeps no creation date,
    // which is said.
    ASSERT_EQ(revealer->calls().size(), 1);
    EXPECT_EQ(revealer->calls().at(0).paths, QStringList{output});
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("keeps no creation dates")));

    // Said once a session only.
    QTest::keyClick(app->mainWindow(), Qt::Key_D, Qt::ControlModifier);
    replaceText(widget<QLineEdit>(*app, "orignalDatelab"), QStringLiteral("2018-01-02 03:04:05"));
    menuItem(*app, "saveFileDatesMenuItem")->trigger();
    // The same output gets the newly typed date, 2018 in place of the 2019 that the save before
    // gave it.
    EXPECT_EQ(QFileInfo(output).lastModified(), QDateTime(QDate(2018, 1, 2), QTime(3, 4, 5)));
    // Looks for a shorter piece of the notice than the check above, so a reworded repeat would be
    // caught too.
    EXPECT_FALSE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("creation dates")));
    EXPECT_TRUE(widget<QDialog>(*app, "changeDateWindow")->isHidden());

    // Cancel closes the window; with two photos selected the batch window opens instead.
    QTest::keyClick(app->mainWindow(), Qt::Key_D, Qt::ControlModifier);
    QTest::mouseClick(widget<QPushButton>(*app, "dateCancelBtn"), Qt::LeftButton);
    EXPECT_TRUE(widget<QDialog>(*app, "changeDateWindow")->isHidden());
    // Adds a second photo beside the first, so that Ctrl+A below selects two.
    app->openPanelDidEnd(1, {plainPhoto(QStringLiteral("second.png"))});
    settle();
    QTest::keyClick(widget<NSDragImageBrowserView>(*app, "localImageBrowserView"), Qt::Key_A, Qt::ControlModifier);
    app->ChangeDateExifFromPhoto();
    EXPECT_TRUE(widget<QDialog>(*app, "changeDateWindow")->isHidden());
    EXPECT_TRUE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    EXPECT_EQ(widget<QLineEdit>(*app, "mutSetDatelab")->placeholderText().count(QLatin1Char(' ')), 1); // date and time only
    widget<QDialog>(*app, "changeMutiDateWindow")->hide();
}

// Eight photos go in, one of them unreadable. The walk has to carry on past it, write the other
// seven and name the one it left out.
TEST_F(PhotoWindowTest, AWalkOverManyPhotosRunsBehindAProgressDialogAndReportsWhatItSkipped)
{
    QStringList paths;
    // Gives IMG_100.jpg to IMG_106.jpg.
    for (int i = 0; i < 7; ++i)
        paths << taggedPhoto(QStringLiteral("IMG_%1.jpg").arg(100 + i));
    const QString broken = file(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(testsupport::writeAll(broken, "not a picture at all"));
    // Position 3 puts the unreadable file between IMG_102 and IMG_103, so there are good photos on
    // both sides and a walk that ends at the first failure writes too few files.
    paths.insert(3, broken);
    auto app = launchWith(paths);
    QTest::keyClick(widget<NSDragImageBrowserView>(*app, "localImageBrowserView"), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(app->selectedLocalRows().size(), 8);

    // The spy is connected before the command starts, since a signal sent earlier would not be
    // recorded.
    QSignalSpy finished(app.get(), &AppDelegate::walkFinished);
    menuItem(*app, "removeGPSMenuItem")->trigger();
    auto *progress = app->mainWindow()->findChild<QProgressDialog *>(QStringLiteral("walkProgressDialog"));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    // The unreadable photo counts as a step too: 7 + 1 = 8.
    EXPECT_EQ(progress->maximum(), 8);
    EXPECT_TRUE(app->isWalkRunning());
    // wait() runs the event loop, which the walk needs to report its progress and end. It returns
    // false after 30 seconds, so a stuck walk fails here and does not hang the run.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(app->isWalkRunning());

    EXPECT_EQ(filesIn(storage).size(), 7);
    EXPECT_FALSE(testsupport::exiftoolTags(storage + QStringLiteral("/IMG_100.jpg")).contains("GPS:GPSLatitude"));
    const QString status = widget<QLabel>(*app, "walkStatuslab")->text();
    // Written and skipped add up to the selection, 7 + 1 = 8, so no photo drops out of the report.
    EXPECT_TRUE(status.contains(QStringLiteral("7 files written"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("1 skipped"))) << status.toStdString();
    // The written files go to the file manager as one call, which shows the storage folder too.
    ASSERT_EQ(revealer->calls().size(), 1);
    EXPECT_EQ(revealer->calls().at(0).kind, reveal::RecordingRevealer::Call::Files);
    EXPECT_EQ(revealer->calls().at(0).paths.size(), 7);

    ASSERT_FALSE(widget<QToolButton>(*app, "walkDetailsBtn")->isHidden());
    QTest::mouseClick(widget<QToolButton>(*app, "walkDetailsBtn"), Qt::LeftButton);
    ASSERT_TRUE(widget<QDialog>(*app, "walkDetailsWindow")->isVisible());
    settle();
    // grab() draws the widget into a pixmap; save() returns false when the image cannot be
    // written, so a missing screenshot fails the test.
    EXPECT_TRUE(app->mainWindow()->grab().toImage().save(screenshotPath("walk-status.png")));
    EXPECT_TRUE(widget<QDialog>(*app, "walkDetailsWindow")->grab().toImage().save(screenshotPath("walk-details.png")));
    // Only the photo that was skipped has a row, not the seven that were written. Column 0 names
    // the file and column 1 must give some reason.
    ASSERT_EQ(widget<QTreeWidget>(*app, "walkDetailsList")->topLevelItemCount(), 1);
    EXPECT_EQ(widget<QTreeWidget>(*app, "walkDetailsList")->topLevelItem(0)->text(0), QStringLiteral("broken.jpg"));
    EXPECT_FALSE(widget<QTreeWidget>(*app, "walkDetailsList")->topLevelItem(0)->text(1).isEmpty());
}

TEST_F(PhotoWindowTest, CancelStopsAWalkAfterThePhotosUnderWay)
{
    // Enough photos that a busy machine cannot write them all between the start of the walk and
    // the click on Cancel.
    constexpr int total = 200;
    QStringList paths;
    for (int i = 0; i < total; ++i)
        paths << plainPhoto(QStringLiteral("P_%1.jpg").arg(i), "jpg");
    auto app = launchWith(paths);
    // Set before the command is triggered, so that the walk starts with it. With one thread at
    // most one photo is still being finished when Cancel is clicked.
    app->walkThreads = 1; // one photo under way at a time
    QTest::keyClick(widget<NSDragImageBrowserView>(*app, "localImageBrowserView"), Qt::Key_A, Qt::ControlModifier);
    QSignalSpy finished(app.get(), &AppDelegate::walkFinished);
    menuItem(*app, "removeExifMenuItem")->trigger();
    auto *progress = app->mainWindow()->findChild<QProgressDialog *>(QStringLiteral("walkProgressDialog"));
    ASSERT_NE(progress, nullptr);
    // A QProgressDialog brings its own cancel button, so it is found by type and needs no object
    // name.
    auto *cancel = progress->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000));

    const int written = int(filesIn(storage).size());
    // The lower bound says that the photo in progress is finished rather than dropped, the upper
    // one that those not yet begun are left alone. The exact number depends on the machine.
    EXPECT_GE(written, 1);
    EXPECT_LT(written, total);
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().startsWith(QStringLiteral("Remove EXIF stopped: ")))
        << widget<QLabel>(*app, "walkStatuslab")->text().toStdString();
    // Every file that is there is whole.
    for (const QString &name : filesIn(storage))
        EXPECT_FALSE(QImage(storage + QLatin1Char('/') + name).isNull()) << name.toStdString();
    EXPECT_FALSE(app->isWalkRunning());
}

// The output must be the same bytes as the source, and both the status line and the details button
// must say that nothing was removed from it.
TEST_F(PhotoWindowTest, AFileTypeThatCannotBeRewrittenIsCopiedAndSaidSo)
{
    // A GIF opens as an image but has no writer: under the fallback it is copied unchanged.
    const QString gif = file(QStringLiteral("anim.gif"));
    const QString base = plainPhoto(QStringLiteral("base.png"));
    // Qt reads GIF files but cannot write them, so ImageMagick makes this one from a PNG.
    ASSERT_TRUE(testsupport::runTool(testsupport::imageMagickConvert(), {base, gif}).ok());
    // Only the GIF is opened; base.png was just the material to make it from.
    auto app = launchWith({gif});
    clickCell(*app, 0);
    menuItem(*app, "removeExifMenuItem")->trigger();
    const QString output = storage + QStringLiteral("/anim.gif");
    ASSERT_TRUE(QFileInfo::exists(output)) << widget<QLabel>(*app, "walkStatuslab")->text().toStdString();
    // Equal hashes mean equal bytes, which a picture decoded and saved again would hardly give.
    EXPECT_EQ(testsupport::sha256Of(output), testsupport::sha256Of(gif));
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(
        QStringLiteral("copied unchanged: 1 (this file type cannot be rewritten)")))
        << widget<QLabel>(*app, "walkStatuslab")->text().toStdString();
    EXPECT_FALSE(widget<QToolButton>(*app, "walkDetailsBtn")->isHidden());
}

TEST_F(PhotoWindowTest, ScreenshotOfAPhotoInTheEditor)
{
    QStringList paths;
    const QColor colours[] = {QColor(52, 152, 219), QColor(231, 76, 60), QColor(46, 204, 113), QColor(241, 196, 15)};
    for (int i = 0; i < 4; ++i) {
        // Gives DSC_2200.jpg to DSC_2203.jpg, each in a plain colour of its own so that the cells
        // can be told apart. The loop bound must not exceed the number of colours.
        const QString path = file(QStringLiteral("DSC_%1.jpg").arg(2200 + i));
        QImage image(QSize(320, 240), QImage::Format_RGB32);
        image.fill(colours[i]);
        ASSERT_TRUE(image.save(path, "JPEG"));
        paths << path;
    }
    // Only the first photo gets tags. Its position, 53.55 north and 9.99 east, is what the map is
    // waited for below.
    ASSERT_TRUE(testsupport::exiftoolSet(
        paths.at(0), {"-IPTC:ObjectName=Harbour at dusk", "-IPTC:Keywords=sea, boats", "-IFD0:Make=Quillcam",
                      "-IFD0:Model=Q-7", "-IFD0:Artist=Ann Berg", "-IFD0:Copyright=Ann Berg 2021",
                      "-EXIF:DateTimeOriginal=2021:06:07 08:09:10", "-EXIF:CreateDate=2021:06:07 08:09:10",
                      "-GPSLatitude=53.55", "-GPSLatitudeRef=N", "-GPSLongitude=9.99", "-GPSLongitudeRef=E",
                      "-GPSAltitude=12", "-GPSDateStamp=2021:06:07", "-GPSTimeStamp=08:09:10"}));
    auto app = launchWith(paths);
    // Thumbnails are decoded in the background; without this wait the screenshot could show empty
    // cells.
    photoModel(*app)->thumbnails()->waitForDecodes();
    clickCell(*app, 0);
    // Adds the second photo to the selection while the window goes on showing the first, whose
    // latitude the next wait expects.
    clickCell(*app, 1, Qt::ControlModifier);
    // The map's centring is animated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(widget<mapview::MapView>(*app, "currentlocalMapView")->center().latitude - 53.55) < 0.01; },
                                3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget<QLabel>(*app, "localPhotoImageView")->pixmap().isNull(); }, 3000));
    settle();
    EXPECT_TRUE(app->mainWindow()->grab().toImage().save(screenshotPath("photo-selected.png")));
    QTest::mouseClick(widget<PRButton>(*app, "starteditBtn"), Qt::LeftButton);
    // The editor slides in, and 500 is where it comes to rest. Taken earlier, the screenshot would
    // show it halfway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QWidget>(*app, "editView")->x() == 500; }, 2000));
    settle();
    EXPECT_TRUE(app->mainWindow()->grab().toImage().save(screenshotPath("photo-editor.png")));
    app->HideEditViewAction();
    QTest::keyClick(app->mainWindow(), Qt::Key_D, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(widget<QDialog>(*app, "changeDateWindow")->grab().toImage().save(screenshotPath("date-window.png")));
}

TEST_F(PhotoWindowTest, ClosingTheControllerDuringABackgroundWalkWaitsForItAndLeavesWholeFiles)
{
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << plainPhoto(QStringLiteral("Q_%1.jpg").arg(i), "jpg");
    auto app = launchWith(paths);
    // One thread makes the walk last longer, so that it is still going when the controller is
    // destroyed.
    app->walkThreads = 1;
    QTest::keyClick(widget<NSDragImageBrowserView>(*app, "localImageBrowserView"), Qt::Key_A, Qt::ControlModifier);
    menuItem(*app, "removeExifMenuItem")->trigger();
    // Without a running walk the rest of the test would prove nothing, so this is fatal.
    ASSERT_TRUE(app->isWalkRunning());
    // The windows and the controllers go while photos are being written: the walk is stopped and
    // waited for first, so nothing reports into a window that is gone.
    app.reset();
    // Runs the event loop after the controller is gone, which gives any report still queued the
    // chance to arrive and show itself.
    settle();
    // How many files there are depends on how far the walk came, so the count is left open; each
    // file that exists must load as a picture.
    for (const QString &name : filesIn(storage))
        EXPECT_FALSE(QImage(storage + QLatin1Char('/') + name).isNull()) << name.toStdString();
}
