#include "cli/Cli.h"
#include "cli/Context.h"
#include "platform/files/NativeNames.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// stderr carries the tool's own reports ("lumetag-cli: FILE: reason"); Qt's chatter about the
// session (no runtime folder, no display, fonts) would break scripts that read it. Serious
// messages still show, with the tool's prefix; LUMETAG_CLI_VERBOSE shows everything.
void filteredMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const bool verbose = !qEnvironmentVariableIsEmpty("LUMETAG_CLI_VERBOSE");
    if (!verbose && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "lumetag-cli: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    // The tool never shows a window; drawing (date stamps, artwork) still needs a GUI
    // application, which must start without a display.
    qInstallMessageHandler(filteredMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the tool tells about itself, and a command that draws nothing, need no GUI
    // application (its platform plugin and font configuration are a good part of a start).
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (cli::needsGuiApplication(words))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(cli::preferences::Organization);
    QCoreApplication::setApplicationName(cli::preferences::Application);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // The arguments as the bytes they are: a file name that is not UTF-8 must still name its file
    // (the application has taken its own options out of argv by now).
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << files::decodeNativePath(QByteArray(argv[i]));
    return cli::runCli(arguments, out, err);
}
