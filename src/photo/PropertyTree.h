#pragma once

#include "platform/imageio/PropertySet.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace photo {

// One row of the property tree: a key's readable name and its value, with the entries of a
// dictionary value as children.
struct PropertyNode
{
    QString key;      // the display name
    QString rawKey;   // the key text it was made from
    QVariant val;     // the value itself; "" for a dictionary
    bool hasChildren = false; // the value was a dictionary (possibly empty)
    QList<PropertyNode> children;
};

// The tree of a dictionary: keys in ascending order (by UTF-16 code units, case-sensitive) at
// every level; dictionaries become nodes with children; every other value (lists too) is one leaf.
QList<PropertyNode> propTree(const imageio::PropertySet &dictionary);

// The text a tree row shows for a leaf value: the field text, except that lists are shown in
// parentheses and data as its size and first bytes in hex (raw data is rarely text).
QString treeValueText(const QVariant &value);

} // namespace photo
