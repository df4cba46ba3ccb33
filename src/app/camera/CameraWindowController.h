#pragma once

#include "catalogue/IKImageItem.h"
#include "devices/DeviceBrowser.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class AppDelegate;
class CameraBrowserModel;
class CameraDevice;
class PRButton;
class QAction;
class QDialog;
class QLabel;
class QListView;
class QProgressBar;
struct CameraItemRef;
namespace devices {
class ThumbnailFolder;
}

// The camera window and the cameras and phones behind it: the device browser's reports, the
// session of the current device, its items in the camera browser, and the downloads and
// deletions. Every device call runs on that device's own thread; the answers arrive here on the
// main thread, so the window keeps answering while a slow phone lists thousands of items.
class CameraWindowController : public QObject
{
    Q_OBJECT
public:
    explicit CameraWindowController(AppDelegate &app);
    ~CameraWindowController() override;

    void build();
    void awake();
    // Starts the device browser (launch completion).
    void launch();

    // Where devices come from; set before launch (tests give their own). Default: libgphoto2's
    // detection of connected cameras and phones.
    void setDeviceSource(devices::DeviceBrowser::Source source) { m_source = std::move(source); }
    // What tells of devices plugged in or out, and the browser's poll and settle times; set
    // before launch. Default: udev's USB events, else a scan every few seconds.
    void setDeviceEvents(devices::DeviceBrowser::EventSourceFactory events, int pollMs = devices::DeviceBrowser::kPollIntervalMs,
                         int settleMs = devices::DeviceBrowser::kSettleMs)
    {
        m_events = std::move(events);
        m_pollMs = pollMs;
        m_settleMs = settleMs;
    }
    devices::DeviceBrowser *deviceBrowser() const { return m_browser.get(); }
    QString thumbnailFolder() const;

    // A press on a camera button: its pictures and its command. False for other buttons.
    bool press(QObject *sender);
    void showWindow(); // shown, centred and in front
    QListView *browser() const { return imageBrowserView; }

    // The device browser's and the devices' reports.
    void deviceBrowserDidAddDevice(const devices::DeviceInfo &device, bool moreComing);
    void deviceBrowserDidRemoveDevice(const devices::DeviceInfo &device, bool moreGoing);
    void cameraDeviceDidAddItem(CameraDevice *device, CameraItemRef *item);
    void cameraDeviceDidReceiveThumbnailForItem(CameraDevice *device, CameraItemRef *item, const QImage &thumbnail);
    void didDownloadFile(CameraDevice *device, CameraItemRef *item, const QString &path, const QString &error, int batch);

    void OpenDeviceAction();
    void DownloadPhotoAction();
    void DownloadImportEditePhotoAction();
    void DeletePhotoAction();
    void ViewExifData();
    void startProgreess();
    void endProgress();

private:
    enum class Purpose { Store, Catalogue, View };
    struct Batch
    {
        Purpose purpose = Purpose::Store;
        int requested = 0;
        int answered = 0;
        QStringList written;
        QStringList failures; // "NAME: reason"
        QHash<CameraDevice *, int> outstanding; // requests not yet answered, by device
    };

    void buildMenu();
    void connectDevice(CameraDevice *device);
    QList<int> selectedRows() const;
    bool checkSelection();
    void download(Purpose purpose, const QList<int> &rows);
    void finishBatch(int id);
    void didOpenSession(CameraDevice *device, const QString &error, bool heldElsewhere);
    void deviceDidBecomeReady(CameraDevice *device, const QString &error);
    void didDeleteItem(CameraItemRef *item, const QString &error);
    void removeRecordsOf(CameraDevice *device);
    void scheduleReload();
    void reloadBrowser();
    void updateProgress();
    void showStatus(const QString &text);
    void showCurrentDeviceName();
    bool isConnected(const CameraDevice *device) const;

    AppDelegate &m_app;
    devices::DeviceBrowser::Source m_source;
    devices::DeviceBrowser::EventSourceFactory m_events;
    int m_pollMs = devices::DeviceBrowser::kPollIntervalMs;
    int m_settleMs = devices::DeviceBrowser::kSettleMs;
    std::unique_ptr<devices::DeviceBrowser> m_browser;
    std::shared_ptr<devices::ThumbnailFolder> m_thumbnails;
    QHash<int, Batch> m_batches;
    QHash<CameraItemRef *, IKImageItemPtr> m_records; // the record of each listed item
    int m_nextBatch = 1;
    int m_deletesPending = 0;
    QStringList m_deleteFailures;
    bool m_reloadPending = false;

    QDialog *cameraWindow = nullptr;
    QLabel *deviceNamelab = nullptr;
    QLabel *cameraStatuslab = nullptr;
    QListView *imageBrowserView = nullptr;
    CameraBrowserModel *cameraBrowserModel = nullptr;
    QLabel *deviceWindowImageView = nullptr;
    QLabel *devicebottomWindowImageView = nullptr;
    QLabel *hasDeviceImageView = nullptr;
    PRButton *opendeviceBtn = nullptr;
    PRButton *deletePhotoBtn = nullptr;
    PRButton *downloadPhotoBtn = nullptr;
    PRButton *importEditPhotoBtn = nullptr;
    PRButton *viewExifBtn = nullptr;
    PRButton *removeExifBtn = nullptr;
    QProgressBar *taskProgressor = nullptr;
    QProgressBar *previewProgressor = nullptr;
    QProgressBar *camerataskProgressor = nullptr;
    QProgressBar *nextProgressor = nullptr;
};
