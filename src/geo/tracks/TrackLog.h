#pragma once

#include "platform/files/Result.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// A GPS track: fixes in time order, from one or more logs.
namespace tracks {

struct TrackPoint
{
    qint64 timeMs = 0; // UTC, milliseconds since 1970
    double latitude = 0;
    double longitude = 0;
    double altitude = std::numeric_limits<double>::quiet_NaN(); // metres; NaN when the log gave none
    bool hasAltitude() const { return !std::isnan(altitude); }
};

struct TrackLog
{
    std::vector<TrackPoint> points; // ascending times, no two equal
    bool empty() const { return points.empty(); }
};

// What reading one log gave: its points in file order, and what was passed over. A reader
// answers it or why the whole log is refused (files::Result<TrackRead>).
struct TrackRead
{
    std::vector<TrackPoint> points;
    int segments = 0;        // GPX track segments (NMEA: 1)
    QStringList notes;       // points passed over, for a person to read
};

// More fixes than this in one load is no GPS log a person made; refusing keeps memory bounded
// (about 32 bytes a point).
inline constexpr qsizetype MaxPoints = 20'000'000;

} // namespace tracks
