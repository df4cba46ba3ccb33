/*
 * Runs short texts through the date detector and compares what it finds with expected local times.
 * The tables use lastDetectedDate, which yields one date or none, while detectDates also shows the
 * position, length and number of matches. The zone is pinned before the test bodies run, because
 * texts without an offset are read as local time and the last test needs a zone that skips 02:30
 * on 28 March 2021.
 */
#include "platform/dates/DateDetector.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace dates;

static const bool zonePinned = testsupport::pinTimeZone();

namespace {

// The time defaults to midnight, which is what a text with a date alone must give.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toLocalTime();
}

} // namespace

// Each written form the detector knows, inside surrounding text.
TEST(DateDetector, RecognisesEachWrittenForm)
{
    // Dotted dates put the day first and slashed ones ending in the year put the month first. An
    // offset is subtracted: 18:30:15 -07:00 is 01:30:15 UTC the next day. Fractions are dropped,
    // and "um" does not join a time to its date, so that case gives midnight.
    const struct {
        const char *text;
        QDateTime date;
    } cases[] = {
        {"shot 2021-07-04 here", local(2021, 7, 4)},
        {"2021:07:04 18:30:15", local(2021, 7, 4, 18, 30, 15)},
        {"2021/07/04 18:30", local(2021, 7, 4, 18, 30)},
        {"2021.07.04", local(2021, 7, 4)},
        {"2021-07-04T18:30:15", local(2021, 7, 4, 18, 30, 15)},
        {"2021-07-04 18.30.15", local(2021, 7, 4, 18, 30, 15)},
        {"2021-07-04_18:30:15.250", local(2021, 7, 4, 18, 30, 15)},
        {"2021-07-04T18:30:15Z", utc(2021, 7, 4, 18, 30, 15)},
        {"2021-07-04T18:30:15+0200", utc(2021, 7, 4, 16, 30, 15)},
        {"2021-07-04 18:30:15 -07:00", utc(2021, 7, 5, 1, 30, 15)},
        {"2021-07-04 18:30 UTC", utc(2021, 7, 4, 18, 30, 0)},
        {"VID_20210704_183015", local(2021, 7, 4, 18, 30, 15)},
        {"PXL_20210704T183015", local(2021, 7, 4, 18, 30, 15)},
        {"clip20210704183015", local(2021, 7, 4, 18, 30, 15)},
        {"IMG_20210704", local(2021, 7, 4)},
        {"am 04.07.2021, 18:30 Uhr", local(2021, 7, 4, 18, 30)},
        {"am 04.07.2021 um 18:30", local(2021, 7, 4)},
        {"04.07.2021 18:30:15", local(2021, 7, 4, 18, 30, 15)},
        {"07/04/2021 6:30 pm", local(2021, 7, 4, 18, 30)},
        {"4 July 2021", local(2021, 7, 4)},
        {"4th Jul. 2021 at 6:30:15 PM", local(2021, 7, 4, 18, 30, 15)},
        {"July 4, 2021 12:05 am", local(2021, 7, 4, 0, 5)},
        {"sept 4 2021", local(2021, 9, 4)},
    };
    for (const auto &c : cases) {
        const auto found = lastDetectedDate(QString::fromUtf8(c.text));
        // Stops before an empty optional is dereferenced.
        ASSERT_TRUE(found) << c.text;
        EXPECT_EQ(*found, c.date) << c.text;
    }
}

TEST(DateDetector, TextsWithoutADate)
{
    // Many are near misses, such as a day or month that does not exist, or a digit run of the
    // wrong length.
    for (const char *text : {"", "holiday", "clip_1234", "2021-02-30", "2021-13-01", "123456789012",
                             "20210704999", "18:30:15", "2021-07", "4 Julyish 2021",
                             "13/13/2021", "32.01.2021"})
        EXPECT_FALSE(lastDetectedDate(QString::fromUtf8(text))) << text;
}

TEST(DateDetector, LastMatchDecidesAndOverlapsGiveWay)
{
    const QList<DetectedDate> found = detectDates("from 2020-01-02 to 4 July 2021 18:30");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].date, local(2020, 1, 2));
    // "from " is five characters long, and the date after it is ten.
    EXPECT_EQ(found[0].start, 5);
    EXPECT_EQ(found[0].length, 10);
    EXPECT_EQ(found[1].date, local(2021, 7, 4, 18, 30));
    EXPECT_EQ(lastDetectedDate("2021-07-04 20210705"), local(2021, 7, 5));
    // A date-time is one match, not a date and a second candidate inside it.
    EXPECT_EQ(detectDates("2021:07:04 18:30:15").size(), 1);
    EXPECT_EQ(detectDates("20210704_183015").size(), 1);
}

// A wall time the clocks skip lands past the jump, as the shared date texts read it.
TEST(DateDetector, SkippedWallTimeReadsAsTheSharedDateTexts)
{
    const auto found = lastDetectedDate("2021-03-28 02:30:00");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->time(), QTime(3, 30));
}
