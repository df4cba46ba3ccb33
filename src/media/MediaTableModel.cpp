/*
 * Shows the catalogue's audio and video items as a flat table, working from a copy so that row
 * numbers hold still while imports append to the catalogue. requestRefresh() and the single-shot
 * timer decide when LoadImportedMediasonMainThread() takes a new copy, and m_requested carries a
 * request made during the interval over to the timeout. Each load compares the new copy with the
 * shown one and then inserts rows at the end, resets the model, or leaves the view alone. data()
 * reads its items through itemAt(), which answers null outside the copy.
 */
#include "media/MediaTableModel.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>

namespace media {

QString shortenedName(const QString &name)
{
    // 17 characters stay whole; the 18 of "abcdefghijklmnopqr" become "abcdefghijk...nopqr".
    if (name.size() <= 17)
        return name;
    // Both parts go in through one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    return QStringLiteral("%1...%2").arg(name.left(11), name.right(5));
}

MediaTableModel::MediaTableModel(const Catalogue &catalogue, QObject *parent)
    : QAbstractTableModel(parent), m_catalogue(catalogue), m_icons(std::make_unique<QAbstractFileIconProvider>())
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(100);
    // A waiting request is served here and the timer starts again, so the next one waits too. With
    // none waiting the timer stays stopped, and the next requestRefresh() loads at once.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_requested) {
            LoadImportedMediasonMainThread();
            m_timer.start();
        }
    });
}

MediaTableModel::~MediaTableModel() = default;

QString MediaTableModel::columnIdentifier(int column)
{
    // The order must match the Column enum, which indexes this array.
    static const char *const ids[] = {"Name", "Size", "Time", "Type", "Artist", "Album"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(ids[column]) : QString();
}

int MediaTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(m_items.size());
}

int MediaTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

IKImageItemPtr MediaTableModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr;
}

QIcon MediaTableModel::iconFor(const IKImageItem &item) const
{
    // The icon depends on the file's type only; one MIME lookup per extension keeps painting cheap.
    const QString suffix = QFileInfo(item.fileName).suffix().toLower();
    // The first file seen with a suffix supplies the icon for later ones.
    auto it = m_iconBySuffix.find(suffix);
    if (it == m_iconBySuffix.end())
        it = m_iconBySuffix.insert(suffix, m_icons->icon(QFileInfo(item.filePath)));
    return *it;
}

QVariant MediaTableModel::data(const QModelIndex &index, int role) const
{
    const IKImageItemPtr item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const bool tip = role == Qt::ToolTipRole;
        switch (index.column()) {
        case Name:
            // An empty name keeps the cell template's own text.
            if (item->fileName.isEmpty())
                return {};
            return tip ? item->fileName : shortenedName(item->fileName);
        case Size: return item->fileSize;
        case Time: return item->fileduratStr;
        case Type: return item->fileType;
        case Artist: return item->fileArist;
        case Album: return item->fileAblumName;
        default: return {};
        }
    }
    case Qt::DecorationRole:
        return index.column() == Name ? QVariant(iconFor(*item)) : QVariant();
    default:
        return {};
    }
}

QVariant MediaTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnIdentifier(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void MediaTableModel::LoadImportedMediasonMainThread()
{
    // Cleared by direct calls too, so a timeout after one does not load again.
    m_requested = false;
    ++m_refreshes;
    QList<IKImageItemPtr> copy;
    for (const IKImageItemPtr &item : m_catalogue.snapshot())
        if (item && isAudioOrVideoItem(*item))
            copy.append(item);
    // The old rows must be an unchanged prefix of the new copy, compared by pointer: [a, b] to [a,
    // b, c] inserts row 2, while [a, b] to [a, c] resets.
    const qsizetype old = m_items.size();
    bool appendedOnly = copy.size() >= old;
    for (qsizetype i = 0; appendedOnly && i < old; ++i)
        appendedOnly = copy.at(i) == m_items.at(i);
    if (appendedOnly) {
        if (copy.size() == old)
            return;
        // The row range is inclusive and must be announced before m_items changes.
        beginInsertRows({}, int(old), int(copy.size() - 1));
        m_items = std::move(copy);
        endInsertRows();
        return;
    }
    beginResetModel();
    m_items = std::move(copy);
    endResetModel();
}

void MediaTableModel::requestRefresh()
{
    // Set before the timer check, so a request during the interval is kept: requests at 0, 30 and
    // 60 ms load at 0 and at 100.
    m_requested = true;
    if (!m_timer.isActive()) {
        // Leading edge now, then at most one more per interval.
        LoadImportedMediasonMainThread();
        m_timer.start();
    }
}

} // namespace media
