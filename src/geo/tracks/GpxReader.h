#pragma once

#include "geo/tracks/TrackLog.h"

class QIODevice;

namespace tracks {

// The track points of a GPX 1.0 or 1.1 log (trk/trkseg/trkpt with lat, lon, ele and time; routes
// and waypoints carry no times and are passed over), read as a stream so that memory follows the
// points, not the file. Refused with a reason: no XML, no gpx root, a point without a valid
// position or with an unreadable time, times that go back inside a segment, no point with a time.
// Points without a time are passed over with a note; a file cut off after its first points keeps
// them, with a note.
files::Result<TrackRead> readGpx(QIODevice &device);

} // namespace tracks
