// The update check against a local HTTPS server whose certificate a test authority signed.
#include "LoopbackHttpsServer.h"

#include "update/UpdateCheck.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using update::Outcome;

namespace {

// The baseline request: five seconds to answer and trust in the test authority. Tests that need
// other limits or no such trust change the returned copy.
update::CheckRequest requestFor(const QString &url, const QString &current)
{
    update::CheckRequest request;
    request.versionList = QUrl(url);
    request.downloadPage = QUrl(QStringLiteral("https://127.0.0.1/vaultmend.html"));
    request.currentVersion = current;
    request.fetch.timeoutMs = 5000;
    request.fetch.extraAuthorities = {TestPki::instance().authority};
    return request;
}

// The asterisk separates two notes; the check is expected to turn it into a line break. Used
// alone, this makes a valid list that has no version.
const QString notes = QStringLiteral("<key>WhatsNew</key><string>Faster import*New map view</string>\n");

} // namespace

// A failed assertion in SetUp skips the test body, so a missing or failing openssl shows up as its
// own message and not as a puzzling TLS error.
class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(TestPki::instance().error.isEmpty()) << TestPki::instance().error.toStdString(); }
};

TEST_F(UpdateCheck, ComparesThePublishedVersionWithTheRunningOne)
{
    // The key is spelled "lastestVersion" here and in the failure reason expected further down, so
    // that spelling is what the check looks for. Correcting it only in the tests would break them.
    LoopbackHttpsServer server({versionList(QStringLiteral("<key>lastestVersion</key><string>2.1.3</string>\n") + notes)});
    struct Case
    {
        const char *current;
        Outcome outcome;
    };
    // The parts are expected to compare as numbers from the left. 2.2 beats 2.1.3 at the second
    // part although it has fewer parts, and 1.9.5 is older because its first part decides before
    // the 9 counts.
    for (const Case c : {Case{"2.1.2", Outcome::Newer}, Case{"2.1.3", Outcome::UpToDate}, Case{"2.2", Outcome::UpToDate},
                         Case{"1.9.5", Outcome::Newer}}) {
        const update::CheckResult r = update::checkBlocking(requestFor(server.url(), QString::fromLatin1(c.current)));
        EXPECT_EQ(r.outcome, c.outcome) << c.current << ": " << r.failure.toStdString();
        EXPECT_EQ(r.latestVersion, QStringLiteral("2.1.3"));
        EXPECT_EQ(r.whatsNew, QStringLiteral("Faster import\nNew map view"));
    }
    // These sentences are compared whole, so any change of wording has to be made here too.
    EXPECT_EQ(update::headline(QStringLiteral("2.1.3")), QStringLiteral("Quillmar Lumetag 2.1.3 is available."));
    EXPECT_EQ(update::currentVersionLine(QStringLiteral("2.1.2")),
              QStringLiteral("You are using 2.1.2 version. Would you like to download it now?"));
}

// A list without WhatsNew still gives a normal outcome, with empty notes.
TEST_F(UpdateCheck, ReleaseNotesAreOptional)
{
    LoopbackHttpsServer server({versionList(QStringLiteral("<key>lastestVersion</key><string>3.0</string>\n"))});
    const update::CheckResult r = update::checkBlocking(requestFor(server.url(), QStringLiteral("2.9")));
    EXPECT_EQ(r.outcome, Outcome::Newer) << r.failure.toStdString();
    EXPECT_TRUE(r.whatsNew.isEmpty());
}

// Answers that must end in a failure with a reason, never in "up to date" or "newer".
TEST_F(UpdateCheck, UpdateCheckAnswersThatFail)
{
    const qint64 cap = 4096;
    struct Case
    {
        const char *name;
        LoopbackHttpsServer::Answer answer;
        const char *reason;
    };
    // The filler alone is 4096 characters, so the markup around it pushes the body over the cap.
    // The version in it is valid and newer than 1.0, so a check that ignored the cap would report
    // Newer and fail the test.
    const QByteArray padded = versionList(QStringLiteral("<key>lastestVersion</key><string>9.0</string>\n<key>x</key><string>")
                                          + QString(int(cap), u'x') + QStringLiteral("</string>\n"));
    // The answer's values follow the field order body, status, sendLength, silent, otherHost. So
    // {padded, 200, false} drops the Content-Length, and the last case keeps a good body and
    // status but sets otherHost.
    const Case cases[] = {
        {"an error page", {"<html><body>Not here</body></html>"}, "not a property-list dictionary"},
        {"an array", {"<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"}, "not a property-list dictionary"},
        {"no version key", {versionList(notes)}, "no \"lastestVersion\""},
        {"a number for the version", {versionList(QStringLiteral("<key>lastestVersion</key><integer>3</integer>\n"))}, "is no version"},
        {"words for the version", {versionList(QStringLiteral("<key>lastestVersion</key><string>soon</string>\n"))}, "is no version"},
        {"a body over the cap, announced", {padded}, "larger than 4096 bytes"},
        {"a body over the cap, unannounced", {padded, 200, false}, "larger than 4096 bytes"},
        {"HTTP 404", {"gone", 404}, "HTTP 404"},
        {"a certificate for another host", {versionList(QStringLiteral("<key>lastestVersion</key><string>9.0</string>\n")), 200, true, false, true},
         "not accepted"},
    };
    for (const Case &c : cases) {
        // Each case gets its own server, since a server gives one fixed answer for its whole life.
        LoopbackHttpsServer server(c.answer);
        update::CheckRequest request = requestFor(server.url(), QStringLiteral("1.0"));
        request.fetch.maxBodyBytes = cap;
        const update::CheckResult r = update::checkBlocking(request);
        EXPECT_EQ(r.outcome, Outcome::Failed) << c.name;
        // The outcome alone would also pass if a case failed for an unrelated cause, so the reason
        // has to match as well.
        EXPECT_TRUE(r.failure.contains(QLatin1String(c.reason))) << c.name << ": " << r.failure.toStdString();
    }
}

// The server is the same kind that succeeds elsewhere, with the right address in its certificate.
// Only the missing authority can make this check fail.
TEST_F(UpdateCheck, RefusesAServerItsAuthoritiesDoNotVouchFor)
{
    LoopbackHttpsServer server({versionList(QStringLiteral("<key>lastestVersion</key><string>9.0</string>\n"))});
    update::CheckRequest request = requestFor(server.url(), QStringLiteral("1.0"));
    request.fetch.extraAuthorities.clear(); // the system's store alone
    const update::CheckResult r = update::checkBlocking(request);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_TRUE(r.failure.contains(QLatin1String("not accepted"))) << r.failure.toStdString();
}

// Each block expects a different reason, so the failures must stay distinguishable to the user.
// None of them starts a server.
TEST_F(UpdateCheck, ConnectionFailures)
{
    {
        // The port was free a moment ago and nothing listens on it, so the system refuses the
        // connection at once.
        const update::CheckResult r = update::checkBlocking(
            requestFor(QStringLiteral("https://127.0.0.1:%1/v.plist").arg(closedLoopbackPort()), QStringLiteral("1.0")));
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_TRUE(r.failure.contains(QLatin1String("connection refused"))) << r.failure.toStdString();
    }
    {
        // Never a plain HTTP request, whatever the address says.
        const update::CheckResult r = update::checkBlocking(requestFor(QStringLiteral("http://127.0.0.1:1/v.plist"), QStringLiteral("1.0")));
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_TRUE(r.failure.contains(QLatin1String("not an HTTPS address"))) << r.failure.toStdString();
    }
    {
        // The host name cannot exist (RFC 6761), so no resolver can find it.
        const update::CheckResult r = update::checkBlocking(requestFor(QStringLiteral("https://updates.invalid/v.plist"), QStringLiteral("1.0")));
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_TRUE(r.failure.contains(QLatin1String("host not found"))) << r.failure.toStdString();
    }
}

TEST_F(UpdateCheck, GivesUpOnAServerThatNeverAnswers)
{
    // The fourth value is silent: the connection succeeds and then nothing comes, which is a
    // different case from a refused one.
    LoopbackHttpsServer server({{}, 200, true, true});
    update::CheckRequest request = requestFor(server.url(), QStringLiteral("1.0"));
    // Replaces the usual 5000 ms to keep the test short.
    request.fetch.timeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    const update::CheckResult r = update::checkBlocking(request);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_TRUE(r.failure.contains(QLatin1String("no answer"))) << r.failure.toStdString();
    // The margin over 300 ms is wide so that a slow machine does not fail the test; it only has to
    // show that the wait ends.
    EXPECT_LT(clock.elapsed(), 30000); // bounded by the limit, not by the server
}

// A setting counts only if it is a bare host name, which then gets https and a fixed path. No
// network is involved.
TEST(UpdateWebPage, TakesOnlyAPlainHostFromTheSetting)
{
    EXPECT_EQ(update::webPage(QStringLiteral("downloads.example.org"), update::VersionListPath).toString(),
              QStringLiteral("https://downloads.example.org/product/corvexaVersion.plist"));
    // A path with a query, a user name, a port and an empty setting. Each could change where the
    // address leads or leave it without a host, so the whole value is dropped for the default host
    // and not trimmed to its usable part.
    for (const char *host : {"evil.example/x?", "user@evil.example", "evil.example:8080", ""})
        EXPECT_EQ(update::webPage(QString::fromLatin1(host), update::DownloadPagePath).toString(),
                  QStringLiteral("https://www.lumetag.app/vaultmend.html"))
            << host;
}
