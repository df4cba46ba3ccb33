/*
 * Turns the state of the date window into an operation that plans, photo by photo, which EXIF,
 * TIFF and file dates an output gets. Each save first runs check, which returns either a refusal
 * or a Checked value with the mode and its parsed dates, zones or shifts. The operation keeps its
 * own copy of that value and passes each photo to the planning code for the mode. The planners
 * move instants, not texts, and a capture date that would leave the years 1 to 9999 turns that
 * photo's plan into a skip.
 */
#include "photo/BatchDates.h"

#include "photo/ZoneOffsets.h"
#include "platform/dates/DateText.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"

#include <QFile>
#include <QRegularExpression>

#include <limits>

namespace batchdates {

namespace keys = imageio::keys;

namespace {

const QString OutOfRange = QStringLiteral("the shifted date falls outside the years 1 to 9999");

// The integer at the start of a text; 0 when there is none. Digits too many to hold saturate, so
// that they are refused as too large rather than wrapped.
qint64 leadingInteger(const QString &text)
{
    // Leading blanks and one sign are accepted and whatever follows the digits is ignored, so "
    // 12.5h" gives 12.
    static const QRegularExpression integer(QStringLiteral("^\\s*([+-]?)(\\d+)"));
    const QRegularExpressionMatch match = integer.match(text);
    if (!match.hasMatch())
        return 0;
    const bool negative = match.captured(1) == QLatin1String("-");
    bool ok = false;
    // The digits are converted without their sign, so a failure here can only mean that the number
    // is too large.
    const qint64 magnitude = match.captured(2).toLongLong(&ok);
    if (!ok)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return negative ? -magnitude : magnitude;
}

bool hasTiffSet(const imageio::PropertySet &properties)
{
    // The type is tested, not just the key: an absent value or one that is no map counts as no
    // TIFF set, and withDates then plans no whole-file properties.
    return properties.value(keys::TIFFDictionary).metaType().id() == QMetaType::QVariantMap;
}

// The EXIF set with both dates for every image; the TIFF set, when the photo has one, with its
// DateTime as whole-file properties.
rewrite::PhotoPlan withDates(const imageio::PropertySet &properties, const QString &original, const QString &digitized)
{
    rewrite::PhotoPlan plan;
    // Starts from a copy of the photo's own EXIF set, so its other entries stay in the plan and
    // only the two dates are replaced.
    imageio::PropertySet exif = imageio::subset(properties, keys::ExifDictionary);
    exif.insert(keys::ExifDateTimeOriginal, original);
    exif.insert(keys::ExifDateTimeDigitized, digitized);
    plan.perImage.insert(keys::ExifDictionary, exif);
    if (hasTiffSet(properties)) {
        imageio::PropertySet tiff = imageio::subset(properties, keys::TIFFDictionary);
        // The TIFF date follows the original date, not the digitized one. zonePlan replaces it
        // afterwards with a value of its own.
        tiff.insert(keys::TIFFDateTime, original);
        plan.wholeFile = imageio::PropertySet{{keys::TIFFDictionary, tiff}};
    }
    return plan;
}

// Reads a null marker as an empty text, so callers need only one test for a date that is not
// there.
QString exifText(const imageio::PropertySet &exif, const QString &key)
{
    const QVariant value = exif.value(key);
    return imageio::isNullMarker(value) ? QString() : value.toString();
}

rewrite::Choices choices(bool readsProperties)
{
    // Both saves share these settings. Only readsProperties differs: it is false where the plans
    // use nothing but the source's file dates.
    rewrite::Choices c;
    c.tiffFallback = true;
    c.readsProperties = readsProperties;
    c.revealPerPhoto = rewrite::Reveal::InStorageFolder;
    c.revealStorageFolderAfter = false;
    return c;
}

// The plan for a photo whose output only gets file dates.
rewrite::PhotoPlan copyWithDates(const std::optional<QDateTime> &created, const std::optional<QDateTime> &modified)
{
    rewrite::PhotoPlan plan;
    plan.kind = rewrite::PhotoPlan::Kind::CopyOnly;
    plan.created = created;
    plan.modified = modified;
    return plan;
}

// The source's creation date moved by seconds; none when the source has none. A shift beyond the
// colon form's years skips the photo (answered as false).
bool shiftedCreation(const rewrite::PhotoInput &input, qint64 seconds, std::optional<QDateTime> *out)
{
    // Cleared first, so that true with an empty out means "no creation date", while false means
    // "out of range".
    out->reset();
    if (!input.sourceCreated.isValid())
        return true;
    *out = shifted(input.sourceCreated, seconds);
    return out->has_value();
}

// Shifts the original and the digitized date each by its own amount. Unlike the offset and zone
// plans, it also fills in a date the photo lacks.
rewrite::PhotoPlan referencePlan(const rewrite::PhotoInput &input, const ReferenceShifts &shifts)
{
    const imageio::PropertySet exif = imageio::subset(input.properties, keys::ExifDictionary);
    QString original = exifText(exif, keys::ExifDateTimeOriginal);
    QString digitized = exifText(exif, keys::ExifDateTimeDigitized);
    // With both texts missing, the file's creation and modification dates stand in for them. With
    // one missing, the other is borrowed and then moved by the shift of the field it fills: a
    // digitized 10:00 borrowed as the original, with an original shift of 3600, gives an original
    // of 11:00.
    if (original.isEmpty() && digitized.isEmpty()) {
        original = dates::fileDateText(input.sourceCreated);
        digitized = dates::fileDateText(input.sourceModified);
    } else if (original.isEmpty()) {
        original = digitized;
    } else if (digitized.isEmpty()) {
        digitized = original;
    }
    // A text that gives no date stays as it was.
    const std::optional<QDateTime> originalWhen = dates::parseDateText(original);
    const std::optional<QDateTime> digitizedWhen = dates::parseDateText(digitized);
    std::optional<QDateTime> newOriginal, newDigitized;
    if (originalWhen) {
        // The assignment inside the condition is intended: it keeps the moved date and tests it at
        // once. One date out of range skips the whole photo, so the two are never moved by halves.
        if (!(newOriginal = shifted(*originalWhen, shifts.original)))
            return rewrite::PhotoPlan::skip(OutOfRange);
        original = dates::colonText(*newOriginal);
    }
    if (digitizedWhen) {
        if (!(newDigitized = shifted(*digitizedWhen, shifts.digitized)))
            return rewrite::PhotoPlan::skip(OutOfRange);
        digitized = dates::colonText(*newDigitized);
    }
    rewrite::PhotoPlan plan = withDates(input.properties, original, digitized);
    // File dates are planned only when both texts gave a date. Otherwise the plan leaves them
    // unset.
    if (newOriginal && newDigitized) {
        plan.created = newOriginal;
        plan.modified = newDigitized;
    } else {
        plan.revealThis = false;
    }
    return plan;
}

// Moves the one capture date and writes it to both EXIF dates, while the file dates come from the
// file's own creation date moved by the same offset.
rewrite::PhotoPlan offsetPlan(const rewrite::PhotoInput &input, qint64 offset)
{
    std::optional<QDateTime> fileDate;
    // Done before the EXIF dates are looked at, so a creation date that leaves the range skips the
    // photo even if its capture date would fit.
    if (!shiftedCreation(input, offset, &fileDate))
        return rewrite::PhotoPlan::skip(OutOfRange);

    const imageio::PropertySet exif = imageio::subset(input.properties, keys::ExifDictionary);
    // The capture date is the digitized one; a photo without it is taken by its original date.
    const QString digitized = exifText(exif, keys::ExifDateTimeDigitized);
    const QString original = exifText(exif, keys::ExifDateTimeOriginal);
    // The two dates can differ, and only this one is moved: digitized 10:00 and original 09:58
    // with an offset of 3600 both become 11:00.
    const QString capture = digitized.isEmpty() ? original : digitized;
    QString newDate;
    if (!capture.isEmpty()) {
        if (const std::optional<QDateTime> when = dates::parseDateText(capture)) {
            const std::optional<QDateTime> moved = shifted(*when, offset);
            if (!moved)
                return rewrite::PhotoPlan::skip(OutOfRange);
            newDate = dates::colonText(*moved);
        } else {
            // Nothing can be shifted here, so the original text is carried over as it stands. If
            // that is empty too, the photo gets the plain copy below.
            newDate = original;
        }
    }
    // No EXIF date, or none usable: the metadata stays; empty dates are never written.
    if (newDate.isEmpty())
        return copyWithDates(fileDate, fileDate);
    rewrite::PhotoPlan plan = withDates(input.properties, newDate, newDate);
    if (digitized.isEmpty()) {
        // A date the photo never had is not added.
        imageio::PropertySet changed = imageio::subset(plan.perImage, keys::ExifDictionary);
        changed.remove(keys::ExifDateTimeDigitized);
        // subset gives a separate set, so the edited one has to be put back into the plan to
        // count.
        plan.perImage.insert(keys::ExifDictionary, changed);
    }
    // Both stay empty when the source has no valid creation date.
    plan.created = fileDate;
    plan.modified = fileDate;
    return plan;
}

// The offset a photo's clock was on for one date: its own offset tag, else the zone given.
QTimeZone clockOf(const imageio::PropertySet &exif, const QString &offsetKey, const QTimeZone &fallback)
{
    const QString text = exifText(exif, offsetKey).trimmed();
    static const QRegularExpression form(QStringLiteral("^([+-])(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch m = form.match(text);
    // Anything but a sign and hh:mm, with at most 14 hours and 59 minutes, is treated like a
    // missing tag.
    if (!m.hasMatch() || m.captured(2).toInt() > 14 || m.captured(3).toInt() > 59)
        return fallback;
    // "-05:30" gives -(5 × 3600 + 30 × 60) = -19800 seconds, and "+02:00" gives 7200.
    const int seconds = (m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60) * (m.captured(1) == QLatin1String("-") ? -1 : 1);
    return QTimeZone(seconds);
}

// An instant as the colon-form wall time of a zone; none outside the colon form's years.
std::optional<QString> textInZone(const QDateTime &when, const QTimeZone &zone)
{
    const QDateTime there = when.toTimeZone(zone);
    // The year is tested after the conversion, because the change of zone can carry a date over a
    // year's end.
    if (!there.isValid() || there.date().year() < 1 || there.date().year() > 9999)
        return std::nullopt;
    return there.toString(dates::ColonFormat);
}

// The instant a colon-form text names on a clock in a zone.
std::optional<QDateTime> instantOn(const QString &text, const QTimeZone &clock)
{
    const QDateTime wall = QDateTime::fromString(text.trimmed(), dates::ColonFormat);
    if (!wall.isValid())
        return std::nullopt;
    // The parsed value is in the machine's local time. Only its date and time of day are kept and
    // placed on the given clock; otherwise the computer's zone would decide the instant.
    return QDateTime(wall.date(), wall.time(), clock);
}

// Keeps each instant and rewrites its text as the wall time of target. A missing date is borrowed
// from the other one only while the plan is built, and taken out again before the plan is
// returned.
rewrite::PhotoPlan zonePlan(const rewrite::PhotoInput &input, const QTimeZone &clockZone, const QTimeZone &target)
{
    const imageio::PropertySet exif = imageio::subset(input.properties, keys::ExifDictionary);
    const QString original = exifText(exif, keys::ExifDateTimeOriginal);
    const QString digitized = exifText(exif, keys::ExifDateTimeDigitized);
    // Each date is read on its own clock, so a photo may carry an offset tag for one date and fall
    // back to clockZone for the other.
    const QTimeZone originalClock = clockOf(exif, keys::ExifOffsetTimeOriginal, clockZone);
    const QTimeZone digitizedClock = clockOf(exif, keys::ExifOffsetTimeDigitized, clockZone);
    const std::optional<QDateTime> originalWhen = instantOn(original, originalClock);
    const std::optional<QDateTime> digitizedWhen = instantOn(digitized, digitizedClock);
    // One usable date is enough; the photo is skipped only when neither text can be read.
    if (!originalWhen && !digitizedWhen)
        return rewrite::PhotoPlan::skip(QStringLiteral("has no capture date to shift"));
    // Answers nothing only when the moved date is out of range. A text without an instant comes
    // back unchanged, so the test below does not mistake it for a failure.
    const auto inTarget = [&](const std::optional<QDateTime> &when, const QString &text) -> std::optional<QString> {
        if (!when)
            return text; // a text that is no date stays as it was
        return textInZone(*when, target);
    };
    const std::optional<QString> newOriginal = inTarget(originalWhen, original);
    const std::optional<QString> newDigitized = inTarget(digitizedWhen, digitized);
    if (!newOriginal || !newDigitized)
        return rewrite::PhotoPlan::skip(OutOfRange);
    // An empty text is replaced by the other one, so the TIFF date that withDates sets is not
    // empty when the original is missing. The borrowed EXIF entry is removed below.
    rewrite::PhotoPlan plan = withDates(input.properties, newOriginal->isEmpty() ? *newDigitized : *newOriginal,
                                        newDigitized->isEmpty() ? *newOriginal : *newDigitized);
    imageio::PropertySet changed = imageio::subset(plan.perImage, keys::ExifDictionary);
    // A date the photo never had is not added.
    if (original.isEmpty())
        changed.remove(keys::ExifDateTimeOriginal);
    if (digitized.isEmpty())
        changed.remove(keys::ExifDateTimeDigitized);
    plan.perImage.insert(keys::ExifDictionary, changed);
    if (plan.wholeFile) {
        // The TIFF date moves by its own clock reading, not to the original's.
        const imageio::PropertySet tiff = imageio::subset(input.properties, keys::TIFFDictionary);
        const QString modified = exifText(tiff, keys::TIFFDateTime);
        // The third offset tag belongs to this date. With a clock at +02:00 and a target at
        // -04:00, a TIFF date of 20:00 becomes 14:00, whatever the original date says.
        const std::optional<QDateTime> modifiedWhen = instantOn(modified, clockOf(exif, keys::ExifOffsetTime, clockZone));
        imageio::PropertySet newTiff = imageio::subset(*plan.wholeFile, keys::TIFFDictionary);
        if (modifiedWhen) {
            // If this date alone leaves the range, the photo is not skipped: the value set by
            // withDates stays.
            if (const std::optional<QString> text = inTarget(modifiedWhen, modified))
                newTiff.insert(keys::TIFFDateTime, *text);
        } else if (!modified.isEmpty()) {
            // A text that is no date goes back in, since withDates has overwritten it with the
            // original date. An empty one is not restored, so the new original date stays there.
            newTiff.insert(keys::TIFFDateTime, modified);
        }
        plan.wholeFile->insert(keys::TIFFDictionary, newTiff);
    }
    // The texts now give target's time, so their offsets have to name target as well. clockOf
    // reads those tags on a later run; with stale ones it would move the dates again.
    zoneoffsets::insertOffsets(plan, target);
    // The instants did not change: the file dates are the moments the photo was taken.
    plan.created = originalWhen ? originalWhen : digitizedWhen;
    // With only one readable date, creation and modification are the same instant.
    plan.modified = digitizedWhen ? digitizedWhen : originalWhen;
    return plan;
}

// The check both saves make before anything is written, and what they need of it.
struct Checked
{
    // Decides which fields below are filled: the zones for Zone, shifts for Reference, setValue
    // and setWhen for Set, offset for Offset. The others keep their defaults, so look at the mode
    // before using one.
    Mode mode = Mode::Offset;
    QTimeZone clockZone;
    QTimeZone targetZone;
    ReferenceShifts shifts;
    qint64 offset = 0;
    QString setValue;              // normalised for storage
    std::optional<QDateTime> setWhen;
};

// Refuses bad input once for the whole batch, so the operations can use the parsed values without
// testing them again for each photo.
std::variant<Checked, Refusal> check(const WindowState &state)
{
    Checked checked;
    checked.mode = state.mode();
    switch (checked.mode) {
    case Mode::Zone:
        // targetZone starts out invalid, so a state in which no target was chosen is refused here.
        if (!state.clockZone.isValid() || !state.targetZone.isValid())
            return Refusal{QStringLiteral("Invalid time zone"), QStringLiteral("Choose the zone the camera's clock was on and the zone to shift into.")};
        checked.clockZone = state.clockZone;
        checked.targetZone = state.targetZone;
        break;
    case Mode::Reference: {
        const auto shifts = referenceShifts(state);
        if (const auto *refusal = std::get_if<Refusal>(&shifts))
            return *refusal;
        checked.shifts = std::get<ReferenceShifts>(shifts);
        break;
    }
    case Mode::Set:
        checked.setWhen = dates::parseDateText(state.setDate);
        if (!checked.setWhen)
            return dateops::invalidDateRefusal();
        // The same typed text is kept in two forms: this one for the EXIF and TIFF entries,
        // setWhen for the file dates.
        checked.setValue = dates::normalisedForStorage(state.setDate);
        break;
    case Mode::Offset: {
        const auto offset = offsetSeconds(state.offset, state.addTime);
        if (const auto *refusal = std::get_if<Refusal>(&offset))
            return *refusal;
        checked.offset = std::get<qint64>(offset);
        break;
    }
    }
    return checked;
}

} // namespace

Mode WindowState::mode() const
{
    // The first match wins. With a reference photo and a typed date both present, the typed date
    // is not used.
    if (shiftIntoZone)
        return Mode::Zone;
    if (!referencePhoto.isEmpty())
        return Mode::Reference;
    if (!setDate.isEmpty())
        return Mode::Set;
    return Mode::Offset;
}

bool WindowState::chooseReference(const QString &path)
{
    const dateops::CurrentDates current = dateops::currentDatesOf(path);
    // Set before the image test, so the before fields take this file's dates even when it is not
    // accepted as the reference photo.
    beforeOriginal = current.original;
    beforeDigitized = current.digitized;
    const bool isImage = imageio::ImageSource::createWithPath(path) != nullptr;
    // A file that shows no image leaves the mode to the other fields, and drops an earlier choice.
    referencePhoto = isImage ? path : QString();
    return isImage;
}

void WindowState::finish()
{
    referencePhoto.clear();
    beforeOriginal.clear();
    beforeDigitized.clear();
    afterOriginal.clear();
    afterDigitized.clear();
    setDate.clear();
    offset = OffsetFields();
    shiftIntoZone = false; // it decides the mode over every field, so it never lingers
}

// Adds up the six fields in seconds and applies the sign at the end: 1 day and 2 hours give 86400
// + 7200 = 93600, or -93600 when addTime is off.
std::variant<qint64, Refusal> offsetSeconds(const OffsetFields &fields, bool addTime)
{
    struct Unit
    {
        const QString *text;
        qint64 seconds;
        const char *name;
    };
    const Unit units[] = {
        {&fields.years, SecondsPerYear, "years"}, {&fields.months, SecondsPerMonth, "months"},
        {&fields.days, SecondsPerDay, "days"},    {&fields.hours, 3600, "hours"},
        {&fields.minutes, 60, "minutes"},         {&fields.seconds, 1, "seconds"},
    };
    qint64 total = 0;
    for (const Unit &unit : units) {
        const qint64 value = leadingInteger(*unit.text);
        // Also catches a negative number too long to hold, which leadingInteger returns as the
        // smallest qint64.
        if (value <= 0)
            continue;
        // The limit is tested before multiplying, so no product can overflow: for years it is
        // 2147483647 / 31536000 = 68. Six products of that size still fit the 64-bit total.
        const qint64 largest = std::numeric_limits<qint32>::max() / unit.seconds;
        if (value > largest)
            return Refusal{QStringLiteral("Invalid time offset"),
                           QStringLiteral("The %1 field can hold at most %2.").arg(QLatin1String(unit.name)).arg(largest)};
        total += value * unit.seconds;
    }
    return addTime ? total : -total;
}

std::variant<ReferenceShifts, Refusal> referenceShifts(const WindowState &state)
{
    const std::optional<QDateTime> beforeOriginal = dates::parseDateText(state.beforeOriginal);
    const std::optional<QDateTime> beforeDigitized = dates::parseDateText(state.beforeDigitized);
    const std::optional<QDateTime> afterOriginal = dates::parseDateText(state.afterOriginal);
    const std::optional<QDateTime> afterDigitized = dates::parseDateText(state.afterDigitized);
    // A shift from a text that gives no date would move every photo by an arbitrary amount.
    if (!beforeOriginal || !beforeDigitized || !afterOriginal || !afterDigitized)
        return dateops::invalidDateRefusal();
    // From a before of 10:00 to an after of 11:30 the shift is 5400 seconds; an after that lies
    // earlier gives a negative one.
    return ReferenceShifts{beforeOriginal->secsTo(*afterOriginal), beforeDigitized->secsTo(*afterDigitized)};
}

std::optional<QDateTime> shifted(const QDateTime &instant, qint64 seconds)
{
    if (!instant.isValid())
        return std::nullopt;
    // Adds elapsed seconds and then goes to local time, so the year test below applies to the
    // local date. Near either end of the range that date can fall in another year than it does in
    // the instant's own zone.
    const QDateTime moved = instant.addSecs(seconds).toLocalTime();
    if (!moved.isValid() || moved.date().year() < 1 || moved.date().year() > 9999)
        return std::nullopt;
    return moved;
}

// Takes the clock as given. zonePlan, by contrast, lets a photo's own offset tag override the
// chosen zone, so the two can differ for a photo that carries one.
std::optional<QString> wallTimeInZone(const QString &colonText, const QTimeZone &clock, const QTimeZone &target)
{
    const std::optional<QDateTime> when = instantOn(colonText, clock);
    if (!when)
        return std::nullopt;
    return textInZone(*when, target);
}

PrepareResult saveAsExifDates(const WindowState &state)
{
    const auto checkedOr = check(state);
    if (const auto *refusal = std::get_if<Refusal>(&checkedOr))
        return *refusal;
    const Checked checked = std::get<Checked>(checkedOr);
    Prepared prepared;
    prepared.choices = choices(true);
    // Captures the checked values by copy and not the state, so the operation does not depend on
    // the window's state still being there, or unchanged, when it runs.
    prepared.operation = [checked](const rewrite::PhotoInput &input) {
        rewrite::PhotoPlan plan;
        switch (checked.mode) {
        case Mode::Reference:
            plan = referencePlan(input, checked.shifts);
            break;
        case Mode::Set:
            // Both EXIF dates, and the TIFF date if there is a TIFF set, get the same text,
            // including in photos that had no date before.
            plan = withDates(input.properties, checked.setValue, checked.setValue);
            plan.created = checked.setWhen;
            plan.modified = checked.setWhen;
            break;
        case Mode::Offset:
            plan = offsetPlan(input, checked.offset);
            break;
        case Mode::Zone:
            // Returns at once because zonePlan has already inserted the target's offsets; the step
            // after the switch is for the other modes.
            return zonePlan(input, checked.clockZone, checked.targetZone);
        }
        // Skip plans and plain copies from the planners above pass through here too, not only
        // plans with new metadata.
        zoneoffsets::insertOffsetsOfPosition(plan, input.properties);
        return plan;
    };
    return prepared;
}

PrepareResult saveAsFileDates(const WindowState &state)
{
    const auto checkedOr = check(state);
    if (const auto *refusal = std::get_if<Refusal>(&checkedOr))
        return *refusal;
    const Checked checked = std::get<Checked>(checkedOr);
    Prepared prepared;
    // The zone shift reads each photo's dates to give its copy the true instants.
    prepared.choices = choices(checked.mode == Mode::Zone);
    prepared.operation = [checked](const rewrite::PhotoInput &input) {
        if (checked.mode == Mode::Zone) {
            // The full plan is built only for its file dates and its skip reason; its metadata is
            // dropped. The local name hides the function shifted inside this block.
            const rewrite::PhotoPlan shifted = zonePlan(input, checked.clockZone, checked.targetZone);
            // A skip has to be handed on as it is, or the photo would be copied without dates and
            // its reason lost.
            if (shifted.kind == rewrite::PhotoPlan::Kind::Skip)
                return shifted;
            return copyWithDates(shifted.created, shifted.modified);
        }
        if (checked.mode == Mode::Set)
            return copyWithDates(checked.setWhen, checked.setWhen);
        // Reference mode uses only the shift of the original date here, because one date, the
        // file's creation date, is moved.
        const qint64 seconds = checked.mode == Mode::Reference ? checked.shifts.original : checked.offset;
        std::optional<QDateTime> when;
        if (!shiftedCreation(input, seconds, &when))
            return rewrite::PhotoPlan::skip(OutOfRange);
        // The moved creation date serves as the modification date too. A source without a creation
        // date is still copied, with both left empty.
        return copyWithDates(when, when);
    };
    return prepared;
}

} // namespace batchdates
