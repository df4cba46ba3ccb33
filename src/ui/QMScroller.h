#pragma once

#include <QScrollBar>

// The dark scroll bar of the browsers and panels: a grey track (76, 76, 76) with only the knob
// drawn on it.
class QMScroller : public QScrollBar
{
    Q_OBJECT
public:
    explicit QMScroller(Qt::Orientation orientation, QWidget *parent = nullptr);
    static QString styleSheet();
};
