/*
 * Sets up a table that selects whole rows, with QMScroller bars, and routes its four drag events
 * to m_drop. The base class handlers are not called, so the model's own drop handling is not
 * consulted.
 */
#include "ui/PRDragTableView.h"

#include "ui/NotificationCenter.h"
#include "ui/QMScroller.h"

#include <QDragEnterEvent>
#include <QHeaderView>

PRDragTableView::PRDragTableView(QWidget *parent)
    : QTableView(parent)
    , m_drop(this, DropRules::Tables::AudioAndVideos, Notes::NSDragOperationMediaNote)
{
    setAcceptDrops(true);
    // Drag events of a scroll area arrive through its viewport, so that widget has to accept drops
    // too.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBar(new QMScroller(Qt::Vertical, this));
    setHorizontalScrollBar(new QMScroller(Qt::Horizontal, this));
    verticalHeader()->hide();
}

void PRDragTableView::dragEnterEvent(QDragEnterEvent *event) { m_drop.hover(event); }

void PRDragTableView::dragMoveEvent(QDragMoveEvent *event) { m_drop.hover(event); }

void PRDragTableView::dragLeaveEvent(QDragLeaveEvent *event) { m_drop.leave(event); }

void PRDragTableView::dropEvent(QDropEvent *event) { m_drop.drop(event); }
