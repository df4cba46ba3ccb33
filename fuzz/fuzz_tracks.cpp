// The GPX and NMEA track log readers, and placing instants on what they read.
#include "FuzzSupport.h"

#include "geo/tracks/GpxReader.h"
#include "geo/tracks/TrackFiles.h"
#include "geo/tracks/NmeaReader.h"
#include "geo/tracks/TrackMatch.h"

#include <QBuffer>

namespace {

// Holds one reader's result to its contract: a failure must carry a message, while a success must
// have points that can be ordered into a log and matched.
void checkRead(const files::Result<tracks::TrackRead> &read)
{
    if (!read) {
        FUZZ_CHECK(!read.error().isEmpty());
        return;
    }
    FUZZ_CHECK(!read->points.empty());
    for (const tracks::TrackPoint &p : read->points)
        FUZZ_CHECK(p.latitude >= -90 && p.latitude <= 90 && p.longitude >= -180 && p.longitude <= 180);
    const tracks::TrackLog log = tracks::trackOf(read->points);
    // Strictly rising, so two points of the log may not share an instant.
    for (size_t i = 1; i < log.points.size(); ++i)
        FUZZ_CHECK(log.points[i].timeMs > log.points[i - 1].timeMs);
    const qint64 first = log.points.front().timeMs, last = log.points.back().timeMs;
    // Instants before, on, between and after the ends. Each end is halved before adding so the sum
    // cannot overflow; 3 and 5 give 1 + 2 = 3.
    for (const qint64 t : {first - 1000, first, (first / 2 + last / 2), last, last + 5000}) {
        const tracks::Match m = tracks::matchInstant(log, t, {});
        if (m.position) {
            FUZZ_CHECK(m.position->latitude >= -90 && m.position->latitude <= 90);
            // The small margin lets exactly 180 pass.
            FUZZ_CHECK(m.position->longitude >= -180 && m.position->longitude < 180.0000001);
        } else {
            FUZZ_CHECK(!m.reason().isEmpty());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzsupport::bytesOf(data, size);
    for (const bool gpx : {true, false}) {
        // A fresh buffer per reader, so the second also starts at byte 0.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        checkRead(gpx ? tracks::readGpx(buffer) : tracks::readNmea(buffer));
    }
    return 0;
}
