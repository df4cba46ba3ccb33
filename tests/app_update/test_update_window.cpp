// The update and no-update windows, driven from the Help menu against a local HTTPS server.
#include "LoopbackHttpsServer.h"

#include "app/update/PRUpdateController.h"
#include "support/AppFixture.h"
#include "support/TextContrast.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {

// Runs the app as version 2.1.2 and lets it fetch its version list from a server on this machine.
// checkFromMenu starts a check and returns before the answer is in, so the tests wait for the
// resulting window to become visible and then read its labels.
class UpdateWindowTest : public AppTest
{
protected:
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        AppTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a certificate that could
        // not be made shows its own reason here and not as a failed check later.
        ASSERT_TRUE(TestPki::instance().error.isEmpty()) << TestPki::instance().error.toStdString();
        // This is the version the fetched one is compared with: 2.1.3 counts as newer and 2.0 as
        // older. The windows also quote it.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.1.2"));
        app = launch();
        // The local server's certificate is issued by the test authority, which no system store
        // knows. Without this entry the TLS connection would be refused.
        app->updateController().fetchOptions.extraAuthorities = {TestPki::instance().authority};
        // Half of the 10 seconds the tests wait for a window, so a stalled fetch still has time to
        // end in its failure window.
        app->updateController().fetchOptions.timeoutMs = 5000;
    }
    // The application version belongs to the whole process, so it is cleared for the tests that
    // follow.
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

    // Finds the dialog whether it is shown or hidden and gives null when no dialog has that name.
    QDialog *window(const char *name) { return app->mainWindow()->findChild<QDialog *>(QLatin1String(name)); }

    void checkFromMenu(const QString &url)
    {
        app->updateController().versionListOverride = QUrl(url);
        QAction *item = app->mainWindow()->findChild<QAction *>(QStringLiteral("checkUpdateMenuItem"));
        ASSERT_NE(item, nullptr);
        // Triggering a disabled action does nothing, and the caller would then wait the full 10
        // seconds for a window that cannot come.
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
};

} // namespace

TEST_F(UpdateWindowTest, OffersANewerVersionWithItsNotesAndDownloadPage)
{
    LoopbackHttpsServer server({versionList(QStringLiteral(
        "<key>lastestVersion</key><string>2.1.3</string>\n<key>WhatsNew</key><string>Faster import*New map view</string>\n"))});
    checkFromMenu(server.url());
    QDialog *update = window("UpdateWindow");
    ASSERT_NE(update, nullptr);
    // The dialog exists before the check has finished, so finding it proves nothing; becoming
    // visible is the result.
    QTRY_VERIFY_WITH_TIMEOUT(update->isVisible(), 10000);
    EXPECT_EQ(update->findChild<QLabel *>(QStringLiteral("newversionlab"))->text(), QStringLiteral("Quillmar Lumetag 2.1.3 is available."));
    EXPECT_EQ(update->findChild<QLabel *>(QStringLiteral("currentversionlab"))->text(),
              QStringLiteral("You are using 2.1.2 version. Would you like to download it now?"));
    // The "*" in WhatsNew separates the notes, and each one gets a line of its own in the window.
    EXPECT_EQ(update->findChild<QPlainTextEdit *>(QStringLiteral("whatsnewContentView"))->toPlainText(),
              QStringLiteral("Faster import\nNew map view"));
    EXPECT_FALSE(window("noUpdateWindow")->isVisible());

    update->findChild<QPushButton *>(QStringLiteral("downloadBtn"))->click();
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls.first(), QUrl(QStringLiteral("https://www.lumetag.app/vaultmend.html")));
    // Without a browser the status line gives the address.
    app->openUrl = [](const QUrl &) { return false; };
    update->findChild<QPushButton *>(QStringLiteral("downloadBtn"))->click();
    EXPECT_EQ(app->mainWindow()->findChild<QStatusBar *>()->currentMessage(),
              QStringLiteral("No web browser could be opened here; the page is https://www.lumetag.app/vaultmend.html"));
    update->findChild<QPushButton *>(QStringLiteral("notNowBtn"))->click();
    EXPECT_FALSE(update->isVisible());
}

TEST_F(UpdateWindowTest, TheNoUpdateWindowSaysUpToDateOrWhyTheCheckFailed)
{
    struct Case
    {
        const char *name;
        QString url;
        const char *text;
    };
    LoopbackHttpsServer older({versionList(QStringLiteral("<key>lastestVersion</key><string>2.0</string>\n"))});
    LoopbackHttpsServer errorPage({"<html>Not here</html>"});
    // All three cases end in the same window, so the text is what tells them apart. The first is a
    // proper answer with an older version, the second arrives but is no version list, and the
    // third never gets a connection.
    const Case cases[] = {
        {"older", older.url(), "newest version (2.1.2)"},
        {"error page", errorPage.url(), "not a property-list dictionary"},
        {"nobody listening", QStringLiteral("https://127.0.0.1:%1/v.plist").arg(closedLoopbackPort()), "connection refused"},
    };
    for (const Case &c : cases) {
        checkFromMenu(c.url);
        QDialog *none = window("noUpdateWindow");
        ASSERT_NE(none, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(none->isVisible(), 10000);
        const QString text = none->findChild<QLabel *>(QStringLiteral("noUpdatelab"))->text();
        EXPECT_TRUE(text.contains(QLatin1String(c.text))) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(window("UpdateWindow")->isVisible()) << c.name;
        // The window has to be closed before the next round. If it were still visible, the next
        // wait would succeed at once and the old text would be compared.
        none->findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
        EXPECT_FALSE(none->isVisible()) << c.name;
    }
}

// A trust file named in SSL_CERT_FILE that gives no authority fails the check with its reason,
// as the command line does, instead of quietly checking against the system store alone.
TEST_F(UpdateWindowTest, AnUnusableTrustFileIsTheReasonTheCheckFailed)
{
    // The server offers a newer version on purpose: a check that ignored the trust file would open
    // UpdateWindow, which the loop below rules out.
    LoopbackHttpsServer newer({versionList(QStringLiteral("<key>lastestVersion</key><string>2.1.3</string>\n"))});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notPem = dir.filePath(QStringLiteral("notes.pem"));
    QFile file(notPem);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a certificate\n");
    file.close();
    const struct
    {
        QString trustFile;
        QString reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("absent.pem")), QStringLiteral("SSL_CERT_FILE: cannot read %1").arg(dir.filePath(QStringLiteral("absent.pem")))},
        {notPem, QStringLiteral("SSL_CERT_FILE: no certificate in %1").arg(notPem)},
    };
    // Saves the variable when constructed and puts it back when destroyed, also when a failed
    // assertion leaves the test early. wasSet is needed because qgetenv gives an empty array both
    // for an unset variable and for an empty one.
    struct RestoredEnvironment
    {
        QByteArray saved = qgetenv("SSL_CERT_FILE");
        bool wasSet = qEnvironmentVariableIsSet("SSL_CERT_FILE");
        ~RestoredEnvironment() { wasSet ? qputenv("SSL_CERT_FILE", saved) : qunsetenv("SSL_CERT_FILE"); }
    };
    // The optional allows the variable to be restored before the end of the test, by reset().
    // Building the object in place avoids a temporary whose destructor would already touch the
    // environment.
    std::optional<RestoredEnvironment> restore(std::in_place);
    for (const auto &c : cases) {
        // The variable changes while the app is running, so each check has to read it afresh for
        // the second reason to appear.
        qputenv("SSL_CERT_FILE", c.trustFile.toUtf8());
        checkFromMenu(newer.url());
        QDialog *none = window("noUpdateWindow");
        QTRY_VERIFY_WITH_TIMEOUT(none->isVisible(), 10000);
        EXPECT_EQ(none->findChild<QLabel *>(QStringLiteral("noUpdatelab"))->text(),
                  QStringLiteral("The check for a newer version failed: ") + c.reason);
        EXPECT_FALSE(window("UpdateWindow")->isVisible());
        none->findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
    }
    restore.reset();
    // Mended, the same check goes through.
    checkFromMenu(newer.url());
    QTRY_VERIFY_WITH_TIMEOUT(window("UpdateWindow")->isVisible(), 10000);
}

// Read as a new user would: both windows' texts against their background, Tab reaching every
// control, Return taking the default answer (download, ok) and Escape leaving.
TEST_F(UpdateWindowTest, BothWindowsReadAndAnswerTheKeyboard)
{
    LoopbackHttpsServer newer({versionList(QStringLiteral(
        "<key>lastestVersion</key><string>2.1.3</string>\n<key>WhatsNew</key><string>Faster import*New map view</string>\n"))});
    checkFromMenu(newer.url());
    QDialog *update = window("UpdateWindow");
    QTRY_VERIFY_WITH_TIMEOUT(update->isVisible(), 10000);
    // Lets the window that has just appeared finish its layout and painting before its colours are
    // measured.
    QCoreApplication::processEvents();
    const QList<testsupport::TextContrast> offered = testsupport::textContrasts(update);
    EXPECT_EQ(testsupport::belowThreshold(offered, 4.5), QString());
    // A list without any texts would also have nothing below the threshold, so the count makes
    // sure that something was measured.
    EXPECT_GE(offered.size(), 4) << "the labels, the notes and the buttons";
    EXPECT_EQ(controlsTabSkips(update), QString());
    update->grab().save(testsupport::screenshotPath(QStringLiteral("readable-UpdateWindow.png")));
    QTest::keyClick(update, Qt::Key_Escape);
    EXPECT_FALSE(update->isVisible());
    // Escape must leave without taking the default answer, which would have opened the download
    // page.
    EXPECT_TRUE(openedUrls.isEmpty());

    LoopbackHttpsServer errorPage({"<html>Not here</html>"});
    checkFromMenu(errorPage.url());
    QDialog *none = window("noUpdateWindow");
    QTRY_VERIFY_WITH_TIMEOUT(none->isVisible(), 10000);
    QCoreApplication::processEvents();
    const QList<testsupport::TextContrast> failed = testsupport::textContrasts(none);
    EXPECT_EQ(testsupport::belowThreshold(failed, 4.5), QString());
    EXPECT_GE(failed.size(), 2);
    none->grab().save(testsupport::screenshotPath(QStringLiteral("readable-noUpdateWindow.png")));
    // The key goes to the dialog and not to the button, so it is the default button that has to
    // answer it.
    QTest::keyClick(none, Qt::Key_Return);
    EXPECT_FALSE(none->isVisible());
}
