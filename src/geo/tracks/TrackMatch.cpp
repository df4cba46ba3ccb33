/*
 * Finds the position on a track for a UTC instant. matchInstant takes the end fix for an instant
 * outside the track, interpolates between the two fixes around an instant inside it, and turns to
 * the nearer of the two when they lie too far apart in time. nearestFix decides by
 * maxExtrapolationSeconds whether a single fix may stand in, at the ends and in gaps alike. The
 * points must have ascending times with no two equal: the binary search and the division by the
 * time span rely on it.
 */
#include "geo/tracks/TrackMatch.h"

#include <algorithm>
#include <cmath>

namespace tracks {

namespace {

// The NaN that marks a missing altitude becomes an empty optional, so it does not travel on as a
// number.
Position positionOf(const TrackPoint &point)
{
    Position p{point.latitude, point.longitude, std::nullopt};
    if (point.hasAltitude())
        p.altitude = point.altitude;
    return p;
}

double interpolatedLongitude(double from, double to, double f)
{
    // The short way round: 179.9 to -179.9 passes 180, not 0.
    if (std::fabs(to - from) > 180.0) {
        if (from < to)
            from += 360.0;
        else
            to += 360.0;
        // From 179.9 to -179.9 at f = 0.75, to has become 180.1, the value is 180.05 and the
        // result -179.95. Exactly 180 comes out as -180.
        double value = to * f + from * (1.0 - f);
        if (value >= 180.0)
            value -= 360.0;
        return value;
    }
    return to * f + from * (1.0 - f);
}

Match nearestFix(const TrackPoint &fix, qint64 utcMs, Match::Kind tooFar, const MatchLimits &limits)
{
    Match match;
    // Set before the limit is checked, because reason() names this duration when the fix is too
    // far away. It is rounded down to whole seconds.
    match.secondsToFix = std::llabs(utcMs - fix.timeMs) / 1000;
    // The limit is compared in milliseconds: a photo 1800.5 s from the fix is past 1800 s.
    if (std::llabs(utcMs - fix.timeMs) > limits.maxExtrapolationSeconds * 1000) {
        match.kind = tooFar;
        return match;
    }
    match.kind = Match::Kind::NearestFix;
    match.position = positionOf(fix);
    return match;
}

// The altitude between fixes i0 and i1 at f; when one of them has none, the nearest fixes that
// have one on each side, if they lie within maxGap of each other.
std::optional<double> interpolatedAltitude(const TrackLog &track, size_t i0, size_t i1, qint64 utcMs,
                                           const MatchLimits &limits)
{
    const auto &points = track.points;
    // a and b walk outwards until both have an altitude, and none is given if either side runs
    // out. With 100 m at 0 s, nothing at 10 s and 20 s, and 130 m at 30 s, an instant at 15 s gets
    // 115 m, provided the gap limit allows 30 s.
    size_t a = i0, b = i1;
    while (!points[a].hasAltitude()) {
        if (a == 0)
            return std::nullopt;
        --a;
    }
    while (!points[b].hasAltitude()) {
        if (++b == points.size())
            return std::nullopt;
    }
    const qint64 span = points[b].timeMs - points[a].timeMs;
    if (span > limits.maxGapSeconds * 1000)
        return std::nullopt;
    // The fraction is worked out anew because a and b may lie further apart than the fixes that
    // gave the position.
    const double f = span == 0 ? 0.0 : double(utcMs - points[a].timeMs) / double(span);
    return points[b].altitude * f + points[a].altitude * (1.0 - f);
}

} // namespace

QString durationText(qint64 seconds)
{
    // Each unit is rounded down: 119 gives "119 s", 179 "2 min", 9000 "2 h 30 min" and 172800 "2
    // days".
    if (seconds < 120)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 7200)
        return QStringLiteral("%1 min").arg(seconds / 60);
    if (seconds < 2 * 86400) {
        const qint64 minutes = (seconds % 3600) / 60;
        return minutes == 0 ? QStringLiteral("%1 h").arg(seconds / 3600)
                            : QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(minutes);
    }
    return QStringLiteral("%1 days").arg(seconds / 86400);
}

QString Match::reason() const
{
    switch (kind) {
    case Kind::Interpolated:
    case Kind::NearestFix:
        return {};
    case Kind::BeforeTrack:
        return QStringLiteral("%1 before the track starts").arg(durationText(secondsToFix));
    case Kind::AfterTrack:
        return QStringLiteral("%1 after the track ends").arg(durationText(secondsToFix));
    case Kind::InGap:
        return QStringLiteral("in a gap of the track, %1 from the nearest point").arg(durationText(secondsToFix));
    case Kind::NoTrack:
        return QStringLiteral("no track points");
    }
    // A Kind added without a case above would end here with the empty text that otherwise stands
    // for a placed photo.
    return {};
}

double distanceMetres(double latitude1, double longitude1, double latitude2, double longitude2)
{
    constexpr double EarthRadius = 6371008.8;
    constexpr double Radians = M_PI / 180.0;
    const double dLat = (latitude2 - latitude1) * Radians;
    const double dLon = (longitude2 - longitude1) * Radians;
    // The haversine formula on a sphere: one degree of latitude comes to about 111195 m. A
    // longitude difference across 180 degrees needs no special care, since the squared sine is the
    // same for 359.8 and 0.2 degrees. The min() below keeps rounding from pushing the argument of
    // asin above 1, which would give NaN.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(latitude1 * Radians) * std::cos(latitude2 * Radians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * EarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

Match matchInstant(const TrackLog &track, qint64 utcMs, const MatchLimits &limits)
{
    const auto &points = track.points;
    if (points.empty())
        return {};
    if (utcMs < points.front().timeMs)
        return nearestFix(points.front(), utcMs, Match::Kind::BeforeTrack, limits);
    if (utcMs > points.back().timeMs)
        return nearestFix(points.back(), utcMs, Match::Kind::AfterTrack, limits);
    // The checks above leave only an instant exactly on this one fix. Going on would take i0 = i1
    // - 1 from 0 and wrap around.
    if (points.size() == 1)
        return nearestFix(points.front(), utcMs, Match::Kind::InGap, limits);

    // i1: the first fix after the instant (the last fix when the instant is on it).
    auto after = std::upper_bound(points.begin(), points.end(), utcMs,
                                  [](qint64 t, const TrackPoint &p) { return t < p.timeMs; });
    // For an instant on the last fix nothing later is found; stepping back makes that fix p1, with
    // toP1 = 0.
    if (after == points.end())
        --after;
    const size_t i1 = size_t(after - points.begin());
    const size_t i0 = i1 - 1;
    const TrackPoint &p0 = points[i0];
    const TrackPoint &p1 = points[i1];
    const qint64 toP0 = utcMs - p0.timeMs, toP1 = p1.timeMs - utcMs;
    // With fixes at 08:00 and 09:00, a gap limit under an hour and an extrapolation limit of 600
    // s, a photo at 08:05 takes the 08:00 fix, while one at 08:30 is 1800 s from both and stays
    // InGap.
    if (p1.timeMs - p0.timeMs > limits.maxGapSeconds * 1000) {
        // Equal distances go to the later fix.
        return nearestFix(toP0 < toP1 ? p0 : p1, utcMs, Match::Kind::InGap, limits);
    }
    // The share of the way from p0 to p1: with fixes at 0 s and 10 s, an instant at 4 s gives 0.4,
    // so p1 weighs 0.4 and p0 0.6.
    const double f = double(toP0) / double(p1.timeMs - p0.timeMs);
    Position position;
    position.latitude = p1.latitude * f + p0.latitude * (1.0 - f);
    position.longitude = interpolatedLongitude(p0.longitude, p1.longitude, f);
    position.altitude = interpolatedAltitude(track, i0, i1, utcMs, limits);
    Match match;
    match.kind = Match::Kind::Interpolated;
    match.position = position;
    match.secondsToFix = std::min(toP0, toP1) / 1000;
    match.distanceMetres = std::min(distanceMetres(position.latitude, position.longitude, p0.latitude, p0.longitude),
                                    distanceMetres(position.latitude, position.longitude, p1.latitude, p1.longitude));
    return match;
}

} // namespace tracks
