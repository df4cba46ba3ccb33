/*
 * Applies one fixed style sheet to the scroll bar, covering both orientations.
 */
#include "ui/QMScroller.h"

QMScroller::QMScroller(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    // The unqualified call finds the static function of this class, which hides QWidget's
    // styleSheet, and not the widget's current sheet.
    setStyleSheet(styleSheet());
}

QString QMScroller::styleSheet()
{
    // Arrow buttons shrink to nothing and page areas stay unpainted, so the track shows through.
    // The 24 px minimum keeps the knob easy to grab in long lists.
    return QStringLiteral(
        "QScrollBar { background: rgb(76,76,76); border: none; margin: 0; }"
        "QScrollBar:vertical { width: 10px; } QScrollBar:horizontal { height: 10px; }"
        "QScrollBar::handle { background: rgb(140,140,140); border-radius: 4px; margin: 2px; }"
        "QScrollBar::handle:hover { background: rgb(170,170,170); }"
        "QScrollBar::handle:vertical { min-height: 24px; } QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
}
