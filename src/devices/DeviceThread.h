#pragma once

#include "platform/camera/CameraConnection.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>

namespace devices {

// The one thread that talks to one device: it owns the library connection and runs queued calls
// one at a time, urgent ones (the user's requests) before background ones (thumbnails).
class DeviceThread : public QThread
{
public:
    using Call = std::function<void(camera::CameraConnection &)>;
    enum class Priority { Urgent, Background };

    DeviceThread();
    ~DeviceThread() override; // stops: the call in progress ends, the queued ones are dropped

    void enqueue(Priority priority, Call call);
    // True once the thread is asked to stop; long calls check it between steps.
    bool stopping() const { return m_stopping.load(); }

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Call> m_urgent;
    std::deque<Call> m_background;
    std::atomic<bool> m_stopping{false};
};

// Work handed elsewhere that answers to an object: the object waits for it before it goes.
class PendingWork
{
public:
    void begin()
    {
        QMutexLocker lock(&m_mutex);
        ++m_count;
    }
    void end()
    {
        QMutexLocker lock(&m_mutex);
        if (--m_count == 0)
            m_done.wakeAll();
    }
    bool stopping() const { return m_stopping.load(); }
    void stopAndWait()
    {
        m_stopping = true;
        QMutexLocker lock(&m_mutex);
        while (m_count > 0)
            m_done.wait(&m_mutex);
    }

private:
    QMutex m_mutex;
    QWaitCondition m_done;
    int m_count = 0;
    std::atomic<bool> m_stopping{false};
};

} // namespace devices
