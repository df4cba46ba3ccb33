/*
 * Writes a bash completion script from the command specs, so the script follows the command table.
 * Each spec becomes rows in several bash associative arrays keyed by the command's full name, and
 * a fixed bash function is appended that reads them. That function walks the words before the
 * cursor to find the command and count its plain words, then offers options, listed alternatives,
 * folders or files. The array names and key forms are written in both halves and must be changed
 * together.
 */
#include "cli/CliDocs.h"

#include <QMap>
#include <QSet>

namespace cli {

namespace {

// Words go into single-quoted bash strings; none of the table's words holds a quote, but a
// quote must not end the string early if one ever does.
QString quoted(const QString &text)
{
    QString escaped = text;
    // Closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    escaped.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + escaped + u'\'';
}

// The alternatives of a declared argument ("exif|gps|all"); empty for a placeholder ("PLIST").
QStringList alternativesOf(const QString &argument)
{
    // Without a "|", only a text in capitals is a placeholder; a single lower-case word counts as
    // one fixed alternative. "PLIST" gives nothing, "tiff|exif" gives tiff and exif.
    if (!argument.contains(u'|') && argument.toUpper() == argument)
        return {};
    return argument.split(u'|', Qt::SkipEmptyParts);
}

// How the value of an option is completed: "dir" for folders, "file" for files, "" for text.
QString valueKind(const QString &valueName)
{
    if (valueName == QLatin1String("DIR"))
        return QStringLiteral("dir");
    static const QSet<QString> files{QStringLiteral("FILE"), QStringLiteral("IMAGE"), QStringLiteral("PHOTO"),
                                     QStringLiteral("PLIST")};
    // A value name outside this set, such as "TEXT", gets an empty kind, and the script then
    // suggests nothing for it.
    return files.contains(valueName) ? QStringLiteral("file") : QString();
}

// Everything after the tables: the walk over the words typed so far.
const char *const Function = R"BASH(
_lumetag_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local i=1 word command="" positional=0
    # The words before the cursor: tool options, the command's words, then its own words.
    while (( i < COMP_CWORD )); do
        word=${COMP_WORDS[i]}
        if [[ -z $command ]]; then
            if [[ $word == --storage ]]; then
                (( i += 2 ))
                continue
            elif [[ $word == -* ]]; then
                :
            elif [[ -n ${_lumetag_cli_options["$word ${COMP_WORDS[i+1]}"]+set} ]] && (( i + 1 < COMP_CWORD )); then
                command="$word ${COMP_WORDS[i+1]}"
                (( i += 1 ))
            else
                command=$word
            fi
        elif [[ $word == -- ]]; then
            positional=1000
        elif [[ $word == --* && $positional -lt 1000 ]]; then
            [[ " ${_lumetag_cli_valued[$command]} " == *" $word "* ]] && (( i += 1 ))
        else
            (( positional += 1 ))
        fi
        (( i += 1 ))
    done

    COMPREPLY=()
    if [[ -z $command ]]; then
        if [[ $prev == --storage ]]; then
            COMPREPLY=($(compgen -d -- "$cur"))
        elif [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$_lumetag_cli_tool_options" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$_lumetag_cli_first_words" -- "$cur"))
        fi
        return
    fi
    # A group word ("media") still waiting for its second word; a command of the group word's
    # own name ("export") also takes its first argument here.
    if [[ -z ${_lumetag_cli_options[$command]+set} ]] || { (( positional == 0 )) && [[ -n ${_lumetag_cli_second_words[$command]} ]]; }; then
        if (( positional == 0 )) && [[ $cur != -* ]]; then
            COMPREPLY=($(compgen -W "${_lumetag_cli_second_words[$command]} ${_lumetag_cli_arguments["$command#0"]}" -- "$cur"))
            return
        fi
    fi
    case " ${_lumetag_cli_dir_values[$command]} " in
        *" $prev "*) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    esac
    case " ${_lumetag_cli_file_values[$command]} " in
        *" $prev "*) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    case " ${_lumetag_cli_valued[$command]} " in
        *" $prev "*) return ;;
    esac
    if [[ $cur == -* && $positional -lt 1000 ]]; then
        COMPREPLY=($(compgen -W "${_lumetag_cli_options[$command]}" -- "$cur"))
        return
    fi
    local alternatives=${_lumetag_cli_arguments["$command#$positional"]}
    if [[ -n $alternatives ]]; then
        COMPREPLY=($(compgen -W "$alternatives" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _lumetag_cli lumetag-cli
)BASH";

} // namespace

QString bashCompletion(const QList<CommandSpec> &specs)
{
    QString text = QStringLiteral("# bash completion for lumetag-cli, made from its command table "
                                  "(lumetag-cli --bash-completion)\n\n");
    QStringList firstWords;
    QMap<QString, QStringList> secondWords;
    QString options, valued, dirValues, fileValues, arguments;
    for (const CommandSpec &spec : specs) {
        // The script looks for a command under one word or two joined by a space, so a name of
        // three words would never be recognised there.
        const QStringList words = spec.name.split(u' ');
        // Commands of one group share their first word, which should be offered once.
        if (!firstWords.contains(words.first()))
            firstWords.append(words.first());
        if (words.size() > 1)
            secondWords[words.first()].append(words.at(1));

        // The parser accepts these two for every command, so they are listed even when the spec
        // has no options.
        QStringList names{QStringLiteral("--help"), QStringLiteral("--storage")};
        QStringList withValue{QStringLiteral("--storage")}, dirs{QStringLiteral("--storage")}, files;
        for (const OptionSpec &option : spec.options) {
            const QString name = QStringLiteral("--") + option.name;
            names.append(name);
            // Flags stay out of the value lists. Otherwise the script would skip the word after a
            // flag as its value and count the plain words wrongly.
            if (!option.takesValue())
                continue;
            withValue.append(name);
            const QString kind = valueKind(option.valueName);
            if (kind == QLatin1String("dir"))
                dirs.append(name);
            else if (kind == QLatin1String("file"))
                files.append(name);
        }
        const QString key = quoted(spec.name);
        // Both texts go in through one arg() call, which fills the places in a single pass, so a
        // "%2" inside a name would not be replaced by mistake.
        options += QStringLiteral("    [%1]=%2\n").arg(key, quoted(names.join(u' ')));
        valued += QStringLiteral("    [%1]=%2\n").arg(key, quoted(withValue.join(u' ')));
        dirValues += QStringLiteral("    [%1]=%2\n").arg(key, quoted(dirs.join(u' ')));
        // A command without file options gets no row; bash reads a missing key as empty. The
        // folder list needs no such test because it holds at least --storage.
        if (!files.isEmpty())
            fileValues += QStringLiteral("    [%1]=%2\n").arg(key, quoted(files.join(u' ')));
        for (qsizetype i = 0; i < spec.arguments.size(); ++i) {
            const QStringList alternatives = alternativesOf(spec.arguments.at(i));
            // The number is the count of plain words before the cursor, starting at 0. For apply,
            // "apply#0" lists the kinds, while "apply#1" (PLIST) gets no row and falls back to
            // file names. So do the words after the last declared argument, and those after "--",
            // where the script sets the count to 1000.
            if (!alternatives.isEmpty())
                arguments += QStringLiteral("    [%1]=%2\n")
                                 .arg(quoted(spec.name + u'#' + QString::number(i)), quoted(alternatives.join(u' ')));
        }
    }
    QString seconds;
    // QMap iterates in key order, so the groups come out sorted, while the second words within a
    // group keep the order of the specs.
    for (auto it = secondWords.cbegin(); it != secondWords.cend(); ++it)
        seconds += QStringLiteral("    [%1]=%2\n").arg(quoted(it.key()), quoted(it.value().join(u' ')));

    // Offered only before a command has been typed; after that the command's own row is used.
    text += QStringLiteral("_lumetag_cli_tool_options='--storage --version --help --bash-completion --man-page'\n");
    text += QStringLiteral("_lumetag_cli_first_words=%1\n").arg(quoted(firstWords.join(u' ')));
    // The -g makes the arrays global even when the script is sourced from inside a function, as
    // lazy completion loaders do; without it they would vanish when that function returns. The -A
    // allows text keys such as "apply#0".
    text += QStringLiteral("declare -gA _lumetag_cli_second_words=(\n%1)\n").arg(seconds);
    text += QStringLiteral("declare -gA _lumetag_cli_options=(\n%1)\n").arg(options);
    text += QStringLiteral("declare -gA _lumetag_cli_valued=(\n%1)\n").arg(valued);
    text += QStringLiteral("declare -gA _lumetag_cli_dir_values=(\n%1)\n").arg(dirValues);
    text += QStringLiteral("declare -gA _lumetag_cli_file_values=(\n%1)\n").arg(fileValues);
    text += QStringLiteral("declare -gA _lumetag_cli_arguments=(\n%1)\n").arg(arguments);
    // Goes in unchanged and ends with the complete line that ties the function to lumetag-cli.
    text += QString::fromUtf8(Function);
    return text;
}

} // namespace cli
