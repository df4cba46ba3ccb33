/*
 * Turns a left press, not a completed click, into a notification with this button as its argument;
 * other mouse buttons are ignored.
 */
#include "ui/PRClosedButton.h"

#include "ui/NotificationCenter.h"

#include <QMouseEvent>

PRClosedButton::PRClosedButton(QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void PRClosedButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    NotificationCenter::defaultCenter().post(Notes::MyClosebuttonMouseDown, this);
}
