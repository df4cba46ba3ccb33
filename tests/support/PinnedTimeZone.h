#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Date tests read and write local wall times; they must not depend on the machine's zone or on
// the runner passing TZ through. Use at namespace scope:
//   static const bool zonePinned = testsupport::pinTimeZone();
namespace testsupport {

inline bool pinTimeZone(const char *zone = "Europe/Berlin")
{
    qputenv("TZ", QByteArray(zone));
    ::tzset();
    return true;
}

} // namespace testsupport
