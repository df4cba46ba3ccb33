#include "platform/dates/DateText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace dates {

namespace {

const QLocale &parsingLocale()
{
    static const QLocale locale(QStringLiteral("en_US"));
    return locale;
}

// Qt's parser is lenient about digit counts; the layouts are not.
std::optional<QDateTime> parseExact(const QString &text, QChar dateSeparator)
{
    static const QRegularExpression colon(QStringLiteral("^(\\d{4}):(\\d{2}):(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    static const QRegularExpression dash(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = (dateSeparator == u':' ? colon : dash).match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    // Qt's own choice in gaps and folds has changed between versions; decide here. The candidates
    // are the wall time read with the offsets in force a day before and a day after.
    const QDateTime asUtc(date, time, Qt::UTC);
    const int offsetBefore = asUtc.addDays(-1).toLocalTime().offsetFromUtc();
    const int offsetAfter = asUtc.addDays(1).toLocalTime().offsetFromUtc();
    const QDateTime first = asUtc.addSecs(-qMax(offsetBefore, offsetAfter)).toLocalTime();
    const QDateTime second = asUtc.addSecs(-qMin(offsetBefore, offsetAfter)).toLocalTime();
    for (const QDateTime &candidate : {first, second}) {
        if (candidate.isValid() && candidate.date() == date && candidate.time() == time)
            return candidate;
    }
    // No instant shows this wall time: it lies in a gap.
    const QDateTime shifted = asUtc.addSecs(-offsetBefore).toLocalTime();
    if (!shifted.isValid())
        return std::nullopt;
    return shifted;
}

QString formatted(const QDateTime &instant, const QString &format)
{
    if (!instant.isValid())
        return {};
    return parsingLocale().toString(instant.toLocalTime(), format);
}

} // namespace

std::optional<QDateTime> parseDateText(const QString &text)
{
    if (auto colon = parseExact(text, u':'))
        return colon;
    return parseExact(text, u'-');
}

bool CheckDateFormatWithDateString(const QString &text)
{
    return parseDateText(text).has_value();
}

QString normalisedForStorage(const QString &text)
{
    QString out = text;
    out.replace(u'-', u':');
    return out;
}

QString fileDateText(const QDateTime &instant)
{
    return formatted(instant, DashFormat);
}

QString colonText(const QDateTime &instant)
{
    return formatted(instant, ColonFormat);
}

QString cutToFirstTwoParts(const QString &text)
{
    const QStringList parts = text.split(u' ');
    if (parts.size() != 3)
        return text;
    return parts.at(0) + u' ' + parts.at(1);
}

} // namespace dates
