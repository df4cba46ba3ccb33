/*
 * Passes every drag event to m_drop and lights the label from an enter that m_drop takes until the
 * drag leaves or is dropped.
 */
#include "ui/PRDragImageView.h"

#include "ui/NotificationCenter.h"

#include <QDragEnterEvent>
#include <QStyle>

PRDragImageView::PRDragImageView(QWidget *parent)
    : QLabel(parent)
    , m_drop(this, DropRules::Tables::ImagesAndVideos, Notes::NSDragOperationImageViewNote)
{
    setAcceptDrops(true);
}

void PRDragImageView::setHighlighted(bool on)
{
    setProperty("dropTarget", on);
    // A style sheet is not matched again when a dynamic property changes; unpolishing and
    // polishing makes the new value show.
    style()->unpolish(this);
    style()->polish(this);
}

void PRDragImageView::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_drop.hover(event))
        setHighlighted(true);
}

void PRDragImageView::dragMoveEvent(QDragMoveEvent *event) { m_drop.hover(event); }

void PRDragImageView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setHighlighted(false);
    m_drop.leave(event);
}

void PRDragImageView::dropEvent(QDropEvent *event)
{
    setHighlighted(false);
    m_drop.drop(event);
}
