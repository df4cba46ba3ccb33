#pragma once

#include "update/UpdateCheck.h"

#include <QObject>
#include <QString>

class AppDelegate;
class QDialog;
class QLabel;
class QPlainTextEdit;

// The update window (a newer version, its release notes, "Download Now" / "Not Now") and the
// no-update window, which also says why a check the user asked for failed.
class PRUpdateController : public QObject
{
    Q_OBJECT
public:
    explicit PRUpdateController(AppDelegate &app);

    void setCheckUpdate(bool flag) { checkUpdate = flag; }
    void checkServerVersion();
    void hidUpdateWindow();
    void ClickNotNowAction(QObject *sender = nullptr);
    void ClickGoDownloadAction(QObject *sender = nullptr);
    void ClickOkAction(QObject *sender = nullptr);

    // Trust and time limit of the checks (tests bring their own authority and a short limit);
    // the authorities in SSL_CERT_FILE are added at each check.
    net::FetchOptions fetchOptions;
    QUrl versionListOverride; // empty: the web host's version list

private:
    void build();
    void showResult(const update::CheckResult &result);

    AppDelegate &m_app;
    update::UpdateChecker *m_checker;
    QDialog *updateWindow = nullptr;
    QDialog *noUpdateWindow = nullptr;
    QLabel *newversionlab = nullptr;
    QLabel *currentversionlab = nullptr;
    QPlainTextEdit *whatsnewContentView = nullptr;
    QLabel *noUpdatelab = nullptr;
    QString currentVersion;
    QUrl downloadPage;
    bool checkUpdate = false;
};
