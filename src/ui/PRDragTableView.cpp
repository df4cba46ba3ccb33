#include "ui/PRDragTableView.h"

#include "ui/DropRules.h"
#include "ui/NotificationCenter.h"
#include "ui/QMScroller.h"

#include <QDragEnterEvent>
#include <QHeaderView>

PRDragTableView::PRDragTableView(QWidget *parent)
    : QTableView(parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBar(new QMScroller(Qt::Vertical, this));
    setHorizontalScrollBar(new QMScroller(Qt::Horizontal, this));
    verticalHeader()->hide();
}

void PRDragTableView::dragEnterEvent(QDragEnterEvent *event)
{
    if (DropRules::acceptsFirstFile(event->mimeData(), DropRules::Tables::AudioAndVideos)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PRDragTableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (DropRules::acceptsFirstFile(event->mimeData(), DropRules::Tables::AudioAndVideos)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PRDragTableView::dragLeaveEvent(QDragLeaveEvent *event) { event->accept(); }

void PRDragTableView::dropEvent(QDropEvent *event)
{
    if (!DropRules::acceptsFirstFile(event->mimeData(), DropRules::Tables::AudioAndVideos)) {
        event->ignore();
        return;
    }
    urlArray = DropRules::fileUrls(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    NotificationCenter::defaultCenter().post(Notes::NSDragOperationMediaNote, this);
}
