#pragma once

#include "cli/Command.h"

#include <QList>
#include <QString>

// Texts made from the command table, so that they list exactly the commands and options the tool
// parses: the bash completion script and the manual page (installed by the build).
namespace cli {

QString bashCompletion(const QList<CommandSpec> &specs);
QString manPage(const QList<CommandSpec> &specs, const QString &version);

} // namespace cli
