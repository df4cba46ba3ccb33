/*
 * Takes a command line from its words to an exit status. runCli reads the tool's own options
 * first, looks the command up in the registry, parses the remaining words by the command's spec
 * and runs it with a Context. needsGuiApplication is the earlier, smaller pass over the same
 * words, and runs nothing. Both walk the leading options, so a new one that takes a value has to
 * be added to both loops.
 */
#include "cli/Cli.h"

#include "cli/ArgumentParser.h"
#include "cli/CliDocs.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"

#include <algorithm>

namespace cli {

namespace {

QString overview()
{
    QString text = QStringLiteral("Usage: lumetag-cli [--storage DIR] COMMAND [ARGS] [OPTIONS] [--] FILE...\n\nCommands:\n");
    // The summaries start in one column, at least two spaces after the longest name.
    qsizetype width = 28;
    // The 3 covers the two spaces in front and one behind the name; the loop below adds another. A
    // 30-letter name gives width 33: its 32 characters are padded to 33, and the extra space makes
    // two before the summary.
    for (const CommandSpec &spec : CommandRegistry::instance().specs())
        width = std::max(width, spec.name.size() + 3);
    for (const CommandSpec &spec : CommandRegistry::instance().specs())
        text += (QStringLiteral("  ") + spec.name).leftJustified(width) + u' ' + spec.summary + u'\n';
    text += QStringLiteral("\nOptions:\n"
                           "  --storage DIR              the storage folder for this run\n"
                           "  --version                  print the version\n"
                           "  --help                     print this list\n"
                           "  --bash-completion          print the bash completion script\n"
                           "  --man-page                 print the manual page (roff)\n");
    text += QStringLiteral("\n'lumetag-cli COMMAND --help' lists the options of a command.\n");
    return text;
}

} // namespace

bool needsGuiApplication(const QStringList &arguments)
{
    qsizetype i = 0;
    while (i < arguments.size() && arguments.at(i).startsWith(u'-')) {
        const QString &word = arguments.at(i);
        // Steps over the option and its value. When the value is missing, i passes the end of the
        // list, which is why the test after the loop is >= and not ==.
        if (word == QLatin1String("--storage"))
            i += 2;
        else if (word.startsWith(QLatin1String("--storage=")))
            ++i;
        else
            return false; // about the tool itself, or a usage error: nothing is drawn
    }
    if (i >= arguments.size())
        return false;
    int consumed = 0;
    const std::unique_ptr<Command> command = CommandRegistry::instance().find(arguments.mid(i), &consumed);
    // An unknown command gives null and so false: its error message needs no GUI.
    return command && !command->spec().drawsNothing;
}

int runCli(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Stays unset unless --storage is given. The parser receives its address too, so the option
    // also works after the command's words.
    std::optional<QString> storage;
    qsizetype i = 0;
    // Options of the tool itself, before the command.
    while (i < arguments.size()) {
        const QString &word = arguments.at(i);
        // This and the next three options answer at once, so the first of them wins and whatever
        // follows is not looked at.
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            out << overview();
            out.flush();
            return ExitOk;
        }
        if (word == QLatin1String("--version")) {
            out << "lumetag-cli " << LUMETAG_VERSION << Qt::endl;
            return ExitOk;
        }
        if (word == QLatin1String("--bash-completion")) {
            out << bashCompletion(CommandRegistry::instance().specs());
            out.flush();
            return ExitOk;
        }
        if (word == QLatin1String("--man-page")) {
            out << manPage(CommandRegistry::instance().specs(), QStringLiteral(LUMETAG_VERSION));
            out.flush();
            return ExitOk;
        }
        if (word == QLatin1String("--storage")) {
            // The bound is checked before at(i + 1), which must not be called past the end.
            if (i + 1 >= arguments.size()) {
                err << "lumetag-cli: --storage needs a value (DIR)" << Qt::endl;
                return ExitUsage;
            }
            storage = arguments.at(i + 1);
            i += 2;
            continue;
        }
        if (word.startsWith(QLatin1String("--storage="))) {
            // 10 is the length of "--storage=", so "--storage=/tmp" gives "/tmp".
            storage = word.mid(10);
            ++i;
            continue;
        }
        // Whatever begins with a dash and was not handled above ends here, a "--" before the
        // command included. The first word without a dash starts the command.
        if (word.startsWith(u'-')) {
            err << "lumetag-cli: unknown option " << word << " before the command\n" << overview();
            err.flush();
            return ExitUsage;
        }
        break;
    }
    if (i >= arguments.size()) {
        err << "lumetag-cli: no command given\n" << overview();
        err.flush();
        return ExitUsage;
    }

    // consumed tells how many words named the command. For "camera list --port P" it is 2, and the
    // parser gets "--port P".
    const QStringList rest = arguments.mid(i);
    int consumed = 0;
    std::unique_ptr<Command> command = CommandRegistry::instance().find(rest, &consumed);
    if (!command) {
        err << "lumetag-cli: unknown command " << rest.first() << "\n" << overview();
        err.flush();
        return ExitUsage;
    }
    const CommandSpec spec = command->spec();
    const auto parsed = parseInvocation(spec, rest.mid(consumed), &storage);
    if (std::holds_alternative<HelpRequest>(parsed)) {
        out << helpText(spec);
        out.flush();
        return ExitOk;
    }
    if (const auto *error = std::get_if<ParseError>(&parsed)) {
        err << "lumetag-cli: " << error->message << "\nTry 'lumetag-cli " << spec.name << " --help'." << Qt::endl;
        return ExitUsage;
    }
    // Made only after parsing, since the parser may still have set storage. Help and errors have
    // returned by now, so the std::get below finds an Invocation.
    Context context(out, err, storage);
    const int status = command->run(std::get<Invocation>(parsed), context);
    // QTextStream buffers its text, so both streams are written out before the status goes back to
    // the caller.
    out.flush();
    err.flush();
    return status;
}

} // namespace cli
