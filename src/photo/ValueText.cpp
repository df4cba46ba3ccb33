/*
 * Turns property values into field text and negates numeric ones. The stored type of the value
 * picks the branch: reals of both widths go through one template, so each is written at its own
 * precision, and lists call back into fieldText for their items. Nothing is kept between calls, so
 * they can come in any order.
 */
#include "photo/ValueText.h"

#include "platform/imageio/PropertySet.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>

#include <charconv>
#include <cmath>

namespace photo {

namespace {

template<typename Real>
QString shortestText(Real value)
{
    // NaN and the infinities have no decimal form, so they give an empty text.
    if (!std::isfinite(value))
        return {};
    // Negative zero compares equal to zero, so it is caught here before its sign can reach the
    // text.
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers leave here because to_chars picks the shorter form and would write 1000000 as
    // "1e+06". The bound also keeps the cast within the range of qint64.
    if (std::trunc(value) == value && std::fabs(value) < Real(1e15))
        return QString::number(static_cast<qint64>(value));
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return QString::number(double(value), 'g', 17);
    return QString::fromLatin1(buffer, int(end - buffer));
}

} // namespace

QString numberText(double value)
{
    return shortestText(value);
}

QString numberText(float value)
{
    return shortestText(value);
}

bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QVariant negatedNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Float:
        return QVariant::fromValue(-value.toFloat());
    case QMetaType::Double:
        return QVariant::fromValue(-value.toDouble());
    default:
        // Integers of every width come back as a qint64, so an unsigned 5 becomes -5 instead of
        // wrapping around.
        if (isNumber(value))
            return QVariant::fromValue(-value.toLongLong());
        return QVariant::fromValue(-value.toString().toDouble());
    }
}

QString fieldText(const QVariant &value)
{
    if (!value.isValid() || imageio::isNullMarker(value))
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Float:
        return numberText(value.toFloat());
    case QMetaType::Double:
        return numberText(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        const qsizetype nul = bytes.indexOf('\0');
        return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        // An item without text still takes its place: "a", null marker, "b" becomes "a, , b".
        for (const QVariant &item : value.toList())
            parts << fieldText(item);
        return parts.join(QStringLiteral(", "));
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return {};
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    default: // integers and anything else with a text of its own
        return value.toString();
    }
}

} // namespace photo
