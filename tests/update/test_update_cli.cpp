// lumetag-cli update check: its exit statuses, texts and trust.
#include "LoopbackHttpsServer.h"

#include "support/CliRunner.h"

#include <gtest/gtest.h>

using testsupport::runCli;

namespace {

// Runs "update check" with the given arguments and returns the finished run. Trust travels only
// through the SSL_CERT_FILE environment variable: with trustTestAuthority false the variable is
// not inserted, so the command has not been told of the authority that signed the loopback
// server's certificate. The 60000 ms limit covers the whole process.
testsupport::CliRun runCheck(const QStringList &arguments, bool trustTestAuthority = true)
{
    testsupport::CliOptions options;
    options.timeoutMs = 60000;
    if (trustTestAuthority)
        options.extra.insert(QStringLiteral("SSL_CERT_FILE"), TestPki::instance().authorityFile);
    return runCli(QStringList{QStringLiteral("update"), QStringLiteral("check")} + arguments, options);
}

} // namespace

TEST(UpdateCheckCli, PrintsTheWindowThatWouldShowWithItsExitStatus)
{
    ASSERT_TRUE(TestPki::instance().error.isEmpty()) << TestPki::instance().error.toStdString();
    // The "*" inside WhatsNew separates notes: this one string must come out as the two lines
    // "Faster import" and "New map view".
    LoopbackHttpsServer server({versionList(QStringLiteral(
        "<key>lastestVersion</key><string>2.0</string>\n<key>WhatsNew</key><string>Faster import*New map view</string>\n"))});

    // Exit status 1 means here that a newer version exists, 2.0 against 1.9.5, and not that the
    // check failed; failures use 2.
    const testsupport::CliRun newer = runCheck({QStringLiteral("--url"), server.url(), QStringLiteral("--current"), QStringLiteral("1.9.5")});
    EXPECT_EQ(newer.exitCode, 1) << newer.errText().toStdString();
    EXPECT_EQ(newer.outLines(), (QStringList{QStringLiteral("update window"), QStringLiteral("Quillmar Lumetag 2.0 is available."),
                                             QStringLiteral("You are using 1.9.5 version. Would you like to download it now?"),
                                             QStringLiteral("Faster import"), QStringLiteral("New map view"),
                                             QStringLiteral("download page: https://127.0.0.1:%1/vaultmend.html").arg(server.port())}));

    // The same server answers again, now with the running version equal to the published one.
    // Equal is not newer, so the status is 0.
    const testsupport::CliRun same = runCheck({QStringLiteral("--url"), server.url(), QStringLiteral("--current"), QStringLiteral("2.0")});
    EXPECT_EQ(same.exitCode, 0) << same.errText().toStdString();
    EXPECT_EQ(same.outLines().value(0), QStringLiteral("no-update window"));

    // Without SSL_CERT_FILE the test authority is unknown, and the server is refused.
    const testsupport::CliRun untrusted =
        runCheck({QStringLiteral("--url"), server.url(), QStringLiteral("--current"), QStringLiteral("1.0")}, false);
    EXPECT_EQ(untrusted.exitCode, 2);
    EXPECT_TRUE(untrusted.out.isEmpty());
    EXPECT_TRUE(untrusted.errText().startsWith(QStringLiteral("lumetag-cli: update check: certificate of 127.0.0.1:")))
        << untrusted.errText().toStdString();
}

TEST(UpdateCheckCli, FailuresExitWithTwoAndTheirReason)
{
    ASSERT_TRUE(TestPki::instance().error.isEmpty());
    // The 0.3 given to --timeout is far below the 60000 ms that runCheck allows, so the run ends
    // by the command's own limit and can still report a reason.
    LoopbackHttpsServer silent({{}, 200, true, true});
    const testsupport::CliRun timedOut =
        runCheck({QStringLiteral("--url"), silent.url(), QStringLiteral("--current"), QStringLiteral("1.0"), QStringLiteral("--timeout"), QStringLiteral("0.3")});
    EXPECT_EQ(timedOut.exitCode, 2);
    EXPECT_TRUE(timedOut.errText().contains(QStringLiteral("no answer"))) << timedOut.errText().toStdString();

    struct Case
    {
        QStringList arguments;
        const char *reason;
    };
    // Each case is broken in one way, so the reason shows which check stopped it. The second has a
    // well-formed HTTPS address, which leaves "one" as the fault; the third passes the address
    // check and fails only on connecting.
    const Case cases[] = {
        {{QStringLiteral("--url"), QStringLiteral("http://127.0.0.1/v.plist")}, "not an HTTPS address"},
        {{QStringLiteral("--url"), QStringLiteral("https://127.0.0.1:1/v.plist"), QStringLiteral("--current"), QStringLiteral("one")}, "not a version"},
        {{QStringLiteral("--url"), QStringLiteral("https://127.0.0.1:%1/v.plist").arg(closedLoopbackPort())}, "connection refused"},
    };
    for (const Case &c : cases) {
        const testsupport::CliRun r = runCheck(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.errText().contains(QLatin1String(c.reason))) << r.errText().toStdString();
    }

    // Calls runCli directly because runCheck can only supply the test authority's file. The reason
    // must name the variable, not the connection to port 1.
    testsupport::CliOptions options;
    options.extra.insert(QStringLiteral("SSL_CERT_FILE"), QStringLiteral("/nonexistent/ca.pem"));
    const testsupport::CliRun badTrust = runCli({QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--url"),
                                                 QStringLiteral("https://127.0.0.1:1/v.plist")}, options);
    EXPECT_EQ(badTrust.exitCode, 2);
    EXPECT_TRUE(badTrust.errText().contains(QStringLiteral("SSL_CERT_FILE"))) << badTrust.errText().toStdString();
}
