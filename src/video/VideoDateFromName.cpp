/*
 * Turns a video's file name into a recording date text with colons. The name loses its extension,
 * is filtered down to digits and separators, trimmed at the ends and split at one separator; the
 * first two parts become date and time. recordingDateTextFromName then asks the date detector
 * whether the result holds a date and, if not, tries the unfiltered name.
 */
#include "video/VideoDateFromName.h"

#include "platform/dates/DateDetector.h"
#include "platform/dates/DateText.h"

#include <QStringList>

namespace video {

namespace {

// The name without its last extension; a leading dot starts no extension.
QString withoutExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits and the separators cameras put between date and time; everything else goes.
QString filtered(const QString &name)
{
    static const QString kept = QStringLiteral("0123456789_ .-");
    QString out;
    for (const QChar c : name)
        if (kept.contains(c))
            out.append(c);
    return out;
}

// At most one non-digit goes from each end.
QString trimmed(QString text)
{
    if (text.size() < 2)
        return text;
    if (!isDigit(text.front()))
        text.remove(0, 1);
    if (!text.isEmpty() && !isDigit(text.back()))
        text.chop(1);
    return text;
}

// "hh?mm?ss" pieces: the last two characters of the first two, the first two of the third.
QString timeOfPieces(const QString &p1)
{
    QStringList pieces;
    if (p1.contains(QLatin1Char('-')))
        pieces = p1.split(QLatin1Char('-'));
    else if (p1.contains(QLatin1Char('.')))
        pieces = p1.split(QLatin1Char('.'));
    else
        return {};
    // "18.30.15" gives "18:30:15". Fewer than three pieces, or one that is too short, gives an
    // empty text, which the caller turns into midnight.
    if (pieces.size() < 3 || pieces[0].size() < 2 || pieces[1].size() < 2 || pieces[2].size() < 2)
        return {};
    return QStringLiteral("%1:%2:%3").arg(pieces[0].right(2), pieces[1].right(2), pieces[2].left(2));
}

} // namespace

QString dateTextBuiltFromName(const QString &fileName)
{
    // The extension goes first, since the filter would keep the dot and the "4" of ".mp4".
    // Trimming drops the "_" left over from "VID_", which would otherwise make an empty first
    // part.
    const QString text = trimmed(filtered(withoutExtension(fileName)));
    QChar separator;
    // The order is a priority, not a position: "2021-07-04 18.30.15" splits at the space, which
    // keeps the dashes inside the date.
    for (const QChar candidate : {u'_', u' ', u'-'}) {
        if (text.contains(candidate)) {
            separator = candidate;
            break;
        }
    }
    if (separator.isNull())
        return {};
    const QStringList parts = text.split(separator);
    if (parts.size() < 2)
        return {};
    const QString &p0 = parts[0];
    const QString &p1 = parts[1];
    QString built;
    if (p0.size() == 8) {
        const QString date = QStringLiteral("%1:%2:%3").arg(p0.left(4), p0.mid(4, 2), p0.mid(6, 2));
        built = p1.size() >= 6 ? QStringLiteral("%1 %2:%3:%4").arg(date, p1.left(2), p1.mid(2, 2), p1.mid(4, 2))
                               : date + QStringLiteral(" 00:00:00");
    } else {
        const QString time = timeOfPieces(p1);
        built = p0 + QLatin1Char(' ') + (time.isEmpty() ? QStringLiteral("00:00:00") : time);
    }
    // Brings a dashed date into the colon form: "2021-07-04 18:30:15" becomes "2021:07:04
    // 18:30:15".
    return built.replace(QLatin1Char('-'), QLatin1Char(':'));
}

QString recordingDateTextFromName(const QString &fileName)
{
    const QString built = dateTextBuiltFromName(fileName);
    if (!built.isEmpty() && dates::lastDetectedDate(built))
        return built;
    // Covers names the separator rules cut too short: "2021-07-04" splits at the dash and builds
    // only "2021 00:00:00".
    if (const auto found = dates::lastDetectedDate(withoutExtension(fileName)))
        return dates::colonText(*found);
    return built;
}

} // namespace video
