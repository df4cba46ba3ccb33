#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace cli {

class Context;

// One option of a command. A value name ("T", "DIR") makes it take a value ("--date T" or
// "--date=T"); without one it is a flag.
struct OptionSpec
{
    QString name;      // without the dashes: "date"
    QString valueName; // "" for a flag
    QString help;
    bool takesValue() const { return !valueName.isEmpty(); }
};

// What a command takes, used both to parse its arguments and to print its --help.
struct CommandSpec
{
    QString name;         // the words that select it: "show", "media show"
    QString summary;      // one line
    QStringList arguments; // the words before the FILEs, in order, as shown in usage: "exif|gps|…", "PLIST"
    QString files = QStringLiteral("FILE..."); // how the files show in usage; "" when it takes none
    int minFiles = 1;
    QList<OptionSpec> options;
    QString details;      // further lines for --help
    // Nothing the command does draws (no text, no fonts): it runs on a core application, which
    // starts without the platform plugin and the font configuration.
    bool drawsNothing = false;

    // A command that works on no FILE (the parser refuses any that are given).
    static CommandSpec withoutFiles(const QString &name, const QString &summary)
    {
        CommandSpec s;
        s.name = name;
        s.summary = summary;
        s.files.clear();
        s.minFiles = 0;
        return s;
    }
};

// A parsed command line of one command.
struct Invocation
{
    QStringList arguments; // as many as the command declares
    QStringList files;     // in the order given
    QHash<QString, QStringList> options; // option name → every value given (flags: one "")

    bool has(const QString &option) const { return options.contains(option); }
    // The last value given ("" when absent or a flag).
    QString value(const QString &option) const
    {
        const QStringList values = options.value(option);
        return values.isEmpty() ? QString() : values.last();
    }
};

// A command of the tool. It turns an invocation into the inputs of a core operation, runs it, and
// reports through the context; the operation's logic stays in the core.
class Command
{
public:
    virtual ~Command() = default;
    virtual CommandSpec spec() const = 0;
    // Returns the exit status (see Context: ExitOk, ExitSkipped, ExitUsage).
    virtual int run(const Invocation &invocation, Context &context) = 0;
};

} // namespace cli
