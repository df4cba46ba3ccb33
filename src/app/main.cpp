#include "app/AppDelegate.h"
#include "app/LaunchFiles.h"

#include "ui/ApplicationLook.h"
#include "ui/PRCustomeWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The arguments without the toolkit's own options (-platform NAME, -style NAME, -reverse, …), which
// QApplication takes for itself; the early parse below would refuse them as unknown.
QStringList withoutToolkitOptions(const QStringList &arguments)
{
    static const QStringList withValue = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("icon"), QStringLiteral("qwindowtitle"),
        QStringLiteral("title"), QStringLiteral("session"), QStringLiteral("style"), QStringLiteral("stylesheet"),
        QStringLiteral("display"), QStringLiteral("name"), QStringLiteral("qmljsdebugger")};
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--")) {
            kept.append(arguments.mid(i)); // file names from here on
            break;
        }
        if (i == 0 || !a.startsWith(u'-')) {
            kept.append(a);
            continue;
        }
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0)
            name.truncate(equals);
        if (withValue.contains(name)) {
            if (equals < 0)
                ++i; // its value is the next argument
            continue;
        }
        if (!flags.contains(name))
            kept.append(a);
    }
    return kept;
}

// A style named on the command line ("-style NAME", "--style=NAME") is the user's choice of look.
bool styleNamed(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        if (argument == QLatin1String("-style") || argument == QLatin1String("--style")
            || argument.startsWith(QLatin1String("-style=")) || argument.startsWith(QLatin1String("--style=")))
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's FFmpeg media backend crashes on a machine without an audio device; GStreamer plays
    // (or reports an error) there. A backend the user chose is kept.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QCoreApplication::setOrganizationName(QStringLiteral("Lumetag"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumetag"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMETAG_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Metadata editor for photos, audio and video"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // For smoke tests: start completely, let the window appear, then leave with status 0.
    const QCommandLineOption quitAfterLaunch(QStringLiteral("quit-after-launch"),
                                             QStringLiteral("Quit once the window has been shown."));
    parser.addOption(quitAfterLaunch);
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Photos (into the photo catalogue), audio and video files or "
                                                "folders (into the media list) to import at start."),
                                 QStringLiteral("[FILE...]"));
    // Help, version and usage errors need no window: they are answered before the GUI (and the
    // display it needs) starts. process() prints them and ends the program.
    if (!parser.parse(withoutToolkitOptions(argumentsOf(argc, argv))) || parser.isSet(help) || parser.isSet(version)
        || parser.optionNames().contains(QStringLiteral("help-all"))) {
        QCoreApplication core(argc, argv);
        parser.process(core);
        return 0;
    }

    look::keepSystemLook(styleNamed(argumentsOf(argc, argv)));
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("app.lumetag.Lumetag"));
    parser.process(app);

    // The controller lives until the process ends; its windows go before the application object.
    AppDelegate controller;
    controller.awakeFromNib();
    controller.mainWindow()->show();
    controller.applicationDidFinishLaunching();

    if (parser.isSet(quitAfterLaunch))
        QTimer::singleShot(500, &app, [] { QCoreApplication::exit(0); });

    // "lumetag FILE...", as a file manager's "Open with" starts it.
    for (const QString &refused : openLaunchFiles(controller, parser.positionalArguments()))
        std::fprintf(stderr, "lumetag: %s\n", qPrintable(refused));
    return app.exec();
}
