#pragma once

#include "ui/DropRules.h"

#include <QList>
#include <QString>
#include <QUrl>

class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QObject;

// The drop behaviour the three drop views share. While a drag hovers it is taken as a copy only
// when its first file fits the view's tables; a drop is checked again (it can arrive without an
// enter: synthetic or cross-application drags), its file addresses become urlArray, and the view's
// notification is posted with the view as sender. The views forward their drag events here.
class FileDropTarget
{
public:
    FileDropTarget(QObject *view, DropRules::Tables tables, const QString &note);
    void setTables(DropRules::Tables tables) { m_tables = tables; }

    // Enter and move: accepted as a copy, or ignored. Answers whether it was accepted.
    bool hover(QDragMoveEvent *event) const;
    void leave(QDragLeaveEvent *event) const;
    // Answers whether the drop was taken (and the notification posted).
    bool drop(QDropEvent *event);

    QList<QUrl> urlArray;  // the file addresses of the last drop, in order
    QString DragFilePath;  // kept for the views' interface; nothing sets it

private:
    QObject *m_view;
    DropRules::Tables m_tables;
    QString m_note;
};
