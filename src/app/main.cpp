#include "app/AppDelegate.h"

#include "ui/PRCustomeWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char **argv)
{
    // Qt's FFmpeg media backend crashes on a machine without an audio device; GStreamer plays
    // (or reports an error) there. A backend the user chose is kept.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumetag"));
    QApplication::setApplicationName(QStringLiteral("Lumetag"));
    QApplication::setApplicationVersion(QStringLiteral(LUMETAG_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("lumetag"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Metadata editor for photos, audio and video"));
    parser.addHelpOption();
    parser.addVersionOption();
    // For smoke tests: start completely, let the window appear, then leave with status 0.
    const QCommandLineOption quitAfterLaunch(QStringLiteral("quit-after-launch"),
                                             QStringLiteral("Quit once the window has been shown."));
    parser.addOption(quitAfterLaunch);
    parser.process(app);

    // The controller lives until the process ends; its windows go before the application object.
    AppDelegate controller;
    controller.awakeFromNib();
    controller.mainWindow()->show();
    controller.applicationDidFinishLaunching();

    if (parser.isSet(quitAfterLaunch))
        QTimer::singleShot(500, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
