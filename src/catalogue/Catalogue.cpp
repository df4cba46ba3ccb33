/*
 * Keeps a shared list of records behind a read-write lock: reads may overlap, while a change waits
 * for them and then runs alone.
 */
#include "catalogue/Catalogue.h"

qsizetype Catalogue::count() const
{
    QReadLocker locker(&m_lock);
    return m_items.size();
}

IKImageItemPtr Catalogue::at(qsizetype index) const
{
    QReadLocker locker(&m_lock);
    // Checked under the same lock as the read, so a removal between a caller's count() and at()
    // gives null, not a bad index.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.at(index);
}

QList<IKImageItemPtr> Catalogue::snapshot() const
{
    QReadLocker locker(&m_lock);
    return m_items;
}

void Catalogue::append(const IKImageItemPtr &item)
{
    QWriteLocker locker(&m_lock);
    m_items.append(item);
}

void Catalogue::append(const QList<IKImageItemPtr> &items)
{
    QWriteLocker locker(&m_lock);
    m_items.append(items);
}

void Catalogue::remove(const QList<IKImageItemPtr> &items)
{
    QWriteLocker locker(&m_lock);
    for (const auto &item : items)
        m_items.removeOne(item);
}

void Catalogue::clear()
{
    QWriteLocker locker(&m_lock);
    m_items.clear();
}
