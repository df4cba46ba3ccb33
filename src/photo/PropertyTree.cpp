/*
 * Turns a nested property set into sorted rows, descending into dictionaries, and gives leaf
 * values their text separately, so that nodes keep the original values.
 */
#include "photo/PropertyTree.h"

#include "photo/PropertyNames.h"
#include "photo/ValueText.h"

#include <QStringList>

#include <algorithm>

namespace photo {

QList<PropertyNode> propTree(const imageio::PropertySet &dictionary)
{
    QStringList keys = dictionary.keys();
    std::sort(keys.begin(), keys.end()); // QVariantMap is ordered already; the order is ours to keep
    QList<PropertyNode> nodes;
    nodes.reserve(keys.size());
    for (const QString &key : keys) {
        const QVariant value = dictionary.value(key);
        PropertyNode node;
        node.key = propertyDisplayName(key);
        node.rawKey = key;
        // Tests the stored type, so only a real map becomes a branch; an empty one still sets
        // hasChildren, which tells it apart from a leaf with empty text.
        if (value.metaType().id() == QMetaType::QVariantMap) {
            node.val = QString();
            node.hasChildren = true;
            node.children = propTree(value.toMap());
        } else {
            node.val = value;
        }
        nodes.append(std::move(node));
    }
    return nodes;
}

QString treeValueText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QStringLiteral("(") + fieldText(value) + QStringLiteral(")");
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // Caps the hex part at 47 characters, 16 pairs and 15 spaces. A 20-byte value shows its
        // size, 16 pairs and the ellipsis; an empty one gives "<0 bytes>".
        constexpr int shown = 16;
        QString text = QStringLiteral("<%1 bytes").arg(bytes.size());
        if (!bytes.isEmpty())
            text += QStringLiteral(": ") + QString::fromLatin1(bytes.left(shown).toHex(' '))
                    + (bytes.size() > shown ? QStringLiteral(" …") : QString());
        return text + QStringLiteral(">");
    }
    default:
        return fieldText(value);
    }
}

} // namespace photo
