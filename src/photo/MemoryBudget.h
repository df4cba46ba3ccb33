#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <QtGlobal>

namespace rewrite {

// Bytes of photos in flight at once, shared by the walk's threads: a photo waits until its share
// fits. A share larger than the whole budget is taken as the whole budget, so a very large photo
// still goes through, alone.
class MemoryBudget
{
public:
    explicit MemoryBudget(qint64 capacity) : m_capacity(std::max<qint64>(1, capacity)), m_free(m_capacity) {}

    class Hold
    {
    public:
        Hold(MemoryBudget *budget, qint64 bytes) : m_budget(budget), m_bytes(bytes) {}
        Hold(Hold &&other) noexcept : m_budget(other.m_budget), m_bytes(other.m_bytes) { other.m_budget = nullptr; }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        Hold &operator=(Hold &&) = delete;
        ~Hold()
        {
            if (m_budget)
                m_budget->release(m_bytes);
        }

    private:
        MemoryBudget *m_budget;
        qint64 m_bytes;
    };

    Hold hold(qint64 bytes)
    {
        bytes = std::clamp<qint64>(bytes, 0, m_capacity);
        QMutexLocker locker(&m_mutex);
        while (m_free < bytes)
            m_freed.wait(&m_mutex);
        m_free -= bytes;
        return Hold(this, bytes);
    }

    qint64 capacity() const { return m_capacity; }

private:
    void release(qint64 bytes)
    {
        QMutexLocker locker(&m_mutex);
        m_free += bytes;
        m_freed.wakeAll();
    }

    const qint64 m_capacity;
    qint64 m_free;
    QMutex m_mutex;
    QWaitCondition m_freed;
};

} // namespace rewrite
