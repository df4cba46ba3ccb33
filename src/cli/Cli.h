#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace cli {

// Runs one command line (the arguments after the program name) and answers the exit status:
//   lumetag-cli [--storage DIR] COMMAND [ARGS] [OPTIONS] [--] FILE...
int runCli(const QStringList &arguments, QTextStream &out, QTextStream &err);

// Whether the command line needs a GUI application (one of its commands draws), decided before
// any application exists: the tool's own options and a command that draws nothing do not.
bool needsGuiApplication(const QStringList &arguments);

} // namespace cli
