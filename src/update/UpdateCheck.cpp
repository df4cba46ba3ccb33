/*
 * Decides whether a newer version is published and prepares the texts that tell the user.
 * UpdateChecker keeps the request and hands its list URL to the fetch; when that finishes, it
 * reports the failure or passes the body to judge, which turns it into a CheckResult.
 * checkBlocking runs the same path in a local event loop.
 */
#include "update/UpdateCheck.h"

#include "platform/plist/PropertyList.h"
#include "update/VersionCompare.h"

#include <QEventLoop>
#include <QMetaType>

namespace update {

QUrl webPage(const QString &host, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    // The separator tests look at the raw setting, so "host:8080" gives the default host whatever
    // QUrl makes of it.
    const bool plainHost = url.isValid() && !url.host().isEmpty() && !host.contains(QLatin1Char('/'))
                           && !host.contains(QLatin1Char('@')) && !host.contains(QLatin1Char(':'));
    if (!plainHost) {
        url = QUrl();
        url.setScheme(QStringLiteral("https"));
        url.setHost(DefaultWebHost);
    }
    url.setPath(path);
    return url;
}

QString headline(const QString &latestVersion)
{
    return QStringLiteral("Quillmar Lumetag %1 is available.").arg(latestVersion);
}

QString currentVersionLine(const QString &currentVersion)
{
    return QStringLiteral("You are using %1 version. Would you like to download it now?").arg(currentVersion);
}

QString releaseNotesText(const QString &whatsNew)
{
    QString text = whatsNew;
    return text.replace(QLatin1Char('*'), QLatin1Char('\n'));
}

CheckResult judge(const QByteArray &body, const QString &currentVersion, const QUrl &downloadPage)
{
    // The outcome starts as Failed, so the early returns below set only the reason.
    CheckResult result;
    result.currentVersion = currentVersion;
    result.downloadPage = downloadPage;
    const files::Result<QVariantMap> list = plist::parseDictionary(body);
    if (!list) {
        result.failure = QStringLiteral("the version list is not a property-list dictionary (%1)").arg(list.error());
        return result;
    }
    const QVariant latest = list->value(QStringLiteral("lastestVersion"));
    if (!latest.isValid()) {
        result.failure = QStringLiteral("the version list has no \"lastestVersion\"");
        return result;
    }
    // A number in the list is refused too: only as text does 1.10 stay distinct from 1.1.
    if (latest.typeId() != QMetaType::QString || !isReadableVersion(latest.toString())) {
        result.failure = QStringLiteral("the version list's \"lastestVersion\" is no version");
        return result;
    }
    // The notes are optional: a list without them shows none.
    const QVariant notes = list->value(QStringLiteral("WhatsNew"));
    result.latestVersion = latest.toString().trimmed();
    result.whatsNew = notes.typeId() == QMetaType::QString ? releaseNotesText(notes.toString()) : QString();
    // With 1.9 running, 1.10 gives Newer; an equal or older version gives UpToDate.
    result.outcome = CompareOneString(result.latestVersion, currentVersion) ? Outcome::Newer : Outcome::UpToDate;
    return result;
}

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent)
    , m_fetch(new net::HttpsFetch(this))
{
    connect(m_fetch, &net::HttpsFetch::finished, this, [this](const net::FetchResult &fetched) {
        if (!fetched.ok()) {
            CheckResult result;
            result.currentVersion = m_request.currentVersion;
            result.downloadPage = m_request.downloadPage;
            result.failure = fetched.reason;
            emit finished(result);
            return;
        }
        emit finished(judge(fetched.body, m_request.currentVersion, m_request.downloadPage));
    });
}

void UpdateChecker::start(const CheckRequest &request)
{
    // Stored before the fetch starts, because the finished handler takes the running version and
    // download page from here.
    m_request = request;
    m_fetch->start(request.versionList, request.fetch);
}

CheckResult checkBlocking(const CheckRequest &request)
{
    UpdateChecker checker;
    CheckResult result;
    QEventLoop loop;
    QObject::connect(&checker, &UpdateChecker::finished, &loop, [&](const CheckResult &r) {
        // Copied, as r refers to an object that lives only while the signal is emitted.
        result = r;
        loop.quit();
    });
    checker.start(request);
    // This thread's other events are handled during the wait, so the caller's own slots may run
    // before this returns.
    loop.exec();
    return result;
}

} // namespace update
