#pragma once

#include "geo/tracks/TrackLog.h"

#include <QString>
#include <QStringList>

namespace tracks {

// One log file read as GPX or NMEA, told apart by its first bytes, not by its name (loggers
// name their files freely). Only regular files are opened.
files::Result<TrackRead> readTrackFile(const QString &path);

// What loading the logs gave: every point of every file and segment in time order. When two
// fixes share a time the one loaded later stands.
// A refused load says "FILE: why it is refused", and nothing is loaded.
struct LoadedTracks
{
    TrackLog log;
    QStringList notes;  // "FILE: what was passed over"
};

// Points of any order as a track: sorted by time, stable, so that of points with equal times the
// one given last stands.
TrackLog trackOf(std::vector<TrackPoint> points);

// All files or none: one refused log refuses the load, so that photos are never placed on part
// of the trip without the user knowing.
files::Result<LoadedTracks> loadTrackFiles(const QStringList &paths);

} // namespace tracks
