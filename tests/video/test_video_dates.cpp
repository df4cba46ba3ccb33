#include "video/VideoDateFromName.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace video;

static const bool zonePinned = testsupport::pinTimeZone();

// The file-name rules: filter to digits and "_ .-", trim one non-digit at each end, cut at the
// first separator of "_", " ", "-", build from the first two parts; then the detector decides
// whether the built text stands or the whole name supplies the date.
TEST(VideoDateFromName, NamesGiveTheirDateTexts)
{
    const struct {
        const char *name;
        const char *built;
        const char *recording;
    } cases[] = {
        {"VID_20210704_183015.mp4", "2021:07:04 18:30:15", "2021:07:04 18:30:15"},
        {"20210704-183015.mov", "2021:07:04 18:30:15", "2021:07:04 18:30:15"},
        {"2021-07-04 18.30.15.mov", "2021:07:04 18:30:15", "2021:07:04 18:30:15"},
        {"2021-07-04 18-30-15.mov", "2021:07:04 18:30:15", "2021:07:04 18:30:15"},
        // No separator after the trim: nothing is built; the detector finds the date in the name.
        {"IMG_20210704.mov", "", "2021:07:04 00:00:00"},
        // A second part shorter than six characters gives midnight.
        {"20210704_1.mov", "2021:07:04 00:00:00", "2021:07:04 00:00:00"},
        // A second part that does not cut into three pieces of two gives midnight too.
        {"2021-07-04 18.30.mov", "2021:07:04 00:00:00", "2021:07:04 00:00:00"},
        {"2021-07-04 1.30.15.mov", "2021:07:04 00:00:00", "2021:07:04 00:00:00"},
        // Only the last extension goes; the leading letters are filtered away.
        {"trip.2021-07-04 18.30.15.mp4", "2021:07:04 18:30:15", "2021:07:04 18:30:15"},
        // One non-digit at each end at most: the second "_" stays, P0 is empty.
        {"__20210704_183015.mp4", " 00:00:00", "2021:07:04 18:30:15"},
        // A built text that is no date gives way to the detector over the whole name ...
        {"Holiday 4 July 2021.mov", "4 00:00:00", "2021:07:04 00:00:00"},
        // ... and stands when the name has none either.
        {"clip_12_3.mp4", "12 00:00:00", "12 00:00:00"},
        {"clip.mp4", "", ""},
        {"12.mp4", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(dateTextBuiltFromName(name), c.built) << c.name;
        EXPECT_EQ(recordingDateTextFromName(name), c.recording) << c.name;
    }
}

// A name with a zone is one instant, written in local time.
TEST(VideoDateFromName, DetectorDateFromTheNameIsLocalTime)
{
    EXPECT_EQ(recordingDateTextFromName("export 2021-07-04T16:30:15Z.mov"), "2021:07:04 18:30:15");
}
