#pragma once

#include "catalogue/Catalogue.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QTimer>

#include <chrono>
#include <memory>

class QAbstractFileIconProvider;

namespace media {

// A name longer than 17 characters shows as its first 11, "..." and its last 5.
QString shortenedName(const QString &name);

// The media table (dragtableView's model): the audio and video items of the catalogue, copied at
// the last refresh (mediaController); photos are the photo browser's. Rows are positions in that
// copy (items()), not catalogue indexes. Main thread only.
class MediaTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Size, Time, Type, Artist, Album, ColumnCount };

    explicit MediaTableModel(const Catalogue &catalogue, QObject *parent = nullptr);
    ~MediaTableModel() override;

    // The column identifiers: "Name", "Size", "Time", "Type", "Artist", "Album"; "" beyond them.
    static QString columnIdentifier(int column);
    // The colour every cell text is drawn in (44, 62, 80).

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row's item; null for a row outside the copy.
    IKImageItemPtr itemAt(int row) const;
    // The copy of the catalogue's audio and video items the rows show.
    const QList<IKImageItemPtr> &items() const { return m_items; }

    int refreshCount() const { return m_refreshes; }
    void setRefreshInterval(std::chrono::milliseconds interval) { m_timer.setInterval(int(interval.count())); }

public slots:
    // The refresh: copies the catalogue now. Items appended since the last copy become inserted
    // rows (selection and scroll position stay); any other change resets the model.
    void LoadImportedMediasonMainThread();
    // A refresh at most once per interval (100 ms by default); the last request is never lost.
    void requestRefresh();

private:
    QIcon iconFor(const IKImageItem &item) const;

    const Catalogue &m_catalogue;
    QList<IKImageItemPtr> m_items;
    QTimer m_timer;
    bool m_requested = false;
    int m_refreshes = 0;
    std::unique_ptr<QAbstractFileIconProvider> m_icons;
    mutable QHash<QString, QIcon> m_iconBySuffix;
};

} // namespace media
