// Tool runs: no shell, a time limit, failures named; and no terminal sequence in shown text.
#include "StubTools.h"

#include "platform/tools/TerminalText.h"
#include "platform/tools/ToolRun.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using tools::ToolStatus;

TEST(ToolRun, AnswersFailsHangsAndIsMissingAsSuch)
{
    StubTools stubs;
    ASSERT_TRUE(stubs.isValid());
    const QString tool = stubs.tool(QStringLiteral("tool"),
                                    {{QStringLiteral("ok"), "fine\n"},
                                     {QStringLiteral("fail"), "run:echo 'no permission' >&2; exit 3"},
                                     {QStringLiteral("hang"), "run:exec sleep 30"},
                                     {QStringLiteral("paint"), "run:printf '\\033[31mdisk \\033[2Jgone\\033[0m\\n' >&2; exit 1"},
                                     {QStringLiteral("a b; rm -rf x"), "one argument\n"}});
    struct Case
    {
        QStringList arguments;
        ToolStatus status;
        QByteArray out;
        const char *failure;
    };
    const Case cases[] = {
        {{"ok"}, ToolStatus::Finished, "fine\n", ""},
        {{"fail"}, ToolStatus::Failed, "", "tool exited with status 3: no permission"},
        {{"hang"}, ToolStatus::TimedOut, "", "tool did not finish in time and was stopped"},
        // A failing tool's own words are shown in the window: without its terminal escapes.
        {{"paint"}, ToolStatus::Failed, "", "tool exited with status 1: disk gone"},
        // One argument with spaces and a semicolon stays one argument: there is no shell between.
        {{"a b; rm -rf x"}, ToolStatus::Finished, "one argument\n", ""},
    };
    for (const Case &c : cases) {
        tools::ToolRequest request{tool, c.arguments, 1000};
        QElapsedTimer clock;
        clock.start();
        const tools::ToolResult result = tools::runTool(request);
        EXPECT_LT(clock.elapsed(), 10000) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.failure(tool), QLatin1String(c.failure));
    }
    const tools::ToolResult missing = tools::runTool({stubs.path(QStringLiteral("absent")), {}, 1000});
    EXPECT_EQ(missing.status, ToolStatus::NotFound);
    EXPECT_TRUE(missing.failure(stubs.path(QStringLiteral("absent"))).startsWith(QLatin1String("absent was not found")));
}

TEST(TerminalText, EscapeSequencesAndControlCharactersNeverReachAView)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"\x1b[3Jclear", "clear"},
        {"\x1b[1;31mred\x1b[0m plain", "red plain"},
        {"\x1b]0;window title\x07text", "text"},
        {"\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\", "link"},
        {"\x1b(Bcharset", "charset"},
        {"bell\x07 back\bspace\x7f", "bell backspace"},
        {"crlf\r\nline\rover", "crlf\nline\nover"},
        {"tab\tkept\n", "tab\tkept\n"},
        {"\xc2\x9b" "2Jc1 csi", "c1 csi"},
        {"cut off \x1b[", "cut off "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tools::plainTerminalText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
