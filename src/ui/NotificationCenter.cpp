/*
 * Keeps a flat list of registrations and, on a post, calls those whose name matches before
 * returning to the poster. Each registration has its own id, which lets a running post tell
 * whether it still stands.
 */
#include "ui/NotificationCenter.h"

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const QString &name, QObject *receiver, Handler handler)
{
    if (!receiver || !handler)
        return;
    const bool known = std::any_of(m_observers.cbegin(), m_observers.cend(),
                                   [receiver](const Observer &o) { return o.receiverKey == receiver; });
    // Connected only when the receiver has no registration yet, as one removal clears them all.
    if (!known)
        connect(receiver, &QObject::destroyed, this, [this, receiver] { removeObserver(receiver); });
    m_observers.append({m_nextId++, name, receiver, receiver, std::move(handler)});
}

void NotificationCenter::removeObserver(QObject *receiver)
{
    // Matches the raw address because the QPointer is already null when destroyed is emitted.
    m_observers.removeIf([receiver](const Observer &o) { return o.receiverKey == receiver; });
}

void NotificationCenter::post(const QString &name, QObject *sender)
{
    // A handler may add or remove observers; walk a copy and skip the ones removed meanwhile.
    const QList<Observer> observers = m_observers;
    for (const Observer &o : observers) {
        if (o.name != name || !o.receiver)
            continue;
        // Ids are not reused: if a handler removes observer 2 and registers it again as 3, this
        // post skips it.
        const bool stillRegistered = std::any_of(m_observers.cbegin(), m_observers.cend(),
                                                 [&o](const Observer &cur) { return cur.id == o.id; });
        if (stillRegistered)
            o.handler(Notification{name, sender});
    }
}

QStringList NotificationCenter::namesObservedBy(const QObject *receiver) const
{
    QStringList names;
    for (const Observer &o : m_observers)
        if (o.receiverKey == receiver)
            names.append(o.name);
    return names;
}
