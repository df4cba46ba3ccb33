#pragma once

#include <QToolButton>

// The title bar's close button: a press posts "MyClosebuttonMouseDown"; hovering posts nothing.
class PRClosedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit PRClosedButton(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
