/*
 * Splits a position text at its plus and minus signs and copies the parts found into an item.
 * readIso6709 keeps each sign apart from its magnitude, so the numbers it gives are not negative;
 * applyLocation then writes only the parts that are present.
 */
#include "media/LocationRule.h"

namespace media {

double leadingNumber(QStringView text)
{
    qsizetype end = 0;
    bool dot = false;
    while (end < text.size()) {
        const QChar c = text[end];
        // isDigit also accepts digits of other scripts, so the range check limits the number to
        // ASCII. A second dot ends it: "1.2.3" gives 1.2.
        if (c.isDigit() && c.unicode() < 128) {
            ++end;
        } else if (c == QLatin1Char('.') && !dot) {
            dot = true;
            ++end;
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}

Iso6709Position readIso6709(const QString &text)
{
    Iso6709Position pos;
    int signs = 0;
    qsizetype previous = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('+') && c != QLatin1Char('-'))
            continue;
        // A number is complete when the next sign is met. In +37.3349-122.0090+010.000/ the sign
        // at index 8 closes 37.3349 and the one at 17 closes 122.0090.
        const QStringView between = QStringView(text).mid(previous + 1, i - previous - 1);
        ++signs;
        if (signs == 1) {
            pos.latitudeFormat = c;
        } else if (signs == 2) {
            pos.latitude = leadingNumber(between);
            pos.longtitudeFormat = c;
        } else {
            pos.longitude = leadingNumber(between);
            pos.AtitudeFormat = c;
            pos.altitude = leadingNumber(QStringView(text).mid(i + 1));
            // Signs after the third are ignored.
            break;
        }
        previous = i;
    }
    // A position without an altitude (+48.8566+002.3522/) still has its longitude after the
    // second sign.
    if (signs == 2)
        pos.longitude = leadingNumber(QStringView(text).mid(previous + 1));
    return pos;
}

void applyLocation(IKImageItem &item, const QString &text)
{
    if (text.isEmpty())
        return;
    const Iso6709Position pos = readIso6709(text);
    if (!pos.latitudeFormat.isEmpty())
        item.latitudeFormat = pos.latitudeFormat;
    // Tests presence, not value, so a latitude of 0 is stored too.
    if (pos.latitude)
        item.filelatitude = *pos.latitude;
    if (!pos.longtitudeFormat.isEmpty())
        item.longtitudeFormat = pos.longtitudeFormat;
    if (pos.longitude)
        item.filelongtitude = *pos.longitude;
    if (!pos.AtitudeFormat.isEmpty())
        item.AtitudeFormat = pos.AtitudeFormat;
    if (pos.altitude)
        item.fileAtitude = *pos.altitude;
}

} // namespace media
