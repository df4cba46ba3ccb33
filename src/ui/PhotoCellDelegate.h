#pragma once

#include <QStyledItemDelegate>

// Draws a browser cell: the thumbnail (or a placeholder by kind while it loads) with a soft shadow,
// and the file name as the title below it.
class PhotoCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PhotoCellDelegate(QSize cell, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QSize m_cell;
};
