#pragma once

#include <QObject>

#include <memory>

namespace camera {

// Tells when a USB device is plugged in or out, from udev's events. Where libudev is missing or
// its monitor cannot start, start() answers false and the caller polls instead.
class UsbHotplugMonitor : public QObject
{
    Q_OBJECT
public:
    explicit UsbHotplugMonitor(QObject *parent = nullptr);
    ~UsbHotplugMonitor() override;

    bool start();

signals:
    void devicesChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace camera
