#pragma once

#include "catalogue/IKImageItem.h"

#include <QList>
#include <QReadWriteLock>

// The one catalogue of local files (photos, audio and video alike), in the order added. The photo
// browser and the media table are two views of it. Background imports append to it while the main
// thread reads it, so every access goes through the lock; readers that walk it take a snapshot.
class Catalogue
{
public:
    qsizetype count() const;
    bool isEmpty() const { return count() == 0; }
    IKImageItemPtr at(qsizetype index) const; // null when out of range
    QList<IKImageItemPtr> snapshot() const;

    void append(const IKImageItemPtr &item);
    void append(const QList<IKImageItemPtr> &items);
    // Removes these records (by identity, not by path: a file imported twice stands twice).
    void remove(const QList<IKImageItemPtr> &items);
    void clear();

private:
    mutable QReadWriteLock m_lock;
    QList<IKImageItemPtr> m_items;
};
