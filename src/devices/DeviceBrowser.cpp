/*
 * Keeps the list of connected devices current by comparing each scan with the one before and
 * signalling the differences. A timer, a device event or a caller leads to rescan, which queues
 * the source on the scanning thread; the result is posted back to scanFinished, where the list is
 * replaced. The scanning thread touches none of the list or flags, so they need no lock as long as
 * callers stay on this object's thread.
 */
#include "devices/DeviceBrowser.h"

#include "devices/DeviceThread.h"
#include "platform/camera/UsbHotplugMonitor.h"

#include <QMetaObject>

namespace devices {

namespace {

// Both must match, so another model found on the same port counts as one device removed and one
// added.
bool sameDevice(const DeviceInfo &a, const DeviceInfo &b) { return a.port == b.port && a.model == b.model; }

bool contains(const QList<DeviceInfo> &list, const DeviceInfo &device)
{
    for (const DeviceInfo &d : list)
        if (sameDevice(d, device))
            return true;
    return false;
}

} // namespace

DeviceChanges compareDevices(const QList<DeviceInfo> &before, const QList<DeviceInfo> &now)
{
    DeviceChanges changes;
    for (const DeviceInfo &d : before)
        if (!contains(now, d))
            changes.removed.append(d);
    // A device that appears twice in now is added once, thanks to the check against changes.added.
    for (const DeviceInfo &d : now)
        if (!contains(before, d) && !contains(changes.added, d))
            changes.added.append(d);
    return changes;
}

DeviceBrowser::DeviceBrowser(Source source, QObject *parent)
    : QObject(parent)
    , m_source(source ? std::move(source) : Source([] { return camera::detectDevices().value_or(QList<DeviceInfo>()); }))
{
    m_poll.setInterval(kPollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &DeviceBrowser::rescan);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &DeviceBrowser::rescan);
}

// Destroying m_thread waits for a scan in progress. The QObject base still exists then, so the
// scan can post its result, and that undelivered call is dropped when the base goes.
DeviceBrowser::~DeviceBrowser() = default;

void DeviceBrowser::start()
{
    // The thread's existence marks the browser as started: a second start does nothing, and rescan
    // is ignored until then.
    if (m_thread)
        return;
    m_thread = std::make_unique<DeviceThread>();
    m_thread->setObjectName(QStringLiteral("camera detection"));
    m_thread->start();
    m_monitor = m_events ? m_events() : std::make_unique<camera::UsbHotplugMonitor>();
    // Polling takes over both when the factory gives no event source and when the source cannot
    // start.
    if (m_monitor && m_monitor->start())
        connect(m_monitor.get(), &camera::DeviceEventSource::devicesChanged, &m_settle, qOverload<>(&QTimer::start));
    else
        m_poll.start();
    rescan();
}

void DeviceBrowser::rescan()
{
    if (!m_thread)
        return;
    // Requests made during a scan merge: three of them lead to one further scan, not three.
    if (m_scanning) {
        m_again = true;
        return;
    }
    m_scanning = true;
    const Source source = m_source;
    m_thread->enqueue(DeviceThread::Priority::Urgent, [this, source](camera::CameraConnection &) {
        const QList<DeviceInfo> now = source();
        QMetaObject::invokeMethod(this, [this, now] { scanFinished(now); }, Qt::QueuedConnection);
    });
}

void DeviceBrowser::scanFinished(const QList<DeviceInfo> &now)
{
    m_scanning = false;
    const DeviceChanges changes = compareDevices(m_devices, now);
    // Stored before the signals, so that a slot calling devices() sees the new list.
    m_devices = now;
    // The flag tells whether more reports of this kind follow: for three removals it is true,
    // true, false.
    for (qsizetype i = 0; i < changes.removed.size(); ++i)
        emit didRemoveDevice(changes.removed.at(i), i + 1 < changes.removed.size());
    for (qsizetype i = 0; i < changes.added.size(); ++i)
        emit didAddDevice(changes.added.at(i), i + 1 < changes.added.size());
    emit scanned();
    if (m_again) {
        m_again = false;
        rescan();
    }
}

} // namespace devices
