#pragma once

#include "cli/Command.h"

#include <functional>
#include <map>
#include <memory>

namespace cli {

// The table of commands, keyed by their words. A command file registers its class with
//   LUMETAG_CLI_COMMAND(MyCommand)
// at namespace scope; nothing else needs an edit.
class CommandRegistry
{
public:
    using Factory = std::function<std::unique_ptr<Command>()>;

    static CommandRegistry &instance();
    bool add(const Factory &factory);

    // The command named by the first one or two words (two-word names win); consumed says how
    // many words the name took. None when no command matches.
    std::unique_ptr<Command> find(const QStringList &words, int *consumed) const;
    // Every command's spec, sorted by name.
    QList<CommandSpec> specs() const;

private:
    std::map<QString, Factory> m_factories;
};

} // namespace cli

#define LUMETAG_CLI_CONCAT2(a, b) a##b
#define LUMETAG_CLI_CONCAT(a, b) LUMETAG_CLI_CONCAT2(a, b)
#define LUMETAG_CLI_COMMAND(Class)                                                                        \
    namespace {                                                                                           \
    const bool LUMETAG_CLI_CONCAT(registered_, __LINE__) =                                                \
        ::cli::CommandRegistry::instance().add([] { return std::unique_ptr<::cli::Command>(new Class); }); \
    }
