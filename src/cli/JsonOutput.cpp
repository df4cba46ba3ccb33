/*
 * Converts property values into Qt's JSON types and prints finished documents. Lists and
 * dictionaries are converted recursively, so nested values follow the same rules as top-level
 * ones.
 */
#include "cli/JsonOutput.h"

#include "photo/ValueText.h"
#include "platform/imageio/PropertySet.h"

#include <QDateTime>
#include <QJsonDocument>

#include <cmath>

namespace cli::json {

QJsonValue fromVariant(const QVariant &value)
{
    // Tested ahead of the type switch, so that neither form of "no value" reaches the text
    // fallback.
    if (!value.isValid() || imageio::isNullMarker(value))
        return QJsonValue::Null;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool();
    // Widening 0.1f directly would print 0.10000000149011612; going through its decimal text gives
    // 0.1.
    case QMetaType::Float: {
        const float f = value.toFloat();
        if (!std::isfinite(f))
            return QJsonValue::Null;
        return photo::numberText(f).toDouble();
    }
    // JSON has no notation for infinity or NaN.
    case QMetaType::Double: {
        const double d = value.toDouble();
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    // QJsonValue holds signed 64-bit integers, hence the cast; values up to 9223372036854775807
    // are unchanged.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QJsonValue(qint64(value.toULongLong()));
    // The bytes 1, 2, 3 become "AQID".
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::QVariantList:
    // toList() also converts a QStringList, so both kinds share this loop.
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(fromVariant(item));
        return array;
    }
    case QMetaType::QVariantMap:
        return fromMap(value.toMap());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

QJsonObject fromMap(const QVariantMap &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), fromVariant(it.value()));
    return object;
}

void print(QTextStream &out, const QJsonArray &array)
{
    // toJson() returns UTF-8 bytes; decoding them leaves the output encoding to the stream.
    out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    out.flush();
}

void print(QTextStream &out, const QJsonObject &object)
{
    out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    out.flush();
}

} // namespace cli::json
