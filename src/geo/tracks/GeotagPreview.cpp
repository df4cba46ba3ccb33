/*
 * Turns photo paths into preview rows and renders the parts of each Placement as table text.
 * previewPhotos runs placePhoto for the paths on worker threads and returns once every row is
 * there; the text functions then work from the finished Placement alone. An empty text stands for
 * a part the Placement lacks, except in distanceText, which gives the reason instead.
 */
#include "geo/tracks/GeotagPreview.h"

#include "geo/places/TimeZones.h"

#include <QDateTime>
#include <QtConcurrent/QtConcurrentMap>

namespace tracks {

QList<PreviewRow> previewPhotos(const QStringList &paths, const TrackLog &track, const GeotagSettings &settings)
{
    // The captured references stay valid because blockingMapped returns only after the last call.
    // The calls overlap, so whatever placePhoto does with track and settings must bear several
    // threads at once.
    const std::function<PreviewRow(const QString &)> place = [&track, &settings](const QString &path) {
        return PreviewRow{path, placePhoto(path, track, settings)};
    };
    return QtConcurrent::blockingMapped<QList<PreviewRow>>(paths, place);
}

QString cameraTimeText(const Placement &placement)
{
    if (!placement.camera.valid())
        return {};
    return placement.camera.wallTime.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

QString timeUsedText(const Placement &placement)
{
    if (!placement.instant)
        return {};
    return QDateTime::fromMSecsSinceEpoch(placement.instant->utcMs, Qt::UTC).toString(Qt::ISODate);
}

QString offsetUsedText(const Placement &placement)
{
    // An instant is enough here: a photo the track does not reach still shows how its time was
    // read.
    if (!placement.instant)
        return {};
    return places::offsetText(placement.instant->offsetSeconds) + QStringLiteral(" (") + placement.instant->offsetSource
           + QLatin1Char(')');
}

QString positionText(const Placement &placement)
{
    if (!placement.matched())
        return {};
    const Position &p = *placement.match.position;
    QString text = QString::number(p.latitude, 'f', 6) + QStringLiteral(", ") + QString::number(p.longitude, 'f', 6);
    if (p.altitude)
        text += QStringLiteral(", %1 m").arg(QString::number(*p.altitude, 'f', 0));
    return text;
}

QString distanceText(const Placement &placement)
{
    if (!placement.matched())
        return placement.reason;
    // A photo given a fix's own place is as far from it in time as it is; that says more than 0 m.
    if (placement.match.kind == Match::Kind::NearestFix)
        return QStringLiteral("at a track point %1 away").arg(durationText(placement.match.secondsToFix));
    const double metres = placement.match.distanceMetres;
    // 1234 m reads "1.2 km", 850 m reads "850 m".
    if (metres >= 1000)
        return QStringLiteral("%1 km").arg(QString::number(metres / 1000, 'f', 1));
    return QStringLiteral("%1 m").arg(QString::number(metres, 'f', 0));
}

} // namespace tracks
