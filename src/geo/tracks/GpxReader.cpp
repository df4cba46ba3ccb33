/*
 * Pulls timed track points out of a GPX stream in one forward pass. run() walks the children of
 * the root, readTrack and readSegment go down to the points, and readPoint consumes one point with
 * its children. All of them share one XML reader, so each must leave it at the end of the element
 * it was given. A refusal is put in m_error, which stops the loops on the way up until run()
 * returns it; an XML error also ends the loops, and run() judges it last.
 */
#include "geo/tracks/GpxReader.h"

#include "geo/tracks/TrackTime.h"

#include <QDateTime>
#include <QIODevice>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace tracks {

namespace {

QString lineText(const QXmlStreamReader &xml)
{
    return QStringLiteral("line %1").arg(xml.lineNumber());
}

std::optional<double> coordinate(const QXmlStreamAttributes &attributes, QLatin1StringView name, double limit)
{
    bool ok = false;
    const double value = attributes.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < -limit || value > limit)
        return std::nullopt;
    return value;
}

QString utcText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

// One parse of one device. The counters and points build up in the members, so an object serves a
// single run().
class GpxParse
{
public:
    explicit GpxParse(QIODevice &device) : m_xml(&device) {}

    files::Result<TrackRead> run()
    {
        if (!m_xml.readNextStartElement())
            return files::Failure{xmlProblem(QStringLiteral("no XML element"))};
        if (m_xml.name() != u"gpx")
            return files::Failure{QStringLiteral("not a GPX file: its first element is <%1>").arg(m_xml.name())};
        // readNextStartElement returns false both at the end of the root and on an XML error;
        // hasError() below tells the two apart.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"trk")
                readTrack();
            else
                m_xml.skipCurrentElement();
            if (!m_error.isEmpty())
                return files::Failure{m_error};
        }
        if (m_xml.hasError()) {
            // A logger that lost power leaves a file cut off mid-point; what it wrote before
            // still places photos.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_read.points.empty())
                m_read.notes << QStringLiteral("the file ends early at line %1: points after it are missing")
                                      .arg(m_xml.lineNumber());
            else
                return files::Failure{xmlProblem(QString())};
        }
        if (m_untimed > 0)
            m_read.notes << QStringLiteral("%1 track point(s) without a time passed over").arg(m_untimed);
        // This comes after the untimed count because the count picks the message: points without
        // times suggest a planned route, no points at all an empty log.
        if (m_read.points.empty())
            return files::Failure{m_untimed > 0
                                      ? QStringLiteral("no track point has a time: a planned route cannot place photos")
                                      : QStringLiteral("the file holds no track points")};
        return m_read;
    }

private:
    // The fallback serves the case where the parser itself reports no error and so has no text or
    // line to give.
    QString xmlProblem(const QString &fallback) const
    {
        if (!m_xml.hasError())
            return QStringLiteral("not a GPX file: ") + fallback;
        return QStringLiteral("not a GPX file: %1 at line %2").arg(m_xml.errorString()).arg(m_xml.lineNumber());
    }

    void readTrack()
    {
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() == u"trkseg")
                readSegment();
            else
                m_xml.skipCurrentElement();
        }
    }

    void readSegment()
    {
        ++m_read.segments;
        // Starts empty for each segment, so a later segment may begin before an earlier one ended;
        // trackOf sorts the points afterwards. Within a segment equal times pass, since only a
        // step back is refused.
        std::optional<qint64> previous;
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() != u"trkpt") {
                m_xml.skipCurrentElement();
                continue;
            }
            // Taken before readPoint moves the reader on, so that the message names the line of
            // the point's start tag and not of its end.
            const qint64 line = m_xml.lineNumber();
            const std::optional<TrackPoint> point = readPoint();
            // Covers two cases: after an error the loop condition ends the loop, and after a point
            // without a time the next one is read.
            if (!m_error.isEmpty() || !point)
                continue;
            if (previous && point->timeMs < *previous) {
                m_error = QStringLiteral("line %1: the times go back, from %2 to %3")
                              .arg(line)
                              .arg(utcText(*previous), utcText(point->timeMs));
                return;
            }
            if (qsizetype(m_read.points.size()) >= MaxPoints) {
                m_error = QStringLiteral("more than %1 track points").arg(MaxPoints);
                return;
            }
            previous = point->timeMs;
            m_read.points.push_back(*point);
        }
    }

    // The point at the current trkpt; none (with an error set when it is refused) otherwise.
    std::optional<TrackPoint> readPoint()
    {
        // The attributes belong to the start tag and have to be fetched before the reader moves to
        // the children.
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const std::optional<double> latitude = coordinate(attributes, QLatin1StringView("lat"), 90.0);
        const std::optional<double> longitude = coordinate(attributes, QLatin1StringView("lon"), 180.0);
        // Checked before the time is looked for, so a bad position refuses the log even when the
        // point has no time and would have been passed over.
        if (!latitude || !longitude) {
            m_error = lineText(m_xml) + QStringLiteral(": a track point without a valid lat and lon");
            return std::nullopt;
        }
        TrackPoint point;
        point.latitude = *latitude;
        point.longitude = *longitude;
        bool timed = false;
        // The children may come in any order, and each branch consumes its element whole, so the
        // next call lands on a sibling.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"time") {
                const QString text = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
                const std::optional<qint64> when = parseGpxTime(text);
                if (!when) {
                    // The quoted text is cut to 40 characters to keep the message short whatever
                    // the element holds.
                    m_error = lineText(m_xml) + QStringLiteral(": \"%1\" is no date and time").arg(text.left(40));
                    return std::nullopt;
                }
                point.timeMs = *when;
                timed = true;
            } else if (m_xml.name() == u"ele") {
                // An altitude that cannot be read leaves the NaN of TrackPoint in place; the point
                // itself is still used.
                bool ok = false;
                const double altitude = m_xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toDouble(&ok);
                // A height that no place on earth has is a logger's filler, not a measurement.
                if (ok && std::isfinite(altitude) && std::fabs(altitude) < 100000.0)
                    point.altitude = altitude;
            } else {
                m_xml.skipCurrentElement();
            }
        }
        if (!timed) {
            ++m_untimed;
            return std::nullopt;
        }
        return point;
    }

    QXmlStreamReader m_xml;
    TrackRead m_read;
    QString m_error; // set: the log is refused
    // Feeds both the note about points passed over and the choice of message when no point is
    // left.
    int m_untimed = 0;
};

} // namespace

files::Result<TrackRead> readGpx(QIODevice &device)
{
    return GpxParse(device).run();
}

} // namespace tracks
