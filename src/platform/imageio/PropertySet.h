#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// A property set is a tree of values keyed by the platform's key texts ("{Exif}", "Latitude", …):
//   dictionary  QVariantMap        list     QVariantList
//   text        QString            integer  qint64 (or int)
//   real        double, or float where the platform delivers 32-bit floats (GPS values)
//   boolean     bool               data     QByteArray
//   null marker PropertyNull: in an overlay it removes the entry or sub-set it names.
// QVariantMap keeps its keys sorted, which is also the order the property tree shows them in.
namespace imageio {

using PropertySet = QVariantMap;

struct PropertyNull
{
    bool operator==(const PropertyNull &) const { return true; }
};

} // namespace imageio

Q_DECLARE_METATYPE(imageio::PropertyNull)

namespace imageio {

inline QVariant nullMarker() { return QVariant::fromValue(PropertyNull{}); }
inline bool isNullMarker(const QVariant &value) { return value.metaType() == QMetaType::fromType<PropertyNull>(); }

// The sub-set under key as a dictionary (empty when missing or not a dictionary).
inline PropertySet subset(const PropertySet &set, const QString &key) { return set.value(key).toMap(); }

} // namespace imageio
