#pragma once

#include "platform/camera/DeviceEventSource.h"

#include <memory>

namespace camera {

// Tells when a USB device is plugged in or out, from udev's events. Where libudev is missing or
// its monitor cannot start, start() answers false and the caller polls instead.
class UsbHotplugMonitor : public DeviceEventSource
{
    Q_OBJECT
public:
    explicit UsbHotplugMonitor(QObject *parent = nullptr);
    ~UsbHotplugMonitor() override;

    bool start() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace camera
