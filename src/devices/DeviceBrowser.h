#pragma once

#include "devices/CameraOperations.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace camera {
class DeviceEventSource;
}

namespace devices {

class DeviceThread;

struct DeviceChanges
{
    QList<DeviceInfo> added;   // in the order of now
    QList<DeviceInfo> removed; // in the order of before
};
// What changed between two scans; a device is the same while its model and port are.
DeviceChanges compareDevices(const QList<DeviceInfo> &before, const QList<DeviceInfo> &now);

// Reports cameras and phones as they come and go. Scans run on a thread of their own (detection
// walks the USB bus); they follow udev's USB events where there are any, and otherwise run every
// few seconds. Reports arrive on the main thread.
class DeviceBrowser : public QObject
{
    Q_OBJECT
public:
    using Source = std::function<QList<DeviceInfo>()>; // called on the scanning thread
    using EventSourceFactory = std::function<std::unique_ptr<camera::DeviceEventSource>()>;
    static constexpr int kPollIntervalMs = 3000;
    static constexpr int kSettleMs = 800; // a device plugged in needs a moment before it answers

    // Without a source the connected devices are detected through libgphoto2.
    explicit DeviceBrowser(Source source = {}, QObject *parent = nullptr);
    ~DeviceBrowser() override;

    // What tells of devices plugged in or out; set before start. Default: udev's USB events.
    void setEventSource(const EventSourceFactory &factory) { m_events = factory; }
    // How often to scan where nothing tells of devices, and how long to wait after an event
    // (further events restart the wait, so a burst gives one scan).
    void setPollInterval(int ms) { m_poll.setInterval(ms); }
    void setSettleInterval(int ms) { m_settle.setInterval(ms); }

    void start();
    // Scans again now (after one in progress, if any).
    void rescan();
    QList<DeviceInfo> devices() const { return m_devices; }
    bool isPolling() const { return m_poll.isActive(); }

signals:
    void didAddDevice(const devices::DeviceInfo &device, bool moreComing);
    void didRemoveDevice(const devices::DeviceInfo &device, bool moreGoing);
    void scanned(); // after each scan's reports

private:
    void scanFinished(const QList<DeviceInfo> &now);

    Source m_source;
    QList<DeviceInfo> m_devices;
    std::unique_ptr<DeviceThread> m_thread;
    EventSourceFactory m_events;
    std::unique_ptr<camera::DeviceEventSource> m_monitor;
    QTimer m_poll;
    QTimer m_settle;
    bool m_scanning = false;
    bool m_again = false;
};

} // namespace devices
