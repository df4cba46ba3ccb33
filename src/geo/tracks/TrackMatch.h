#pragma once

#include "geo/tracks/TrackLog.h"

#include <QString>

#include <optional>

namespace tracks {

struct MatchLimits
{
    qint64 maxGapSeconds = 1800;           // neighbours further apart in time are not interpolated
    qint64 maxExtrapolationSeconds = 1800; // how far from its nearest fix a photo may lie
};

struct Position
{
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;
};

// Where the track places one instant, or why it places it nowhere.
struct Match
{
    enum class Kind {
        Interpolated, // between two fixes at most maxGap apart (on a fix: that fix)
        NearestFix,   // before, after, or in a gap of the track, within maxExtrapolation of a fix
        BeforeTrack,
        AfterTrack,
        InGap,
        NoTrack,
    };
    Kind kind = Kind::NoTrack;
    std::optional<Position> position;
    double distanceMetres = 0;   // from the position to the nearest of the fixes it came from
    qint64 secondsToFix = 0;     // from the instant to the nearest fix in time
    bool matched() const { return position.has_value(); }
    // Why there is no position, for a person to read ("" when there is one).
    QString reason() const;
};

// Places the instant (UTC milliseconds) on the track. Between two neighbouring fixes at most
// maxGap apart, latitude, longitude and altitude are interpolated linearly in time (longitude
// the short way across the 180th meridian); elsewhere the nearest fix within maxExtrapolation is
// taken as it is, so that a photo a minute after the logger was switched off gets the place it
// was switched off at.
Match matchInstant(const TrackLog &track, qint64 utcMs, const MatchLimits &limits);

// A span of time as the reasons give it: "45 s", "12 min", "3 h", "2 days".
QString durationText(qint64 seconds);

// The great-circle distance between two positions in metres (mean earth radius).
double distanceMetres(double latitude1, double longitude1, double latitude2, double longitude2);

} // namespace tracks
