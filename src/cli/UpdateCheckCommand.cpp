/*
 * Asks a server whether a newer version exists and reports the answer as text and as an exit
 * status. The options and stored settings are first gathered into one CheckRequest, and bad option
 * values end in a usage error before the network is used. The check then blocks until it has a
 * result, whose outcome selects the printed texts and the status. Answers go to the context's
 * output stream, failures to its error stream.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "platform/net/TrustStore.h"
#include "update/UpdateCheck.h"
#include "update/VersionCompare.h"

#include <QSettings>

namespace cli {

namespace {

// Together with ExitOk for an up-to-date program, these values are what the help text promises to
// scripts, so the numbers and that text must change together.
inline constexpr int ExitNewer = 1;
inline constexpr int ExitFailed = 2;

class UpdateCheckCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s = CommandSpec::withoutFiles(
            QStringLiteral("update check"),
            QStringLiteral("ask the maker's server for a newer version, as the Check for Update command does"));
        s.options = {
            {QStringLiteral("url"), QStringLiteral("URL"), QStringLiteral("the version list's HTTPS address (default: the web host's)")},
            {QStringLiteral("current"), QStringLiteral("V"), QStringLiteral("the running version to compare with (default: this program's)")},
            {QStringLiteral("timeout"), QStringLiteral("S"), QStringLiteral("give up after S seconds without the whole answer (default 15)")},
        };
        s.details = QStringLiteral(
            "Prints the window that would show and its texts. Exit status 0: up to date, 1: a newer\n"
            "version is available, 2: the check failed (the reason is on stderr). The server's\n"
            "certificate must verify against the system's authorities or those in the file named by\n"
            "SSL_CERT_FILE.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        update::CheckRequest request;
        request.currentVersion = invocation.has(QStringLiteral("current")) ? invocation.value(QStringLiteral("current"))
                                                                           : QStringLiteral(LUMETAG_VERSION);
        // Checked before the request is built further, so an unreadable --current is reported as a
        // usage error and not as a failed check. The built-in version passes through the same
        // test.
        if (!update::isReadableVersion(request.currentVersion))
            return context.usageError(QStringLiteral("not a version: %1").arg(request.currentVersion));

        if (invocation.has(QStringLiteral("url"))) {
            // Strict parsing refuses a malformed address where the tolerant mode would try to
            // repair it. The host test is needed as well, because an address can be valid and have
            // the https scheme yet name no server.
            request.versionList = QUrl(invocation.value(QStringLiteral("url")), QUrl::StrictMode);
            if (!request.versionList.isValid() || request.versionList.scheme() != QLatin1String("https")
                || request.versionList.host().isEmpty())
                return context.usageError(QStringLiteral("not an HTTPS address: %1").arg(invocation.value(QStringLiteral("url"))));
            // The download page lives on the same server as the list.
            request.downloadPage = request.versionList.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
            // The list's path, query and fragment are gone by now, while its host and a port such
            // as 8443 remain. The page path is put onto that.
            request.downloadPage.setPath(update::DownloadPagePath);
        } else {
            // Without --url, a stored webHost replaces the default host. Both addresses are built
            // from the same host, so the list and the download page cannot point to different
            // servers.
            QSettings settings(preferences::Organization, preferences::Application);
            const QString host = settings.value(QStringLiteral("webHost"), update::DefaultWebHost).toString();
            request.versionList = update::webPage(host, update::VersionListPath);
            request.downloadPage = update::webPage(host, update::DownloadPagePath);
        }

        if (invocation.has(QStringLiteral("timeout"))) {
            bool ok = false;
            const double seconds = invocation.value(QStringLiteral("timeout")).toDouble(&ok);
            if (!ok || seconds <= 0 || seconds > 3600)
                return context.usageError(QStringLiteral("--timeout takes seconds between 0 and 3600"));
            // A value of 1.5 becomes 1500 ms. One of 0.0004 is cut to 0 by the conversion and
            // raised to 1, so a positive timeout does not turn into zero. The upper bound of 3600
            // gives 3600000, which fits an int.
            request.fetch.timeoutMs = std::max(1, int(seconds * 1000));
        }

        const auto extra = net::authoritiesFromEnvironment();
        // A problem with the additional authorities counts as a failed check with status 2; the
        // check does not go on without them. The value may be read only after this test.
        if (!extra) {
            context.err() << "lumetag-cli: update check: " << extra.error() << Qt::endl;
            return ExitFailed;
        }
        request.fetch.extraAuthorities = *extra;

        const update::CheckResult result = update::checkBlocking(request);
        QTextStream &out = context.out();
        // Newer and UpToDate return from inside the switch. Failed leaves it for the error report
        // below, where an outcome without a case of its own would also end.
        switch (result.outcome) {
        case update::Outcome::Newer:
            out << "update window" << Qt::endl
                << update::headline(result.latestVersion) << Qt::endl
                << update::currentVersionLine(result.currentVersion) << Qt::endl;
            // An empty text is skipped so that no blank line appears before the download page.
            if (!result.whatsNew.isEmpty())
                out << result.whatsNew << Qt::endl;
            out << "download page: " << result.downloadPage.toString() << Qt::endl;
            return ExitNewer;
        case update::Outcome::UpToDate:
            out << "no-update window" << Qt::endl
                << QStringLiteral("You are using the newest version (%1).").arg(result.currentVersion) << Qt::endl;
            return ExitOk;
        case update::Outcome::Failed:
            break;
        }
        context.err() << "lumetag-cli: update check: " << result.failure << Qt::endl;
        return ExitFailed;
    }
};

} // namespace

} // namespace cli

// Stands outside the namespace, hence the qualified name; the class in the unnamed namespace can
// still be reached that way within the same source file.
LUMETAG_CLI_COMMAND(cli::UpdateCheckCommand)
