#include "cli/Cli.h"
#include "cli/Context.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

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
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(cli::preferences::Organization);
    QGuiApplication::setApplicationName(cli::preferences::Application);

    QTextStream out(stdout);
    QTextStream err(stderr);
    return cli::runCli(QGuiApplication::arguments().mid(1), out, err);
}
