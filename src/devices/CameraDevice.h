#pragma once

#include "devices/CameraItem.h"
#include "devices/CameraOperations.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace devices {
class DeviceThread;
class PendingWork;
class ThumbnailFolder;
}

// A connected camera or phone, on the main thread. Every library call for it runs on the
// device's own thread, one at a time; the answers arrive here as signals on the main thread.
// The user's requests (open, download, delete) go before thumbnails still to be made, so a
// download starts at once while a long listing is still filling in pictures.
class CameraDevice : public QObject
{
    Q_OBJECT
public:
    // The type mask's camera bit.
    static constexpr int TypeMaskCamera = 1;

    CameraDevice(const devices::DeviceInfo &info, std::shared_ptr<const devices::ThumbnailFolder> thumbnails,
                 QObject *parent = nullptr);
    ~CameraDevice() override; // stops, and drops the answers not yet delivered

    // For a device that went away: the call in progress ends (its answer is posted), the queued
    // ones are dropped, and nothing more is asked of the device. Answers already posted are
    // delivered by the event loop as usual, or at once by delivering this object's posted events.
    void stop();

    const devices::DeviceInfo &info() const { return m_info; }
    QString name() const { return m_info.name; }
    int type() const { return m_info.isCamera ? TypeMaskCamera : 0; }

    // Opens the session and lists the device's photos and movies (didAddItem for each as it is
    // found, then deviceDidBecomeReady), then makes their thumbnails (didReceiveThumbnailForItem).
    // A second request while open lists the items again only when the first listing failed.
    void requestOpenSession();
    // Downloads item into folder as saveAsName (or a free numbered form of it); answered by
    // didDownloadFile with the path actually written, or the reason it failed, and the caller's tag.
    // Answers come in the order of the requests.
    void requestDownloadFile(CameraItemRef *item, const QString &folder, const QString &saveAsName, int tag = 0);
    // Deletes the items on the device, each answered by didDeleteItem; an item deleted is no longer
    // listed (and no longer valid once the answer has been handled).
    void requestDeleteItems(const QList<CameraItemRef *> &items);

    QList<CameraItemRef *> items() const;
    bool isOpen() const { return m_opened; }
    bool isListing() const { return m_listing; }
    int pendingDownloads() const { return m_pendingDownloads; }

signals:
    void didOpenSessionWithError(const QString &error, bool heldElsewhere);
    void didAddItem(CameraItemRef *item);
    void deviceDidBecomeReady(const QString &listingError);
    void didReceiveThumbnailForItem(CameraItemRef *item, const QImage &thumbnail);
    void didDownloadFile(CameraItemRef *item, const QString &path, const QString &error, int tag);
    void didDeleteItem(CameraItemRef *item, const QString &error);

private:
    CameraItemRef *itemOf(quint64 serial) const;
    void listed(const devices::ListedItem &item, quint64 serial, const QString &thumbnailPath);
    void removeItem(CameraItemRef *item);

    devices::DeviceInfo m_info;
    std::shared_ptr<const devices::ThumbnailFolder> m_thumbnails;
    std::vector<std::unique_ptr<CameraItemRef>> m_items;
    std::unique_ptr<devices::DeviceThread> m_thread;
    std::shared_ptr<devices::PendingWork> m_decodes;
    bool m_opened = false;
    bool m_listing = false;
    bool m_listed = false;
    int m_pendingDownloads = 0;
};
