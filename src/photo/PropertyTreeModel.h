#pragma once

#include "photo/PropertyTree.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace photo {

// The property tree as an item model for an outline view: column 0 the key's display name,
// column 1 the value's text (with its meaning where the standard fixes one; ValueRole keeps the
// stored value). Rows are drawn in white, the outline's own colour on its dark
// background.
class PropertyTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { KeyColumn = 0, ValueColumn = 1 };
    enum Role { RawKeyRole = Qt::UserRole + 1, ValueRole }; // the key text; the value itself

    explicit PropertyTreeModel(QObject *parent = nullptr);
    ~PropertyTreeModel() override;

    void setTree(const QList<PropertyNode> &tree);
    void clear(); // "no content": the view shows nothing
    const QList<PropertyNode> &tree() const { return m_tree; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Item;
    void build();
    Item *itemOf(const QModelIndex &index) const;

    QList<PropertyNode> m_tree;
    std::unique_ptr<Item> m_root;
};

} // namespace photo
