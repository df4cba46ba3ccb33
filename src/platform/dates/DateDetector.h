#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Finds dates and date-times written in free text (file names, captions, dates typed by people).
// Recognised, anywhere in the text (a number glued to more digits is no match):
//   2021-07-04, 2021:07:04, 2021/07/04, 2021.07.04     year first, one separator throughout
//     … followed by " ", "T" or "_" and a time          2021-07-04T18:30:15, 2021:07:04 18:30:15
//   20210704, 20210704183015, 20210704_183015,         compact camera form (years 1900–2099);
//     20210704-183015, 20210704T183015                  the time, when present, has six digits
//   04.07.2021                                          day first, with dots
//   07/04/2021                                          month first, with slashes
//   4 July 2021, 4th Jul. 2021, July 4, 2021, Jul 4 2021  English month names or their short forms
// A time is H:mm, H:mm:ss or H.mm.ss (24-hour, or 1–12 with "am"/"pm"), optionally with a
// fraction of a second, then optionally "Z", "UTC", "GMT" or an offset (+02:00, +0200, -07).
// A time with a zone is that instant; without one it is a wall time of the local zone (read as
// the shared date texts are). A date without a time is midnight. A match whose fields make no
// date (2021-02-30, 25:00) is no match.
namespace dates {

struct DetectedDate
{
    qsizetype start = 0;
    qsizetype length = 0;
    QDateTime date;
};

// The matches in text order; overlapping candidates give way to the one that starts first, then
// to the longer one.
QList<DetectedDate> detectDates(const QString &text);

// The date of the last match (each match replaces the one before); none when nothing matched.
std::optional<QDateTime> lastDetectedDate(const QString &text);

} // namespace dates
