/*
 * Generates the manual page as roff text from the same command specs that describe the commands,
 * so names, options and details need no second copy here. Fixed sections are written as ready-made
 * roff, while text from the specs and longer prose passes through the escaping helpers. The page
 * is built by appending, so the order of the statements is the order of the sections.
 */
#include "cli/CliDocs.h"

namespace cli {

namespace {

// Text as roff shows it: backslashes and dashes escaped, no line starting as a request.
QString roff(const QString &text)
{
    QString out = text;
    // Backslashes must come first. In the other order the backslash added for a dash would be
    // escaped again, and "a-b" would show as "a\-b" on the page.
    out.replace(u'\\', QStringLiteral("\\e"));
    out.replace(u'-', QStringLiteral("\\-"));
    QStringList lines = out.split(u'\n');
    for (QString &line : lines) {
        // A dot or apostrophe is a control character just at the start of a line, so each line is
        // tested by itself. The zero-width \& in front turns ".plist" into plain text.
        if (line.startsWith(u'.') || line.startsWith(u'\''))
            line.prepend(QStringLiteral("\\&"));
    }
    return lines.join(u'\n');
}

// Prose with blank lines between paragraphs.
QString paragraphs(const QString &text)
{
    // Single line breaks stay inside a paragraph and two in a row separate them. Empty text would
    // still give one empty .PP, which is why the caller tests the details for emptiness.
    QString out;
    for (const QString &paragraph : text.trimmed().split(QStringLiteral("\n\n")))
        out += QStringLiteral(".PP\n") + roff(paragraph.trimmed()) + u'\n';
    return out;
}

QString usageOf(const CommandSpec &spec)
{
    // Escaping is applied to the inserted words alone. Running the finished line through roff()
    // would escape the font changes too and print them literally.
    QString usage = QStringLiteral("\\fBlumetag\\-cli\\fR [\\fB\\-\\-storage\\fR \\fIDIR\\fR] \\fB")
                    + roff(spec.name) + QStringLiteral("\\fR");
    for (const QString &argument : spec.arguments)
        usage += QStringLiteral(" \\fI") + roff(argument) + QStringLiteral("\\fR");
    if (!spec.options.isEmpty())
        usage += QStringLiteral(" [\\fIOPTIONS\\fR]");
    if (!spec.files.isEmpty())
        usage += QStringLiteral(" [\\fB\\-\\-\\fR] \\fI") + roff(spec.files) + QStringLiteral("\\fR");
    return usage;
}

QString optionItem(const QString &name, const QString &valueName, const QString &help)
{
    // .TP takes the next line as the tag and what follows as its indented body, so the name and
    // value must stay on one line with the help after it.
    QString item = QStringLiteral(".TP\n\\fB\\-\\-") + roff(name) + QStringLiteral("\\fR");
    if (!valueName.isEmpty())
        item += QStringLiteral(" \\fI") + roff(valueName) + QStringLiteral("\\fR");
    return item + u'\n' + roff(help) + u'\n';
}

} // namespace

QString manPage(const QList<CommandSpec> &specs, const QString &version)
{
    // The version is escaped like other text: "1.2-3" is inserted as "1.2\-3".
    QString page = QStringLiteral(".TH LUMETAG\\-CLI 1 \"\" \"lumetag\\-cli %1\" \"User Commands\"\n").arg(roff(version));
    page += QStringLiteral(".SH NAME\nlumetag\\-cli \\- edit the metadata of photos, audio and video files\n");
    page += QStringLiteral(".SH SYNOPSIS\n\\fBlumetag\\-cli\\fR [\\fB\\-\\-storage\\fR \\fIDIR\\fR] \\fICOMMAND\\fR "
                           "[\\fIARGS\\fR] [\\fIOPTIONS\\fR] [\\fB\\-\\-\\fR] \\fIFILE\\fR...\n.br\n"
                           "\\fBlumetag\\-cli\\fR \\fB\\-\\-version\\fR | \\fB\\-\\-help\\fR\n");
    page += QStringLiteral(".SH DESCRIPTION\n");
    // Written with plain dashes because paragraphs() escapes them; the literals join into one
    // string in which the double line breaks mark the paragraphs.
    page += paragraphs(QStringLiteral(
        "lumetag-cli runs the operations of the Lumetag window from the command line, through the same code. "
        "The FILEs become the catalogue, in the order given, all of them selected; the first FILE is the "
        "current item. For the media commands a FILE may be a folder, which is scanned as the media import "
        "scans it.\n\n"
        "Every output is written whole into the storage folder and its path "
        "printed on standard output, one per line. The show commands print JSON instead. Options that stand "
        "for editor or panel fields are typed into those fields over what the current item shows.\n\n"
        "Date texts are 'yyyy:MM:dd HH:mm:ss' or 'yyyy-MM-dd HH:mm:ss', local time."));
    page += QStringLiteral(".SH OPTIONS\n");
    page += optionItem(QStringLiteral("storage"), QStringLiteral("DIR"),
                       QStringLiteral("The storage folder for this run (created if missing). Without it, the "
                                      "preference \"storagePath\" of the window is used."));
    // The empty value name makes optionItem() print the option without an argument.
    page += optionItem(QStringLiteral("version"), {}, QStringLiteral("Print the version and exit."));
    page += optionItem(QStringLiteral("help"), {},
                       QStringLiteral("List the commands and exit; after a command, list its options."));
    page += optionItem(QStringLiteral("bash-completion"), {},
                       QStringLiteral("Print the bash completion script of these commands."));
    page += optionItem(QStringLiteral("man-page"), {}, QStringLiteral("Print this manual page (roff)."));
    page += QStringLiteral(".SH COMMANDS\n");
    // Commands appear in the order of the list passed in; no sorting is done here.
    for (const CommandSpec &spec : specs) {
        page += QStringLiteral(".SS %1\n").arg(roff(spec.name));
        page += usageOf(spec) + u'\n';
        if (!spec.summary.isEmpty())
            page += QStringLiteral(".PP\n") + roff(spec.summary) + u'\n';
        if (!spec.options.isEmpty()) {
            // .RS and .RE indent the options beneath their command and must stay paired, or the
            // indentation would carry over into the following commands.
            page += QStringLiteral(".RS\n");
            for (const OptionSpec &option : spec.options)
                page += optionItem(option.name, option.valueName, option.help);
            page += QStringLiteral(".RE\n");
        }
        if (!spec.details.isEmpty())
            page += paragraphs(spec.details);
    }
    page += QStringLiteral(".SH EXIT STATUS\n");
    page += paragraphs(QStringLiteral(
        "0 when every FILE was processed; 1 when at least one was skipped (each skip reported on standard "
        "error as 'lumetag-cli: FILE: reason'); 2 for a usage error or an invalid value (nothing written)."));
    page += QStringLiteral(".SH ENVIRONMENT\n");
    // The requests stay outside roff(), which would put \& before their leading dots and make them
    // visible text.
    page += QStringLiteral(".TP\n.B LUMETAG_CLI_VERBOSE\n") + roff(QStringLiteral(
        "When set and not empty, every message of the libraries is shown on standard error, not only "
        "serious ones.")) + u'\n';
    page += QStringLiteral(".SH SEE ALSO\nThe window program, \\fBlumetag\\fR (\\fBlumetag \\-\\-help\\fR lists its options).\n");
    return page;
}

} // namespace cli
