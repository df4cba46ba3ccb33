/*
 * Each date edit becomes an operation, a closure that takes one photo's properties and file dates
 * and returns a plan of what to write. Typed texts are checked and converted before a closure is
 * built, so a refusal is returned before an operation exists. Some plans carry property sets for
 * the output, while the CopyOnly ones carry file dates alone. The choices set beside a closure
 * have to match it: readsProperties is true exactly for the operations that look at
 * input.properties.
 */
#include "photo/DateOperations.h"

#include "photo/ZoneOffsets.h"
#include "platform/dates/DateText.h"
#include "platform/files/FileDates.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"

#include <QFile>
#include <QFileInfo>

namespace dateops {

namespace keys = imageio::keys;

namespace {

// The EXIF set with the two dates for every image, the TIFF set with DateTime as whole-file
// properties: the output keeps every other set of the photo as it was.
rewrite::PhotoPlan exifAndTiffDates(const imageio::PropertySet &properties, const QString &original,
                                    const QString &digitized)
{
    rewrite::PhotoPlan plan;
    // The set starts as the photo's own, so its other EXIF keys travel along; the inserts then add
    // the two dates or replace those already there.
    imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
    exif.insert(keys::ExifDateTimeOriginal, original);
    exif.insert(keys::ExifDateTimeDigitized, digitized);
    imageio::PropertySet tiff = imageio::subset(properties, keys::TIFFDictionary);
    // TIFF has one date here and it takes the original one; the digitized date goes into EXIF
    // only.
    tiff.insert(keys::TIFFDateTime, original);
    plan.perImage.insert(keys::ExifDictionary, exif);
    plan.wholeFile = imageio::PropertySet{{keys::TIFFDictionary, tiff}};
    return plan;
}

// The three flags are positional and of one type, so a swapped pair compiles silently. Pass true
// for reads whenever the operation uses input.properties.
rewrite::Choices choices(bool fallback, bool reads, bool revealAfter)
{
    rewrite::Choices c;
    c.tiffFallback = fallback;
    c.readsProperties = reads;
    c.revealStorageFolderAfter = revealAfter;
    return c;
}

} // namespace

Refusal invalidDateRefusal()
{
    return {QStringLiteral("Invalid date format"),
            QStringLiteral("Input the valid date format: YYYY:MM:DD HH:MM:SS or YYYY-MM-DD HH:MM:SS")};
}

CurrentDates currentDatesOf(const QString &path)
{
    CurrentDates current;
    {
        if (auto source = imageio::ImageSource::createWithPath(path)) {
            const imageio::PropertySet exif = imageio::subset(source->propertiesAtIndex(0), keys::ExifDictionary);
            // Both keys must be there, so that the two dates shown come from one source: a photo
            // with only one of them shows its file dates instead.
            if (exif.contains(keys::ExifDateTimeOriginal) && exif.contains(keys::ExifDateTimeDigitized)) {
                current.original = exif.value(keys::ExifDateTimeOriginal).toString();
                current.digitized = exif.value(keys::ExifDateTimeDigitized).toString();
            }
        }
    }
    // Only two empty texts lead to the file dates. With an empty original and a filled digitized
    // date, the pair stays as EXIF gave it. If the file dates cannot be read, both texts stay
    // empty.
    if (current.original.isEmpty() && current.digitized.isEmpty()) {
        if (const std::optional<files::FileDates> fileDates = files::FileDates::read(path)) {
            current.original = dates::fileDateText(fileDates->creation);
            current.digitized = dates::fileDateText(fileDates->modification);
        }
    }
    current.original = dates::cutToFirstTwoParts(current.original);
    current.digitized = dates::cutToFirstTwoParts(current.digitized);
    return current;
}

PrepareResult saveAsExifDates(const QString &originalText, const QString &digitizedText)
{
    // Both fields are checked: an original date that does not parse would otherwise be written
    // into the photo as it stands.
    if (!dates::CheckDateFormatWithDateString(digitizedText) || !dates::CheckDateFormatWithDateString(originalText))
        return invalidDateRefusal();
    const QString original = dates::normalisedForStorage(originalText);
    const QString digitized = dates::normalisedForStorage(digitizedText);
    // This one date becomes both the creation and the modification date of the output; the
    // digitized text has no effect on the file dates.
    const std::optional<QDateTime> when = dates::parseDateText(originalText);
    Prepared prepared;
    prepared.choices = choices(true, true, true);
    // The texts and the date are captured by copy, because the operation runs after this function
    // has returned.
    prepared.operation = [original, digitized, when](const rewrite::PhotoInput &input) {
        rewrite::PhotoPlan plan = exifAndTiffDates(input.properties, original, digitized);
        zoneoffsets::insertOffsetsOfPosition(plan, input.properties);
        plan.created = when;
        plan.modified = when;
        return plan;
    };
    return prepared;
}

PrepareResult saveAsFileDates(const QString &originalText)
{
    // Parsing serves as the check here, since no text is stored: the date goes to the file dates
    // and EXIF stays untouched.
    const std::optional<QDateTime> when = dates::parseDateText(originalText);
    if (!when)
        return invalidDateRefusal();
    Prepared prepared;
    prepared.choices = choices(true, false, true);
    prepared.operation = [when](const rewrite::PhotoInput &) {
        rewrite::PhotoPlan plan;
        plan.kind = rewrite::PhotoPlan::Kind::CopyOnly;
        plan.created = when;
        plan.modified = when;
        return plan;
    };
    return prepared;
}

QString baseNameForComment(const QString &fileName)
{
    // Without a dot the index is -1 and the whole name is used, as for "README". A name whose only
    // dot comes first, such as ".jpg", gives an empty text.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

Prepared copyAction(Copy which)
{
    Prepared prepared;
    switch (which) {
    case Copy::ExifDateToFileDates:
        prepared.choices = choices(true, true, false);
        prepared.operation = [](const rewrite::PhotoInput &input) {
            const imageio::PropertySet exif = imageio::subset(input.properties, keys::ExifDictionary);
            // The sources are tried in the order original, digitized, file creation date. A
            // missing key reads as an empty text and so moves on to the next.
            QString text = exif.value(keys::ExifDateTimeOriginal).toString();
            if (text.isEmpty())
                text = exif.value(keys::ExifDateTimeDigitized).toString();
            if (text.isEmpty())
                text = dates::fileDateText(input.sourceCreated);
            rewrite::PhotoPlan plan;
            plan.kind = rewrite::PhotoPlan::Kind::CopyOnly;
            // The fallback above tests for empty texts only. An original date that is filled but
            // does not parse is therefore not replaced by the digitized one: the plan gets no
            // dates and the output is not revealed.
            const std::optional<QDateTime> when = dates::parseDateText(text);
            plan.created = when;
            plan.modified = when;
            plan.revealThis = when.has_value(); // only the outputs whose dates were set
            return plan;
        };
        break;
    case Copy::CreatedDateToCameraDate:
        prepared.choices = choices(true, true, false);
        prepared.operation = [](const rewrite::PhotoInput &input) {
            const QString text = dates::colonText(input.sourceCreated);
            // One text fills the original, digitized and TIFF dates alike.
            rewrite::PhotoPlan plan = exifAndTiffDates(input.properties, text, text);
            zoneoffsets::insertOffsetsOfPosition(plan, input.properties);
            // The source's own file dates are handed on, as this action changes only the metadata.
            plan.created = input.sourceCreated;
            plan.modified = input.sourceModified;
            return plan;
        };
        break;
    case Copy::CreatedDateToModifyDate:
    case Copy::ModifyDateToCreatedDate:
        prepared.choices = choices(true, false, false);
        // The two directions differ only in the date they set, so they share a closure that
        // captures which by value.
        prepared.operation = [which](const rewrite::PhotoInput &input) {
            rewrite::PhotoPlan plan;
            plan.kind = rewrite::PhotoPlan::Kind::CopyOnly;
            plan.keepExistingOutput = true;
            // Only the target date is set and the other stays empty. With a file created on 1 May
            // and modified on 3 May, CreatedDateToModifyDate plans 1 May as the modification date
            // and names no creation date.
            if (which == Copy::CreatedDateToModifyDate)
                plan.modified = input.sourceCreated;
            else
                plan.created = input.sourceModified;
            return plan;
        };
        break;
    case Copy::FileNameToComments:
        prepared.choices = choices(true, true, false);
        prepared.operation = [](const rewrite::PhotoInput &input) {
            const QString comment = baseNameForComment(input.item->fileName);
            imageio::PropertySet properties = input.properties;
            imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
            exif.insert(keys::ExifUserComment, comment);
            // The EXIF set is a copy, so it has to be put back before the plan takes the
            // properties, or the comment would be lost.
            properties.insert(keys::ExifDictionary, exif);
            rewrite::PhotoPlan plan;
            plan.perImage = properties;
            plan.wholeFile = imageio::PropertySet{{keys::TIFFDictionary, imageio::subset(properties, keys::TIFFDictionary)}};
            // The fallback holds the EXIF set alone, with the new comment in it.
            plan.fallbackPerImage = imageio::PropertySet{{keys::ExifDictionary, exif}};
            plan.created = input.sourceCreated;
            plan.modified = input.sourceModified;
            return plan;
        };
        break;
    }
    return prepared;
}

} // namespace dateops
