/*
 * Lists a camera's items, makes their thumbnails, and downloads or deletes files without blocking
 * the caller. Each request queues a job on the device's own thread, which works with the camera
 * connection, and thumbnail decoding moves on to the shared pool. Results return through queued
 * calls to this object, where the item list and the state flags are changed and the signals
 * emitted. Jobs identify items by serial, because an item may be gone when its answer arrives.
 * After stop() new requests do nothing.
 */
#include "devices/CameraDevice.h"

#include "devices/DeviceThread.h"
#include "devices/ThumbnailFolder.h"
#include "devices/Thumbnails.h"

#include <QMetaObject>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

using devices::DeviceThread;

namespace {

// Shared by all devices, so a serial identifies one item across them. It is atomic because several
// device threads may draw numbers at once.
std::atomic<quint64> nextSerial{1};

// Photos read for thumbnails and not yet decoded, over every device.
QSemaphore &decodeSlots()
{
    // Twice the ideal thread count, but at least 2: with 8 threads up to 16 photos may wait. The
    // static is created once, even if two device threads arrive together.
    static QSemaphore available(std::max(2, QThread::idealThreadCount() * 2));
    return available;
}

// The connection is opened by the first job that needs it and reused later. On false the caller
// reads the reason from the connection.
bool ensureOpen(camera::CameraConnection &connection, const devices::DeviceInfo &info)
{
    return connection.isOpen() || connection.open(info.model, info.port);
}

} // namespace

CameraDevice::CameraDevice(const devices::DeviceInfo &info, std::shared_ptr<const devices::ThumbnailFolder> thumbnails,
                           QObject *parent)
    : QObject(parent)
    , m_info(info)
    , m_thumbnails(std::move(thumbnails))
    , m_thread(std::make_unique<DeviceThread>())
    , m_decodes(std::make_shared<devices::PendingWork>())
{
    // Started last, when every member the jobs may use has been set up.
    m_thread->start();
}

CameraDevice::~CameraDevice() { stop(); }

void CameraDevice::stop()
{
    // First the thread, so that no answer is on its way once the items go, then the decodes it
    // handed to the pool, which answer to this object.
    m_thread.reset();
    // The pool tasks hold a plain pointer to this object, so it must not go away before they have
    // ended.
    m_decodes->stopAndWait();
}

// The pointers are borrowed. The device keeps ownership, and a pointer is invalid once its item
// has been removed.
QList<CameraItemRef *> CameraDevice::items() const
{
    QList<CameraItemRef *> out;
    out.reserve(qsizetype(m_items.size()));
    for (const auto &item : m_items)
        out.append(item.get());
    return out;
}

CameraItemRef *CameraDevice::itemOf(quint64 serial) const
{
    for (const auto &item : m_items)
        if (item->serial == serial)
            return item.get();
    return nullptr;
}

void CameraDevice::listed(const devices::ListedItem &item, quint64 serial, const QString &thumbnailPath)
{
    auto ref = std::make_unique<CameraItemRef>();
    ref->file = item.file;
    ref->plainName = item.plainName;
    ref->typeIdentifier = item.typeIdentifier;
    ref->fileType = item.fileType;
    ref->thumbnailPath = thumbnailPath;
    ref->serial = serial;
    ref->device = this;
    // The item is stored before the signal, so a receiver can already find it through items(). Its
    // address stays the same when the list grows, because the list holds owning pointers.
    m_items.push_back(std::move(ref));
    emit didAddItem(m_items.back().get());
}

void CameraDevice::removeItem(CameraItemRef *item)
{
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [item](const auto &p) { return p.get() == item; }),
                  m_items.end());
}

void CameraDevice::requestOpenSession()
{
    // A repeated request is ignored while a listing runs or after one has succeeded. A failed
    // listing leaves m_listed false, so it can be tried again.
    if (m_listing || m_listed || !m_thread)
        return;
    m_listing = true;
    // Jobs use this copy instead of m_thread, which is already null while stop() is destroying the
    // thread object.
    DeviceThread *thread = m_thread.get();
    const devices::DeviceInfo info = m_info;
    const std::shared_ptr<const devices::ThumbnailFolder> thumbnails = m_thumbnails;
    thread->enqueue(DeviceThread::Priority::Urgent, [this, thread, info, thumbnails](camera::CameraConnection &connection) {
        if (!ensureOpen(connection, info)) {
            const QString error = connection.errorString();
            // Both failure details are read here, on the device thread, because the connection
            // must not be touched from the queued call.
            const bool held = connection.lastFailureWasHeldDevice();
            QMetaObject::invokeMethod(this, [this, error, held] {
                m_listing = false;
                emit didOpenSessionWithError(error, held);
                emit deviceDidBecomeReady(error);
            }, Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(this, [this] {
            m_opened = true;
            emit didOpenSessionWithError(QString(), false);
        }, Qt::QueuedConnection);

        const QString error = devices::listItems(connection, [&](const devices::ListedItem &item) {
            if (thread->stopping())
                return false;
            const quint64 serial = nextSerial++;
            const QString path = thumbnails ? thumbnails->pathFor(serial, item.plainName) : QString();
            // Queued before the thumbnail job is created, so the item is in the list by the time a
            // picture for its serial can arrive.
            QMetaObject::invokeMethod(this, [this, item, serial, path] { listed(item, serial, path); }, Qt::QueuedConnection);
            thread->enqueue(DeviceThread::Priority::Background, [this, thread, thumbnails, item, serial, path](camera::CameraConnection &c) {
                QByteArray bytes = devices::thumbnailSource(c, item);
                if (bytes.isEmpty())
                    return; // the placeholder stays
                // Decoding a 12-megapixel photo takes far longer than reading it from a card: the
                // decoding goes to the shared pool, and this thread on to the next item (or to a
                // download the user asked for). A bounded number of photos wait in memory.
                while (!decodeSlots().tryAcquire(1, 50))
                    if (thread->stopping())
                        return;
                // Counted before the task is handed over, so stopAndWait() cannot miss it. The
                // slot taken above now belongs to the task, which gives it back.
                m_decodes->begin();
                QThreadPool::globalInstance()->start([this, decodes = m_decodes, thumbnails, bytes = std::move(bytes), serial, path] {
                    // When stopping, the decoding is skipped, but the task still runs to its end
                    // so that its slot and its count are returned.
                    const QImage picture = decodes->stopping() ? QImage() : devices::thumbnailFromBytes(bytes);
                    if (!picture.isNull()) {
                        if (thumbnails)
                            thumbnails->write(path, picture);
                        QMetaObject::invokeMethod(this, [this, serial, picture] {
                            if (CameraItemRef *ref = itemOf(serial))
                                emit didReceiveThumbnailForItem(ref, picture);
                        }, Qt::QueuedConnection);
                    }
                    // Done for a null picture too, or the slots would run out. end() comes last
                    // because the device may be destroyed as soon as the count allows it.
                    decodeSlots().release();
                    decodes->end();
                });
            });
            return true;
        });
        // Queued behind the calls for the listed items, so readiness is announced after the last
        // of them has been added.
        QMetaObject::invokeMethod(this, [this, error] {
            m_listing = false;
            m_listed = error.isEmpty();
            emit deviceDidBecomeReady(error);
        }, Qt::QueuedConnection);
    });
}

void CameraDevice::requestDownloadFile(CameraItemRef *item, const QString &folder, const QString &saveAsName, int tag)
{
    if (!item || !m_thread)
        return;
    ++m_pendingDownloads;
    const devices::DeviceInfo info = m_info;
    // The file and serial are copied now, since the item may be deleted before the job runs.
    const camera::DeviceFile file = item->file;
    const quint64 serial = item->serial;
    m_thread->enqueue(DeviceThread::Priority::Urgent, [this, info, file, serial, folder, saveAsName, tag](camera::CameraConnection &connection) {
        devices::DownloadResult result;
        if (!ensureOpen(connection, info))
            result.error = connection.errorString();
        else
            result = devices::downloadItem(connection, file, folder, saveAsName);
        QMetaObject::invokeMethod(this, [this, serial, result, tag] {
            --m_pendingDownloads;
            // The item is looked up again and is null if it was deleted in the meantime, so
            // receivers must accept a null item even with a valid path.
            emit didDownloadFile(itemOf(serial), result.path, result.error, tag);
        }, Qt::QueuedConnection);
    });
}

void CameraDevice::requestDeleteItems(const QList<CameraItemRef *> &items)
{
    if (!m_thread)
        return;
    const devices::DeviceInfo info = m_info;
    // Every item gets its own job and its own answer, so one failure does not hold up the rest.
    // Null items and those of another device are skipped.
    for (CameraItemRef *item : items) {
        if (!item || item->device != this)
            continue;
        const camera::DeviceFile file = item->file;
        const quint64 serial = item->serial;
        m_thread->enqueue(DeviceThread::Priority::Urgent, [this, info, file, serial](camera::CameraConnection &connection) {
            const QString error = ensureOpen(connection, info) ? devices::deleteItem(connection, file) : connection.errorString();
            QMetaObject::invokeMethod(this, [this, serial, error] {
                // An item named twice gets two jobs. If the first deletes it, the second finds no
                // item here and its answer is dropped.
                CameraItemRef *ref = itemOf(serial);
                if (!ref)
                    return;
                // Emitted before the removal, so receivers can still read the item; after a
                // success the pointer must not be kept.
                emit didDeleteItem(ref, error);
                if (error.isEmpty())
                    removeItem(ref);
            }, Qt::QueuedConnection);
        });
    }
}
