/*
 * Gives a window without a system frame its title-bar gestures: a left press starts a move, and a
 * left double click switches between maximized and normal size. Other buttons go to the base
 * class.
 */
#include "ui/QMHeaderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

QMHeaderView::QMHeaderView(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(25);
    // Tells Qt that paintEvent covers every pixel, so nothing is erased beforehand; the black fill
    // keeps that true for null or translucent pictures.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QMHeaderView::setHeadImage(const QImage &image)
{
    headImage = image;
    update();
}

void QMHeaderView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!headImage.isNull())
        p.drawImage(rect(), headImage);
}

void QMHeaderView::mousePressEvent(QMouseEvent *event)
{
    // The window has no system title bar; its header is what the user drags it by.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QMHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        QWidget *w = window();
        w->isMaximized() ? w->showNormal() : w->showMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
