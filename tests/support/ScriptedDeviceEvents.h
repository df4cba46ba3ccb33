#pragma once

#include "platform/camera/DeviceEventSource.h"

#include <memory>

namespace testsupport {

// Stands in for the system's plug events (udev), which a test cannot make: the test says when a
// device came or went, or that this system has no such events at all.
class ScriptedDeviceEvents : public camera::DeviceEventSource
{
public:
    explicit ScriptedDeviceEvents(bool available)
        : m_available(available)
    {
    }
    bool start() override { return m_available; }
    void plugged() { emit devicesChanged(); }

    // A factory for the device browser that lets the test keep hold of what it made.
    static std::function<std::unique_ptr<camera::DeviceEventSource>()> factory(bool available, ScriptedDeviceEvents **made)
    {
        return [available, made] {
            auto events = std::make_unique<ScriptedDeviceEvents>(available);
            *made = events.get();
            return std::unique_ptr<camera::DeviceEventSource>(std::move(events));
        };
    }

private:
    bool m_available;
};

} // namespace testsupport
