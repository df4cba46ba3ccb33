/*
 * Sets up an icon grid for many thumbnails and passes its drag events to the shared drop target.
 * The four handlers do not call QListView's own, so the model is never asked about a drop; m_drop
 * alone accepts it, stores the addresses and posts the note.
 */
#include "ui/NSDragImageBrowserView.h"

#include "ui/NotificationCenter.h"
#include "ui/PhotoCellDelegate.h"
#include "ui/QMScroller.h"

#include <QDragEnterEvent>
#include <QMimeData>

NSDragImageBrowserView::NSDragImageBrowserView(QWidget *parent)
    : QListView(parent)
    , m_drop(this, DropRules::Tables::PhotosAudioAndVideos, Notes::NSDragOperationImageNote)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    // Lays the cells out again on a resize, so the number per row follows the width.
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true); // lets the view lay out thousands of cells without asking each one
    setLayoutMode(QListView::Batched);
    // Cells are laid out 500 at a time, with events handled in between, so a large catalogue does
    // not block the window.
    setBatchSize(500);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionRectVisible(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setVerticalScrollBar(new QMScroller(Qt::Vertical, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCellSize(QSize(85, 85));
}

void NSDragImageBrowserView::setCellSize(QSize size)
{
    // Grid and delegate get the same size and must change together. The view does not own a
    // delegate set on it, hence the parent.
    setGridSize(size);
    setItemDelegate(new PhotoCellDelegate(size, this));
}

void NSDragImageBrowserView::setBackgroundColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }").arg(color.name()));
}

void NSDragImageBrowserView::dragEnterEvent(QDragEnterEvent *event) { m_drop.hover(event); }

void NSDragImageBrowserView::dragMoveEvent(QDragMoveEvent *event) { m_drop.hover(event); }

void NSDragImageBrowserView::dragLeaveEvent(QDragLeaveEvent *event) { m_drop.leave(event); }

void NSDragImageBrowserView::dropEvent(QDropEvent *event) { m_drop.drop(event); }
