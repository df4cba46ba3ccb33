/*
 * Reads a recording date in up to two attempts and stores the text and the date separately, so a
 * text that cannot be parsed is still kept.
 */
#include "media/MediaDateRule.h"

#include "platform/dates/DateText.h"

#include <QStringList>

namespace media {

RecordingDate readRecordingDate(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    RecordingDate out;
    const qsizetype plus = s.indexOf(QLatin1Char('+'));
    // This path ends here even when the shortened text does not parse.
    if (plus >= 0) {
        out.shootDateStr = s.left(plus);
        out.shootDate = dates::parseDateText(*out.shootDateStr);
        return out;
    }
    out.shootDateStr = s;
    if ((out.shootDate = dates::parseDateText(s)))
        return out;

    // With every separator a dash, "2019-05-01 10:20:30-0700" splits into seven parts. The first
    // six are joined to "2019-05-01 10:20:30", where left(2) also turns "30Z" into "30".
    QString dashed = s;
    dashed.replace(QLatin1Char(' '), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    const QStringList parts = dashed.split(QLatin1Char('-'));
    if (parts.size() < 6)
        return out;
    const QString joined = QStringLiteral("%1-%2-%3 %4:%5:%6")
                               .arg(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5].left(2));
    if (const auto date = dates::parseDateText(joined)) {
        out.shootDateStr = joined;
        out.shootDate = date;
    }
    return out;
}

void applyRecordingDate(IKImageItem &item, const QString &text)
{
    const RecordingDate date = readRecordingDate(text);
    if (date.shootDateStr)
        item.shootDateStr = *date.shootDateStr;
    if (date.shootDate)
        item.shootDate = *date.shootDate;
}

} // namespace media
