#pragma once

#include "support/Rerun.h"

#include <QString>

// A session bus of the test's own: the standard session policy with no service folders, so
// nothing is ever started on it and a name nobody holds (a file manager's) answers "service
// unknown" at once.
namespace testsupport {

// Writes the bus configuration into folder (the bus listens on a socket there); returns its path.
QString writePrivateBusConfig(const QString &folder);

// Runs the named tests of this program again on a private session bus that lives exactly as
// long as that run (dbus-run-session ends the bus with it), with marker=1 in the environment.
RerunResult rerunOnPrivateSessionBus(const QString &gtestFilter, const QString &marker);

} // namespace testsupport
