/*
 * Presents a catalogue as a flat list in one of two modes. Without a filter a row and its
 * catalogue index are the same number, and lookups read the catalogue live. With one, reloadData()
 * copies the admitted items and their indexes into two parallel lists, which answer the lookups
 * until the next reload. Pictures come from the item itself or from the thumbnail cache, whose
 * arrivals a timer gathers into one repaint.
 */
#include "ui/PhotoBrowserModel.h"

#include "catalogue/ExtensionTables.h"
#include "ui/Pictures.h"
#include "ui/ThumbnailCache.h"

PhotoBrowserModel::PhotoBrowserModel(Catalogue *catalogue, QObject *parent)
    : QAbstractListModel(parent)
    , m_catalogue(catalogue)
    , m_thumbnails(new ThumbnailCache(72, this))
{
    // Thumbnails arrive one by one; repaint in batches rather than once per picture.
    m_repaint.setSingleShot(true);
    m_repaint.setInterval(40);
    connect(&m_repaint, &QTimer::timeout, this, [this] {
        // An empty list has no last row, so it sends no signal. Otherwise the whole range is
        // reported, since arrivals are not traced to rows.
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
    });
    connect(m_thumbnails, &ThumbnailCache::thumbnailReady, this, [this] {
        // Starting a running timer again would put the repaint off with each arrival; left alone,
        // it fires 40 ms after the first one.
        if (!m_repaint.isActive())
            m_repaint.start();
    });
}

int PhotoBrowserModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_catalogue)
        return 0;
    return m_admits ? int(m_shown.size()) : int(m_catalogue->count());
}

IKImageItemPtr PhotoBrowserModel::itemAt(int row) const
{
    if (!m_admits)
        return m_catalogue ? m_catalogue->at(row) : nullptr;
    return row >= 0 && row < m_shown.size() ? m_shown.at(row) : nullptr;
}

int PhotoBrowserModel::catalogueIndexOf(int row) const
{
    if (!m_admits)
        return row >= 0 && row < rowCount() ? row : -1;
    return row >= 0 && row < m_indexes.size() ? m_indexes.at(row) : -1;
}

int PhotoBrowserModel::rowOfCatalogueIndex(int index) const
{
    if (!m_admits)
        return index >= 0 && index < rowCount() ? index : -1;
    return int(m_indexes.indexOf(index));
}

void PhotoBrowserModel::setFilter(std::function<bool(const IKImageItem &)> admits)
{
    m_admits = std::move(admits);
    reloadData();
}

Qt::ItemFlags PhotoBrowserModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

static QString placeholderFor(const IKImageItem &item)
{
    if (item.fileType == QLatin1String("Movie") || ExtensionTables::videoTypeOf(item.filePath) >= 0)
        return QStringLiteral("video");
    if (ExtensionTables::audioTypeOf(item.filePath) >= 0)
        return QStringLiteral("audio");
    return QStringLiteral("photo");
}

QVariant PhotoBrowserModel::data(const QModelIndex &index, int role) const
{
    const IKImageItemPtr item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->imageTitle();
    case Qt::ToolTipRole:
        return item->filePath;
    case ItemUidRole:
        return item->imageUID();
    case KindRole:
        return item->fileType;
    case PlaceholderRole:
        return placeholderFor(*item);
    case Qt::DecorationRole: {
        if (!item->fileImage.isNull())
            return QPixmap::fromImage(item->fileImage);
        // Only photos go to the thumbnail cache; for the others PlaceholderRole tells what to
        // draw.
        if (placeholderFor(*item) != QLatin1String("photo"))
            return {};
        return m_thumbnails->thumbnail(item->filePath);
    }
    default:
        return {};
    }
}

void PhotoBrowserModel::reloadData()
{
    beginResetModel();
    m_shown.clear();
    m_indexes.clear();
    if (m_admits && m_catalogue) {
        const QList<IKImageItemPtr> all = m_catalogue->snapshot();
        for (int i = 0; i < all.size(); ++i) {
            // The two lists grow together: if only items 1 and 3 are admitted, m_indexes is {1, 3}
            // and row 1 stands for catalogue index 3.
            if (all.at(i) && m_admits(*all.at(i))) {
                m_shown.append(all.at(i));
                m_indexes.append(i);
            }
        }
    }
    endResetModel();
}
