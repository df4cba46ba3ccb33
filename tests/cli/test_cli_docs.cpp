// The bash completion and the manual page that the build makes from the command table.
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::runTool;

namespace {

// LUMETAG_BUILD_DIR is a string macro joined to the path at compile time. The tests read the
// generated files, so these must be built before the tests run.
const QString completionScript = QStringLiteral(LUMETAG_BUILD_DIR "/data/lumetag-cli");
const QString manPage = QStringLiteral(LUMETAG_BUILD_DIR "/data/lumetag-cli.1");

struct CompletionCase
{
    QStringList words; // after "lumetag-cli"; the last one is the word being completed
    // Compared without regard to order, as both lists are sorted first.
    QStringList expected;
};

} // namespace

TEST(CliCompletion, CompletesCommandsArgumentsOptionsAndFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One folder, one image and one sound file let the cases show which names are offered: "co"
    // finds the image as artwork, while "s" finds both the folder and the song.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("shots")));
    ASSERT_TRUE(testsupport::writeAll(folder.filePath(QStringLiteral("cover.png")), "x"));
    ASSERT_TRUE(testsupport::writeAll(folder.filePath(QStringLiteral("song.mp3")), "x"));

    // An empty last word stands for a cursor after a space, where everything that fits the
    // position is offered.
    const CompletionCase cases[] = {
        {{"st"}, {"stamp", "strip"}},
        {{"med"}, {"media"}},
        {{"media", ""}, {"artwork", "metadata", "save", "show", "strip"}},
        {{"--storage", "shots", "media", "s"}, {"save", "show", "strip"}},
        // "export" is a command of its own and the first word of "export single".
        {{"export", ""}, {"single", "tiff", "exif", "exif+tiff", "exif+gps", "all"}},
        {{"strip", "e"}, {"exif", "exif+gps"}},
        {{"apply", "template", "so"}, {"song.mp3"}},
        {{"strip", "gps", "s"}, {"shots", "song.mp3"}},
        {{"media", "save", "--ar"}, {"--artist", "--artwork"}},
        {{"media", "save", "--artwork", "co"}, {"cover.png"}},
        {{"media", "save", "--title", "so"}, {}},              // a text value: nothing to offer
        {{"media", "save", "--title", "x", "--", "--"}, {}},   // after "--" only files
        {{"--storage", "s"}, {"shots"}},
        {{"--v"}, {"--version"}},
    };
    for (const CompletionCase &c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        // COMP_WORDS starts with the command itself, so the index of the last word equals
        // c.words.size(): "media" and an empty word make three entries, and the cursor is at 2.
        // The quotes keep an empty word as an entry of its own.
        QStringList quoted{QStringLiteral("lumetag-cli")};
        for (const QString &word : c.words)
            quoted.append(u'\'' + word + u'\'');
        // Does by hand what bash does on a Tab press: sets the words and the cursor, calls the
        // function and reads COMPREPLY, printed one entry to a line. The cd makes relative names
        // resolve in the test's folder.
        const QString script = QStringLiteral("source '%1' && cd '%2' && COMP_WORDS=(%3) && COMP_CWORD=%4 && "
                                              "_lumetag_cli; printf '%s\\n' \"${COMPREPLY[@]}\"")
                                   .arg(completionScript, folder.path(), quoted.join(u' '))
                                   .arg(c.words.size());
        const auto run = runTool(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-c"), script});
        ASSERT_TRUE(run.ok()) << run.err.toStdString();
        // With no completions printf still prints one empty line; skipping empty parts turns that
        // into an empty list.
        QStringList got = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
        QStringList expected = c.expected;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
    }
}

TEST(CliManPage, RendersWithoutWarningsAndListsEveryCommand)
{
    const auto rendered = runTool(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-ww"),
                                                            QStringLiteral("-Tutf8"), manPage});
    ASSERT_TRUE(rendered.ok()) << rendered.err.toStdString();
    // groff can warn and still exit with 0, so its error output is checked as well.
    EXPECT_TRUE(rendered.err.isEmpty()) << rendered.err.toStdString();

    // Every command the tool lists in its overview has its section.
    const auto overview = runTool(QStringLiteral(LUMETAG_CLI_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(overview.ok());
    const QString page = QString::fromUtf8(testsupport::readAll(manPage));
    const QStringList lines = QString::fromUtf8(overview.out).split(u'\n');
    const qsizetype start = lines.indexOf(QStringLiteral("Commands:"));
    // Without the heading, start would be -1 and the loop would begin at the first line of the
    // help.
    ASSERT_GE(start, 0);
    int commands = 0;
    // The list ends at the first line that is not indented by two spaces.
    for (qsizetype i = start + 1; i < lines.size() && lines.at(i).startsWith(QLatin1String("  ")); ++i, ++commands) {
        // The name runs up to the next double space, so a name of two words such as "export
        // single" stays whole.
        const QString name = lines.at(i).mid(2).section(QStringLiteral("  "), 0, 0).trimmed();
        QString heading = name;
        // The page source writes a hyphen as "\-", so "name-to-comment" is looked up as
        // "name\-to\-comment".
        heading.replace(u'-', QStringLiteral("\\-"));
        // The line breaks on both sides demand a whole line, so the heading of "export single"
        // cannot pass for that of "export".
        EXPECT_TRUE(page.contains(QStringLiteral("\n.SS ") + heading + u'\n')) << name.toStdString();
    }
    // Keeps the test from passing when the loop found few commands or none.
    EXPECT_GT(commands, 10);
}
