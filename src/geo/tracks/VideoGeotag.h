#pragma once

#include "catalogue/IKImageItem.h"
#include "geo/tracks/Geotag.h"
#include "media/writers/WriteOutcome.h"

#include <QList>
#include <QString>

// Videos placed on a track as photos are, by their recording time, and written through the video
// writer's location item.
namespace tracks {

// A video's recording time: the QuickTime creation date or the 3GPP date, each with its offset
// when the text has one, else the movie header's creation time, which is UTC.
CameraTime videoCameraTime(const QString &path);
// The offset tag of a time taken from the movie header: a UTC instant, not what the camera's
// clock showed, so it cannot be read against a clock in the picture.
inline constexpr QLatin1StringView MovieHeaderTimeTag{"movie header (UTC)"};

Placement placeVideo(const QString &path, const TrackLog &track, const GeotagSettings &settings);

// Each video placed and written anew into the storage folder with the location found (every
// other item and every stream kept); a video the track does not place is skipped with the
// reason. Outputs are not revealed: the caller decides.
mediawriters::Outcome geotagVideos(const QList<IKImageItemPtr> &videos, const TrackLog &track,
                                   const GeotagSettings &settings, const QString &storageFolder);

} // namespace tracks
