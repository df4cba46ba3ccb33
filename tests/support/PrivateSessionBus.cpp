/*
 * Writes a D-Bus configuration into a temporary folder and runs chosen tests again under
 * dbus-run-session with it. The launching and judging are left to rerunTests, which blocks until
 * the run is over, so the folder with the configuration and socket stays in place meanwhile.
 */
#include "support/PrivateSessionBus.h"

#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

QString writePrivateBusConfig(const QString &folder)
{
    const QString path = folder + QStringLiteral("/bus.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:dir=%1</listen>\n"
                              "  <auth>EXTERNAL</auth>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n")
                   .arg(folder)
                   .toUtf8());
    // The file is closed as it goes out of scope, before the caller can use the path.
    return file.error() == QFileDevice::NoError ? path : QString();
}

RerunResult rerunOnPrivateSessionBus(const QString &gtestFilter, const QString &marker)
{
    QTemporaryDir folder;
    const QString config = folder.isValid() ? writePrivateBusConfig(folder.path()) : QString();
    if (config.isEmpty())
        return {false, 0, QStringLiteral("no bus configuration could be written")};
    // The empty value removes the inherited bus address, and dbus-run-session gives its child a
    // new one. The double dash keeps the wrapper from reading the test program's own options.
    return rerunTests(gtestFilter, {{marker, QStringLiteral("1")}, {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), {}}},
                      {QStringLiteral("dbus-run-session"), QStringLiteral("--config-file=") + config, QStringLiteral("--")});
}

} // namespace testsupport
