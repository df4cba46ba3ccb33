#pragma once

#include <QList>
#include <QObject>

#include <utility>

class QGridLayout;
class QWidget;

// Facts laid out two to a row where the watched widget is wide enough, one to a row otherwise, so
// that a narrow pane does not cut them. A fact is a value with an optional caption before it.
class FactGrid : public QObject
{
    Q_OBJECT
public:
    FactGrid(QGridLayout *grid, QWidget *watched, int twoColumnWidth);

    void add(QWidget *caption, QWidget *value);
    int columns() const { return m_columns; }
    // Places the facts for the watched widget's present width (also done on each of its resizes).
    void arrange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGridLayout *m_grid;
    QWidget *m_watched;
    int m_twoColumnWidth;
    int m_columns = 0;
    QList<std::pair<QWidget *, QWidget *>> m_facts;
};
