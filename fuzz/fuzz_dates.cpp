// The date texts every date operation reads (the colon and dash forms, local wall times in a
// zone with daylight saving), the free-text date detector, the media recording-date rule and the
// video file-name date rule.
#include "FuzzSupport.h"

#include "media/MediaDateRule.h"
#include "platform/dates/DateDetector.h"
#include "platform/dates/DateText.h"
#include "video/VideoDateFromName.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::pinTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(fuzzsupport::bytesOf(data, size));

    const auto date = dates::parseDateText(text);
    FUZZ_CHECK(dates::CheckDateFormatWithDateString(text) == date.has_value());
    if (date) {
        FUZZ_CHECK(date->isValid());
        // The text of a date read reads again as the same text (a wall time the clocks pass
        // twice may come back as the other instant, but never as another wall time).
        const QString colon = dates::colonText(*date);
        const auto again = dates::parseDateText(colon);
        FUZZ_CHECK(again && dates::colonText(*again) == colon);
        FUZZ_CHECK(dates::normalisedForStorage(dates::fileDateText(*date)) == colon);
    }
    const QString stored = dates::normalisedForStorage(text);
    FUZZ_CHECK(stored.size() == text.size() && !stored.contains(QLatin1Char('-')));
    (void)dates::cutToFirstTwoParts(text);

    // Matches lie in the text, in order and apart, and each is a date.
    qsizetype end = 0;
    for (const dates::DetectedDate &match : dates::detectDates(text)) {
        FUZZ_CHECK(match.start >= end && match.length > 0 && match.start + match.length <= text.size());
        FUZZ_CHECK(match.date.isValid());
        end = match.start + match.length;
    }
    (void)video::dateTextBuiltFromName(text);
    (void)video::recordingDateTextFromName(text);

    const media::RecordingDate recording = media::readRecordingDate(text);
    if (recording.shootDate)
        FUZZ_CHECK(recording.shootDate->isValid());
    return 0;
}
