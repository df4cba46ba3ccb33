/*
 * Reports hovering and pressing as notifications with the button as sender, leaving their meaning
 * to the observers. Mouse and keyboard presses post the same name.
 */
#include "ui/PRButton.h"

#include "ui/NotificationCenter.h"

#include <QKeyEvent>
#include <QMouseEvent>

PRButton::PRButton(QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PRButton::enterEvent(QEnterEvent *event)
{
    // The base class goes first, so the hover state is up to date when handlers run.
    QToolButton::enterEvent(event);
    NotificationCenter::defaultCenter().post(Notes::PRbuttonMouseEntered, this);
}

void PRButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    NotificationCenter::defaultCenter().post(Notes::PRbuttonMouseExited, this);
}

void PRButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The base handler is not called, so a mouse press posts at once and no clicked signal follows
    // on release.
    event->accept();
    NotificationCenter::defaultCenter().post(Notes::MybuttonMouseDown, this);
}

void PRButton::keyPressEvent(QKeyEvent *event)
{
    // Keyboard users press the button with Space or Enter, the same as a mouse press.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        NotificationCenter::defaultCenter().post(Notes::MybuttonMouseDown, this);
        return;
    }
    // Other keys keep their usual tool button behaviour.
    QToolButton::keyPressEvent(event);
}
