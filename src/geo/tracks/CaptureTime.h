#pragma once

#include <QString>
#include <QTimeZone>

#include <optional>
#include <variant>

// Turning a camera's wall-clock capture time into the instant it names.
namespace tracks {

// The zone a camera's times are read in when a photo carries no offset of its own.
struct ZoneChoice
{
    enum class Mode {
        Local, // the computer's zone, as every date text of the program is read
        Given, // one zone for every photo
        Auto,  // the zone of the place the track puts the photo at
    };
    Mode mode = Mode::Local;
    QTimeZone zone; // Given
};

// "--tz" text: "auto", "local", an IANA name ("Europe/Berlin"), "UTC"/"Z", or a fixed offset
// ("+10:00", "-0500", "UTC+10", "UTC-05:30"). The reason when it is none of these.
std::variant<ZoneChoice, QString> parseZoneChoice(const QString &text);

// The instant (UTC milliseconds) of a wall time in a zone. A wall time the zone passes twice
// (the hour clocks go back) is the first of the two; one it skips (the hour clocks jump forward)
// is read with the offset in force before the jump, as every date text of the program is.
qint64 instantOfWallTime(const QDateTime &wallTime, const QTimeZone &zone);

// "+HH:MM" / "-HH:MM" / "Z" as seconds east of UTC; none for anything else.
std::optional<int> offsetSeconds(const QString &text);

// The capture time a photo's tags give: DateTimeOriginal with OffsetTimeOriginal, else
// DateTimeDigitized with OffsetTimeDigitized.
struct CameraTime
{
    QDateTime wallTime;             // as the camera's clock showed it; invalid: the photo has none
    std::optional<int> offset;      // its offset tag, when it has a valid one
    QString offsetTag;              // which tag that was
    QString dateTag;                // DateTimeOriginal or DateTimeDigitized
    bool valid() const { return wallTime.isValid(); }
};
// Reads the texts as EXIF holds them ("2024:06:01 10:00:00", "+02:00").
CameraTime cameraTimeOf(const QString &original, const QString &originalOffset, const QString &digitized,
                        const QString &digitizedOffset);

// The instant a camera time names: its own offset when it has one, else the zone, then the
// camera clock's error added (seconds; positive when the camera was behind).
struct CaptureInstant
{
    qint64 utcMs = 0;
    int offsetSeconds = 0;  // the offset the wall time was read with
    QString offsetSource;   // the offset tag's name, or the zone's name
};
CaptureInstant captureInstant(const CameraTime &time, const QTimeZone &zone, qint64 clockOffsetSeconds);

// The clock offset from a photo of a clock: what the clock showed minus what the camera wrote,
// in seconds (both wall times of one zone).
qint64 clockOffsetFrom(const QDateTime &cameraWallTime, const QDateTime &clockShowed);
// The same from the text of what the clock showed: a date and time ("2024:06:01 10:05:00", either
// form), or a time of day alone ("10:05:00", "10:05"), taken on the day that puts it nearest the
// camera's time. None when the text is neither.
std::optional<qint64> clockOffsetFromText(const QDateTime &cameraWallTime, const QString &clockShowed);

} // namespace tracks
