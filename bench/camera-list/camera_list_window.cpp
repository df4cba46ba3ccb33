// Opens a folder camera in the camera window, headless, and measures how long the listing and the
// thumbnails take and how long the main thread ever goes without answering meanwhile (a 5 ms timer
// that notes each gap between its ticks). Halfway through the thumbnails it asks for a download of
// ten items, which must go before the thumbnails still to be made.
//
//   camera-list-window CARD_FOLDER STORAGE_FOLDER EXPECTED_ITEMS EXPECTED_PICTURES
#include "app/AppDelegate.h"
#include "app/camera/CameraWindowController.h"
#include "devices/CameraDevice.h"
#include "platform/camera/DetectedDevice.h"
#include "platform/reveal/Revealer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Checks done before the deadline, so a condition that already holds succeeds even with ms at 0.
// Between checks it runs the event loop in slices of up to 5 ms, which keeps timers and queued
// signals going. done runs on the main thread at each pass, so a slow one lengthens the gaps being
// measured.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: camera-list-window CARD_FOLDER STORAGE_FOLDER EXPECTED_ITEMS EXPECTED_PICTURES\n");
        return 2;
    }
    const QString port = QStringLiteral("disk:") + QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // Text that is not a number gives 0 here, not an error.
    const qsizetype expectedItems = QByteArray(argv[3]).toLongLong();
    const qsizetype expectedPictures = QByteArray(argv[4]).toLongLong();

    AppDelegate app;
    // A no-op, so a call through this hook cannot end the process before the figures are printed.
    app.terminateApplication = [](int) {};
    app.awakeFromNib();
    app.cameraWindow().setDeviceSource([port] { return QList<devices::DeviceInfo>{camera::folderDevice(port)}; });
    app.applicationDidFinishLaunching();
    app.setRevealer(std::make_shared<reveal::NullRevealer>());
    app.setStoragelocation(QString::fromLocal8Bit(argv[2]));
    if (!waitFor([&] { return !app.mCameras.isEmpty(); }, 30000)) {
        std::fprintf(stderr, "the folder camera was not found\n");
        return 1;
    }
    app.ChangeToImportiOSDevicePhoto();
    // The window's first showing is not part of the listing.
    QDeadlineTimer shown(500);
    // Runs the full 500 ms whatever happens, since it waits on no condition.
    while (!shown.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    QList<qint64> gaps;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    // restart() returns the time since the last tick and starts again from zero, so an undisturbed
    // gap is about 5 ms. Missed ticks are not queued: a main thread blocked for 200 ms shows as
    // one gap of about 200.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gaps << sinceTick.restart();
    });
    QElapsedTimer clock;
    clock.start();
    // Started before the ticker, so the first tick has a valid time to measure from, and both
    // before the device is opened, so a block inside that call is counted too.
    sinceTick.start();
    ticker.start();
    app.OpenDeviceAction();

    // Counts the records whose file exists on disk by now. Each call looks up every record's path,
    // on the main thread.
    auto pictures = [&] {
        qsizetype n = 0;
        for (const IKImageItemPtr &record : app.cameItemArray.snapshot())
            n += QFileInfo::exists(record->filePath) ? 1 : 0;
        return n;
    };
    // The count alone could match while the device is still listing, so the end of the listing is
    // required as well.
    const bool listed = waitFor([&] {
        return app.cameItemArray.count() == expectedItems && app.currentDevice && !app.currentDevice->isListing();
    }, 600000);
    const qint64 listedMs = clock.elapsed();

    // Halfway through the thumbnails, ten items are downloaded.
    qint64 downloadAskedMs = -1, downloadDoneMs = -1;
    // A timeout is not fatal here; the download is then asked for with fewer thumbnails made.
    waitFor([&] { return pictures() >= expectedPictures / 2; }, 600000);
    auto *view = app.cameraWindow().browser();
    // Steps of 7 spread the selection: with 100 rows it takes 0, 7, 14 up to 63. An empty model
    // never enters the loop, so the remainder is never taken by zero.
    for (int row = 0; row < 10 && row < view->model()->rowCount(); ++row)
        view->selectionModel()->select(view->model()->index(row * 7 % view->model()->rowCount(), 0), QItemSelectionModel::Select);
    const int picturesAtAsk = int(pictures());
    downloadAskedMs = clock.elapsed();
    app.DownloadPhotoAction();
    waitFor([&] { return app.currentDevice->pendingDownloads() == 0; }, 600000);
    downloadDoneMs = clock.elapsed();
    const int picturesAtDone = int(pictures());

    const bool allPictures = waitFor([&] { return pictures() == expectedPictures; }, 600000);
    const qint64 picturesMs = clock.elapsed();
    ticker.stop();

    // Sorted, the longest gap is last, and 1,000 gaps put the percentile at index 990, with nine
    // above it.
    std::sort(gaps.begin(), gaps.end());
    const qint64 worst = gaps.isEmpty() ? 0 : gaps.last();
    const qint64 p99 = gaps.isEmpty() ? 0 : gaps.at(qsizetype(gaps.size() * 0.99));
    std::printf("items listed: %lld of %lld in %.2f s%s\n", (long long)app.cameItemArray.count(), (long long)expectedItems,
                listedMs / 1000.0, listed ? "" : " (timed out)");
    std::printf("thumbnails: %lld of %lld in %.2f s%s\n", (long long)pictures(), (long long)expectedPictures,
                picturesMs / 1000.0, allPictures ? "" : " (timed out)");
    std::printf("download of 10 items asked at %.2f s: done in %.2f s, while %d thumbnails were made\n",
                downloadAskedMs / 1000.0, (downloadDoneMs - downloadAskedMs) / 1000.0, picturesAtDone - picturesAtAsk);
    std::printf("main thread: %lld timer ticks, longest gap %lld ms, 99th percentile %lld ms\n", (long long)gaps.size(),
                (long long)worst, (long long)p99);
    // Only the listing and the thumbnails decide the exit code; download time and gaps are just
    // reported.
    return listed && allPictures ? 0 : 1;
}
