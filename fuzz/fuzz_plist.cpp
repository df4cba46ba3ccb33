// The property-list guard and reader (XML and binary lists), and the writer over what they read:
// what the writer makes of a value must read back, and written again give the same text (the first
// write may drop characters XML cannot hold; from then on nothing may change). Texts are compared,
// not values: a NaN read is never equal to itself.
#include "FuzzSupport.h"

#include "platform/plist/PropertyList.h"

#include <QVariant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const auto read = plist::parse(bytes);
    if (!read)
        return 0;
    const auto xml = plist::toXml(*read);
    if (!xml)
        return 0;
    const auto again = plist::parse(*xml);
    FUZZ_CHECK(again.ok());
    const auto second = plist::toXml(*again);
    FUZZ_CHECK(second.ok());
    const auto third = plist::parse(*second);
    FUZZ_CHECK(third.ok() && plist::toXml(*third).value_or(QByteArray()) == *second);
    return 0;
}
