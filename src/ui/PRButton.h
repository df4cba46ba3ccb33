#pragma once

#include <QToolButton>

// An image button that reports the pointer entering, leaving and pressing it as notifications
// ("PRbuttonMouseEntered", "PRbuttonMouseExited", "MybuttonMouseDown"). The press is not passed on
// to the button's own click handling: the controller's press dispatch decides what it means.
class PRButton : public QToolButton
{
    Q_OBJECT
public:
    explicit PRButton(QWidget *parent = nullptr);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab is the only way in (TabFocus), so a focused button always shows where the keyboard is.
    void paintEvent(QPaintEvent *event) override;
};
