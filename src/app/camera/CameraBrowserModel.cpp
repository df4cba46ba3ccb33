/*
 * Mirrors the app's list of camera items as list rows. reloadData() compares a fresh snapshot with
 * the rows on show and signals removals and additions, or a reset when the order differs;
 * refresh() redraws one row. m_rows and m_pixmaps are keyed by record address, so both have to
 * follow m_shown whenever it changes.
 */
#include "app/camera/CameraBrowserModel.h"

#include "devices/CameraItem.h"

#include <QSet>

CameraBrowserModel::CameraBrowserModel(Catalogue *items, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(items)
{
}

int CameraBrowserModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant CameraBrowserModel::data(const QModelIndex &index, int role) const
{
    const IKImageItemPtr item = m_shown.value(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->imageTitle();
    case Qt::ToolTipRole:
        // Where on the device: two cards' IMG_0001.JPG told apart. The device's names are shown
        // as text, never read as markup.
        if (item->cameraItem)
            return QStringLiteral("<p style='white-space:pre'>%1</p>")
                .arg((QString::fromUtf8(item->cameraItem->file.folder) + QLatin1Char('/') + item->cameraItem->plainName)
                         .toHtmlEscaped());
        return item->imageTitle();
    case Qt::SizeHintRole:
        return m_cellSize.isValid() ? QVariant(m_cellSize) : QVariant();
    case Qt::DecorationRole: {
        auto it = m_pixmaps.find(item.get());
        // Scaled at the first drawing and kept: a 160 x 120 picture is stored as 72 x 54.
        if (it == m_pixmaps.end())
            it = m_pixmaps.insert(item.get(), QPixmap::fromImage(item->fileImage.scaled(72, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return *it;
    }
    default:
        return {};
    }
}

void CameraBrowserModel::reloadData()
{
    const QList<IKImageItemPtr> now = m_items->snapshot();
    // Records that went (deleted, their device gone) leave as rows, the rest keep their selection.
    QSet<const IKImageItem *> kept;
    for (const IKImageItemPtr &item : now)
        kept.insert(item.get());
    bool removed = false;
    // From the end, so a removal does not shift the rows still to be looked at.
    for (qsizetype row = m_shown.size() - 1; row >= 0; --row) {
        if (kept.contains(m_shown.at(row).get()))
            continue;
        beginRemoveRows({}, int(row), int(row));
        // A later record could get the same address and would then be drawn with this picture.
        m_pixmaps.remove(m_shown.at(row).get());
        m_shown.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        renumber();
    // With A, B, C shown and A, C, D now, B has left above, A, C starts the new list and D goes in
    // as row 2.
    const bool appended = now.size() >= m_shown.size() && std::equal(m_shown.begin(), m_shown.end(), now.begin());
    if (appended) {
        if (now.size() > m_shown.size()) {
            beginInsertRows({}, int(m_shown.size()), int(now.size() - 1));
            for (qsizetype row = m_shown.size(); row < now.size(); ++row)
                m_rows.insert(now.at(row).get(), row);
            m_shown = now;
            endInsertRows();
        }
        return;
    }
    beginResetModel();
    m_shown = now;
    m_pixmaps.clear();
    renumber();
    endResetModel();
}

void CameraBrowserModel::refresh(const IKImageItemPtr &item)
{
    // A record that reloadData() has not taken in yet has no row; it is drawn with its current
    // picture once it has one.
    const qsizetype row = m_rows.value(item.get(), -1);
    if (row < 0)
        return;
    m_pixmaps.remove(item.get());
    emit dataChanged(index(int(row)), index(int(row)), {Qt::DecorationRole});
}

void CameraBrowserModel::renumber()
{
    m_rows.clear();
    for (qsizetype row = 0; row < m_shown.size(); ++row)
        m_rows.insert(m_shown.at(row).get(), row);
}
