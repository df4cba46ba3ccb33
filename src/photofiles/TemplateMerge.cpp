/*
 * Checks a flat template dictionary and merges its values into copies of a photo's EXIF, TIFF,
 * IPTC and GPS sets. Small key lists, shared by the check and the merge, say which EXIF, TIFF and
 * GPS text keys take part, so a key added to one of them is both checked and merged. The check
 * belongs before the merge: the merge inserts values without looking at their type and reports no
 * errors. Coordinates are split on the way, with the magnitude going into the GPS set and the sign
 * into the reference letters.
 */
#include "photofiles/TemplateMerge.h"

#include "photo/EditorSave.h"
#include "photo/GpsReferences.h"
#include "platform/imageio/PropertyKeys.h"

#include <QStringList>

#include <cmath>

namespace templatemerge {

namespace keys = imageio::keys;

namespace {

const QStringList &exifKeys()
{
    static const QStringList list{keys::ExifLensMake, keys::ExifLensModel, keys::ExifDateTimeDigitized,
                                  keys::ExifUserComment};
    return list;
}

const QStringList &tiffKeys()
{
    static const QStringList list{keys::TIFFArtist, keys::TIFFImageDescription, keys::TIFFCopyright, keys::TIFFMake,
                                  keys::TIFFModel};
    return list;
}

const QStringList &gpsTextKeys()
{
    static const QStringList list{keys::GPSDateStamp, keys::GPSTimeStamp};
    return list;
}

const QStringList &numberKeys()
{
    static const QStringList list{keys::GPSAltitude, keys::GPSLatitude, keys::GPSLongitude};
    return list;
}

// A key can exist and still hold nothing: an invalid variant, a null one or the property layer's
// null marker. All three count as missing, so such an entry neither fails the check nor overwrites
// the photo's value.
bool present(const QVariantMap &templ, const QString &key)
{
    const auto it = templ.constFind(key);
    return it != templ.cend() && it->isValid() && !it->isNull() && !imageio::isNullMarker(*it);
}

bool isText(const QVariant &v) { return v.metaType().id() == QMetaType::QString; }

// Booleans are left out on purpose of the type list: QVariant would convert true to 1, and a flag
// would pass as a coordinate.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A list of variants qualifies only if each item is a text; an empty list qualifies too.
bool isTextList(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QStringList)
        return true;
    if (v.metaType().id() != QMetaType::QVariantList)
        return false;
    for (const QVariant &item : v.toList()) {
        if (!isText(item))
            return false;
    }
    return true;
}

// A template number, read as a decimal number when it is stored as text; 0 when missing.
double numberOf(const QVariantMap &templ, const QString &key)
{
    if (!present(templ, key))
        return 0;
    const QVariant v = templ.value(key);
    const double x = isNumber(v) ? v.toDouble() : editorsave::leadingNumber(v.toString());
    // A value that is not finite becomes 0 here, so the callers can compare and negate without
    // meeting NaN.
    return std::isfinite(x) ? x : 0;
}

void setWhenPresent(imageio::PropertySet &set, const QVariantMap &templ, const QStringList &names, bool skipEmpty)
{
    for (const QString &key : names) {
        if (!present(templ, key))
            continue;
        const QVariant v = templ.value(key);
        // The emptiness test goes through toString, which gives an empty text for a variant list.
        // It is therefore used for the EXIF texts only; with it, a keyword list in the IPTC set
        // would be dropped.
        if (skipEmpty && v.toString().isEmpty())
            continue;
        set.insert(key, v);
    }
}

} // namespace

// Stops at the first unusable value and names its key. Missing keys are fine, so an empty template
// passes.
QString checkTemplate(const QVariantMap &templ)
{
    const auto wrong = [](const QString &key, const char *what) {
        return QStringLiteral("the template value \"%1\" is not %2").arg(key, QLatin1String(what));
    };
    for (const QStringList *group : {&exifKeys(), &tiffKeys(), &gpsTextKeys()}) {
        for (const QString &key : *group) {
            if (present(templ, key) && !isText(templ.value(key)))
                return wrong(key, "a text");
        }
    }
    if (present(templ, keys::IPTCObjectName) && !isText(templ.value(keys::IPTCObjectName)))
        return wrong(keys::IPTCObjectName, "a text");
    // Keywords may be one text or a list of texts; the merge stores either form as it came.
    if (present(templ, keys::IPTCKeywords) && !isText(templ.value(keys::IPTCKeywords))
        && !isTextList(templ.value(keys::IPTCKeywords)))
        return wrong(keys::IPTCKeywords, "a text");
    for (const QString &key : numberKeys()) {
        if (!present(templ, key))
            continue;
        const QVariant v = templ.value(key);
        if (!isNumber(v) && !isText(v))
            return wrong(key, "a number");
        // NaN or infinity would silently become 0 in the merge.
        if (isNumber(v) && !std::isfinite(v.toDouble()))
            return wrong(key, "a finite number");
    }
    // The range test comes after the type loop because numberOf reads text as well as numbers: -90
    // passes, 90.5 is refused, and a missing latitude counts as 0 and passes.
    if (std::fabs(numberOf(templ, keys::GPSLatitude)) > 90.0)
        return wrong(keys::GPSLatitude, "a latitude of at most 90 degrees");
    if (std::fabs(numberOf(templ, keys::GPSLongitude)) > 180.0)
        return wrong(keys::GPSLongitude, "a longitude of at most 180 degrees");
    return {};
}

imageio::PropertySet mergedSets(const imageio::PropertySet &photo, const QVariantMap &templ)
{
    imageio::PropertySet out;

    // A photo with an EXIF set keeps its values where the template's are empty; a new set takes
    // them as they are.
    const bool hasExif = photo.value(keys::ExifDictionary).metaType().id() == QMetaType::QVariantMap;
    imageio::PropertySet exif = imageio::subset(photo, keys::ExifDictionary);
    setWhenPresent(exif, templ, exifKeys(), hasExif);
    out.insert(keys::ExifDictionary, exif);

    imageio::PropertySet tiff = imageio::subset(photo, keys::TIFFDictionary);
    setWhenPresent(tiff, templ, tiffKeys(), false);
    out.insert(keys::TIFFDictionary, tiff);

    imageio::PropertySet iptc = imageio::subset(photo, keys::IPTCDictionary);
    setWhenPresent(iptc, templ, {keys::IPTCKeywords, keys::IPTCObjectName}, false);
    out.insert(keys::IPTCDictionary, iptc);

    imageio::PropertySet gps = imageio::subset(photo, keys::GPSDictionary);
    setWhenPresent(gps, templ, gpsTextKeys(), false);
    // The sign is the source of truth; the letters stored in the template are not read.
    const double altitude = numberOf(templ, keys::GPSAltitude);
    // The signed numbers are kept in locals because the set receives magnitudes. A latitude of
    // -33.5 is stored as 33.5, and the minus survives only in the local until the references are
    // made.
    const double latitude = numberOf(templ, keys::GPSLatitude);
    const double longitude = numberOf(templ, keys::GPSLongitude);
    if (present(templ, keys::GPSAltitude))
        gps.insert(keys::GPSAltitude, std::fabs(altitude));
    if (present(templ, keys::GPSLatitude))
        gps.insert(keys::GPSLatitude, std::fabs(latitude));
    if (present(templ, keys::GPSLongitude))
        gps.insert(keys::GPSLongitude, std::fabs(longitude));
    // This must receive the signed values: the magnitudes just stored no longer tell north from
    // south or east from west.
    photo::insertGpsReferences(gps, latitude, longitude, altitude);
    out.insert(keys::GPSDictionary, gps);
    return out;
}

} // namespace templatemerge
