/*
 * Loads track logs into one TrackLog. For each path readTrackFile picks the parser by the first
 * significant byte; loadTrackFiles gathers the points of all logs and hands them to trackOf, which
 * sorts them and leaves one point per time. matchInstant depends on that order and uniqueness, so
 * points from any source have to go through trackOf before they are matched.
 */
#include "geo/tracks/TrackFiles.h"

#include "geo/tracks/GpxReader.h"
#include "geo/tracks/NmeaReader.h"
#include "platform/files/RegularFile.h"

#include <QFile>

#include <algorithm>

namespace tracks {

namespace {

// The first byte that is no white space or UTF-8 byte order mark, without consuming it.
char firstSignificantByte(QFile &file)
{
    // peek leaves the read position alone, so the chosen parser sees the log from its start. Only
    // these 4096 bytes are searched.
    const QByteArray head = file.peek(4096);
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < head.size() ? head[i] : '\0';
}

} // namespace

files::Result<TrackRead> readTrackFile(const QString &path)
{
    QFile file;
    if (const files::Result<void> opened = files::openRegularFile(file, path); !opened)
        return files::Failure{opened.error()};
    switch (firstSignificantByte(file)) {
    case '<':
        return readGpx(file);
    case '$':
        return readNmea(file);
    case '\0':
        return files::Failure{QStringLiteral("the file is empty")};
    default:
        return files::Failure{QStringLiteral("not a GPX or NMEA track log")};
    }
}

TrackLog trackOf(std::vector<TrackPoint> points)
{
    // A stable sort keeps equal times in load order; the last of each run stands.
    std::stable_sort(points.begin(), points.end(),
                     [](const TrackPoint &a, const TrackPoint &b) { return a.timeMs < b.timeMs; });
    // The points are compacted in place: kept never passes i, so no unread point is overwritten.
    // Times 5, 5, 8 leave two points, the second 5 and the 8.
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (kept > 0 && points[kept - 1].timeMs == points[i].timeMs)
            points[kept - 1] = points[i];
        else
            points[kept++] = points[i];
    }
    points.resize(kept);
    return TrackLog{std::move(points)};
}

files::Result<LoadedTracks> loadTrackFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return files::Failure{QStringLiteral("no track log given")};
    LoadedTracks result;
    std::vector<TrackPoint> points;
    for (const QString &path : paths) {
        const files::Result<TrackRead> read = readTrackFile(path);
        if (!read)
            return files::Failure{path + QStringLiteral(": ") + read.error()};
        for (const QString &note : read->notes)
            result.notes << path + QStringLiteral(": ") + note;
        // The limit counts the points of all logs so far, before repeated times are dropped, and
        // is checked ahead of the copy so that the joined list cannot outgrow it.
        if (qsizetype(points.size() + read->points.size()) > MaxPoints)
            return files::Failure{path + QStringLiteral(": more than %1 track points in all").arg(MaxPoints)};
        points.insert(points.end(), read->points.begin(), read->points.end());
    }
    result.log = trackOf(std::move(points));
    return result;
}

} // namespace tracks
