#pragma once

#include "catalogue/Catalogue.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>

// The camera browser's view of the camera items: one cell per record, titled with its name and
// drawn from its thumbnail. Items that arrive while the user selects are appended as rows, so a
// long listing never clears the selection; a thumbnail that arrives later redraws its cell.
class CameraBrowserModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit CameraBrowserModel(Catalogue *items, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    IKImageItemPtr itemAt(int row) const { return m_shown.value(row); }
    // Shows the records again: appended ones as new rows, anything else as a new list.
    void reloadData();
    // The record's picture changed.
    void refresh(const IKImageItemPtr &item);
    // One size for every cell (the view lays out thousands of uniform cells from the first one's
    // size, so a longer name further on would be cut to the first name's width).
    void setCellSize(QSize size) { m_cellSize = size; }

private:
    void renumber();

    Catalogue *m_items;
    QHash<const IKImageItem *, qsizetype> m_rows; // row of each shown record
    QList<IKImageItemPtr> m_shown;
    mutable QHash<const IKImageItem *, QPixmap> m_pixmaps;
    QSize m_cellSize;
};
