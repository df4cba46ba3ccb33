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
    const plist::ReadResult read = plist::parse(bytes);
    if (!read.ok())
        return 0;
    const plist::XmlResult xml = plist::toXml(read.value);
    if (!xml.ok())
        return 0;
    const plist::ReadResult again = plist::parse(xml.xml);
    FUZZ_CHECK(again.ok());
    const plist::XmlResult second = plist::toXml(again.value);
    FUZZ_CHECK(second.ok());
    const plist::ReadResult third = plist::parse(second.xml);
    FUZZ_CHECK(third.ok() && plist::toXml(third.value).xml == second.xml);
    return 0;
}
