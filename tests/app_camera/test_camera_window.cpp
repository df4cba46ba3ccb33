// The camera window over real folder cameras (libgphoto2's "Directory Browse" serving generated
// cards), with the device list given by the test.
#include "app/camera/CameraWindowController.h"
#include "devices/CameraDevice.h"
#include "platform/camera/DetectedDevice.h"
#include "support/AppFixture.h"
#include "support/CameraCard.h"
#include "support/ScriptedDeviceEvents.h"
#include "support/TextContrast.h"
#include "support/WaitFor.h"
#include "ui/Pictures.h"

#include <QItemSelectionModel>
#include <QMutex>
#include <QTimer>

using testsupport::waitFor;

namespace {

// Answers the next modal message box by clicking the button with this text.
void answerNextAlert(const QString &buttonText, QString *seenText)
{
    // The click that opens a modal box does not return until the box is answered, so this must be
    // called before that click. The zero timer then fires inside the box's own event loop. The
    // capture copies the pointer, not the string, so the string must still exist when the timer
    // fires.
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // With no message box on top, the caller's string keeps whatever it held before.
        if (!box)
            return;
        *seenText = box->text();
        // The whole text must match, spaces included, which is why the delete test passes " Delete
        // ". With no match nothing is clicked and the box stays up.
        for (QAbstractButton *b : box->buttons())
            if (b->text() == buttonText)
                b->click();
    });
}

// Names in catalogue order with duplicates kept, so one comparison checks order, count and
// repeated names together.
QStringList names(const Catalogue &items)
{
    QStringList out;
    for (const IKImageItemPtr &item : items.snapshot())
        out << item->fileName;
    return out;
}

} // namespace

// Fixture that runs the whole application against a device list the test controls. launchWith
// installs a source that reads `connected`; setConnected and replug change that list, and
// openDevice, select and status act on the widgets. The application's callbacks capture the
// fixture, so it must be destroyed first, as happens when a test holds it in a local variable.
class CameraWindowTest : public AppTest
{
protected:
    // Shared with the application, so the test can read the recorded calls while the application
    // still uses it.
    std::shared_ptr<reveal::RecordingRevealer> revealer = std::make_shared<reveal::RecordingRevealer>();
    // The folder's name is also the device name the window shows: the tests expect "card" here and
    // "second" for the other card.
    testsupport::CameraCard card{home.filePath("card")};
    QString storage = home.filePath("storage");
    // Guards `connected`, which the device source reads and the tests change while the application
    // runs.
    QMutex lock;
    QList<devices::DeviceInfo> connected;
    // How the window hears of plugs; empty: the system's own (udev, else polling).
    devices::DeviceBrowser::EventSourceFactory plugEvents;
    // Used only when plugEvents is set; otherwise launchWith never passes it on.
    int pollMs = devices::DeviceBrowser::kPollIntervalMs;

    void SetUp() override
    {
        AppTest::SetUp();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // half-filled card.
        ASSERT_TRUE(card.fillStandard());
    }

    devices::DeviceInfo cardDevice() const { return camera::folderDevice(card.port()); }

    // Builds and shows the application in a fixed order: the choosers, callbacks and device source
    // go in before launching finishes, so the launch works with the test's devices. Set plugEvents
    // and pollMs before calling, since they are read only here.
    std::unique_ptr<AppDelegate> launchWith(const QList<devices::DeviceInfo> &devices)
    {
        // Set without the lock because the source that reads it is installed further down.
        connected = devices;
        auto app = std::make_unique<AppDelegate>();
        app->setFileChooser(chooser);
        app->setMediaImportStarter(importer);
        // Requests to quit are recorded instead of ending the test process.
        app->terminateApplication = [this](int code) { terminations.append(code); };
        app->openUrl = [](const QUrl &) { return true; };
        app->awakeFromNib();
        app->cameraWindow().setDeviceSource([this] {
            // The returned copy is made before the lock is released, so the caller never shares
            // the list being changed.
            QMutexLocker l(&lock);
            return connected;
        });
        if (plugEvents)
            app->cameraWindow().setDeviceEvents(plugEvents, pollMs, 10);
        app->applicationDidFinishLaunching();
        app->setRevealer(revealer);
        app->setStoragelocation(storage);
        app->mainWindow()->show();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The count covers all devices, not just cameras, and an empty list has nothing to
        // wait for.
        EXPECT_TRUE(waitFor([&] { return app->cameraWindow().deviceBrowser()->devices().size() == devices.size(); }));
        settle();
        return app;
    }

    // Changes the list without asking for a scan, for tests where noticing the change is itself
    // what is checked. Use replug where the change only has to take effect.
    void setConnected(const QList<devices::DeviceInfo> &devices)
    {
        QMutexLocker l(&lock);
        connected = devices;
    }

    // Changes the list, forces a scan and returns once that has been reported and the event loop
    // has settled.
    void replug(AppDelegate &app, const QList<devices::DeviceInfo> &devices)
    {
        {
            // The inner scope releases the lock before the rescan. The device source takes the
            // same non-recursive mutex, so a scan on this thread would otherwise wait for itself.
            QMutexLocker l(&lock);
            connected = devices;
        }
        bool scanned = false;
        // Connected before the rescan so that a signal emitted straight away is not missed.
        auto c = QObject::connect(app.cameraWindow().deviceBrowser(), &devices::DeviceBrowser::scanned, [&] { scanned = true; });
        app.cameraWindow().deviceBrowser()->rescan();
        EXPECT_TRUE(waitFor([&] { return scanned; }));
        // The slot writes to a local variable by reference, so it must be disconnected before this
        // function returns, or a later scan would write to a dead stack frame.
        QObject::disconnect(c);
        settle();
    }

    // Opens the current device and waits for its listing and its pictures.
    void openDevice(AppDelegate &app, int items, int pictures)
    {
        // `items` counts the rows listed, `pictures` those whose thumbnail file exists. A movie
        // has no such file, so the standard card is 4 and 3: three photos and one movie.
        QTest::mouseClick(widget<PRButton>(app, "opendeviceBtn"), Qt::LeftButton);
        // The count alone could be reached while the listing is still running, so the device must
        // also have finished. It is tested for null before it is asked.
        ASSERT_TRUE(waitFor([&] {
            return app.cameItemArray.count() == items && app.currentDevice && !app.currentDevice->isListing();
        }));
        // Thumbnail files arrive separately from the listing. A failed ASSERT here leaves only
        // this helper; the calling test continues.
        ASSERT_TRUE(waitFor([&] {
            int real = 0;
            for (const IKImageItemPtr &record : app.cameItemArray.snapshot())
                real += QFileInfo::exists(record->filePath) ? 1 : 0;
            return real == pictures;
        }));
        settle();
    }

    // Replaces the selection with these rows. On the standard card row 0 is 100TEST/IMG_0001.JPG,
    // row 1 the movie, row 2 101TEST/IMG_0001.JPG and row 3 101TEST/IMG_0004.JPG. The order given
    // here does not set the order of the work, which follows the list.
    static void select(AppDelegate &app, std::initializer_list<int> rows)
    {
        auto *view = widget<QListView>(app, "imageBrowserView");
        view->selectionModel()->clearSelection();
        for (int row : rows)
            view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
    }

    static QString status(AppDelegate &app) { return widget<QLabel>(app, "cameraStatuslab")->text(); }
};

TEST_F(CameraWindowTest, ADeviceThatIsNoCameraIsNamedAndEnablesTheMenuButIsNoCamera)
{
    // The last field says whether the device is a camera. With false, the browser still counts it,
    // so the wait in launchWith ends, but it never enters mCameras.
    auto app = launchWith({devices::DeviceInfo{"Pocket Player", "Some Player", "usb:003,007", false}});
    EXPECT_EQ(widget<QLabel>(*app, "deviceNamelab")->text(), "Pocket Player");
    EXPECT_TRUE(widget<QAction>(*app, "changtoiOSmodemenu")->isEnabled());
    EXPECT_TRUE(app->mCameras.isEmpty());
    EXPECT_FALSE(app->currentDevice);
    // The camera mode still has no camera to show.
    widget<QAction>(*app, "changtoiOSmodemenu")->trigger();
    settle();
    EXPECT_FALSE(widget<QDialog>(*app, "cameraWindow")->isVisible());
    EXPECT_TRUE(widget<QLabel>(*app, "leftTipCameraImageView")->isVisible());
}

TEST_F(CameraWindowTest, OpeningListsPhotosAndMoviesWithThumbnailsInAPrivateFolder)
{
    auto app = launchWith({cardDevice()});
    ASSERT_EQ(app->mCameras.size(), 1);
    EXPECT_EQ(app->currentDevice, app->mCameras.first());
    QTest::mouseClick(widget<PRButton>(*app, "cameraphotoBtn"), Qt::LeftButton);
    EXPECT_TRUE(widget<QDialog>(*app, "cameraWindow")->isVisible());
    EXPECT_EQ(widget<QLabel>(*app, "deviceNamelab")->text(), "card");

    openDevice(*app, 4, 3);
    for (const char *b : {"deletePhotoBtn", "downloadPhotoBtn", "viewExifBtn", "removeExifBtn"})
        EXPECT_TRUE(widget<PRButton>(*app, b)->isEnabled()) << b;
    // The audio file and the text file are not items; the movie keeps its sign for a picture.
    EXPECT_EQ(names(app->cameItemArray), QStringList({"IMG_0001.JPG", "MVI_0002.MOV", "IMG_0001.JPG", "IMG_0004.JPG"}));
    const QList<IKImageItemPtr> records = app->cameItemArray.snapshot();
    // The movie has a picture in memory but no file at its path, which is why openDevice expects
    // one picture fewer than items.
    EXPECT_EQ(records[1]->fileType, "Movie");
    EXPECT_FALSE(records[1]->fileImage.isNull());
    EXPECT_FALSE(QFileInfo::exists(records[1]->filePath));
    // Two items of one name keep two thumbnail files and two browser identities.
    EXPECT_NE(records[0]->imageUID(), records[2]->imageUID());
    // Copied now because the controller that knows the folder is gone after the application is
    // reset.
    const QString folder = app->cameraWindow().thumbnailFolder();
    for (int i : {0, 2, 3}) {
        EXPECT_TRUE(records[i]->filePath.startsWith(folder + "/"));
        EXPECT_EQ(QFileInfo(records[i]->filePath).fileName(), records[i]->fileName);
        EXPECT_EQ(records[i]->fileImage.size(), QSize(160, 120));
    }
    // Samples the centre of the 160 by 120 thumbnail, so the third file is checked by its content
    // and not just by a name it shares with the first.
    EXPECT_EQ(QImage(records[2]->filePath).pixelColor(80, 60).blue(), 254);
    auto *view = widget<QListView>(*app, "imageBrowserView");
    EXPECT_EQ(view->model()->rowCount(), 4);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(widget<QProgressBar>(*app, "camerataskProgressor")->isHidden());
    EXPECT_TRUE(status(*app).contains("4 photos and movies")) << status(*app).toStdString();

    // The thumbnails go with the process.
    app.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CameraWindowTest, RemovingOneOfTwoCamerasKeepsTheListAndTheLastHidesTheWindow)
{
    testsupport::CameraCard second(home.filePath("second"));
    ASSERT_TRUE(second.addPhoto("DCIM/100SND/IMG_0900.JPG", Qt::yellow));
    // The second card is declared before the application and so outlives it; its folder is still
    // there while the application shuts down.
    const devices::DeviceInfo other = camera::folderDevice(second.port());
    auto app = launchWith({cardDevice()});
    app->ChangeToImportiOSDevicePhoto();
    openDevice(*app, 4, 3);
    // Adding a camera makes it current but does not discard the open listing: the four items are
    // still there after it is removed again.
    replug(*app, {cardDevice(), other});
    ASSERT_EQ(app->mCameras.size(), 2);
    EXPECT_EQ(app->currentDevice->name(), "second"); // the one added last
    EXPECT_EQ(widget<QLabel>(*app, "deviceNamelab")->text(), "second");

    replug(*app, {cardDevice()});
    EXPECT_EQ(app->mCameras.size(), 1);
    EXPECT_EQ(app->cameItemArray.count(), 4);
    EXPECT_TRUE(widget<QDialog>(*app, "cameraWindow")->isVisible());
    EXPECT_EQ(app->currentDevice, app->mCameras.first());

    // Only losing the last camera clears the list and hides the window.
    replug(*app, {});
    EXPECT_TRUE(app->mCameras.isEmpty());
    EXPECT_FALSE(app->currentDevice);
    EXPECT_TRUE(app->cameItemArray.isEmpty());
    EXPECT_EQ(widget<QListView>(*app, "imageBrowserView")->model()->rowCount(), 0);
    EXPECT_FALSE(widget<QDialog>(*app, "cameraWindow")->isVisible());
}

// Runs the same plug and unplug twice, with a fresh application each round. setConnected is used
// instead of replug, because a forced scan would find the camera even if neither events nor
// polling worked.
TEST_F(CameraWindowTest, ACameraPluggedInAndOutReachesTheWindowByPlugEventsOrByPolling)
{
    for (const bool haveEvents : {true, false}) {
        SCOPED_TRACE(haveEvents ? "plug events" : "polling");
        // Filled in when the application calls the factory, so it is null until launchWith has
        // run; the assertion after the launch checks that the factory was really used.
        testsupport::ScriptedDeviceEvents *events = nullptr;
        plugEvents = testsupport::ScriptedDeviceEvents::factory(haveEvents, &events);
        // With events, a scan can come from them alone.
        pollMs = haveEvents ? 24 * 3600 * 1000 : 20;
        auto app = launchWith({});
        ASSERT_TRUE(events);
        EXPECT_EQ(app->cameraWindow().deviceBrowser()->isPolling(), !haveEvents);

        setConnected({cardDevice()});
        if (haveEvents)
            events->plugged();
        ASSERT_TRUE(waitFor([&] { return app->mCameras.size() == 1; }));
        EXPECT_EQ(app->currentDevice, app->mCameras.first());
        EXPECT_EQ(widget<QLabel>(*app, "deviceNamelab")->text(), "card");
        EXPECT_TRUE(widget<QAction>(*app, "changtoiOSmodemenu")->isEnabled());
        app->ChangeToImportiOSDevicePhoto();
        openDevice(*app, 4, 3);
        EXPECT_TRUE(widget<QDialog>(*app, "cameraWindow")->isVisible());

        // The same event serves for removal: it only prompts a scan, and the list decides what was
        // added or lost.
        setConnected({});
        if (haveEvents)
            events->plugged();
        ASSERT_TRUE(waitFor([&] { return app->mCameras.isEmpty(); }));
        EXPECT_FALSE(app->currentDevice);
        EXPECT_TRUE(app->cameItemArray.isEmpty());
        EXPECT_FALSE(widget<QDialog>(*app, "cameraWindow")->isVisible());
        EXPECT_TRUE(widget<QLabel>(*app, "deviceNamelab")->text().isEmpty());
    }
}

TEST_F(CameraWindowTest, ThreeDownloadsIntoTheCatalogueComeInListOrderUnderTheNamesWritten)
{
    auto app = launchWith({cardDevice()});
    app->ChangeToImportiOSDevicePhoto();
    openDevice(*app, 4, 3);
    // Chosen out of order on purpose; the results below must still come in the order 0, 1, 2.
    select(*app, {2, 0, 1});
    QTest::mouseClick(widget<PRButton>(*app, "importEditPhotoBtn"), Qt::LeftButton);
    // The answers come back through the event loop: until then the window says what it is doing.
    EXPECT_EQ(status(*app), "Downloading 1 of 3…");
    ASSERT_TRUE(waitFor([&] { return app->localPhotoItemArray.count() == 3; }));
    settle();
    EXPECT_TRUE(app->bDownloadandimportToEdit);
    // In list order; the second IMG_0001.JPG did not replace the first.
    const QStringList expected{storage + "/IMG_0001.JPG", storage + "/MVI_0002.MOV", storage + "/IMG_0001 (2).JPG"};
    QStringList paths;
    for (const IKImageItemPtr &record : app->localPhotoItemArray.snapshot())
        paths << record->filePath;
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(app->localPhotoItemArray.at(2)->fileName, "IMG_0001 (2).JPG");
    EXPECT_EQ(app->localPhotoItemArray.at(1)->fileType, "Movie");
    // The hash shows that the renamed file holds the photo from the second folder, not another
    // copy of the first.
    EXPECT_EQ(testsupport::sha256Of(expected[2]), testsupport::sha256Of(card.path("DCIM/101TEST/IMG_0001.JPG")));
    // One reveal for the three, under the names written.
    ASSERT_EQ(revealer->calls().size(), 1);
    EXPECT_EQ(revealer->calls()[0].paths, expected);
    EXPECT_TRUE(widget<QWidget>(*app, "leftphotoScrView")->isVisible());
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "localphotoBtn")), "localphotodown.png");
    EXPECT_TRUE(status(*app).contains("Downloaded 3 items")) << status(*app).toStdString();
    EXPECT_TRUE(widget<QProgressBar>(*app, "camerataskProgressor")->isHidden());

    // A plain download of the same item again: a third copy, the catalogue as it was.
    revealer->clear();
    select(*app, {0});
    widget<QAction>(*app, "downloadPhotoMenuItem")->trigger();
    // The catalogue does not change on a plain download, so the reveal is the sign that it has
    // ended.
    ASSERT_TRUE(waitFor([&] { return !revealer->calls().isEmpty(); }));
    // The earlier import left this flag true; a plain download has to clear it, or the file would
    // join the catalogue again.
    EXPECT_FALSE(app->bDownloadandimportToEdit);
    // IMG_0001.JPG and IMG_0001 (2).JPG are already taken, so the next free number is 3.
    EXPECT_EQ(revealer->calls()[0].paths, QStringList({storage + "/IMG_0001 (3).JPG"}));
    EXPECT_EQ(app->localPhotoItemArray.count(), 3);
}

TEST_F(CameraWindowTest, ViewingStopsAtTheFirstMovieOfTheSelection)
{
    auto app = launchWith({cardDevice()});
    app->ChangeToImportiOSDevicePhoto();
    openDevice(*app, 4, 3);
    // The movie is the first of the two in list order, so the photo after it is never fetched.
    select(*app, {1, 2});
    app->ViewExifData();
    settle();
    // Nothing should happen here, so there is no condition to wait for; the fixed pause gives an
    // unwanted download time to show itself.
    QTest::qWait(200);
    settle();
    EXPECT_TRUE(filesIn(storage).isEmpty());
    EXPECT_TRUE(revealer->calls().isEmpty());

    select(*app, {3, 1, 2}); // list order: the movie, then two photos
    app->ViewExifData();
    settle();
    EXPECT_TRUE(filesIn(storage).isEmpty());

    // Row 0 is fetched, row 1 is the movie and stops the run, and row 3 is never reached, which
    // leaves a single file.
    select(*app, {0, 1, 3});
    app->ViewExifData();
    ASSERT_TRUE(waitFor([&] { return !revealer->calls().isEmpty(); }));
    EXPECT_EQ(filesIn(storage), QStringList({"IMG_0001.JPG"}));
    EXPECT_EQ(app->currentFileName, "IMG_0001.JPG");
    EXPECT_TRUE(widget<QProgressBar>(*app, "previewProgressor")->isHidden());
}

TEST_F(CameraWindowTest, DeleteAsksAndCancelLeavesTheDeviceAndTheList)
{
    auto app = launchWith({cardDevice()});
    app->ChangeToImportiOSDevicePhoto();
    openDevice(*app, 4, 3);
    select(*app, {3});
    QString asked;
    // Queued before the click, which does not return until the question is answered.
    answerNextAlert("Cancel", &asked);
    QTest::mouseClick(widget<PRButton>(*app, "deletePhotoBtn"), Qt::LeftButton);
    settle();
    EXPECT_EQ(asked, "Are you sure you want to delete the selected photo ?");
    EXPECT_TRUE(QFileInfo::exists(card.path("DCIM/101TEST/IMG_0004.JPG")));
    EXPECT_EQ(app->cameItemArray.count(), 4);

    // Confirmed, the item goes from the device and then from the list; one the device no longer
    // has stays listed, with the reason.
    ASSERT_TRUE(QFile::remove(card.path("DCIM/101TEST/IMG_0001.JPG")));
    select(*app, {2, 3});
    answerNextAlert(" Delete ", &asked);
    QTest::mouseClick(widget<PRButton>(*app, "deletePhotoBtn"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return status(*app).startsWith("Not deleted"); }));
    EXPECT_FALSE(QFileInfo::exists(card.path("DCIM/101TEST/IMG_0004.JPG")));
    EXPECT_EQ(names(app->cameItemArray), QStringList({"IMG_0001.JPG", "MVI_0002.MOV", "IMG_0001.JPG"}));
    EXPECT_TRUE(status(*app).contains("IMG_0001.JPG: ")) << status(*app).toStdString();
}

TEST_F(CameraWindowTest, AFailedDownloadIsReportedWithItsReasonAndNotRevealed)
{
    auto app = launchWith({cardDevice()});
    app->ChangeToImportiOSDevicePhoto();
    openDevice(*app, 4, 3);
    // Only the files go; the device stays in the connected list, so each download fails by itself
    // instead of through an unplug.
    ASSERT_TRUE(QDir(card.path("DCIM")).removeRecursively()); // the card is pulled
    select(*app, {0, 3});
    QTest::mouseClick(widget<PRButton>(*app, "downloadPhotoBtn"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return status(*app).startsWith("Downloaded 0 of 2"); })) << status(*app).toStdString();
    EXPECT_TRUE(status(*app).contains("Not downloaded: IMG_0001.JPG: ")) << status(*app).toStdString();
    EXPECT_TRUE(revealer->calls().isEmpty());
    // Hidden entries are included so that a leftover temporary file would be noticed as well.
    EXPECT_TRUE(QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(app->statusBar()->currentMessage().startsWith("Downloaded 0 of 2"));
}

TEST_F(CameraWindowTest, ADeviceThatCannotBeOpenedSaysWhy)
{
    // Marked as a camera, so it is listed in mCameras without having been opened; the unknown
    // model only matters once the open button is clicked.
    auto app = launchWith({devices::DeviceInfo{"Gone Cam", "No Such Model 9000", "usb:009,009", true}});
    ASSERT_EQ(app->mCameras.size(), 1);
    // openDevice cannot be used here, since it waits for a listing that never comes.
    QTest::mouseClick(widget<PRButton>(*app, "opendeviceBtn"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return status(*app).contains("could not be opened"); }));
    EXPECT_TRUE(status(*app).contains("No Such Model 9000")) << status(*app).toStdString();
    EXPECT_TRUE(app->cameItemArray.isEmpty());
    // The buttons are enabled all the same, and with nothing selected a download says so.
    EXPECT_TRUE(widget<PRButton>(*app, "downloadPhotoBtn")->isEnabled());
    QTest::mouseClick(widget<PRButton>(*app, "downloadPhotoBtn"), Qt::LeftButton);
    settle();
    // This alert does not block the click, so it is looked up afterwards instead of being answered
    // through a timer.
    QMessageBox *alert = openAlert(widget<QDialog>(*app, "cameraWindow"), "selectionAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "No Item has been selected");
    dismiss(alert);
}

TEST_F(CameraWindowTest, ACameraUnpluggedDuringADownloadLeavesOnlyWholeFilesAndEndsTheProgress)
{
    // Added before the launch so that the listing includes them: 4 + 30 gives 34 items and 3 + 30
    // gives 33 pictures. The red value peaks at 29 × 8 = 232, within the 255 a colour allows.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(card.addPhoto(QStringLiteral("DCIM/102TEST/IMG_%1.JPG").arg(500 + i), QColor(i * 8, 40, 90), false, QSize(1600, 1200)));
    auto app = launchWith({cardDevice()});
    app->ChangeToImportiOSDevicePhoto();
    openDevice(*app, 34, 33);
    widget<QListView>(*app, "imageBrowserView")->selectAll();
    QTest::mouseClick(widget<PRButton>(*app, "downloadPhotoBtn"), Qt::LeftButton);
    replug(*app, {}); // pulled out while the downloads run
    // Only the start of the text is fixed, because how many files finish before the unplug depends
    // on timing.
    ASSERT_TRUE(waitFor([&] { return status(*app).startsWith("Downloaded"); })) << status(*app).toStdString();
    EXPECT_FALSE(widget<QDialog>(*app, "cameraWindow")->isVisible());
    EXPECT_TRUE(app->cameItemArray.isEmpty());
    EXPECT_TRUE(widget<QProgressBar>(*app, "camerataskProgressor")->isHidden());
    // Whatever arrived before is whole and revealed; nothing half-written is left.
    QStringList revealed;
    // The files may be spread over several reveals, so their paths are gathered before comparing.
    for (const auto &call : revealer->calls())
        revealed += call.paths;
    QStringList stored;
    for (const QString &name : QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        stored << storage + "/" + name;
    // Reveal order and directory order need not agree, so both lists are sorted to compare them as
    // sets.
    std::sort(revealed.begin(), revealed.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, revealed);
    // If all 34 finished before the unplug took effect, no item failed and there is no reason to
    // report.
    if (revealed.size() < 34)
        EXPECT_TRUE(status(*app).contains("the device was disconnected")) << status(*app).toStdString();
}

// Read as a new user would: the opened card's names, buttons and status against their background,
// at the window's least size too; every control reached by Tab; the menu's commands have keys.
TEST_F(CameraWindowTest, TheOpenedCardIsReadableAtItsLeastSizeAndReachedFromTheKeyboard)
{
    auto app = launchWith({cardDevice()});
    QTest::mouseClick(widget<PRButton>(*app, "cameraphotoBtn"), Qt::LeftButton);
    auto *window = widget<QDialog>(*app, "cameraWindow");
    ASSERT_TRUE(window->isVisible());
    openDevice(*app, 4, 3);
    select(*app, {0});
    // Both sizes are read before the loop starts, so the first resize does not affect the second.
    for (const QSize size : {window->size(), window->minimumSize()}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        const QList<testsupport::TextContrast> found = testsupport::textContrasts(window);
        EXPECT_EQ(testsupport::belowThreshold(found, 4.5), QString());
        // Text that was never measured cannot fail the contrast check, so each of these must
        // appear in the results with pixels of its own. The quotes around the name keep it from
        // matching part of a longer one.
        for (const char *name : {"deviceNamelab", "cameraStatuslab", "opendeviceBtn", "deletePhotoBtn", "imageBrowserView"}) {
            bool seen = false;
            for (const testsupport::TextContrast &t : found)
                seen = seen || (t.where.contains(QStringLiteral("\"%1\"").arg(QLatin1String(name))) && t.pixels > 0);
            EXPECT_TRUE(seen) << name;
        }
        // The thumbnails get the room the controls leave (no empty band below them), and each
        // name fits its cell.
        auto *view = widget<QListView>(*app, "imageBrowserView");
        EXPECT_GE(view->height(), window->height() / 2) << view->height() << " of " << window->height();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QString name = view->model()->index(row, 0).data().toString();
            // The cell must be at least the drawn width of the name plus 8 pixels; a name 90
            // pixels wide needs a cell of 98.
            EXPECT_GE(view->visualRect(view->model()->index(row, 0)).width(), view->fontMetrics().horizontalAdvance(name) + 8)
                << name.toStdString();
        }
        // Every button whole inside the window.
        for (PRButton *button : window->findChildren<PRButton *>())
            EXPECT_TRUE(window->rect().contains(button->geometry().translated(button->parentWidget()->mapTo(window, QPoint()))))
                << button->objectName().toStdString();
        // The width in the file name keeps the picture of one size from replacing that of the
        // other when their widths differ.
        window->grab().save(screenshotPath(QStringLiteral("readable-cameraWindow-%1.png").arg(size.width())));
    }
    // Two cards' worth of IMG_0001.JPG are told apart by their folders.
    auto *model = widget<QListView>(*app, "imageBrowserView")->model();
    EXPECT_TRUE(model->index(0, 0).data(Qt::ToolTipRole).toString().contains("/DCIM/100TEST/IMG_0001.JPG"));
    EXPECT_TRUE(model->index(2, 0).data(Qt::ToolTipRole).toString().contains("/DCIM/101TEST/IMG_0001.JPG"));
    EXPECT_EQ(controlsTabSkips(window), QString());
    for (const char *name : {"openDeviceMenuItem", "downloadPhotoMenuItem", "importEditPhotoMenuItem",
                             "viewExifDataMenuItem", "deletePhotoMenuItem"})
        EXPECT_FALSE(widget<QAction>(*app, name)->shortcut().isEmpty()) << name;
}
