#pragma once

#include "cli/Command.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace cli {

struct HelpRequest
{
};

struct ParseError
{
    QString message;
};

// Parses what follows the command's words by the command's spec: options (before a "--") as
// "--name VALUE", "--name=VALUE" or "--flag"; then the command's declared arguments; the rest are FILEs.
// A value is taken as given even when it starts with a dash ("--offset -1,0,0,0,0,0").
// "--storage" is also accepted here and handed back through storage.
std::variant<Invocation, HelpRequest, ParseError> parseInvocation(const CommandSpec &spec, const QStringList &words,
                                                                 std::optional<QString> *storage);

// The --help text of a command.
QString helpText(const CommandSpec &spec);

} // namespace cli
