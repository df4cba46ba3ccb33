#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace cli {

// Runs one command line (the arguments after the program name) and answers the exit status:
//   lumetag-cli [--storage DIR] COMMAND [ARGS] [OPTIONS] [--] FILE...
int runCli(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace cli
