/*
 * Finds dates, with or without a time, in free text and returns them with their positions. Each
 * pattern is run over the whole text, dateOf() turns a match into a local date and time or rejects
 * it, and detectDates() then settles overlaps between the patterns. All patterns use the same
 * group names, so dateOf() need not know which one matched.
 */
#include "platform/dates/DateDetector.h"

#include "platform/dates/DateText.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace dates {

namespace {

// The back reference wants the same separator before the seconds as before the minutes, so
// "10.30:15" yields only 10.30. Fractions of a second are matched but not captured. The letter
// check after am or pm keeps "10:30 ambient" from counting as a morning time.
const QString Time = QStringLiteral(
    R"((?<h>\d{1,2})(?<tsep>[:.])(?<mi>\d{2})(?:\k<tsep>(?<s>\d{2})(?:[.,]\d{1,9})?)?)"
    R"((?:\s?(?<ap>[ap])\.?m\.?(?![a-z]))?)"
    R"((?:\s?(?<tz>Z|UTC|GMT|[+-]\d{2}(?::?\d{2})?))?)");

// The closing check rejects longer words such as "market" or "mayor".
const QString Month = QStringLiteral(
    "(?<mon>jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?"
    "|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)(?![a-z])");

const QList<QRegularExpression> &patterns()
{
    static const QList<QRegularExpression> list = [] {
        const QString ordinal = QStringLiteral("(?:st|nd|rd|th)?");
        // The digit checks at both ends keep a pattern from matching inside a longer number. In
        // the compact form, "20240506_101530" gives date and time and "20240506_1015" only the
        // date, while "202405061015" does not match at all, because digits follow the date without
        // making a full time.
        const QStringList sources{
            // Year first with one separator throughout, then optionally a time.
            QStringLiteral(R"((?<!\d)(?<y>\d{4})(?<sep>[-:/.])(?<mo>\d{1,2})\k<sep>(?<d>\d{1,2})(?:(?:[T_]|\s+))") + Time
                + QStringLiteral(R"()?(?!\d))"),
            // Compact camera form.
            QStringLiteral(R"((?<!\d)(?<y>(?:19|20)\d{2})(?<mo>\d{2})(?<d>\d{2})(?:[T_ -]?(?<h>\d{2})(?<mi>\d{2})(?<s>\d{2}))?(?!\d))"),
            // Day first with dots; month first with slashes.
            QStringLiteral(R"((?<![\d.])(?<d>\d{1,2})\.(?<mo>\d{1,2})\.(?<y>\d{4})(?:,?\s+)") + Time + QStringLiteral(R"()?(?!\d))"),
            QStringLiteral(R"((?<![\d/])(?<mo>\d{1,2})/(?<d>\d{1,2})/(?<y>\d{4})(?:,?\s+)") + Time + QStringLiteral(R"()?(?!\d))"),
            // Month names.
            QStringLiteral(R"((?<![\w])(?<d>\d{1,2}))") + ordinal + QStringLiteral(R"(\.?\s+)") + Month
                + QStringLiteral(R"(\.?,?\s+(?<y>\d{4})(?:,?\s+(?:at\s+)?)") + Time + QStringLiteral(R"()?(?!\d))"),
            QStringLiteral(R"((?<![a-z]))") + Month + QStringLiteral(R"(\.?\s+(?<d>\d{1,2}))") + ordinal
                + QStringLiteral(R"(,?\s+(?<y>\d{4})(?:,?\s+(?:at\s+)?)") + Time + QStringLiteral(R"()?(?!\d))"),
        };
        QList<QRegularExpression> out;
        for (const QString &source : sources)
            out.append(QRegularExpression(source, QRegularExpression::CaseInsensitiveOption));
        return out;
    }();
    return list;
}

int monthOfName(const QString &name)
{
    static const QStringList starts{"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    // Three letters identify each month, so "Sept" gives 9. An unknown name gives -1 + 1 = 0,
    // which QDate refuses.
    return int(starts.indexOf(name.left(3).toLower())) + 1;
}

// The offset of a zone text in seconds east of UTC; Z, UTC and GMT are 0.
int offsetSeconds(const QString &zone)
{
    if (!zone.startsWith(QLatin1Char('+')) && !zone.startsWith(QLatin1Char('-')))
        return 0;
    QString digits = zone.mid(1);
    digits.remove(QLatin1Char(':'));
    // "+05:30" becomes 5 * 3600 + 30 * 60 = 19800, and "-08", which has no minutes, -28800.
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
    const int seconds = hours * 3600 + minutes * 60;
    return zone.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

std::optional<QDateTime> dateOf(const QRegularExpressionMatch &m)
{
    // A group that is absent or did not take part gives an empty text. Missing time parts thus
    // become 0, and a date without a time means midnight.
    const int month = m.captured(u"mon").isEmpty() ? m.captured(u"mo").toInt() : monthOfName(m.captured(u"mon"));
    const QDate date(m.captured(u"y").toInt(), month, m.captured(u"d").toInt());
    if (!date.isValid())
        return std::nullopt;
    int hour = m.captured(u"h").toInt();
    if (const QString ap = m.captured(u"ap").toLower(); !ap.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 first: 12 am is hour 0, 12 pm is 12 and 3 pm is 15.
        hour = hour % 12 + (ap == QLatin1String("p") ? 12 : 0);
    }
    const QTime time(hour, m.captured(u"mi").toInt(), m.captured(u"s").toInt());
    if (!time.isValid())
        return std::nullopt;
    const QString zone = m.captured(u"tz");
    // Without a zone the fields go through parseDateText() in one fixed form; with one, the moment
    // is converted to local time.
    if (zone.isEmpty())
        return parseDateText(date.toString(QStringLiteral("yyyy:MM:dd ")) + time.toString(QStringLiteral("HH:mm:ss")));
    const int offset = offsetSeconds(zone);
    if (qAbs(offset) > 14 * 3600)
        return std::nullopt;
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

} // namespace

QList<DetectedDate> detectDates(const QString &text)
{
    QList<DetectedDate> candidates;
    for (const QRegularExpression &re : patterns()) {
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (const auto date = dateOf(m))
                candidates.append({m.capturedStart(), m.capturedLength(), *date});
        }
    }
    // Earlier matches come first and, at the same start, longer ones, so a match that includes the
    // time beats one with the date alone.
    std::stable_sort(candidates.begin(), candidates.end(), [](const DetectedDate &a, const DetectedDate &b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    QList<DetectedDate> out;
    qsizetype end = 0;
    for (const DetectedDate &c : candidates) {
        // In "10 May 2024-05-06" the first match covers positions 0 to 10; the year-first match
        // starts at 7, inside it, and is dropped.
        if (c.start < end)
            continue;
        out.append(c);
        end = c.start + c.length;
    }
    return out;
}

std::optional<QDateTime> lastDetectedDate(const QString &text)
{
    const QList<DetectedDate> found = detectDates(text);
    if (found.isEmpty())
        return std::nullopt;
    // The last by position in the text, not the latest in time.
    return found.last().date;
}

} // namespace dates
