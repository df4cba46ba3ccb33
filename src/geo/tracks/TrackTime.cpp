/*
 * Turns a GPX time text into UTC milliseconds by its own arithmetic. parseGpxTime() moves one
 * position through the trimmed text with digits() and expect(), each step starting where the last
 * one stopped, and gives up at the first mismatch. Only fields that pass validDate() and the clock
 * ranges are combined, with daysFromCivil() supplying the day count.
 */
#include "geo/tracks/TrackTime.h"

namespace tracks {

// Years start in March here, so a leap day comes last in its year. 2024-06-01 gives era 5, yoe 24,
// doy 92 and doe 8858, hence 5 * 146097 + 8858 - 719468 = 19875. The arguments are not checked;
// validDate() does that.
qint64 daysFromCivil(int year, int month, int day)
{
    // Howard Hinnant's days_from_civil: exact for every Gregorian date.
    const qint64 y = qint64(year) - (month <= 2 ? 1 : 0);
    // Integer division cuts toward zero, so a negative y is shifted first to round down: y = -1
    // gives era -1 and yoe 399, keeping yoe within 0 to 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool validDate(int year, int month, int day)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must come before the lookup below, which uses month - 1 as an index.
    if (month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {

// Reads exactly count digits at pos; none when any is not a digit.
std::optional<int> digits(QStringView text, qsizetype &pos, int count)
{
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    pos += count;
    return value;
}

bool expect(QStringView text, qsizetype &pos, char16_t c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

std::optional<qint64> parseGpxTime(QStringView input)
{
    const QStringView text = input.trimmed();
    qsizetype pos = 0;
    const auto year = digits(text, pos, 4);
    if (!year || !expect(text, pos, u'-'))
        return std::nullopt;
    const auto month = digits(text, pos, 2);
    if (!month || !expect(text, pos, u'-'))
        return std::nullopt;
    const auto day = digits(text, pos, 2);
    if (!day || !expect(text, pos, u'T'))
        return std::nullopt;
    const auto hour = digits(text, pos, 2);
    if (!hour || !expect(text, pos, u':'))
        return std::nullopt;
    const auto minute = digits(text, pos, 2);
    if (!minute || !expect(text, pos, u':'))
        return std::nullopt;
    const auto second = digits(text, pos, 2);
    if (!second)
        return std::nullopt;
    // A leap second (:60) is refused with the rest: no logger is known to write one.
    if (!validDate(*year, *month, *day) || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    int millis = 0;
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        int scale = 100;
        qsizetype fractionDigits = 0;
        // Milliseconds are cut, not rounded: ".5" gives 500, and in ".1239" the scale has reached
        // 0 by the fourth digit, leaving 123.
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            millis += (text[pos].unicode() - u'0') * scale;
            scale /= 10;
            ++pos;
            ++fractionDigits;
        }
        if (fractionDigits == 0)
            return std::nullopt;
    }
    int offsetSeconds = 0;
    if (pos < text.size()) {
        if (text[pos] == u'Z') {
            ++pos;
        } else if (text[pos] == u'+' || text[pos] == u'-') {
            const int sign = text[pos] == u'-' ? -1 : 1;
            ++pos;
            const auto oh = digits(text, pos, 2);
            if (!oh || !expect(text, pos, u':'))
                return std::nullopt;
            const auto om = digits(text, pos, 2);
            if (!om || *oh > 14 || *om > 59)
                return std::nullopt;
            offsetSeconds = sign * (*oh * 3600 + *om * 60);
        }
    }
    if (pos != text.size())
        return std::nullopt;
    // The offset is subtracted to reach UTC: 2024-06-01T10:00:00+02:00 becomes 1717228800 seconds,
    // which is 08:00 UTC. The day count is a qint64, so the sum is done in 64 bits.
    const qint64 seconds = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second - offsetSeconds;
    return seconds * 1000 + millis;
}

} // namespace tracks
