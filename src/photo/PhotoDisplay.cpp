#include "photo/PhotoDisplay.h"

#include "catalogue/SizeText.h"
#include "photo/ValueText.h"
#include "platform/imageio/PropertyKeys.h"


namespace photo {

namespace k = imageio::keys;

QList<std::pair<QString, QString>> DisplayFields::entries() const
{
    return {
        {QStringLiteral("photoNamelab"), photoNamelab},
        {QStringLiteral("photoCreateDatelab"), photoCreateDatelab},
        {QStringLiteral("photoFileSizelab"), photoFileSizelab},
        {QStringLiteral("photoImageSizelab"), photoImageSizelab},
        {QStringLiteral("photoDPIlab"), photoDPIlab},
        {QStringLiteral("photoModDatelab"), photoModDatelab},
        {QStringLiteral("titlelab"), titlelab},
        {QStringLiteral("artistlab"), artistlab},
        {QStringLiteral("imageDescrilab"), imageDescrilab},
        {QStringLiteral("copyrightlab"), copyrightlab},
        {QStringLiteral("commentslab"), commentslab},
        {QStringLiteral("keywordslab"), keywordslab},
        {QStringLiteral("cameraMakelab"), cameraMakelab},
        {QStringLiteral("cameraModelab"), cameraModelab},
        {QStringLiteral("cameraDatelab"), cameraDatelab},
        {QStringLiteral("gpsDatelab"), gpsDatelab},
        {QStringLiteral("gpsTimelab"), gpsTimelab},
        {QStringLiteral("gpsAitlab"), gpsAitlab},
        {QStringLiteral("gpsLatilab"), gpsLatilab},
        {QStringLiteral("gpsLongtlab"), gpsLongtlab},
    };
}

const QStringList &DisplayFields::widgetNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (const auto &entry : DisplayFields().entries())
            out << entry.first;
        return out;
    }();
    return names;
}

QString DisplayFields::text(const QString &widgetName) const
{
    for (const auto &entry : entries()) {
        if (entry.first == widgetName)
            return entry.second;
    }
    return {};
}

std::optional<QVariant> signedCoordinate(const QVariant &value, const QVariant &reference, const QString &positiveRef)
{
    if (!value.isValid() || imageio::isNullMarker(value))
        return std::nullopt;
    if (reference.toString() == positiveRef)
        return value;
    return negatedNumber(value);
}

std::optional<Coordinates> signedCoordinates(const imageio::PropertySet &properties)
{
    if (properties.value(k::GPSDictionary).metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const imageio::PropertySet gps = imageio::subset(properties, k::GPSDictionary);
    // A GPS set without both coordinates (an empty GPS IFD) places the photo nowhere, not at 0, 0.
    if (!gps.contains(k::GPSLatitude) || !gps.contains(k::GPSLongitude))
        return std::nullopt;
    // + 0.0 turns the -0 of a negated zero into 0.
    const auto number = [](const std::optional<QVariant> &v) { return v ? v->toDouble() + 0.0 : 0.0; };
    Coordinates c;
    c.latitude = number(signedCoordinate(gps.value(k::GPSLatitude), gps.value(k::GPSLatitudeRef), QStringLiteral("N")));
    c.longitude = number(signedCoordinate(gps.value(k::GPSLongitude), gps.value(k::GPSLongitudeRef), QStringLiteral("E")));
    return c;
}

QString creationDateText(const QDateTime &creation)
{
    if (!creation.isValid())
        return {};
    return creation.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

DisplayFields displayFields(const imageio::PropertySet &properties, const QString &fileName, const FileFacts &facts)
{
    const imageio::PropertySet tiff = imageio::subset(properties, k::TIFFDictionary);
    const imageio::PropertySet exif = imageio::subset(properties, k::ExifDictionary);
    const imageio::PropertySet gps = imageio::subset(properties, k::GPSDictionary);
    const imageio::PropertySet iptc = imageio::subset(properties, k::IPTCDictionary);

    DisplayFields f;
    f.photoNamelab = fileName;
    f.photoCreateDatelab = creationDateText(facts.creationDate);
    if (facts.size > 0)
        f.photoFileSizelab = QStringLiteral("%1 (%2 bytes)").arg(sizeText(uint64_t(facts.size))).arg(facts.size);
    const QString width = fieldText(properties.value(k::PixelWidth));
    const QString height = fieldText(properties.value(k::PixelHeight));
    if (!width.isEmpty() && !height.isEmpty())
        f.photoImageSizelab = width + QStringLiteral(" x ") + height;

    f.artistlab = fieldText(tiff.value(k::TIFFArtist));
    f.imageDescrilab = fieldText(tiff.value(k::TIFFImageDescription));
    f.copyrightlab = fieldText(tiff.value(k::TIFFCopyright));
    f.cameraMakelab = fieldText(tiff.value(k::TIFFMake));
    f.cameraModelab = fieldText(tiff.value(k::TIFFModel));

    f.commentslab = fieldText(exif.value(k::ExifUserComment));
    f.cameraDatelab = fieldText(exif.value(k::ExifDateTimeDigitized));
    // Phones that write no TIFF make still name their lens maker; then make and model both come
    // from the lens, so that a TIFF model never pairs with a lens make.
    if (f.cameraMakelab.isEmpty()) {
        f.cameraMakelab = fieldText(exif.value(k::ExifLensMake));
        f.cameraModelab = fieldText(exif.value(k::ExifLensModel));
    }
    // "Camera" names the model; a photo that only names its maker is shown by that.
    f.photoDPIlab = f.cameraModelab.isEmpty() ? f.cameraMakelab : f.cameraModelab;
    f.photoModDatelab = f.cameraDatelab;
    // The capture time is only a moment with its UTC offset: shown with it when the photo has one
    // (the editable camera date field keeps the bare text it writes back).
    QString offset = fieldText(exif.value(k::ExifOffsetTimeDigitized)).trimmed();
    if (offset.isEmpty() && exif.value(k::ExifDateTimeOriginal) == exif.value(k::ExifDateTimeDigitized))
        offset = fieldText(exif.value(k::ExifOffsetTimeOriginal)).trimmed();
    if (!f.photoModDatelab.isEmpty() && !offset.isEmpty())
        f.photoModDatelab += QLatin1Char(' ') + offset;

    f.gpsDatelab = fieldText(gps.value(k::GPSDateStamp));
    f.gpsTimelab = fieldText(gps.value(k::GPSTimeStamp));
    // Below sea level is a positive altitude with reference 1: shown signed, as the GPS window
    // shows it, so that saving the editor unchanged keeps the photo below sea level.
    const QVariant altitude = gps.value(k::GPSAltitude);
    f.gpsAitlab = fieldText(gps.value(k::GPSAltitudeRef).toInt() == 1 && altitude.isValid() ? negatedNumber(altitude)
                                                                                          : altitude);
    // A position needs both coordinates: one alone (or an empty GPS IFD) places the photo nowhere.
    if (gps.contains(k::GPSLatitude) && gps.contains(k::GPSLongitude)) {
        if (const auto lat = signedCoordinate(gps.value(k::GPSLatitude), gps.value(k::GPSLatitudeRef), QStringLiteral("N")))
            f.gpsLatilab = fieldText(*lat);
        if (const auto lon = signedCoordinate(gps.value(k::GPSLongitude), gps.value(k::GPSLongitudeRef), QStringLiteral("E")))
            f.gpsLongtlab = fieldText(*lon);
    }

    f.titlelab = fieldText(iptc.value(k::IPTCObjectName));
    f.keywordslab = fieldText(iptc.value(k::IPTCKeywords));
    return f;
}

} // namespace photo
