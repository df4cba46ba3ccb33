/*
 * Presents a property tree to Qt's item views through a mirror of linked items. setTree stores the
 * tree and build makes one Item for each node; index puts the Item's address into the QModelIndex,
 * and the other methods get it back through itemOf. Items point into m_tree, so that list may
 * change only together with a rebuild inside a model reset.
 */
#include "photo/PropertyTreeModel.h"

#include "photo/ReadableValues.h"

#include <QColor>

namespace photo {

// The model's own mirror of the tree, so that every index can find its parent.
struct PropertyTreeModel::Item
{
    const PropertyNode *node = nullptr; // none for the root
    Item *parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Item>> children;
};

PropertyTreeModel::PropertyTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Item>())
{
}

PropertyTreeModel::~PropertyTreeModel() = default;

// The reset tells views to drop their indexes, whose pointers die when build replaces the items.
// m_tree is assigned first because build takes node addresses from it.
void PropertyTreeModel::setTree(const QList<PropertyNode> &tree)
{
    beginResetModel();
    m_tree = tree;
    build();
    endResetModel();
}

void PropertyTreeModel::clear()
{
    setTree({});
}

void PropertyTreeModel::build()
{
    m_root = std::make_unique<Item>();
    // The lambda receives itself as an argument in order to recurse. Each Item has its own
    // allocation, so its address survives both the move into the vector and the vector's growth;
    // parent pointers and indexes depend on that.
    const auto fill = [](auto &self, Item *parent, const QList<PropertyNode> &nodes) -> void {
        for (int i = 0; i < nodes.size(); ++i) {
            auto item = std::make_unique<Item>();
            item->node = &nodes.at(i);
            item->parent = parent;
            item->row = i;
            self(self, item.get(), nodes.at(i).children);
            parent->children.push_back(std::move(item));
        }
    };
    fill(fill, m_root.get(), m_tree);
}

PropertyTreeModel::Item *PropertyTreeModel::itemOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Item *>(index.internalPointer()) : m_root.get();
}

QModelIndex PropertyTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 has children, a rule rowCount follows too.
    if (column < 0 || column >= 2 || (parent.isValid() && parent.column() != 0))
        return {};
    const Item *parentItem = itemOf(parent);
    if (row < 0 || row >= int(parentItem->children.size()))
        return {};
    return createIndex(row, column, parentItem->children[size_t(row)].get());
}

QModelIndex PropertyTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // Top-level rows hang from m_root, which views know as the invalid index, so it is never given
    // an index of its own.
    const Item *parentItem = itemOf(child)->parent;
    if (!parentItem || parentItem == m_root.get())
        return {};
    return createIndex(parentItem->row, 0, const_cast<Item *>(parentItem));
}

int PropertyTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(itemOf(parent)->children.size());
}

int PropertyTreeModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant PropertyTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // A valid index never leads to the root, the one item without a node.
    const PropertyNode &node = *itemOf(index)->node;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        if (index.column() == KeyColumn)
            return node.key;
        // Where the standard fixes a number's meaning, the meaning stands beside the stored value.
        const Item *parent = itemOf(index)->parent;
        // The group is the raw key of the enclosing dictionary, "{Exif}" for a row directly under
        // it, and empty for a top-level row.
        const QString group = parent && parent->node ? parent->node->rawKey : QString();
        const QString readable = readableValueText(group, node.rawKey, node.val);
        return readable.isEmpty() ? treeValueText(node.val) : readable;
    }
    case Qt::ForegroundRole:
        return QColor(Qt::white);
    case RawKeyRole:
        return node.rawKey;
    case ValueRole:
        return node.val;
    default:
        return {};
    }
}

QVariant PropertyTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == KeyColumn ? QStringLiteral("Key") : QStringLiteral("Value");
}

} // namespace photo
