#include "photo/GpsEdit.h"

#include "photo/EditorSave.h"
#include "photo/GpsReferences.h"
#include "photo/ValueText.h"
#include "platform/dates/DateText.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"

#include <QFile>
#include <QTimeZone>

#include <cmath>

namespace gpsedit {

namespace keys = imageio::keys;

namespace {

// The properties of the photo at path; none when it cannot be read as an image.
std::optional<imageio::PropertySet> propertiesOfPhoto(const QString &path)
{
    const auto source = imageio::ImageSource::createWithPath(path);
    if (!source)
        return std::nullopt;
    return source->propertiesAtIndex(0);
}

// The GPS set of a photo's properties; none when it has none.
std::optional<imageio::PropertySet> gpsOf(const imageio::PropertySet &properties)
{
    if (properties.value(keys::GPSDictionary).metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return imageio::subset(properties, keys::GPSDictionary);
}

// "+HH:MM" / "-HH:MM" as seconds east of UTC.
std::optional<int> offsetSeconds(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 6 || (t[0] != QLatin1Char('+') && t[0] != QLatin1Char('-')) || t[3] != QLatin1Char(':'))
        return std::nullopt;
    bool hoursOk = false, minutesOk = false;
    const int hours = t.mid(1, 2).toInt(&hoursOk);
    const int minutes = t.mid(4, 2).toInt(&minutesOk);
    if (!hoursOk || !minutesOk || hours > 14 || minutes > 59)
        return std::nullopt;
    return (t[0] == QLatin1Char('-') ? -1 : 1) * (hours * 3600 + minutes * 60);
}

// The photo's capture time as GPS stamps hold it, in UTC: DateTimeOriginal (else
// DateTimeDigitized) in the zone its offset tag names, else in the local time zone, as every
// EXIF date is read.
std::optional<QDateTime> captureTimeUtc(const imageio::PropertySet &properties)
{
    const imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
    const std::pair<QString, QString> candidates[] = {
        {keys::ExifDateTimeOriginal, QStringLiteral("OffsetTimeOriginal")},
        {keys::ExifDateTimeDigitized, QStringLiteral("OffsetTimeDigitized")},
    };
    for (const auto &[dateKey, offsetKey] : candidates) {
        const QString text = photo::fieldText(exif.value(dateKey)).trimmed();
        if (text.isEmpty())
            continue;
        if (const auto offset = offsetSeconds(photo::fieldText(exif.value(offsetKey)))) {
            QDateTime wall = QDateTime::fromString(text, dates::ColonFormat);
            if (!wall.isValid())
                continue;
            wall.setTimeZone(QTimeZone(*offset));
            return wall.toUTC();
        }
        if (const auto local = dates::parseDateText(text))
            return local->toUTC();
    }
    return std::nullopt;
}

// Date and time fields a photo's GPS set does not fill start from its capture time.
void fillFromCaptureTime(GpsFields &fields, const imageio::PropertySet &properties)
{
    const std::optional<QDateTime> when = captureTimeUtc(properties);
    if (!when)
        return;
    fields.dateStamp = when->toString(QStringLiteral("yyyy:MM:dd"));
    fields.timeStamp = when->toString(QStringLiteral("HH:mm:ss"));
}

// A key holding the null marker counts as absent, so the window's field keeps its current text.
bool present(const imageio::PropertySet &gps, const QString &key)
{
    return gps.contains(key) && !imageio::isNullMarker(gps.value(key));
}

void fillDateAndTime(GpsFields &fields, const imageio::PropertySet &gps)
{
    if (present(gps, keys::GPSDateStamp))
        fields.dateStamp = photo::fieldText(gps.value(keys::GPSDateStamp));
    if (present(gps, keys::GPSTimeStamp))
        fields.timeStamp = photo::fieldText(gps.value(keys::GPSTimeStamp));
}

// The blank test has to come first: leadingNumber reads an empty text as 0, and the map would get
// a pin at 0, 0 for a position nobody entered.
std::optional<photo::Coordinates> openingPreview(const GpsFields &fields)
{
    if (fields.latitude.trimmed().isEmpty() || fields.longitude.trimmed().isEmpty())
        return std::nullopt;
    return previewPosition(fields);
}

// The limits themselves are allowed: 90 and -180 pass, 90.001 does not.
bool latitudeInRange(double latitude) { return latitude >= -90.0 && latitude <= 90.0; }
bool longitudeInRange(double longitude) { return longitude >= -180.0 && longitude <= 180.0; }

} // namespace

Refusal emptyValueRefusal()
{
    return {QStringLiteral("Vaule Error"), QStringLiteral("Each value cannot be empty.")};
}

Refusal noGpsDataAlert()
{
    return {QStringLiteral("No GPS Data"), QStringLiteral("The selected photo does not contain GPS information.")};
}

Refusal mapWithoutGpsAlert()
{
    return {QStringLiteral("No GPS Data"), QStringLiteral("This photo does not contain GPS information.")};
}

Opening openForEditing(const QString &path, const GpsFields &current)
{
    Opening opening;
    opening.fields = current;
    if (const auto properties = propertiesOfPhoto(path)) {
        const std::optional<imageio::PropertySet> read = gpsOf(*properties);
        if (!read) {
            opening.outcome = Opening::Outcome::NoGpsData;
            opening.alert = noGpsDataAlert();
            return opening;
        }
        const imageio::PropertySet &gps = *read;
        if (present(gps, keys::GPSDateStamp) && present(gps, keys::GPSTimeStamp))
            fillDateAndTime(opening.fields, gps);
        else
            fillFromCaptureTime(opening.fields, *properties);
        if (present(gps, keys::GPSAltitude)) {
            // Below sea level is stored as a positive altitude with reference 1; the field is
            // signed, so that saving an unchanged window keeps the photo below sea level.
            const QVariant altitude = gps.value(keys::GPSAltitude);
            opening.fields.altitude = photo::fieldText(gps.value(keys::GPSAltitudeRef).toInt() == 1
                                                           ? photo::negatedNumber(altitude)
                                                           : altitude);
        }
        if (const auto latitude = photo::signedCoordinate(gps.value(keys::GPSLatitude), gps.value(keys::GPSLatitudeRef),
                                                          QStringLiteral("N")))
            opening.fields.latitude = photo::fieldText(*latitude);
        if (const auto longitude = photo::signedCoordinate(gps.value(keys::GPSLongitude),
                                                           gps.value(keys::GPSLongitudeRef), QStringLiteral("E")))
            opening.fields.longitude = photo::fieldText(*longitude);
    }
    opening.preview = openingPreview(opening.fields);
    return opening;
}

Opening openForAdding(const QString &path, const GpsFields &current)
{
    Opening opening;
    opening.fields = current;
    if (const auto properties = propertiesOfPhoto(path)) {
        const std::optional<imageio::PropertySet> gps = gpsOf(*properties);
        if (gps && present(*gps, keys::GPSDateStamp) && present(*gps, keys::GPSTimeStamp)) {
            fillDateAndTime(opening.fields, *gps);
        } else {
            // Moving a photo needs no typed date: its capture time, in UTC, when it has one.
            opening.fields.dateStamp.clear();
            opening.fields.timeStamp.clear();
            opening.dateStampPlaceholder = QStringLiteral("YYYY:MM:DD");
            opening.timeStampPlaceholder = QStringLiteral("HH:MM:SS");
            fillFromCaptureTime(opening.fields, *properties);
        }
    }
    opening.preview = openingPreview(opening.fields);
    return opening;
}

// Called directly, this reads an empty field as 0 and returns a position for it; only
// openingPreview treats blank fields as no position.
std::optional<photo::Coordinates> previewPosition(const GpsFields &fields)
{
    photo::Coordinates position;
    position.latitude = editorsave::leadingNumber(fields.latitude);
    position.longitude = editorsave::leadingNumber(fields.longitude);
    if (!latitudeInRange(position.latitude) || !longitudeInRange(position.longitude))
        return std::nullopt;
    return position;
}

imageio::PropertySet gpsSet(const GpsFields &fields)
{
    const double latitude = editorsave::leadingNumber(fields.latitude);
    const double longitude = editorsave::leadingNumber(fields.longitude);
    const double altitude = editorsave::leadingNumber(fields.altitude);
    imageio::PropertySet gps{
        {keys::GPSLatitude, std::fabs(latitude)},
        {keys::GPSLongitude, std::fabs(longitude)},
        {keys::GPSAltitude, std::fabs(altitude)},
        {keys::GPSTimeStamp, fields.timeStamp},
        {keys::GPSDateStamp, fields.dateStamp},
    };
    photo::insertGpsReferences(gps, latitude, longitude, altitude);
    return gps;
}

std::optional<QDateTime> fileDate(const GpsFields &fields)
{
    return dates::parseDateText(fields.dateStamp + QLatin1Char(' ') + fields.timeStamp);
}

PrepareResult saveChangeGPS(const GpsFields &fields)
{
    // Emptiness is checked before range because an empty coordinate reads as 0, which would pass
    // the range tests below.
    for (const QString *text : {&fields.latitude, &fields.longitude, &fields.altitude, &fields.timeStamp, &fields.dateStamp}) {
        if (text->trimmed().isEmpty()) // blanks alone are no value either
            return emptyValueRefusal();
    }
    // An out-of-range position would be stored as a point that does not exist.
    if (!latitudeInRange(editorsave::leadingNumber(fields.latitude)))
        return Refusal{QStringLiteral("Invalid latitude"), QStringLiteral("The latitude must be between -90 and 90 degrees.")};
    if (!longitudeInRange(editorsave::leadingNumber(fields.longitude)))
        return Refusal{QStringLiteral("Invalid longitude"),
                       QStringLiteral("The longitude must be between -180 and 180 degrees.")};

    // The set and the file date are computed once and captured, so every selected photo gets
    // identical GPS data and dates.
    const imageio::PropertySet gps = gpsSet(fields);
    const std::optional<QDateTime> when = fileDate(fields);
    Prepared prepared;
    prepared.choices.tiffFallback = false;
    // The lambda uses nothing of its input, so the photo's properties need not be read for it.
    prepared.choices.readsProperties = false;
    prepared.choices.revealPerPhoto = rewrite::Reveal::InStorageFolder;
    prepared.choices.revealStorageFolderAfter = true;
    prepared.operation = [gps, when](const rewrite::PhotoInput &) {
        // The new set replaces the photo's whole GPS set: keys it does not name are dropped. Only
        // that set is overlaid, so every page of a multi-page file keeps its own other sets.
        rewrite::PhotoPlan plan;
        plan.perImage.insert(keys::GPSDictionary, gps);
        plan.created = when;
        plan.modified = when;
        // Ties revealing an output to its file dates having been set. Stamps that do not parse
        // leave both dates without a value, but the GPS set is still in the plan.
        plan.revealThis = when.has_value();
        return plan;
    };
    return prepared;
}

} // namespace gpsedit
