#pragma once

#include "geo/tracks/TrackLog.h"

class QIODevice;

namespace tracks {

// The fixes of an NMEA 0183 log: RMC sentences give date, time and position, GGA sentences time,
// position and altitude; a GGA takes its date from the nearest RMC and its altitude joins the RMC
// of the same second. Sentences with a wrong checksum, a void fix or unreadable fields are passed
// over with a note; lines are read one at a time (a line longer than any sentence is cut off and
// passed over). Refused: no RMC or GGA fix at all, fixes without any date, times that go back.
files::Result<TrackRead> readNmea(QIODevice &device);

} // namespace tracks
