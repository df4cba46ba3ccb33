/*
 * Paints a cell in layers: the selection or hover frame, the picture, then the title. A null
 * decoration switches to the placeholder named by PlaceholderRole, drawn without shadow or border.
 * All positions derive from option.rect, while sizeHint gives every cell the same size.
 */
#include "ui/PhotoCellDelegate.h"

#include "ui/PhotoBrowserModel.h"
#include "ui/Pictures.h"

#include <QPainter>
#include <QPainterPath>

PhotoCellDelegate::PhotoCellDelegate(QSize cell, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_cell(cell)
{
}

QSize PhotoCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return m_cell; }

void PhotoCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view draws its other cells with the same painter, so changes to pen, font and hints are
    // undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF cell = QRectF(option.rect).adjusted(3, 3, -3, -3);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (selected || hovered) {
        QPainterPath frame;
        frame.addRoundedRect(cell, 6, 6);
        painter->fillPath(frame, selected ? QColor(93, 173, 226, 90) : QColor(255, 255, 255, 22));
        if (selected) {
            painter->setPen(QPen(QColor(93, 173, 226), 1.5));
            painter->drawPath(frame);
        }
    }

    const int titleHeight = 16;
    // A 100 by 100 cell is 94 by 94 after the inset, which leaves a picture area of 84 by 72 above
    // the title.
    const QRectF pictureArea = cell.adjusted(5, 4, -5, -titleHeight - 2);
    QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    const bool placeholder = picture.isNull();
    if (placeholder) {
        // Placeholders are rendered square at their final size; an 84 by 72 area gives 57.
        const int side = int(qMin(pictureArea.width(), pictureArea.height()) * 0.8);
        picture = Pictures::art(index.data(PhotoBrowserModel::PlaceholderRole).toString(), QSize(side, side));
    }
    if (!picture.isNull()) {
        // Small pictures are enlarged too: 72 by 48 becomes 84 by 56 in an 84 by 72 area.
        const QSizeF fitted = QSizeF(picture.size()).scaled(pictureArea.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), placeholder ? QSizeF(picture.size()) : fitted);
        target.moveCenter(pictureArea.center());
        if (!placeholder) {
            // Three translucent rectangles, the lowest also the widest, overlap so that the shadow
            // is darkest next to the picture.
            for (int i = 3; i >= 1; --i)
                painter->fillRect(target.translated(0, i).adjusted(-i / 2.0, 0, i / 2.0, 0), QColor(0, 0, 0, 28));
        }
        painter->drawPixmap(target, picture, QRectF(picture.rect()));
        if (!placeholder) {
            painter->setPen(QPen(QColor(255, 255, 255, 40), 1));
            painter->drawRect(target);
        }
    }

    QFont font = option.font;
    // A font sized in pixels reports -1 points; the floor of 7 covers that as well.
    font.setPointSizeF(qMax(7.0, font.pointSizeF() - 1.5));
    painter->setFont(font);
    painter->setPen(selected ? QColor(255, 255, 255) : QColor(220, 224, 226));
    const QRectF titleRect(cell.left() + 2, cell.bottom() - titleHeight, cell.width() - 4, titleHeight);
    // Cutting in the middle keeps the start of the name and its extension readable.
    const QString title = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                        int(titleRect.width()));
    painter->drawText(titleRect, Qt::AlignCenter, title);
    painter->restore();
}
