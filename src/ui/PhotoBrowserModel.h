#pragma once

#include "catalogue/Catalogue.h"

#include <QAbstractListModel>
#include <QList>
#include <QTimer>

#include <functional>

class ThumbnailCache;

// The photo browser's view of a catalogue: one row per item, titled with the file name and
// identified by the item's path. With a filter it shows only the items the filter admits, as they
// stood at the last reload, and maps its rows to catalogue indexes and back.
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
    // Shows only the items this admits (the catalogue is read again at once).
    void setFilter(std::function<bool(const IKImageItem &)> admits);
    // The catalogue index of a row, and the row of a catalogue index (-1 when not shown).
    int catalogueIndexOf(int row) const;
    int rowOfCatalogueIndex(int index) const;
    // The catalogue changed: show it again from the start (selection is cleared).
    void reloadData();
    ThumbnailCache *thumbnails() const { return m_thumbnails; }

private:
    Catalogue *m_catalogue;
    std::function<bool(const IKImageItem &)> m_admits;
    QList<IKImageItemPtr> m_shown; // with a filter: the admitted items at the last reload
    QList<int> m_indexes;          // and their catalogue indexes
    ThumbnailCache *m_thumbnails;
    QTimer m_repaint;
};
