#pragma once

#include "catalogue/Catalogue.h"

#include <QAbstractListModel>
#include <QTimer>

class ThumbnailCache;

// The photo browser's view of a catalogue: one row per item, titled with the file name and
// identified by the item's path.
class PhotoBrowserModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { ItemUidRole = Qt::UserRole + 1, KindRole, PlaceholderRole };

    explicit PhotoBrowserModel(Catalogue *catalogue, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    IKImageItemPtr itemAt(int row) const;
    // The catalogue changed: show it again from the start (selection is cleared).
    void reloadData();
    ThumbnailCache *thumbnails() const { return m_thumbnails; }

private:
    Catalogue *m_catalogue;
    ThumbnailCache *m_thumbnails;
    QTimer m_repaint;
};
