#pragma once

#include "geo/tracks/Geotag.h"

#include <QList>
#include <QString>
#include <QStringList>

// The table shown before anything is written: each photo, the time it is placed at, where, how
// far from the track's nearest point, or why it stays where it is.
namespace tracks {

struct PreviewRow
{
    QString path;
    Placement placement;
};

// Every photo read (metadata only, several at once) and placed, in the order given.
QList<PreviewRow> previewPhotos(const QStringList &paths, const TrackLog &track, const GeotagSettings &settings);

// The table's texts.
QString cameraTimeText(const Placement &placement);   // "2024:06:01 10:00:00", "" without one
QString timeUsedText(const Placement &placement);     // the UTC instant, "2024-06-01T08:00:00Z"
QString offsetUsedText(const Placement &placement);   // "+02:00 (OffsetTimeOriginal)"
QString positionText(const Placement &placement);     // "48.137154, 11.576124, 519 m"
// "12 m"; "at a track point 4 min away" for a photo given a fix's place; or the reason there is none.
QString distanceText(const Placement &placement);

} // namespace tracks
