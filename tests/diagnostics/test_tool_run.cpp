// Tool runs: no shell, a time limit, failures named; and no terminal sequence in shown text.
#include "StubTools.h"

#include "platform/tools/TerminalText.h"
#include "platform/tools/ToolRun.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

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

namespace {

// A process counts as gone once it has ended; an orphan's zombie that nobody has reaped yet
// counts as gone too.
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

bool endsWithin(qint64 pid, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (processRuns(pid)) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// A tool stopped at its limit, or ending abnormally, takes what it started with it: a hanging
// child would run on and keep the output pipe open.
TEST(ToolRun, WhatAToolStartedEndsWithIt)
{
    StubTools stubs;
    ASSERT_TRUE(stubs.isValid());
    const QByteArray pidFile = stubs.path(QStringLiteral("child.pid")).toUtf8();
    const QByteArray spawn = "sleep 30 & echo $! > '" + pidFile + "'; ";
    const QString tool = stubs.tool(QStringLiteral("tool"),
                                    {{QStringLiteral("hang"), "run:" + spawn + "wait"},
                                     {QStringLiteral("crash"), "run:" + spawn + "kill -KILL $$"},
                                     {QStringLiteral("flood"), "run:" + spawn + "while :; do echo flood; done"}});
    const struct
    {
        const char *argument;
        ToolStatus status;
    } cases[] = {
        {"hang", ToolStatus::TimedOut},
        {"crash", ToolStatus::Crashed},
        {"flood", ToolStatus::TooMuchOutput},
    };
    for (const auto &c : cases) {
        QFile::remove(QString::fromUtf8(pidFile));
        tools::ToolRequest request{tool, {QString::fromLatin1(c.argument)}, 1000, 64 * 1024};
        QElapsedTimer clock;
        clock.start();
        const tools::ToolResult result = tools::runTool(request);
        EXPECT_LT(clock.elapsed(), 10000) << c.argument;
        EXPECT_EQ(result.status, c.status) << c.argument;
        QFile file(QString::fromUtf8(pidFile));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.argument;
        const qint64 child = file.readAll().trimmed().toLongLong();
        ASSERT_GT(child, 0) << c.argument;
        EXPECT_TRUE(endsWithin(child, 3000)) << c.argument << ": the child " << child << " still runs";
        if (processRuns(child))
            ::kill(pid_t(child), SIGKILL);
    }
}

// A tool runs in a process group of its own, out of reach of the terminal's Ctrl-C: when the
// program that ran it dies, the tool ends too instead of running on without its time limit. The
// test runs itself again as that program (LUMETAG_TOOL_OF_PARENT names the tool) and kills it.
TEST(ToolRun, AToolEndsWithTheProgramThatRanIt)
{
    if (const QString tool = qEnvironmentVariable("LUMETAG_TOOL_OF_PARENT"); !tool.isEmpty()) {
        tools::runTool(tools::ToolRequest{tool, {QStringLiteral("hang")}, 60000, 64 * 1024});
        ::_exit(0);
    }
    StubTools stubs;
    ASSERT_TRUE(stubs.isValid());
    const QByteArray pidFile = stubs.path(QStringLiteral("tool.pid")).toUtf8();
    const QString tool = stubs.tool(QStringLiteral("tool"), {{QStringLiteral("hang"), "run:echo $$ > '" + pidFile + "'; exec sleep 60"}});
    QProcess parent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMETAG_TOOL_OF_PARENT"), tool);
    parent.setProcessEnvironment(env);
    parent.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ToolRun.AToolEndsWithTheProgramThatRanIt")});
    ASSERT_TRUE(parent.waitForStarted(5000));
    qint64 toolPid = 0;
    QElapsedTimer clock;
    clock.start();
    while (toolPid <= 0 && clock.elapsed() < 10000) {
        QThread::msleep(20);
        QFile file(QString::fromUtf8(pidFile));
        if (file.open(QIODevice::ReadOnly))
            toolPid = file.readAll().trimmed().toLongLong();
    }
    ASSERT_GT(toolPid, 0) << "the tool did not start";
    parent.kill();
    parent.waitForFinished(5000);
    EXPECT_TRUE(endsWithin(toolPid, 3000)) << "the tool " << toolPid << " runs on after its program";
    if (processRuns(toolPid))
        ::kill(pid_t(toolPid), SIGKILL);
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
