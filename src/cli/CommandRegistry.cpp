/*
 * Maps each command name to a factory; registrations at namespace scope fill the map, and runCli
 * searches and lists it.
 */
#include "cli/CommandRegistry.h"

namespace cli {

CommandRegistry &CommandRegistry::instance()
{
    // Built on the first call, so a registration can use it whatever order the files' static
    // objects are initialised in.
    static CommandRegistry registry;
    return registry;
}

bool CommandRegistry::add(const Factory &factory)
{
    const QString name = factory()->spec().name;
    // A second command with the same name would replace the first.
    m_factories[name] = factory;
    return true;
}

std::unique_ptr<Command> CommandRegistry::find(const QStringList &words, int *consumed) const
{
    for (int count : {2, 1}) {
        if (words.size() < count)
            continue;
        const auto it = m_factories.find(words.mid(0, count).join(u' '));
        if (it != m_factories.end()) {
            if (consumed)
                *consumed = count;
            return it->second();
        }
    }
    return nullptr;
}

QList<CommandSpec> CommandRegistry::specs() const
{
    QList<CommandSpec> out;
    for (const auto &[name, factory] : m_factories)
        out << factory()->spec();
    return out;
}

} // namespace cli
