#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The date texts every date operation shares. Two layouts are read: the colon form of EXIF and
// TIFF dates and the dash form people type. Both are wall times in the local time zone.
namespace dates {

inline const QString ColonFormat = QStringLiteral("yyyy:MM:dd HH:mm:ss");
inline const QString DashFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The colon form first, then the dash form; none when the text fits neither exactly (every field
// with its full digits, seconds included, nothing before or after).
// A wall time that the local zone skips (the hour clocks jump forward) is read with the offset in
// force just before the jump, so it lands as far past the jump as it was past the last valid
// time: 02:30 on the spring-forward day in Europe/Berlin is 03:30 summer time. A wall time the
// zone passes twice (the hour clocks go back) is the first of the two, in summer time.
std::optional<QDateTime> parseDateText(const QString &text);

// True when parseDateText gives a date.
bool CheckDateFormatWithDateString(const QString &text);

// Every "-" becomes ":" (a dash-form text becomes a colon-form text; nothing else changes).
QString normalisedForStorage(const QString &text);

// An instant as text in the local time zone; invalid instants give "".
QString fileDateText(const QDateTime &instant); // dash form
QString colonText(const QDateTime &instant);    // colon form

// A text that splits at single spaces into exactly three parts is cut to its first two parts
// joined by one space ("2019-03-04 05:06:07 +0000" → "2019-03-04 05:06:07"); any other text is
// returned unchanged.
QString cutToFirstTwoParts(const QString &text);

} // namespace dates
