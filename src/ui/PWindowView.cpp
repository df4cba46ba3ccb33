/*
 * Draws the banner at the widget's current size on each repaint, and nothing when the art is null.
 */
#include "ui/PWindowView.h"

#include "ui/Pictures.h"

#include <QPainter>

PWindowView::PWindowView(QWidget *parent)
    : QWidget(parent)
{
}

void PWindowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap banner = Pictures::art(QStringLiteral("windowtopbanner"), size());
    if (!banner.isNull())
        p.drawPixmap(rect(), banner);
}
