/*
 * Watches udev for USB devices coming and going and emits devicesChanged(). start() builds the
 * netlink monitor and hands its descriptor to a socket notifier, so events arrive through the Qt
 * event loop of the thread that called it. Without libudev, start() answers false.
 */
#include "platform/camera/UsbHotplugMonitor.h"

#include <QSocketNotifier>

#ifdef LUMETAG_HAVE_UDEV
#include <libudev.h>
#endif

namespace camera {

struct UsbHotplugMonitor::Impl
{
#ifdef LUMETAG_HAVE_UDEV
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
    ~Impl()
    {
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
#endif
    QSocketNotifier *notifier = nullptr;
};

UsbHotplugMonitor::UsbHotplugMonitor(QObject *parent)
    : DeviceEventSource(parent)
    , d(std::make_unique<Impl>())
{
}

UsbHotplugMonitor::~UsbHotplugMonitor()
{
    delete d->notifier; // before the monitor whose descriptor it watches
    d->notifier = nullptr;
}

bool UsbHotplugMonitor::start()
{
#ifdef LUMETAG_HAVE_UDEV
    // A notifier exists only after a successful start, so a repeated call keeps the running
    // monitor.
    if (d->notifier)
        return true;
    d->context = udev_new();
    if (!d->context)
        return false;
    d->monitor = udev_monitor_new_from_netlink(d->context, "udev");
    // Matching "usb_device" leaves out the separate events for a device's interfaces. The filter
    // is set before receiving begins, so no unfiltered event gets queued.
    if (!d->monitor || udev_monitor_filter_add_match_subsystem_devtype(d->monitor, "usb", "usb_device") < 0
        || udev_monitor_enable_receiving(d->monitor) < 0)
        return false;
    const int fd = udev_monitor_get_fd(d->monitor);
    if (fd < 0)
        return false;
    d->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        bool changed = false;
        // Reads until nothing is queued, so a burst of events gives one signal.
        while (udev_device *device = udev_monitor_receive_device(d->monitor)) {
            const char *action = udev_device_get_action(device);
            if (action && (qstrcmp(action, "add") == 0 || qstrcmp(action, "remove") == 0))
                changed = true;
            udev_device_unref(device);
        }
        if (changed)
            emit devicesChanged();
    });
    return true;
#else
    return false;
#endif
}

} // namespace camera
