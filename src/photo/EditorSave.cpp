/*
 * Builds the operation that applies the editor's fields to one photo at a time. It works on a copy
 * of the photo's properties: a set is taken out, its changed fields are overwritten and the set is
 * put back, and the plan is then cut from the result. Because of that order, the plan must be
 * filled after the edits. File dates are carried over from the source unless a changed camera date
 * supplies new ones.
 */
#include "photo/EditorSave.h"

#include "photo/GpsReferences.h"
#include "platform/dates/DateText.h"
#include "platform/imageio/PropertyKeys.h"

#include <QRegularExpression>

#include <cmath>

namespace editorsave {

namespace keys = imageio::keys;

double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const double value = match.captured(0).trimmed().toDouble(&ok);
    // A number too large for a double, such as "1e400", passes the pattern but ends up as 0, so
    // callers never receive an infinity.
    return ok && std::isfinite(value) ? value : 0;
}

rewrite::Choices choices()
{
    rewrite::Choices c;
    c.tiffFallback = true;
    c.readsProperties = true;
    c.revealStorageFolderAfter = false;
    return c;
}

namespace {

void writeGps(imageio::PropertySet &gps, const EditorFields &f)
{
    // All three numbers are read even when their fields are unchanged, because the references at
    // the end are set anew from their signs. The fields must therefore hold signed values: "-33.5"
    // is stored as 33.5, and its sign reaches only the references.
    const double latitude = leadingNumber(f.latitude.text);
    const double longitude = leadingNumber(f.longitude.text);
    const double altitude = leadingNumber(f.altitude.text);
    if (f.latitude.changed())
        gps.insert(keys::GPSLatitude, std::fabs(latitude));
    if (f.longitude.changed())
        gps.insert(keys::GPSLongitude, std::fabs(longitude));
    if (f.altitude.changed())
        gps.insert(keys::GPSAltitude, std::fabs(altitude));
    if (f.gpsDate.changed())
        gps.insert(keys::GPSDateStamp, f.gpsDate.text);
    if (f.gpsTime.changed())
        gps.insert(keys::GPSTimeStamp, f.gpsTime.text);
    photo::insertGpsReferences(gps, latitude, longitude, altitude);
}

// The sets are changed in place and the caller puts them back. A field that was cleared counts as
// changed and is written as an empty text; its key is not removed.
void writeDescriptive(imageio::PropertySet &tiff, imageio::PropertySet &exif, imageio::PropertySet &iptc,
                      const EditorFields &f)
{
    if (f.title.changed())
        iptc.insert(keys::IPTCObjectName, f.title.text);
    if (f.keywords.changed())
        iptc.insert(keys::IPTCKeywords, f.keywords.text); // the whole text as one value
    if (f.artist.changed())
        tiff.insert(keys::TIFFArtist, f.artist.text);
    if (f.description.changed())
        tiff.insert(keys::TIFFImageDescription, f.description.text);
    if (f.copyright.changed())
        tiff.insert(keys::TIFFCopyright, f.copyright.text);
    if (f.cameraMake.changed()) {
        tiff.insert(keys::TIFFMake, f.cameraMake.text);
        exif.insert(keys::ExifLensMake, f.cameraMake.text);
    }
    if (f.cameraModel.changed()) {
        tiff.insert(keys::TIFFModel, f.cameraModel.text);
        exif.insert(keys::ExifLensModel, f.cameraModel.text);
    }
    if (f.cameraDate.changed()) {
        // A date typed in the dash form is stored in the colon form EXIF requires; any other
        // text is written as typed.
        const QString text = dates::CheckDateFormatWithDateString(f.cameraDate.text)
                                 ? dates::normalisedForStorage(f.cameraDate.text)
                                 : f.cameraDate.text;
        // The editor has a single camera date, so both EXIF dates receive it.
        exif.insert(keys::ExifDateTimeOriginal, text);
        exif.insert(keys::ExifDateTimeDigitized, text);
    }
    if (f.comments.changed())
        exif.insert(keys::ExifUserComment, f.comments.text);
}

} // namespace

rewrite::Operation operation(const EditorFields &fields, const Flags &flags)
{
    // Fields and flags are captured by copy, so the operation does not depend on the editor's
    // objects and gives every photo the same edits.
    return [fields, flags](const rewrite::PhotoInput &input) {
        imageio::PropertySet properties = input.properties;
        if (flags.gpsInfoChange) {
            imageio::PropertySet gps = imageio::subset(properties, keys::GPSDictionary);
            writeGps(gps, fields);
            properties.insert(keys::GPSDictionary, gps);
        }
        // Either flag leads to the fields of both groups being looked at; changed() then decides
        // field by field what is written.
        if (flags.basicInfoChange || flags.cameraInfoChange) {
            imageio::PropertySet tiff = imageio::subset(properties, keys::TIFFDictionary);
            imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
            imageio::PropertySet iptc = imageio::subset(properties, keys::IPTCDictionary);
            writeDescriptive(tiff, exif, iptc, fields);
            properties.insert(keys::TIFFDictionary, tiff);
            properties.insert(keys::ExifDictionary, exif);
            // A photo without IPTC data gets no empty IPTC set when no IPTC field was changed.
            if (!iptc.isEmpty())
                properties.insert(keys::IPTCDictionary, iptc);
        }
        rewrite::PhotoPlan plan;
        plan.perImage = properties;
        // Both sets are taken from the edited properties, so they hold the same new values as the
        // per-image set.
        plan.wholeFile = imageio::PropertySet{{keys::TIFFDictionary, imageio::subset(properties, keys::TIFFDictionary)}};
        plan.fallbackPerImage = imageio::PropertySet{{keys::ExifDictionary, imageio::subset(properties, keys::ExifDictionary)}};
        if (flags.cameraInfoChange && fields.cameraDate.changed()) {
            // A typed "2021-05-06 07:08:09" that parses becomes both file dates, in step with the
            // EXIF dates written above.
            const std::optional<QDateTime> when = dates::parseDateText(fields.cameraDate.text);
            plan.created = when ? *when : input.sourceCreated;
            plan.modified = when ? *when : input.sourceCreated;
        } else {
            // Without a new camera date, the output keeps the file dates of its source.
            plan.created = input.sourceCreated;
            plan.modified = input.sourceModified;
        }
        return plan;
    };
}

} // namespace editorsave
