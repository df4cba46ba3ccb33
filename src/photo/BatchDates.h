#pragma once

#include "photo/DateOperations.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <variant>

// The batch date window: the dates of many photos changed at once, by the difference shown on a
// reference photo, to one date for all, or by an offset. Shifts are computed on instants and
// written back as local colon-form texts, so a shift across a daylight-saving change moves the
// shown wall time by an hour more or less.
namespace batchdates {

using Prepared = dateops::Prepared;
using Refusal = dateops::Refusal;
using PrepareResult = dateops::PrepareResult;

enum class Mode {
    Zone,      // "shift into time zone" is on
    Reference, // otherwise, when a reference photo is shown
    Set,       // otherwise, when the one-date field is not empty
    Offset,    // otherwise
};

// The six offset fields. A field's value is the integer at the start of its text; no number, or a
// value of 0 or below, counts as 0 ("-5" and "abc" add nothing).
struct OffsetFields
{
    QString years;   // yearVaulab
    QString months;  // monthVaulab
    QString days;    // dayVaulab
    QString hours;   // hourVaulab
    QString minutes; // minuVaulab
    QString seconds; // secVaulab

    bool operator==(const OffsetFields &) const = default;
};

// Fixed units, in seconds: calendar months and leap years do not count.
inline constexpr qint64 SecondsPerYear = 31536000;  // 365 days
inline constexpr qint64 SecondsPerMonth = 2592000;  // 30 days
inline constexpr qint64 SecondsPerDay = 86400;

// What the window holds between openings.
struct WindowState
{
    QString referencePhoto;  // the photo shown in dateImageview; empty when none
    QString beforeOriginal;  // beforeorignalDatelab
    QString beforeDigitized; // beforediginalDatelab
    QString afterOriginal;   // afterorignalDatelab
    QString afterDigitized;  // afterdiginalDatelab
    QString setDate;         // mutSetDatelab
    OffsetFields offset;
    bool addTime = false;    // "Add Time" is on; otherwise the offset is subtracted
    // "Shift into time zone": photos taken with the camera's clock still on clockZone's time
    // (home) are moved to the wall time of targetZone at the same instant.
    bool shiftIntoZone = false;
    QTimeZone clockZone = QTimeZone::systemTimeZone();
    QTimeZone targetZone;

    Mode mode() const;

    // ChoosePhotosAction with a file chosen: the before fields get its current dates; it becomes
    // the reference photo when it opens as an image (answered). The window shows it, and it is the
    // current photo for the other windows from then on.
    bool chooseReference(const QString &path);

    // After a completed save and after a cancel: the eleven texts are emptied, the reference
    // photo is discarded and the zone shift turned off, so the next opening starts clean. The
    // add/subtract pair and the two zones stay as they are.
    void finish();

    bool operator==(const WindowState &) const = default;
};

// The largest value of each field: its product with the unit fits a signed 32-bit integer
// (68 years, 828 months, 24855 days, 596523 hours, 35791394 minutes, 2147483647 seconds).
// The offset, added or subtracted; refused when a field is beyond its largest value.
std::variant<qint64, Refusal> offsetSeconds(const OffsetFields &fields, bool addTime);

// Reference mode: the original and digitized shifts (after − before) in seconds. Refused with the
// invalid-date alert when any of the four texts does not parse.
struct ReferenceShifts
{
    qint64 original = 0;
    qint64 digitized = 0;
};
std::variant<ReferenceShifts, Refusal> referenceShifts(const WindowState &state);

// An instant moved by seconds; none when the result falls outside the years 1 to 9999, which the
// colon form cannot hold.
std::optional<QDateTime> shifted(const QDateTime &instant, qint64 seconds);

// Zone mode, for one wall time: the same instant read on a clock set to `clock` as the wall time
// of `target` ("2024:07:01 18:00:00" Berlin summer time → "2024:07:01 12:00:00" in New York).
// None when the text is no date or the result leaves the colon form's years.
std::optional<QString> wallTimeInZone(const QString &colonText, const QTimeZone &clock, const QTimeZone &target);

// ClickMutiDateChangedSaveAction: new EXIF and TIFF dates and file dates, in the state's mode.
// Zone mode writes the target zone's offsets and gives the outputs the true instants as file
// dates; a photo's own offset, when it has one, says what its clock was on (so a second shift
// into the same zone changes nothing).
PrepareResult saveAsExifDates(const WindowState &state);
// ClickMutiCreatedDateChangedSaveAction: the photos copied unchanged, only their file dates set.
PrepareResult saveAsFileDates(const WindowState &state);

} // namespace batchdates
