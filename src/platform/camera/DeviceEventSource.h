#pragma once

#include <QObject>

namespace camera {

// Where the word comes from that a device was plugged in or out. The system's own source is
// UsbHotplugMonitor (udev); the device browser takes any other, and polls when start() fails.
class DeviceEventSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins watching; false when this system cannot tell (then the caller polls instead).
    virtual bool start() = 0;

signals:
    void devicesChanged();
};

} // namespace camera
