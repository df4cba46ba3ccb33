// A device on its own thread: reports on the main thread, downloads in request order, and a
// device that goes away in the middle of a download.
#include "CameraTestSupport.h"

#include "devices/CameraDevice.h"
#include "devices/DeviceBrowser.h"
#include "devices/ThumbnailFolder.h"
#include "support/ScriptedDeviceEvents.h"
#include "support/Tools.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

using namespace devices;

using testsupport::waitFor;

namespace {

} // namespace

class CameraDeviceTest : public CameraCardTest
{
protected:
    // Shared with the device, so the folder stays alive for whichever holds it longest and its
    // path can be compared with the items' thumbnail paths.
    std::shared_ptr<ThumbnailFolder> thumbnails = std::make_shared<ThumbnailFolder>();

    // Handlers are connected before the session is requested, so the first reports cannot be
    // missed. The optional lists are filled for as long as the device lives, so callers must
    // declare them before the device they get back.
    std::unique_ptr<CameraDevice> openDevice(QStringList *events = nullptr,
                                             QList<std::pair<CameraItemRef *, QImage>> *thumbs = nullptr)
    {
        auto device = std::make_unique<CameraDevice>(camera::folderDevice(card.port()), thumbnails);
        bool ready = false;
        QObject::connect(device.get(), &CameraDevice::deviceDidBecomeReady, [&ready](const QString &error) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            ready = true;
        });
        if (events) {
            QObject::connect(device.get(), &CameraDevice::didOpenSessionWithError,
                             [events](const QString &error) { events->append("open:" + error); });
            QObject::connect(device.get(), &CameraDevice::didAddItem,
                             [events](CameraItemRef *item) { events->append("item:" + item->file.devicePath()); });
        }
        if (thumbs)
            QObject::connect(device.get(), &CameraDevice::didReceiveThumbnailForItem, [thumbs](CameraItemRef *item, const QImage &picture) {
                // The connection has no context object, so Qt runs this handler in whichever
                // thread emits the signal. Comparing threads here therefore checks where the
                // device reports from.
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                thumbs->append({item, picture});
            });
        device->requestOpenSession();
        // An ASSERT cannot be used in a function that returns a value, so a timeout is only
        // recorded. Callers check the item count before they index into the list.
        EXPECT_TRUE(waitFor([&] { return ready; }));
        return device;
    }
};

TEST_F(CameraDeviceTest, ReportsArriveOnTheMainThreadAndThumbnailsFollow)
{
    QStringList events;
    QList<std::pair<CameraItemRef *, QImage>> thumbs;
    auto device = openDevice(&events, &thumbs);
    // "open:" with nothing after it means the session opened without an error. It must come before
    // the items, which follow in folder order.
    EXPECT_EQ(events, QStringList({"open:", "item:/DCIM/100TEST/IMG_0001.JPG", "item:/DCIM/100TEST/MVI_0002.MOV",
                                   "item:/DCIM/101TEST/IMG_0001.JPG", "item:/DCIM/101TEST/IMG_0004.JPG"}));
    // Three photos get pictures; the movie keeps its placeholder.
    ASSERT_TRUE(waitFor([&] { return thumbs.size() == 3; }));
    const QList<CameraItemRef *> items = device->items();
    ASSERT_EQ(items.size(), 4);
    for (const auto &[item, picture] : thumbs) {
        EXPECT_NE(item->typeIdentifier, MovieType);
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(item->thumbnailPath.startsWith(thumbnails->path() + "/"));
        // Reading the picture back from disk shows that the file was already written when the
        // signal was handled, and at the same size as the picture delivered.
        EXPECT_EQ(QImage(item->thumbnailPath).size(), picture.size()) << item->thumbnailPath.toStdString();
    }
    // The two IMG_0001.JPG keep separate thumbnail files.
    EXPECT_NE(items[0]->thumbnailPath, items[2]->thumbnailPath);
    EXPECT_EQ(QFileInfo(items[0]->thumbnailPath).fileName(), "IMG_0001.JPG");
}

TEST_F(CameraDeviceTest, DownloadsAnswerInRequestOrderWithTheNamesWritten)
{
    auto device = openDevice();
    const QList<CameraItemRef *> items = device->items();
    ASSERT_EQ(items.size(), 4);
    QList<std::pair<CameraItemRef *, QString>> done;
    QObject::connect(device.get(), &CameraDevice::didDownloadFile, [&](CameraItemRef *item, const QString &path, const QString &error) {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        done.append({item, path});
    });
    // All three are requested without waiting in between, and the first and last have the same
    // name. The order of handling is visible in the result: were they swapped, items[0] would get
    // the "(2)".
    for (CameraItemRef *item : {items[0], items[1], items[2]})
        device->requestDownloadFile(item, storage, item->file.displayName());
    // Read straight after the requests and before any wait, so all three still count; once they
    // are answered the count must be back at 0.
    EXPECT_EQ(device->pendingDownloads(), 3);
    ASSERT_TRUE(waitFor([&] { return done.size() == 3; }));
    EXPECT_EQ(done[0].first, items[0]);
    EXPECT_EQ(done[1].first, items[1]);
    EXPECT_EQ(done[2].first, items[2]);
    EXPECT_EQ(done[0].second, storage + "/IMG_0001.JPG");
    EXPECT_EQ(done[1].second, storage + "/MVI_0002.MOV");
    EXPECT_EQ(done[2].second, storage + "/IMG_0001 (2).JPG");
    EXPECT_EQ(testsupport::sha256Of(done[1].second), testsupport::sha256Of(card.path("DCIM/100TEST/MVI_0002.MOV")));
    EXPECT_EQ(device->pendingDownloads(), 0);
}

TEST_F(CameraDeviceTest, ADeviceThatGoesAwayMidDownloadFailsTheRestWithAReason)
{
    // Eight extra photos, IMG_100.JPG to IMG_107.JPG, bring the four standard items to twelve.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(card.addPhoto(QStringLiteral("DCIM/102TEST/IMG_%1.JPG").arg(100 + i), QColor(i * 20, 90, 30), false, QSize(640, 480)));
    auto device = openDevice();
    const QList<CameraItemRef *> items = device->items();
    ASSERT_EQ(items.size(), 12);
    QStringList written, failed;
    // Kept because the card is gone by the time the files are checked, so there is no source left
    // to compare with.
    QHash<QString, qint64> sizes; // of each file written, as the device listed it
    QObject::connect(device.get(), &CameraDevice::didDownloadFile, [&](CameraItemRef *item, const QString &path, const QString &error) {
        if (error.isEmpty()) {
            written << path;
            sizes.insert(path, item->file.size);
        } else {
            // A failed download must not report a path, so a handler can tell the outcomes apart
            // by the error and never sees a name that was not written.
            EXPECT_TRUE(path.isEmpty());
            failed << error;
        }
    });
    // The first two arrive; then the device is unplugged with ten still asked for.
    device->requestDownloadFile(items[0], storage, items[0]->file.displayName());
    device->requestDownloadFile(items[1], storage, items[1]->file.displayName());
    // Waiting for both files before the card is removed fixes the split at 2 written and 10
    // failed. Without it the removal could overtake either download.
    ASSERT_TRUE(waitFor([&] { return written.size() == 2; }));
    ASSERT_TRUE(QDir(card.root()).removeRecursively());
    // The items listed earlier can still be asked for after the card is gone; the requests are
    // taken and each gets its answer as an error.
    for (CameraItemRef *item : items.mid(2))
        device->requestDownloadFile(item, storage, item->file.displayName());
    // Waits on the sum, so a request that is dropped without an answer shows up as a timeout
    // rather than as a wrong count.
    ASSERT_TRUE(waitFor([&] { return written.size() + failed.size() == items.size(); }));
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(failed.size(), 10);
    for (const QString &error : failed)
        EXPECT_FALSE(error.isEmpty());
    // What was written is whole, and no temporary file is left.
    const QStringList entries = QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Hidden entries count too, so a partial file left by one of the ten failures would make this
    // more than 2.
    EXPECT_EQ(entries.size(), written.size()) << entries.join(", ").toStdString();
    for (const QString &path : written)
        EXPECT_EQ(QFileInfo(path).size(), sizes.value(path)) << path.toStdString();
}

TEST_F(CameraDeviceTest, DeleteAnswersPerItemAndForgetsOnlyWhatWentAway)
{
    auto device = openDevice();
    QList<CameraItemRef *> items = device->items();
    ASSERT_EQ(items.size(), 4);
    // One of the two is gone before the request reaches the device: that one is refused.
    ASSERT_TRUE(QFile::remove(card.path("DCIM/101TEST/IMG_0004.JPG")));
    QStringList answers;
    QObject::connect(device.get(), &CameraDevice::didDeleteItem, [&](CameraItemRef *item, const QString &error) {
        answers << item->file.devicePath() + (error.isEmpty() ? " deleted" : " refused");
    });
    // One request carries both items, but the answers come one per item and in the order given.
    // The refusal of one does not undo or stop the other.
    device->requestDeleteItems({items[2], items[3]});
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, QStringList({"/DCIM/101TEST/IMG_0001.JPG deleted", "/DCIM/101TEST/IMG_0004.JPG refused"}));
    EXPECT_FALSE(QFileInfo::exists(card.path("DCIM/101TEST/IMG_0001.JPG")));
    // Four items less the one deleted. The refused item stays in the list although its file is
    // already gone from the card.
    EXPECT_EQ(device->items().size(), 3);
}

TEST_F(CameraDeviceTest, TheBrowserReportsComingAndGoingDevicesOnTheMainThread)
{
    QList<DeviceInfo> connected{camera::folderDevice(card.port())};
    QMutex lock;
    // The source copies the list under the lock, so a scan on another thread sees either the old
    // list or the new one, never a half-changed one.
    DeviceBrowser browser([&] {
        QMutexLocker l(&lock);
        return connected;
    });
    QStringList events;
    QObject::connect(&browser, &DeviceBrowser::didAddDevice, [&](const DeviceInfo &d, bool) { events << "add " + d.name; });
    QObject::connect(&browser, &DeviceBrowser::didRemoveDevice, [&](const DeviceInfo &d, bool) { events << "remove " + d.name; });
    int scans = 0;
    QObject::connect(&browser, &DeviceBrowser::scanned, [&] { ++scans; });
    browser.start();
    // The first scan must have seen the card before the list is replaced, otherwise "add card" and
    // "remove card" would never be reported.
    ASSERT_TRUE(waitFor([&] { return scans == 1; }));
    {
        QMutexLocker l(&lock);
        // Replaces the whole list, so a single scan finds one device gone and one new. The
        // expected order puts the removal before the addition.
        connected = {DeviceInfo{"Player", "Some Player", "usb:002,003", false}};
    }
    browser.rescan();
    // At least two, since the exact number of scans is not what matters here, only that one
    // followed the change.
    ASSERT_TRUE(waitFor([&] { return scans >= 2; }));
    EXPECT_EQ(events, QStringList({"add card", "remove card", "add Player"}));
}

// The devices connected, as the test changes them, and what the browser reported of them.
struct PluggedDevices
{
    // Guards connected only. reports and scans are changed by the signal handlers and read by the
    // test without a lock, which relies on the browser emitting on the main thread.
    QMutex lock;
    QList<DeviceInfo> connected;
    QStringList reports;
    int scans = 0;

    void set(const QList<DeviceInfo> &devices)
    {
        QMutexLocker l(&lock);
        connected = devices;
    }
    // Call this before start(), or the first reports are lost. The handlers keep a pointer to this
    // object, so it has to be declared before the browser and outlive it.
    void watch(DeviceBrowser &browser)
    {
        QObject::connect(&browser, &DeviceBrowser::didAddDevice, [this](const DeviceInfo &d, bool) { reports << "add " + d.name; });
        QObject::connect(&browser, &DeviceBrowser::didRemoveDevice, [this](const DeviceInfo &d, bool) { reports << "remove " + d.name; });
        QObject::connect(&browser, &DeviceBrowser::scanned, [this] { ++scans; });
    }
    // The returned function also holds this object, and hands out a copy of the list taken under
    // the lock.
    DeviceBrowser::Source source()
    {
        return [this] {
            QMutexLocker l(&lock);
            return connected;
        };
    }
};

TEST_F(CameraDeviceTest, PlugEventsRescanInPlaceOfPolling)
{
    PluggedDevices plugged;
    testsupport::ScriptedDeviceEvents *events = nullptr;
    DeviceBrowser browser(plugged.source());
    browser.setEventSource(testsupport::ScriptedDeviceEvents::factory(true, &events));
    // 24 hours is 86,400,000 ms, which still fits an int.
    browser.setPollInterval(24 * 3600 * 1000); // a scan can only come from the events
    browser.setSettleInterval(20);
    plugged.watch(browser);
    browser.start();
    // The factory fills the pointer when it makes the event source, which must have happened by
    // the end of start(); plugged() is called through it below.
    ASSERT_TRUE(events);
    // Lets the first scan finish on an empty list. If the card were added earlier, that scan could
    // report it and the event would prove nothing.
    ASSERT_TRUE(waitFor([&] { return plugged.scans == 1; }));
    EXPECT_FALSE(browser.isPolling());

    plugged.set({camera::folderDevice(card.port())});
    events->plugged();
    ASSERT_TRUE(waitFor([&] { return plugged.reports.size() == 1; }));
    plugged.set({});
    // A hub's worth of events for one unplug.
    for (int i = 0; i < 4; ++i)
        events->plugged();
    ASSERT_TRUE(waitFor([&] { return plugged.reports.size() == 2; }));
    EXPECT_EQ(plugged.reports, QStringList({"add card", "remove card"}));
    EXPECT_FALSE(browser.isPolling());
}

TEST_F(CameraDeviceTest, WithoutPlugEventsTheBrowserPollsAndReportsComingAndGoing)
{
    PluggedDevices plugged;
    testsupport::ScriptedDeviceEvents *events = nullptr;
    DeviceBrowser browser(plugged.source());
    // With false the scripted source leaves the browser to its timer, so isPolling() must be true
    // as soon as start() returns.
    browser.setEventSource(testsupport::ScriptedDeviceEvents::factory(false, &events));
    browser.setPollInterval(20);
    plugged.watch(browser);
    browser.start();
    EXPECT_TRUE(browser.isPolling());

    const DeviceInfo player{"Player", "Some Player", "usb:002,003", false};
    // Both devices appear in one locked change, so no scan can see just one of them. Whether the
    // first scan runs before or after this does not matter, since an empty list reports nothing.
    plugged.set({camera::folderDevice(card.port()), player});
    ASSERT_TRUE(waitFor([&] { return plugged.reports.size() == 2; }));
    plugged.set({player});
    // Waiting for the third report before reading devices() ensures the poll that noticed the
    // removal has been handled.
    ASSERT_TRUE(waitFor([&] { return plugged.reports.size() == 3; }));
    EXPECT_EQ(plugged.reports, QStringList({"add card", "add Player", "remove card"}));
    EXPECT_EQ(browser.devices(), QList<DeviceInfo>({player}));
}
