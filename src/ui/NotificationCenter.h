#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// The names the controls post. The controller registers for each of them once and decides what a
// press, hover or drop means; the controls never call it.
namespace Notes {
inline const QString MyClosebuttonMouseDown = QStringLiteral("MyClosebuttonMouseDown");
inline const QString MybuttonMouseDown = QStringLiteral("MybuttonMouseDown");
inline const QString PRbuttonMouseEntered = QStringLiteral("PRbuttonMouseEntered");
inline const QString PRbuttonMouseExited = QStringLiteral("PRbuttonMouseExited");
inline const QString NSDragOperationImageNote = QStringLiteral("NSDragOperationImageNote");
inline const QString NSDragOperationMediaNote = QStringLiteral("NSDragOperationMediaNote");
inline const QString NSDragOperationImageViewNote = QStringLiteral("NSDragOperationImageViewNote");
} // namespace Notes

struct Notification
{
    QString name;
    QObject *sender = nullptr;
};

// A synchronous notification centre keyed by name. Handlers run on the posting thread, in the order
// they were registered; a receiver that is destroyed is forgotten.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    void addObserver(const QString &name, QObject *receiver, Handler handler);
    void removeObserver(QObject *receiver);
    void post(const QString &name, QObject *sender);

    // The names a receiver is registered for, in registration order (lets tests see the wiring).
    QStringList namesObservedBy(const QObject *receiver) const;

private:
    struct Observer
    {
        quint64 id;
        QString name;
        QPointer<QObject> receiver;
        const QObject *receiverKey;
        Handler handler;
    };
    QList<Observer> m_observers;
    quint64 m_nextId = 1;
};
