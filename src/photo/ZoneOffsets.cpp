#include "photo/ZoneOffsets.h"

#include "geo/places/TimeZones.h"
#include "photo/PhotoDisplay.h"
#include "platform/dates/DateText.h"
#include "platform/imageio/PropertyKeys.h"

namespace zoneoffsets {

namespace keys = imageio::keys;

namespace {

// The offset of a colon-form wall time in the zone; empty when the text is no date. The text is a
// time on the photo's clock, so its date and time are read as they stand: read as a local time,
// a wall time that the computer's own zone skips (its spring-forward hour) was no date, and each
// text went through the system's time-zone lock, which the threads of a batch queued on.
QString offsetOf(const QVariant &dateText, const QTimeZone &zone)
{
    if (imageio::isNullMarker(dateText))
        return {};
    const QString text = dateText.toString().trimmed();
    const qsizetype space = text.indexOf(u' ');
    if (space < 0)
        return {};
    const QString format = dates::ColonFormat;
    const qsizetype formatSpace = format.indexOf(u' ');
    const QDate date = QDate::fromString(text.left(space), format.left(formatSpace));
    const QTime time = QTime::fromString(text.sliced(space + 1), format.sliced(formatSpace + 1));
    if (!date.isValid() || !time.isValid())
        return {};
    return places::offsetText(QDateTime(date, time, Qt::UTC), zone);
}

void setOffset(imageio::PropertySet &set, const QString &dateKey, const QString &offsetKey, imageio::PropertySet &exif,
               const QTimeZone &zone)
{
    if (!set.contains(dateKey))
        return;
    const QString offset = offsetOf(set.value(dateKey), zone);
    if (!offset.isEmpty())
        exif.insert(offsetKey, offset);
}

// Offset tags came with EXIF 2.31: a set that says it is older would carry tags its version does
// not have (readers flag them), so it is raised to 2.31. Newer versions stay.
void raiseExifVersionForOffsets(imageio::PropertySet &exif)
{
    const QVariantList version = exif.value(QStringLiteral("ExifVersion")).toList();
    int number = 0;
    for (int i = 0; i < 3; ++i)
        number = number * 10 + (i < version.size() ? version.at(i).toInt() : 0);
    if (number < 231)
        exif.insert(QStringLiteral("ExifVersion"), QVariantList{2, 3, 1});
}

} // namespace

std::optional<QTimeZone> zoneOfPhoto(const imageio::PropertySet &properties)
{
    const std::optional<photo::Coordinates> position = photo::signedCoordinates(properties);
    if (!position)
        return std::nullopt;
    return places::zoneNear(position->latitude, position->longitude);
}

void insertOffsets(rewrite::PhotoPlan &plan, const QTimeZone &zone)
{
    if (!plan.perImage.contains(keys::ExifDictionary))
        return;
    imageio::PropertySet exif = imageio::subset(plan.perImage, keys::ExifDictionary);
    setOffset(exif, keys::ExifDateTimeOriginal, keys::ExifOffsetTimeOriginal, exif, zone);
    setOffset(exif, keys::ExifDateTimeDigitized, keys::ExifOffsetTimeDigitized, exif, zone);
    if (plan.wholeFile && plan.wholeFile->contains(keys::TIFFDictionary)) {
        imageio::PropertySet tiff = imageio::subset(*plan.wholeFile, keys::TIFFDictionary);
        setOffset(tiff, keys::TIFFDateTime, keys::ExifOffsetTime, exif, zone);
    }
    const bool hasOffsets = exif.contains(keys::ExifOffsetTimeOriginal) || exif.contains(keys::ExifOffsetTimeDigitized)
                            || exif.contains(keys::ExifOffsetTime);
    if (hasOffsets)
        raiseExifVersionForOffsets(exif);
    plan.perImage.insert(keys::ExifDictionary, exif);
    if (plan.fallbackPerImage && plan.fallbackPerImage->contains(keys::ExifDictionary))
        plan.fallbackPerImage->insert(keys::ExifDictionary, exif);
}

void insertOffsetsOfPosition(rewrite::PhotoPlan &plan, const imageio::PropertySet &properties)
{
    if (plan.kind != rewrite::PhotoPlan::Kind::Rewrite)
        return;
    if (const std::optional<QTimeZone> zone = zoneOfPhoto(properties))
        insertOffsets(plan, *zone);
}

} // namespace zoneoffsets
