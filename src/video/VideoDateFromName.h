#pragma once

#include <QString>

// The recording date a video's file name gives.
namespace video {

// The date text built from the name by the separator rules alone ("VID_20210704_183015.mp4" →
// "2021:07:04 18:30:15"); empty when the name has no separator left after filtering. The text is
// built, not checked: it need not be a date.
QString dateTextBuiltFromName(const QString &fileName);

// The built text when the date detector finds a date in it; otherwise the date the detector
// finds in the whole name (without its extension), in the colon form and local time; otherwise
// the built text as it stands (possibly empty).
QString recordingDateTextFromName(const QString &fileName);

} // namespace video
