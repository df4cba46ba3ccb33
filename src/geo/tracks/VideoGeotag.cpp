/*
 * Finds when each video was recorded, places that time on a track and writes the position into a
 * new copy of the video. videoCameraTime() tries the metadata texts first and the movie header
 * last, and placeVideo() hands the time to the placement that takes a CameraTime. geotagVideos()
 * runs this for each row and adds one outcome per video, in list order, whether it was written or
 * skipped.
 */
#include "geo/tracks/VideoGeotag.h"

#include "media/writers/MediaOutput.h"

#include "media/writers/VideoPanel.h"
#include "platform/mediaasset/MediaAsset.h"
#include "platform/mediaasset/Mp4Metadata.h"
#include "video/VideoMetadataWriter.h"

#include <QRegularExpression>

namespace tracks {

namespace {

// "2024-06-01T10:00:00+0200", "2024-06-01T08:00:00Z", "2024-06-01 10:00:00": the wall time and,
// when the text gives one, its offset.
CameraTime cameraTimeOfText(const QString &text, const QString &tag)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[T ](\\d{2}:\\d{2}:\\d{2})(?:\\.\\d+)?(Z|[+-]\\d{2}:?\\d{2})?$"));
    // The whole trimmed text must fit the form; anything else gives a default CameraTime, which
    // the caller drops by its valid() check. A fraction of a second is accepted but not captured.
    const QRegularExpressionMatch m = form.match(text.trimmed());
    CameraTime time;
    if (!m.hasMatch())
        return time;
    time = cameraTimeOf(m.captured(1) + QLatin1Char(' ') + m.captured(2), m.captured(3), {}, {});
    // Without a zone in the text, offset and tag are not set here, so a bare wall time is not
    // passed off as UTC.
    if (time.valid() && m.capturedLength(3) > 0) {
        time.offset = offsetSeconds(m.captured(3));
        time.offsetTag = tag;
    }
    return time;
}

} // namespace

CameraTime videoCameraTime(const QString &path)
{
    const auto asset = mediaasset::MediaAsset::open(path);
    if (!asset)
        return {};
    // The order is the preference: any valid creationdate wins over any date item, and an
    // unreadable text only moves the search on to the next item.
    for (const char *identifier : {"mdta/com.apple.quicktime.creationdate", "uiso/date"}) {
        for (const mediaasset::MetadataItem &item : asset->itemsWithIdentifier(QLatin1String(identifier))) {
            // mid(5) cuts the key space, "mdta/" or "uiso/", both five characters long, so the tag
            // names the bare key.
            const CameraTime time = cameraTimeOfText(item.stringValue(), QLatin1String(identifier).mid(5));
            if (time.valid())
                return time;
        }
    }
    if (asset->format() != QLatin1String("mp4"))
        return {};
    const std::optional<QDateTime> created = mediaasset::mp4::movieCreationTime(path);
    if (!created)
        return {};
    const QDateTime utc = created->toUTC();
    CameraTime time;
    // The wall time holds the UTC clock reading, which is why it goes with an offset of 0.
    time.wallTime = QDateTime(utc.date(), utc.time(), Qt::UTC);
    time.offset = 0;
    time.offsetTag = MovieHeaderTimeTag;
    return time;
}

Placement placeVideo(const QString &path, const TrackLog &track, const GeotagSettings &settings)
{
    const CameraTime time = videoCameraTime(path);
    if (!time.valid()) {
        Placement none;
        none.reason = QStringLiteral("no recording time");
        return none;
    }
    return placeCameraTime(time, track, settings);
}

mediawriters::Outcome geotagVideos(const QList<IKImageItemPtr> &videos, const TrackLog &track,
                                   const GeotagSettings &settings, const QString &storageFolder)
{
    mediawriters::Outcome outcome;
    // Worked out once for the whole list and keyed by row, so the rows here must match the order
    // of videos. A refused row is skipped before its file is opened for a recording time.
    const QHash<qsizetype, QString> refused = mediawriters::refusedOutputs(videos, storageFolder);
    for (qsizetype row = 0; row < videos.size(); ++row) {
        const IKImageItemPtr &item = videos[row];
        if (refused.contains(row)) {
            outcome.add(item->filePath, mediawriters::ItemResult::skipped(refused.value(row)));
            continue;
        }
        const Placement placement = placeVideo(item->filePath, track, settings);
        if (!placement.matched()) {
            outcome.add(item->filePath, mediawriters::ItemResult::skipped(QStringLiteral("no position: ") + placement.reason));
            continue;
        }
        mediawriters::VideoPanel panel = mediawriters::videoPanelShowing(*item);
        // Only the location is written: the artwork stays the file's own, not a new encoding of it.
        panel.artwork = QImage();
        // Relies on the matched() check above: without a position this would dereference an empty
        // optional.
        const Position &at = *placement.match.position;
        // Fixed notation keeps small values free of an exponent, and six decimals of a degree are
        // about 0.11 m of latitude.
        panel.latitude = QString::number(at.latitude, 'f', 6);
        panel.longitude = QString::number(at.longitude, 'f', 6);
        panel.altitude = at.altitude ? QString::number(*at.altitude, 'f', 1) : QStringLiteral("0");
        panel.gpsInfoChange = true;
        outcome.add(item->filePath, video::saveChangedVideo(*item, panel, storageFolder));
    }
    return outcome;
}

} // namespace tracks
