// Which published version counts as newer than the running one.
#include "update/VersionCompare.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *a;
    const char *b;
    bool newer; // a newer than b
};

} // namespace

TEST(CompareOneString, ComparesComponentsAsNumbers)
{
    const Case cases[] = {
        {"2.1.3", "2.1.2", true},
        {"2.1.2", "2.1.3", false},
        {"1.10", "1.9", true},     // not as text
        {"2.0", "1.9.5", true},    // not as the digits 20 against 195
        {"1.9.5", "2.0", false},
        {"2.1.3", "2.1.3", false}, // equal is not newer
        {"2.0", "2", false},       // a missing component is 0
        {"2", "2.0", false},
        {"2.0.1", "2", true},
        {"010.1", "9.1", true},    // leading zeros
        {" 2.1 ", "2.0", true},    // surrounding spaces
        {"99999999999999999999.1", "99999999999999999998.9", true}, // past 64 bits
        {"3", "", false},          // a missing running version: nothing is newer than it
        {"", "1.0", false},        // a missing published version is never newer
        {"abc", "1.0", false},
        {"2.x", "1.0", false},
        {"2..0", "1.0", false},
        {"-3", "1.0", false},
        {"1.0", "abc", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(update::CompareOneString(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.newer)
            << c.a << " against " << c.b;
}
