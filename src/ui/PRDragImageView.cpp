#include "ui/PRDragImageView.h"

#include "ui/DropRules.h"
#include "ui/NotificationCenter.h"

#include <QDragEnterEvent>
#include <QStyle>

PRDragImageView::PRDragImageView(QWidget *parent)
    : QLabel(parent)
{
    setAcceptDrops(true);
}

void PRDragImageView::setHighlighted(bool on)
{
    setProperty("dropTarget", on);
    style()->unpolish(this);
    style()->polish(this);
}

void PRDragImageView::dragEnterEvent(QDragEnterEvent *event)
{
    if (DropRules::acceptsFirstFile(event->mimeData(), DropRules::Tables::ImagesAndVideos)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        setHighlighted(true);
    } else {
        event->ignore();
    }
}

void PRDragImageView::dragMoveEvent(QDragMoveEvent *event)
{
    if (DropRules::acceptsFirstFile(event->mimeData(), DropRules::Tables::ImagesAndVideos)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PRDragImageView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setHighlighted(false);
    event->accept();
}

void PRDragImageView::dropEvent(QDropEvent *event)
{
    setHighlighted(false);
    if (!DropRules::acceptsFirstFile(event->mimeData(), DropRules::Tables::ImagesAndVideos)) {
        event->ignore();
        return;
    }
    urlArray = DropRules::fileUrls(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    NotificationCenter::defaultCenter().post(Notes::NSDragOperationImageViewNote, this);
}
