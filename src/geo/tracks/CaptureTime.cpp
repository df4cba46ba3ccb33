#include "geo/tracks/CaptureTime.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tracks {

namespace {

QDateTime exifWallTime(const QString &input)
{
    // Date and time are read apart: as one local date-time, a wall time the computer's zone skips
    // (02:30 on the day clocks jump forward) would be no time at all.
    const QString text = input.trimmed();
    if (text.size() < 19 || text[10] != QLatin1Char(' '))
        return {};
    QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy:MM:dd"));
    if (!date.isValid())
        date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    // The wall time as if it were UTC: a plain count of the clock's seconds, no zone rules.
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<int> offsetSeconds(const QString &input)
{
    const QString t = input.trimmed();
    if (t == QLatin1String("Z"))
        return 0;
    static const QRegularExpression form(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(2).toInt(), minutes = m.captured(3).toInt();
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    return (m.captured(1) == QLatin1String("-") ? -1 : 1) * (hours * 3600 + minutes * 60);
}

std::variant<ZoneChoice, QString> parseZoneChoice(const QString &input)
{
    const QString text = input.trimmed();
    ZoneChoice choice;
    if (text.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        choice.mode = ZoneChoice::Mode::Auto;
        return choice;
    }
    if (text.isEmpty() || text.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0)
        return choice;
    choice.mode = ZoneChoice::Mode::Given;
    if (text.compare(QLatin1String("UTC"), Qt::CaseInsensitive) == 0 || text == QLatin1String("Z")) {
        choice.zone = QTimeZone::utc();
        return choice;
    }
    static const QRegularExpression utcForm(QStringLiteral("^(?:UTC|GMT)([+-])(\\d{1,2})(?::?(\\d{2}))?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = utcForm.match(text); m.hasMatch()) {
        const QString normal = m.captured(1) + m.captured(2).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
                               + (m.captured(3).isEmpty() ? QStringLiteral("00") : m.captured(3));
        if (const auto seconds = offsetSeconds(normal)) {
            choice.zone = QTimeZone(*seconds);
            return choice;
        }
    }
    if (const auto seconds = offsetSeconds(text)) {
        choice.zone = QTimeZone(*seconds);
        return choice;
    }
    // Only names of the system's zone database are taken: a path-like text never reaches it
    // as a file name.
    static const QRegularExpression nameForm(QStringLiteral("^[A-Za-z][A-Za-z0-9_+-]*(/[A-Za-z0-9_+-]+)*$"));
    if (nameForm.match(text).hasMatch() && QTimeZone::isTimeZoneIdAvailable(text.toUtf8())) {
        choice.zone = QTimeZone(text.toUtf8());
        if (choice.zone.isValid())
            return choice;
    }
    return QStringLiteral("\"%1\" is no time zone: give a name such as Europe/Berlin, an offset such as +10:00, "
                          "local or auto")
        .arg(text);
}

qint64 instantOfWallTime(const QDateTime &wallTime, const QTimeZone &zone)
{
    const QDateTime asUtc(wallTime.date(), wallTime.time(), Qt::UTC);
    const qint64 wallMs = asUtc.toMSecsSinceEpoch();
    if (!zone.isValid())
        return wallMs;
    const int before = zone.offsetFromUtc(asUtc.addSecs(-12 * 3600));
    const int after = zone.offsetFromUtc(asUtc.addSecs(12 * 3600));
    auto fits = [&](int offset) {
        const qint64 instant = wallMs - qint64(offset) * 1000;
        return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC)) == offset;
    };
    const bool beforeFits = fits(before), afterFits = fits(after);
    if (beforeFits && afterFits)
        return std::min(wallMs - qint64(before) * 1000, wallMs - qint64(after) * 1000);
    if (afterFits && !beforeFits)
        return wallMs - qint64(after) * 1000;
    if (!beforeFits) {
        // Neither fits: the wall time lies in a jump forward. Or the offset changed more than
        // once within the day; then the zone's own answer at that wall time.
        const int here = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wallMs - qint64(before) * 1000, Qt::UTC));
        if (here == before || here == after)
            return wallMs - qint64(before) * 1000;
        return wallMs - qint64(here) * 1000;
    }
    return wallMs - qint64(before) * 1000;
}

CameraTime cameraTimeOf(const QString &original, const QString &originalOffset, const QString &digitized,
                        const QString &digitizedOffset)
{
    CameraTime time;
    time.wallTime = exifWallTime(original);
    if (time.wallTime.isValid()) {
        time.offset = offsetSeconds(originalOffset);
        time.offsetTag = QStringLiteral("OffsetTimeOriginal");
        time.dateTag = QStringLiteral("DateTimeOriginal");
        return time;
    }
    time.wallTime = exifWallTime(digitized);
    if (time.wallTime.isValid()) {
        time.offset = offsetSeconds(digitizedOffset);
        time.offsetTag = QStringLiteral("OffsetTimeDigitized");
        time.dateTag = QStringLiteral("DateTimeDigitized");
    }
    return time;
}

CaptureInstant captureInstant(const CameraTime &time, const QTimeZone &zone, qint64 clockOffsetSeconds)
{
    CaptureInstant instant;
    qint64 utcMs = 0;
    if (time.offset) {
        utcMs = QDateTime(time.wallTime.date(), time.wallTime.time(), Qt::UTC).toMSecsSinceEpoch()
                - qint64(*time.offset) * 1000;
        instant.offsetSeconds = *time.offset;
        instant.offsetSource = time.offsetTag;
    } else {
        utcMs = instantOfWallTime(time.wallTime, zone);
        // The offset the wall time was read with: in an hour the clocks skip, the one before the jump.
        instant.offsetSeconds = int((QDateTime(time.wallTime.date(), time.wallTime.time(), Qt::UTC).toMSecsSinceEpoch() - utcMs) / 1000);
        instant.offsetSource = zone.isValid() ? QString::fromUtf8(zone.id()) : QStringLiteral("UTC");
    }
    instant.utcMs = utcMs + clockOffsetSeconds * 1000;
    return instant;
}

qint64 clockOffsetFrom(const QDateTime &cameraWallTime, const QDateTime &clockShowed)
{
    const QDateTime a(cameraWallTime.date(), cameraWallTime.time(), Qt::UTC);
    const QDateTime b(clockShowed.date(), clockShowed.time(), Qt::UTC);
    return a.secsTo(b);
}

} // namespace tracks

namespace tracks {

std::optional<qint64> clockOffsetFromText(const QDateTime &cameraWallTime, const QString &clockShowed)
{
    const QString text = clockShowed.trimmed();
    const QDateTime full = exifWallTime(text);
    if (full.isValid())
        return clockOffsetFrom(cameraWallTime, full);
    QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid() || !cameraWallTime.isValid())
        return std::nullopt;
    qint64 offset = clockOffsetFrom(cameraWallTime, QDateTime(cameraWallTime.date(), time, Qt::UTC));
    // A clock read just after midnight by a camera just before it is a minute ahead, not a day behind.
    if (offset > 43200)
        offset -= 86400;
    else if (offset < -43200)
        offset += 86400;
    return offset;
}

} // namespace tracks
