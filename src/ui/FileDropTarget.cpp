/*
 * Applies one acceptance test to hovering and dropping, then stores the dropped addresses and
 * announces them through the notification centre.
 */
#include "ui/FileDropTarget.h"

#include "ui/NotificationCenter.h"

#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

FileDropTarget::FileDropTarget(QObject *view, DropRules::Tables tables, const QString &note)
    : m_view(view)
    , m_tables(tables)
    , m_note(note)
{
}

bool FileDropTarget::hover(QDragMoveEvent *event) const
{
    if (!DropRules::acceptsFirstFile(event->mimeData(), m_tables)) {
        event->ignore();
        return false;
    }
    // Set before accepting, because accept() alone would keep the action the source proposed,
    // which may be a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void FileDropTarget::leave(QDragLeaveEvent *event) const { event->accept(); }

bool FileDropTarget::drop(QDropEvent *event)
{
    if (!DropRules::acceptsFirstFile(event->mimeData(), m_tables)) {
        event->ignore();
        return false;
    }
    urlArray = DropRules::fileUrls(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Posted last: handlers run inside this call and may read urlArray at once.
    NotificationCenter::defaultCenter().post(m_note, m_view);
    return true;
}
