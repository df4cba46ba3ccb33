/*
 * Decides whether property values can be stored in the tags they name, and words a refusal for the
 * first one that cannot. A set is walked in key order, and each key is looked up in the tag table
 * to learn the form its tag takes. A value then passes three tests in turn: its kind, its range,
 * and a trial conversion by the converter. The order matters, because the range test converts
 * values without asking whether they convert. In the helpers a null pointer means accepted, and a
 * text completes the phrase "is not ...".
 */
#include "platform/imageio/PropertyCheck.h"

#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/TagTable.h"
#include "platform/imageio/ValueConversion.h"

#include <exiv2/exiv2.hpp>

#include <QStringList>

#include <cmath>

namespace imageio {

namespace {

using internal::ValueForm;

bool isText(const QVariant &v) { return v.metaType().id() == QMetaType::QString; }

// Goes by the stored type, not by whether the value would convert: the text "5", a bool and the
// real 5.0 all fail.
bool isInteger(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// NaN and the infinities fail here, since a rational cannot express them. Integers need no such
// test and pass directly.
bool isNumber(const QVariant &v)
{
    const int id = v.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float)
        return std::isfinite(v.toDouble());
    return isInteger(v);
}

// QVariant keeps a QStringList as a type of its own, so it has to be named beside QVariantList.
bool isList(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QVariantList || v.metaType().id() == QMetaType::QStringList;
}

// An empty list passes with any predicate. One bad item fails the whole list: {1, 2, "x"} is no
// list of integers.
template<typename Pred>
bool isListOf(const QVariant &v, Pred pred)
{
    if (!isList(v))
        return false;
    for (const QVariant &item : v.toList())
        if (!pred(item))
            return false;
    return true;
}

template<typename Pred>
bool isOneOrListOf(const QVariant &v, Pred pred)
{
    return pred(v) || isListOf(v, pred);
}

// What a value of an unnamed tag must be, from the Exiv2 type of its tag.
const char *autoProblem(const internal::ResolvedTag &tag, const QVariant &v)
{
    // Stays invalid for a key that is neither Exif nor IPTC, which then takes the default branch
    // of the switch below.
    Exiv2::TypeId type = Exiv2::invalidTypeId;
    try {
        if (tag.exiv2Key.rfind("Exif.", 0) == 0)
            type = Exiv2::ExifKey(tag.exiv2Key).defaultTypeId();
        else if (tag.exiv2Key.rfind("Iptc.", 0) == 0) {
            const Exiv2::IptcKey key(tag.exiv2Key);
            type = Exiv2::IptcDataSets::dataSetType(key.tag(), key.record());
        }
    } catch (const std::exception &) {
        return nullptr; // a key Exiv2 does not know is never written
    }
    // The type is the tag's default in Exiv2, so a list is accepted wherever a single value is;
    // the number of items is not checked.
    switch (type) {
    case Exiv2::unsignedByte: case Exiv2::unsignedShort: case Exiv2::unsignedLong: case Exiv2::signedByte:
    case Exiv2::signedShort: case Exiv2::signedLong:
        return isOneOrListOf(v, isInteger) ? nullptr : "an integer";
    case Exiv2::unsignedRational: case Exiv2::signedRational: case Exiv2::tiffFloat: case Exiv2::tiffDouble:
        return isOneOrListOf(v, isNumber) ? nullptr : "a finite number";
    case Exiv2::asciiString: case Exiv2::string: case Exiv2::date: case Exiv2::time: case Exiv2::comment:
        return isOneOrListOf(v, isText) ? nullptr : "a text";
    default:
        // Undefined bytes take data, a text or a list of byte values.
        return v.metaType().id() == QMetaType::QByteArray || isText(v) || isListOf(v, isInteger)
                   ? nullptr : "data, a text or a list of integers";
    }
}

// The expected kind of value for a tag's form, or nullptr when v has it.
const char *formProblem(const internal::ResolvedTag &tag, const QVariant &v)
{
    // A form without a case here would reach the final return and be accepted unchecked.
    switch (tag.form) {
    case ValueForm::Text: case ValueForm::Comment: case ValueForm::GpsTime: case ValueForm::IptcDate:
    case ValueForm::IptcTime:
        return isText(v) ? nullptr : "a text";
    case ValueForm::Integer:
        return isInteger(v) ? nullptr : "an integer";
    case ValueForm::IntList: case ValueForm::Digits:
        // A lone integer passes too, as a list of one.
        return isOneOrListOf(v, isInteger) ? nullptr : "a list of integers";
    case ValueForm::Real: case ValueForm::Float: case ValueForm::GpsCoord:
        return isNumber(v) ? nullptr : "a finite number";
    case ValueForm::RealList:
        return isOneOrListOf(v, isNumber) ? nullptr : "a list of finite numbers";
    case ValueForm::TextList:
        return isOneOrListOf(v, isText) ? nullptr : "a text or a list of texts";
    case ValueForm::Auto:
        return autoProblem(tag, v);
    }
    return nullptr;
}

// Values whose tag takes a few codes only; anything else would be written as a damaged code.
const char *rangeProblem(const QString &group, const QString &key, const QVariant &v)
{
    if (group != keys::GPSDictionary)
        return nullptr;
    // Compares the exact text, so "N" passes while "n" and "North" are refused.
    const auto oneOf = [&](const QStringList &codes) { return codes.contains(v.toString()); };
    if (key == QLatin1String("LatitudeRef") || key == QLatin1String("DestLatitudeRef"))
        return oneOf({QStringLiteral("N"), QStringLiteral("S")}) ? nullptr : "N or S";
    if (key == QLatin1String("LongitudeRef") || key == QLatin1String("DestLongitudeRef"))
        return oneOf({QStringLiteral("E"), QStringLiteral("W")}) ? nullptr : "E or W";
    if (key == QLatin1String("AltitudeRef"))
        return v.toLongLong() == 0 || v.toLongLong() == 1 ? nullptr : "0 or 1";
    // The bounds are inclusive and the sign is free: -33.9 and 90 pass, 90.5 does not.
    if (key == QLatin1String("Latitude") || key == QLatin1String("DestLatitude"))
        return std::fabs(v.toDouble()) <= 90.0 ? nullptr : "a latitude of at most 90 degrees";
    if (key == QLatin1String("Longitude") || key == QLatin1String("DestLongitude"))
        return std::fabs(v.toDouble()) <= 180.0 ? nullptr : "a longitude of at most 180 degrees";
    return nullptr;
}

// The writer drops a value it cannot convert to its tag's type; such a value is refused instead.
bool convertsForExif(const internal::ResolvedTag &tag, const QVariant &v)
{
    // IPTC and XMP keys have no trial conversion and count as convertible.
    if (tag.exiv2Key.rfind("Exif.", 0) != 0)
        return true;
    try {
        // The converted value is thrown away; only whether there is one matters. The tag's default
        // type is used as the target.
        return internal::toExiv2Value(v, tag.form, Exiv2::ExifKey(tag.exiv2Key).defaultTypeId()) != nullptr;
    } catch (const std::exception &) {
        return true; // a key Exiv2 does not know is never written
    }
}

bool isCheckedGroup(const QString &group)
{
    return group == keys::TIFFDictionary || group == keys::ExifDictionary || group == keys::GPSDictionary
           || group == keys::IPTCDictionary || group == keys::ExifAuxDictionary;
}

// For the key Latitude this gives: the value "Latitude" in {GPS} is not a latitude of at most 90
// degrees. All three texts go into one arg call, so a "%2" inside a key is not taken for a
// placeholder.
QString wrongValue(const QString &group, const QString &key, const char *expected)
{
    return QStringLiteral("the value \"%1\" in %2 is not %3").arg(key, group, QLatin1String(expected));
}

} // namespace

QString setValueProblem(const QString &group, const PropertySet &set)
{
    if (!isCheckedGroup(group))
        return {};
    for (auto it = set.cbegin(); it != set.cend(); ++it) {
        const QVariant &value = it.value();
        // A null marker asks for removal and carries no value to check.
        if (isNullMarker(value))
            continue;
        const auto tag = internal::tagForPlatformKey(group, it.key());
        if (!tag || tag->readOnly || tag->exiv2Key.empty())
            continue;
        // Has to come before the kind test, so that a nested dictionary gets this reason whatever
        // form its tag has.
        if (value.metaType().id() == QMetaType::QVariantMap)
            return wrongValue(group, it.key(), "a single value");
        if (const char *expected = formProblem(*tag, value))
            return wrongValue(group, it.key(), expected);
        if (const char *expected = rangeProblem(group, it.key(), value))
            return wrongValue(group, it.key(), expected);
        if (!convertsForExif(*tag, value))
            return wrongValue(group, it.key(), "in a form its tag can hold");
    }
    return {};
}

QString propertiesValueProblem(const PropertySet &properties)
{
    // Top-level entries that are not dictionaries are passed over here; the orientation is the one
    // looked at below.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.value().metaType().id() == QMetaType::QVariantMap) {
            if (QString problem = setValueProblem(it.key(), it.value().toMap()); !problem.isEmpty())
                return problem;
        }
    }
    if (properties.contains(keys::Orientation)) {
        const QVariant o = properties.value(keys::Orientation);
        // A real 6.0 is refused as well, because isInteger looks at the stored type.
        if (!isInteger(o) || o.toLongLong() < 1 || o.toLongLong() > 8)
            return QStringLiteral("the value \"%1\" is not an integer from 1 to 8").arg(keys::Orientation);
    }
    return {};
}

} // namespace imageio
