#include "platform/dates/DateText.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace dates;

static const bool zonePinned = testsupport::pinTimeZone();

namespace {

QDateTime berlin(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Europe/Berlin"));
}

} // namespace

TEST(DateText, ParsesBothLayoutsAsLocalWallTime)
{
    struct Case
    {
        const char *text;
        bool parses;
    };
    const Case cases[] = {
        {"2019:03:04 05:06:07", true},
        {"2019-03-04 05:06:07", true},
        {"2019/03/04 05:06:07", false}, // slashes are no layout
        {"2019:03:04 05:06", false},    // seconds are required
        {"2019-03-04", false},
        {"2019:3:4 5:6:7", false},      // every field with its full digits
        {" 2019:03:04 05:06:07", false},
        {"2019:03:04 05:06:07 +0000", false},
        {"2019:02:30 05:06:07", false}, // no such day
        {"2019:03:04 24:00:00", false},
        {"2019-03:04 05:06:07", false}, // mixed layouts
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckDateFormatWithDateString(QString::fromLatin1(c.text)), c.parses);
        EXPECT_EQ(parseDateText(QString::fromLatin1(c.text)).has_value(), c.parses);
    }

    const auto dash = parseDateText(QStringLiteral("2019-03-04 05:06:07"));
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->toSecsSinceEpoch(), berlin(2019, 3, 4, 5, 6, 7).toSecsSinceEpoch());
    EXPECT_EQ(dash->toUTC().time(), QTime(4, 6, 7)); // CET is UTC+1
    const auto colon = parseDateText(QStringLiteral("2019:07:04 05:06:07"));
    ASSERT_TRUE(colon);
    EXPECT_EQ(colon->toUTC().time(), QTime(3, 6, 7)); // CEST is UTC+2
}

TEST(DateText, NormalisingTurnsDashFormIntoColonForm)
{
    EXPECT_EQ(normalisedForStorage(QStringLiteral("2019-03-04 05:06:07")), QStringLiteral("2019:03:04 05:06:07"));
    EXPECT_EQ(normalisedForStorage(QStringLiteral("2019:03:04 05:06:07")), QStringLiteral("2019:03:04 05:06:07"));
    // Only dashes change, so a text that was no date stays no date.
    EXPECT_EQ(normalisedForStorage(QStringLiteral("2019/03-04")), QStringLiteral("2019/03:04"));
}

TEST(DateText, InstantsAreShownInLocalTime)
{
    const QDateTime utc(QDate(2019, 3, 4), QTime(4, 6, 7), Qt::UTC);
    EXPECT_EQ(fileDateText(utc), QStringLiteral("2019-03-04 05:06:07"));
    EXPECT_EQ(colonText(utc), QStringLiteral("2019:03:04 05:06:07"));
    EXPECT_EQ(fileDateText(QDateTime()), QString());
    // Round trip through both texts.
    const QDateTime summer = berlin(2020, 8, 1, 23, 59, 58);
    EXPECT_EQ(parseDateText(colonText(summer))->toSecsSinceEpoch(), summer.toSecsSinceEpoch());
    EXPECT_EQ(parseDateText(fileDateText(summer))->toSecsSinceEpoch(), summer.toSecsSinceEpoch());
}

TEST(DateText, DaylightSavingGapAndFold)
{
    // 2019-03-31 02:00 CET the clocks jumped to 03:00 CEST: 02:30 is read as 03:30 summer time.
    const auto gap = parseDateText(QStringLiteral("2019:03:31 02:30:00"));
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->toUTC(), QDateTime(QDate(2019, 3, 31), QTime(1, 30), Qt::UTC));
    EXPECT_EQ(fileDateText(*gap), QStringLiteral("2019-03-31 03:30:00"));

    // 2019-10-27 02:30 happens twice: the first one, in summer time.
    const auto fold = parseDateText(QStringLiteral("2019-10-27 02:30:00"));
    ASSERT_TRUE(fold);
    EXPECT_EQ(fold->toUTC(), QDateTime(QDate(2019, 10, 27), QTime(0, 30), Qt::UTC));

    // The edges of the gap are ordinary times.
    EXPECT_EQ(parseDateText(QStringLiteral("2019:03:31 01:59:59"))->toUTC().time(), QTime(0, 59, 59));
    EXPECT_EQ(parseDateText(QStringLiteral("2019:03:31 03:00:00"))->toUTC().time(), QTime(1, 0, 0));
}

TEST(DateText, CutsThreePartTextsToTwo)
{
    EXPECT_EQ(cutToFirstTwoParts(QStringLiteral("2019-03-04 05:06:07 +0000")), QStringLiteral("2019-03-04 05:06:07"));
    EXPECT_EQ(cutToFirstTwoParts(QStringLiteral("2019:03:04 05:06:07")), QStringLiteral("2019:03:04 05:06:07"));
    EXPECT_EQ(cutToFirstTwoParts(QStringLiteral("a b c d")), QStringLiteral("a b c d"));
    // Single spaces: a double space makes an empty part.
    EXPECT_EQ(cutToFirstTwoParts(QStringLiteral("a  b")), QStringLiteral("a "));
    EXPECT_EQ(cutToFirstTwoParts(QString()), QString());
}
