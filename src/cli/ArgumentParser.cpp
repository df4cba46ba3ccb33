/*
 * Turns a command's words into options, arguments and files according to its spec, and writes its
 * help text from that same spec. Parsing goes once from left to right and stops at the first error
 * or help request, so "--bogus --help" reports the unknown option. Plain words are only collected
 * on the way; they are divided into arguments and files at the end, when their number is known.
 */
#include "cli/ArgumentParser.h"

namespace cli {

namespace {

const OptionSpec *findOption(const CommandSpec &spec, const QString &name)
{
    for (const OptionSpec &option : spec.options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

} // namespace

std::variant<Invocation, HelpRequest, ParseError> parseInvocation(const CommandSpec &spec, const QStringList &words,
                                                                 std::optional<QString> *storage)
{
    Invocation invocation;
    QStringList positional;
    QStringList afterSeparator;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (word == QLatin1String("--")) {
            afterSeparator = words.mid(i + 1);
            break;
        }
        if (word == QLatin1String("--help") || word == QLatin1String("-h"))
            return HelpRequest{};
        // A lone "-" counts as a plain word. A file named "-a.jpg" would be refused as an option
        // below, so it has to follow "--".
        if (!word.startsWith(u'-') || word == QLatin1String("-")) {
            positional << word;
            continue;
        }
        if (!word.startsWith(QLatin1String("--")))
            return ParseError{QStringLiteral("unknown option %1").arg(word)};

        QString name = word.mid(2);
        std::optional<QString> inlineValue;
        // Only the first "=" splits, so "--title=a=b" gives the value "a=b". The optional keeps
        // "--name=" (an empty value) apart from "--name" (no value yet).
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        const OptionSpec storageOption{QStringLiteral("storage"), QStringLiteral("DIR"), {}};
        // Looked up before the spec's options, so a command cannot give "storage" a meaning of its
        // own.
        const OptionSpec *option = name == storageOption.name ? &storageOption : findOption(spec, name);
        if (!option)
            return ParseError{QStringLiteral("unknown option --%1 for %2").arg(name, spec.name)};
        QString value;
        if (option->takesValue()) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < words.size()) {
                // Takes the next word unseen, even "--" or "--help", and moves past it so that it
                // is not read again as an option or file.
                value = words.at(++i);
            } else {
                return ParseError{QStringLiteral("--%1 needs a value (%2)").arg(name, option->valueName)};
            }
        } else if (inlineValue) {
            return ParseError{QStringLiteral("--%1 takes no value").arg(name)};
        }
        if (option == &storageOption) {
            // With a null storage the value is still consumed but dropped. When the option is
            // repeated, the last one counts.
            if (storage)
                *storage = value;
            continue;
        }
        // Repeated options collect their values in order. A flag adds an empty text, so its
        // presence shows by the key, not by the value.
        invocation.options[name] << value;
    }

    const qsizetype argumentCount = spec.arguments.size();
    // The arguments stand before "--": what follows it is always a FILE.
    if (positional.size() < argumentCount)
        return ParseError{QStringLiteral("%1 needs %2").arg(spec.name, spec.arguments.join(u' '))};
    // For two arguments, "exif a.plist x.jpg -- -y.jpg" gives the arguments exif and a.plist and
    // the files x.jpg and -y.jpg.
    invocation.arguments = positional.mid(0, argumentCount);
    invocation.files = positional.mid(argumentCount) + afterSeparator;
    if (invocation.files.size() < spec.minFiles)
        return ParseError{QStringLiteral("%1 needs %2").arg(spec.name, spec.files.isEmpty() ? QStringLiteral("no files") : spec.files)};
    // An empty files text in the spec means the command takes none, so surplus plain words are an
    // error here.
    if (spec.files.isEmpty() && !invocation.files.isEmpty())
        return ParseError{QStringLiteral("%1 takes no files").arg(spec.name)};
    return invocation;
}

QString helpText(const CommandSpec &spec)
{
    QString usage = QStringLiteral("Usage: lumetag-cli [--storage DIR] ") + spec.name;
    for (const QString &argument : spec.arguments)
        usage += u' ' + argument;
    if (!spec.options.isEmpty())
        usage += QStringLiteral(" [OPTIONS]");
    if (!spec.files.isEmpty())
        usage += QStringLiteral(" [--] ") + spec.files;
    QString text = usage + u'\n';
    if (!spec.summary.isEmpty())
        text += u'\n' + spec.summary + u'\n';
    if (!spec.options.isEmpty()) {
        text += QStringLiteral("\nOptions:\n");
        for (const OptionSpec &option : spec.options) {
            QString left = QStringLiteral("  --") + option.name;
            if (option.takesValue())
                left += u' ' + option.valueName;
            // Pads to 28 columns but never cuts: a longer option pushes its help text to the
            // right. "  --storage DIR" has 15 characters and gets 13 spaces.
            text += left.leftJustified(28) + u' ' + option.help + u'\n';
        }
    }
    text += QStringLiteral("  --storage DIR").leftJustified(28)
            + QStringLiteral(" the storage folder for this run (created if missing; default: the preference \"storagePath\")\n");
    if (!spec.details.isEmpty())
        text += u'\n' + spec.details + u'\n';
    text += QStringLiteral(
        "\nExit status: 0 when every FILE was processed, 1 when one was skipped, 2 for a usage error.\n");
    return text;
}

} // namespace cli
