/*
 * Moves caption and value pairs between one and two columns as the watched widget's width crosses
 * a threshold. Both add() and the resize filter end in arrange(), which does nothing while the
 * column count stays the same.
 */
#include "ui/FactGrid.h"

#include <QEvent>
#include <QGridLayout>
#include <QWidget>

FactGrid::FactGrid(QGridLayout *grid, QWidget *watched, int twoColumnWidth)
    : QObject(watched)
    , m_grid(grid)
    , m_watched(watched)
    , m_twoColumnWidth(twoColumnWidth)
{
    watched->installEventFilter(this);
}

void FactGrid::add(QWidget *caption, QWidget *value)
{
    m_facts.append(std::make_pair(caption, value));
    // 0 never equals the 1 or 2 that arrange() computes, so its early return cannot apply.
    m_columns = 0; // placed anew
    arrange();
}

void FactGrid::arrange()
{
    const int columns = m_watched->width() >= m_twoColumnWidth ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (const auto &[caption, value] : m_facts) {
        if (caption)
            m_grid->removeWidget(caption);
        m_grid->removeWidget(value);
    }
    // The first fact decides for all whether captions get a grid column. With captions and two
    // columns, the fourth fact (n = 3) goes to row 1, caption in 2, value in 3.
    const bool captions = !m_facts.isEmpty() && m_facts.constFirst().first;
    const int span = captions ? 2 : 1;
    // Clears all columns either layout may have used; otherwise the second value column would keep
    // its stretch after narrowing.
    for (int column = 0; column < 2 * span; ++column)
        m_grid->setColumnStretch(column, 0);
    int n = 0;
    for (const auto &[caption, value] : m_facts) {
        const int row = n / columns, column = (n % columns) * span;
        if (caption)
            m_grid->addWidget(caption, row, column, Qt::AlignRight);
        m_grid->addWidget(value, row, column + span - 1);
        ++n;
    }
    for (int column = 0; column < columns; ++column)
        m_grid->setColumnStretch(column * span + span - 1, 1);
}

bool FactGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Resize)
        arrange();
    return QObject::eventFilter(watched, event);
}
