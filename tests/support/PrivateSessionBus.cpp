#include "support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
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
    return file.error() == QFileDevice::NoError ? path : QString();
}

bool rerunOnPrivateSessionBus(const QString &gtestFilter, const QString &marker, QString *output)
{
    QTemporaryDir folder;
    const QString config = folder.isValid() ? writePrivateBusConfig(folder.path()) : QString();
    if (config.isEmpty()) {
        *output = QStringLiteral("no bus configuration could be written");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(marker, QStringLiteral("1"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("dbus-run-session"),
              {QStringLiteral("--config-file=") + config, QStringLiteral("--"), QCoreApplication::applicationFilePath(),
               QStringLiteral("--gtest_filter=") + gtestFilter});
    const bool finished = run.waitForFinished(180000);
    if (!finished) {
        run.kill(); // dbus-run-session takes its bus down with it
        run.waitForFinished();
    }
    *output = QString::fromLocal8Bit(run.readAll());
    return finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0
           && output->contains(QLatin1String("[  PASSED  ] 1 test"));
}

} // namespace testsupport
