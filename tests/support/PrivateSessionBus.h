#pragma once

#include <QString>
#include <QStringList>

// A session bus of the test's own: the standard session policy with no service folders, so
// nothing is ever started on it and a name nobody holds (a file manager's) answers "service
// unknown" at once.
namespace testsupport {

// Writes the bus configuration into folder (the bus listens on a socket there); returns its path.
QString writePrivateBusConfig(const QString &folder);

// Runs this test program again with only the named tests, on a private session bus that lives
// exactly as long as that run (dbus-run-session ends the bus with it), with marker=1 in the
// environment. The run's output goes into *output. True when the run passed the named test.
bool rerunOnPrivateSessionBus(const QString &gtestFilter, const QString &marker, QString *output);

} // namespace testsupport
