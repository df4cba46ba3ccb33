/*
 * Feeds one camera connection from two queues guarded by m_mutex. enqueue adds a call and wakes
 * run, which releases the lock before making the call, so others can queue more meanwhile.
 */
#include "devices/DeviceThread.h"

namespace devices {

DeviceThread::DeviceThread() { setObjectName(QStringLiteral("camera device")); }

DeviceThread::~DeviceThread()
{
    {
        QMutexLocker lock(&m_mutex);
        // Set under the mutex, so run cannot miss the wake-up between its check and its wait.
        m_stopping = true;
        m_urgent.clear();
        m_background.clear();
        m_wake.wakeAll();
    }
    wait();
}

void DeviceThread::enqueue(Priority priority, Call call)
{
    QMutexLocker lock(&m_mutex);
    if (m_stopping)
        return;
    (priority == Priority::Urgent ? m_urgent : m_background).push_back(std::move(call));
    m_wake.wakeOne();
}

void DeviceThread::run()
{
    // The connection lives and dies on this thread, as the library's session must.
    camera::CameraConnection connection;
    for (;;) {
        Call call;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_stopping && m_urgent.empty() && m_background.empty())
                m_wake.wait(&m_mutex);
            if (m_stopping)
                return;
            // Chosen afresh for each call, so background work resumes only when no urgent call is
            // queued.
            std::deque<Call> &queue = m_urgent.empty() ? m_background : m_urgent;
            call = std::move(queue.front());
            queue.pop_front();
        }
        call(connection);
    }
}

} // namespace devices
