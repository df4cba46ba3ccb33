#pragma once

#include "platform/net/HttpsFetch.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

// The check for a newer published version: the version list is fetched over HTTPS and read from
// memory as a property-list dictionary ("lastestVersion", "WhatsNew"), then compared with the
// running version.
namespace update {

inline const QString DefaultWebHost = QStringLiteral("www.lumetag.app");
inline const QString VersionListPath = QStringLiteral("/product/corvexaVersion.plist");
inline const QString DownloadPagePath = QStringLiteral("/vaultmend.html");

// https://HOST/path. Only a plain host name is taken from the setting, never a path, port or
// credentials smuggled in with it; anything else gives the default host.
QUrl webPage(const QString &host, const QString &path);

enum class Outcome { Newer, UpToDate, Failed };

struct CheckResult
{
    Outcome outcome = Outcome::Failed;
    QString currentVersion;
    QString latestVersion;
    QString whatsNew;   // the release notes as shown: each "*" of the list is a line break
    QUrl downloadPage;
    QString failure;    // why the check failed (Outcome::Failed only)
};

// The update window's texts.
QString headline(const QString &latestVersion);
QString currentVersionLine(const QString &currentVersion);
QString releaseNotesText(const QString &whatsNew);

// Judges a received version list against the running version.
CheckResult judge(const QByteArray &body, const QString &currentVersion, const QUrl &downloadPage);

struct CheckRequest
{
    QUrl versionList;
    QUrl downloadPage;
    QString currentVersion;
    net::FetchOptions fetch;
};

// Checks one request at a time; a new start replaces a running one.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    explicit UpdateChecker(QObject *parent = nullptr);
    void start(const CheckRequest &request);

signals:
    void finished(const update::CheckResult &result);

private:
    net::HttpsFetch *m_fetch;
    CheckRequest m_request;
};

// Runs one check in a local event loop.
CheckResult checkBlocking(const CheckRequest &request);

} // namespace update
