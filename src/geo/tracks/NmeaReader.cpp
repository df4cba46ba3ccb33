/*
 * Reads a log line by line into Fix records, then dates them and turns them into track points in a
 * second step. parseSentence checks and converts one RMC or GGA sentence, and readNmea collects
 * what it accepts in file order. Dating waits until all fixes are in, because a GGA at the start
 * of the log may need the date of an RMC that follows it. Unusable sentences are counted into
 * notes, while a failed read, too many fixes, missing dates or times that go back refuse the log.
 */
#include "geo/tracks/NmeaReader.h"

#include "geo/tracks/TrackTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace tracks {

namespace {

// NMEA sentences are at most 82 characters; some loggers write longer proprietary ones.
constexpr qint64 MaxLine = 1024;
constexpr qint64 DayMs = 86400000;

// One accepted sentence, with a time of day but not yet a full time. parseSentence drops an RMC
// without a readable date, so rmc being set means that dayNumber is too; readNmea relies on this
// when it dates the other fixes.
struct Fix
{
    bool rmc = false;
    qint64 timeOfDayMs = 0;
    std::optional<qint64> dayNumber; // RMC only: days since 1970
    double latitude = 0;
    double longitude = 0;
    double altitude = std::numeric_limits<double>::quiet_NaN();
    // Kept for the message about times that go back: lines passed over make the index in the list
    // differ from the line number.
    qint64 line = 0;
};

// The checksum is the XOR of the characters between '$' and '*', written as hex. Exactly two
// characters must follow the '*', so the line end has to be trimmed off before the call.
bool checksumMatches(const QByteArray &sentence)
{
    const qsizetype star = sentence.lastIndexOf('*');
    if (star < 0)
        return true; // the checksum is optional in NMEA 0183
    bool ok = false;
    const int given = sentence.mid(star + 1, 2).toInt(&ok, 16);
    if (!ok || star + 3 != sentence.size())
        return false;
    int sum = 0;
    for (qsizetype i = 1; i < star; ++i)
        sum ^= uchar(sentence[i]);
    return sum == given;
}

// "123519" gives (12 * 3600 + 35 * 60) * 1000 + 19000 = 45319000. Seconds may carry a fraction,
// which is rounded to the millisecond; a second of 60 is refused.
std::optional<qint64> timeOfDay(const QByteArray &field)
{
    if (field.size() < 6)
        return std::nullopt;
    bool okH = false, okM = false, okS = false;
    const int h = field.mid(0, 2).toInt(&okH);
    const int m = field.mid(2, 2).toInt(&okM);
    const double s = field.mid(4).toDouble(&okS);
    if (!okH || !okM || !okS || h > 23 || m > 59 || s < 0 || s >= 60)
        return std::nullopt;
    return (h * 3600 + m * 60) * qint64(1000) + qint64(std::llround(s * 1000.0));
}

// "ddmm.mmmm" with its hemisphere letter as signed degrees.
std::optional<double> angle(const QByteArray &field, const QByteArray &hemisphere, int degreeDigits, char negative,
                            char positive, double limit)
{
    if (field.size() < degreeDigits + 2 || hemisphere.size() != 1)
        return std::nullopt;
    if (hemisphere[0] != negative && hemisphere[0] != positive)
        return std::nullopt;
    bool okD = false, okM = false;
    // Latitudes have two degree digits and longitudes three, and the rest is minutes: "4807.038"
    // with N is 48 + 7.038 / 60 = 48.1173, and with S the same value negated.
    const int degrees = field.left(degreeDigits).toInt(&okD);
    const double minutes = field.mid(degreeDigits).toDouble(&okM);
    if (!okD || !okM || minutes < 0 || minutes >= 60)
        return std::nullopt;
    const double value = degrees + minutes / 60.0;
    if (value > limit)
        return std::nullopt;
    return hemisphere[0] == negative ? -value : value;
}

std::optional<qint64> dayOf(const QByteArray &field)
{
    if (field.size() != 6)
        return std::nullopt;
    bool okD = false, okM = false, okY = false;
    // The field is ddmmyy: "230394" is 23 March 1994, and "230324" is 23 March 2024.
    const int d = field.mid(0, 2).toInt(&okD);
    const int m = field.mid(2, 2).toInt(&okM);
    const int y = field.mid(4, 2).toInt(&okY);
    // Two-digit years: NMEA receivers exist since the 1980s.
    const int year = y < 80 ? 2000 + y : 1900 + y;
    if (!okD || !okM || !okY || !validDate(year, m, d))
        return std::nullopt;
    return daysFromCivil(year, m, d);
}

// The fix of one sentence; none for other sentences. bad: set when it is an RMC or GGA that
// cannot be used.
std::optional<Fix> parseSentence(const QByteArray &sentence, bool *bad)
{
    *bad = false;
    if (sentence.size() < 7 || sentence[0] != '$')
        return std::nullopt;
    // The two letters between '$' and the type name the talker and are ignored, so $GPRMC and
    // $GNRMC are both read.
    const QByteArray type = sentence.mid(3, 3);
    if (type != "RMC" && type != "GGA")
        return std::nullopt;
    *bad = true;
    if (!checksumMatches(sentence))
        return std::nullopt;
    const qsizetype star = sentence.lastIndexOf('*');
    const QList<QByteArray> f = sentence.left(star < 0 ? sentence.size() : star).split(',');
    Fix fix;
    std::optional<qint64> tod;
    std::optional<double> lat, lon;
    if (type == "RMC") {
        // Field 2 is the receiver's status, A for a valid fix. The size check makes sure that
        // f[9], the date, exists.
        if (f.size() < 10 || f[2] != "A")
            return std::nullopt;
        fix.rmc = true;
        tod = timeOfDay(f[1]);
        lat = angle(f[3], f[4], 2, 'S', 'N', 90);
        lon = angle(f[5], f[6], 3, 'W', 'E', 180);
        fix.dayNumber = dayOf(f[9]);
        if (!fix.dayNumber)
            return std::nullopt;
    } else {
        // Field 6 is the fix quality, where 0 means no fix; here f[9] is the altitude.
        if (f.size() < 10 || f[6].isEmpty() || f[6] == "0")
            return std::nullopt;
        tod = timeOfDay(f[1]);
        lat = angle(f[2], f[3], 2, 'S', 'N', 90);
        lon = angle(f[4], f[5], 3, 'W', 'E', 180);
        bool ok = false;
        // An unreadable or absurd altitude costs the fix only its altitude: the position is still
        // used and the sentence does not count as bad.
        const double altitude = f[9].toDouble(&ok);
        if (ok && std::isfinite(altitude) && std::fabs(altitude) < 100000.0)
            fix.altitude = altitude;
    }
    if (!tod || !lat || !lon)
        return std::nullopt;
    fix.timeOfDayMs = *tod;
    fix.latitude = *lat;
    fix.longitude = *lon;
    *bad = false;
    return fix;
}

QString utcText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}


} // namespace

files::Result<TrackRead> readNmea(QIODevice &device)
{
    std::vector<Fix> fixes;
    int badSentences = 0, longLines = 0;
    qint64 line = 0;
    while (!device.atEnd()) {
        QByteArray text = device.readLine(MaxLine);
        ++line;
        // Even a blank line comes back with its newline, so an empty result before the end of the
        // device is a failed read.
        if (text.isEmpty() && !device.atEnd())
            return files::Failure{QStringLiteral("line %1: the file cannot be read").arg(line)};
        if (!text.endsWith('\n') && !device.atEnd()) {
            // The rest of an over-long line is read and dropped a piece at a time.
            ++longLines;
            while (!device.atEnd() && !text.endsWith('\n'))
                text = device.readLine(MaxLine);
            continue;
        }
        bool bad = false;
        std::optional<Fix> fix = parseSentence(text.trimmed(), &bad);
        if (bad)
            ++badSentences;
        // Sentences of other types arrive here with no fix and bad unset, so they are dropped
        // without a note.
        if (!fix)
            continue;
        if (qsizetype(fixes.size()) >= MaxPoints)
            return files::Failure{QStringLiteral("more than %1 fixes").arg(MaxPoints)};
        fix->line = line;
        fixes.push_back(*fix);
    }
    if (fixes.empty())
        return files::Failure{QStringLiteral("not a GPS log: no RMC or GGA sentence with a fix")};

    // Each GGA takes the date of the nearest RMC before it (else after it); a time of day well
    // below that RMC's is the next day (the log passed midnight between the two).
    std::optional<qsizetype> lastRmc;
    std::vector<std::optional<qsizetype>> dateSource(fixes.size());
    for (qsizetype i = 0; i < qsizetype(fixes.size()); ++i) {
        if (fixes[size_t(i)].rmc)
            lastRmc = i;
        dateSource[size_t(i)] = lastRmc;
    }
    std::optional<qsizetype> nextRmc;
    // Only the fixes ahead of the first RMC still lack a source here, and walking backwards gives
    // them that first RMC.
    for (qsizetype i = qsizetype(fixes.size()) - 1; i >= 0; --i) {
        if (fixes[size_t(i)].rmc)
            nextRmc = i;
        if (!dateSource[size_t(i)])
            dateSource[size_t(i)] = nextRmc;
    }
    if (!lastRmc)
        return files::Failure{QStringLiteral("the log has no dates: GGA sentences need RMC sentences beside them")};

    TrackRead result;
    result.segments = 1;
    for (size_t i = 0; i < fixes.size(); ++i) {
        const Fix &fix = fixes[i];
        // Every dateSource entry is set by now, since the log holds at least one RMC. An RMC is
        // its own source, so its difference is 0 and its day stays.
        const Fix &dated = fixes[size_t(*dateSource[i])];
        qint64 day = *dated.dayNumber;
        const qint64 difference = fix.timeOfDayMs - dated.timeOfDayMs;
        // Half a day decides which side of midnight a fix is on. A GGA of 00:00:00 dated by an RMC
        // of 23:59:59 differs by -86399000 ms, below -43200000, and moves to the next day. A GGA
        // of 23:59:59 ahead of a first RMC of 00:00:01 differs by 86398000 ms and moves to the day
        // before.
        if (difference < -DayMs / 2)
            ++day;
        else if (difference > DayMs / 2)
            --day;
        TrackPoint point;
        point.timeMs = day * DayMs + fix.timeOfDayMs;
        point.latitude = fix.latitude;
        point.longitude = fix.longitude;
        point.altitude = fix.altitude;
        if (!result.points.empty()) {
            TrackPoint &last = result.points.back();
            if (point.timeMs < last.timeMs)
                return files::Failure{QStringLiteral("line %1: the times go back, from %2 to %3")
                                          .arg(fix.line)
                                          .arg(utcText(last.timeMs), utcText(point.timeMs))};
            // The times must agree to the millisecond to merge. The first sentence's position
            // stands, and an altitude it already has is not replaced.
            if (point.timeMs == last.timeMs) {
                // The RMC and GGA of one second are one fix: the GGA brings the altitude.
                if (!last.hasAltitude())
                    last.altitude = point.altitude;
                continue;
            }
        }
        result.points.push_back(point);
    }
    if (badSentences > 0)
        result.notes << QStringLiteral("%1 sentence(s) with a bad checksum, a void fix or unreadable fields passed over")
                              .arg(badSentences);
    if (longLines > 0)
        result.notes << QStringLiteral("%1 over-long line(s) passed over").arg(longLines);
    return result;
}

} // namespace tracks
