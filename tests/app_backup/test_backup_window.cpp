// The backup check window, opened from the Help menu and driven by its step button against
// stand-in tools and a volume list of the test's own.
#include "StubTools.h"

#include "app/backup/BackupCheckController.h"
#include "support/AppFixture.h"
#include "support/QtPrinters.h"
#include "support/TextContrast.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

// A volume source that answers with whatever list the test has put in it, so no real disk of the
// machine is looked at.
class ListedVolumes : public volumes::VolumeSource
{
public:
    QList<volumes::MountedVolume> list;
    QList<volumes::MountedVolume> mountedVolumes() const override { return list; }
};

// The root decides the rest: "/" gives an ext4 system disk of 256 GB with 64 GB free, and another
// path an APFS disk of 2 TB with 1.5 TB free. The sizes are round in decimal units, so the
// window's texts can be checked exactly.
volumes::MountedVolume mounted(const QString &root, const QString &name, bool readOnly = false)
{
    volumes::MountedVolume v;
    v.rootPath = root;
    v.displayName = name;
    v.fileSystemType = root == QLatin1String("/") ? QStringLiteral("ext4") : QStringLiteral("apfs");
    v.device = root == QLatin1String("/") ? QStringLiteral("/dev/sda2") : QStringLiteral("/dev/sdb1");
    v.bytesTotal = root == QLatin1String("/") ? 256'000'000'000 : 2'000'000'000'000;
    v.bytesAvailable = root == QLatin1String("/") ? 64'000'000'000 : 1'500'000'000'000;
    v.readOnly = readOnly;
    return v;
}

// Launches the application for each test and opens the check window on demand. A test calls
// useVolumes first, since the helpers below look inside that window.
class BackupWindowTest : public AppTest
{
protected:
    std::unique_ptr<AppDelegate> app;
    StubTools stubs;
    std::shared_ptr<ListedVolumes> volumesListed = std::make_shared<ListedVolumes>();

    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(stubs.isValid());
        app = launch();
    }

    // The check over these volumes, with the Time Machine tools stood in for.
    void useVolumes(const QList<volumes::MountedVolume> &list)
    {
        volumesListed->list = list;
        diagnostics::BackupToolPaths paths;
        // One limit of five seconds for the tools and the log alike, so a stub that hangs cannot
        // hold up the test for long.
        paths.timeoutMs = paths.logTimeoutMs = 5000;
        // Each entry pairs the arguments of a call with the output it prints. Stopping, starting
        // and deleting print nothing; the tests look for them in stubs.calls() instead.
        paths.tmutil = stubs.tool(QStringLiteral("tmutil"),
                                  {{QStringLiteral("listbackups"), stuboutput::listBackups},
                                   {QStringLiteral("listlocalsnapshots /"), stuboutput::listLocalSnapshots},
                                   {QStringLiteral("stopbackup"), ""},
                                   {QStringLiteral("startbackup"), ""},
                                   {QStringLiteral("deletelocalsnapshots 2020-01-01-123456"), ""}});
        paths.systemProfiler = stubs.tool(QStringLiteral("system_profiler"), {{QStringLiteral("SPUSBDataType"), stuboutput::usbReport}});
        // This stub has no table of answers: its body prints log.txt, which must be written before
        // the log step runs it.
        paths.log = stubs.tool(QStringLiteral("log"), {}, QByteArray("cat '") + stubs.path(QStringLiteral("log.txt")).toUtf8() + "'");
        StubTools::writeFile(stubs.path(QStringLiteral("log.txt")), stuboutput::logShow);
        app->backupCheck().setVolumeSource(volumesListed);
        // The backend is named outright, so the Time Machine path is tested whatever system the
        // tests run on.
        app->backupCheck().setBackupTools(paths, diagnostics::BackupBackend::TimeMachine);
        // Volumes and tools are in place before the menu item opens the window, because the tests
        // read its labels and disk table straight away.
        trigger(*app, "backupCheckMenuItem");
        // A failed assertion here leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(window()->isVisible());
    }

    // The name goes into the failure message, which tells which widget was missing.
    template <typename T> T *find(const char *name)
    {
        T *w = window()->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Looked up by name at each call, so no pointer is kept from before the window was opened.
    QDialog *window() { return app->mainWindow()->findChild<QDialog *>(QStringLiteral("backupCheckWindow")); }
    QString pane() { return find<QStackedWidget>("backupPanes")->currentWidget()->objectName(); }
    QString stepText() { return find<QLabel>("stepInfolab")->text(); }
    // Settling lets the click's events be handled before the next check. The log step takes
    // longer, and its tests wait for the text as well.
    void step()
    {
        QTest::mouseClick(find<QPushButton>("stepBtn"), Qt::LeftButton);
        settle();
    }
    QStringList backupRows()
    {
        auto *table = find<QTableWidget>("backupTableView");
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r)
            rows.append(table->item(r, 0)->text());
        return rows;
    }
    // Null while that alert is not open, which lets a test check that one alert waits for another.
    QMessageBox *alert(const char *name) { return openAlert(window(), name); }
};

} // namespace

// Walks the whole check in five steps: USB report, backups, local snapshots, log, and the closing
// alerts that lead to a new backup. Each step starts from the state the previous one left, so the
// order of the blocks matters.
TEST_F(BackupWindowTest, StepsThroughTheCheckFromDiskToBackupNow)
{
    // A temporary folder plays the disk's mount point. With Backups.backupdb inside, the survey is
    // expected to mark the disk as a Time Machine target.
    QTemporaryDir disk;
    ASSERT_TRUE(QDir(disk.path()).mkdir(QStringLiteral("Backups.backupdb")));
    useVolumes({mounted(QStringLiteral("/"), QStringLiteral("System")), mounted(disk.path(), QStringLiteral("Time Machine Backups 2"))});

    EXPECT_EQ(find<QLabel>("systemDiskNamelab")->text(), QStringLiteral("System (ext4)"));
    EXPECT_EQ(find<QLabel>("systemDiskTotalSizelab")->text(), QStringLiteral("256.00 GB (Available: 64.00 GB)"));
    EXPECT_EQ(pane(), QStringLiteral("hasDiskView"));
    auto *disks = find<QTableWidget>("diskTableView");
    // Two volumes are mounted but one row is listed: the system disk appears in the labels above,
    // not among the disks to choose from.
    ASSERT_EQ(disks->rowCount(), 1);
    QStringList identifiers, cells;
    for (int c = 0; c < disks->columnCount(); ++c) {
        // The column identifiers are kept under the header's user role, apart from the titles
        // shown.
        identifiers.append(disks->horizontalHeaderItem(c)->data(Qt::UserRole).toString());
        cells.append(disks->item(0, c)->text());
    }
    // The identifiers do not describe the contents: "Time" holds the file system, "Type" the free
    // space, "Artist" the read-only mark and "Album" the mount path.
    EXPECT_EQ(identifiers, (QStringList{"Name", "Size", "Time", "Type", "Artist", "Album"}));
    // The 22 characters of "Time Machine Backups 2" are shortened to the first 11, three dots and
    // the last 5.
    EXPECT_EQ(cells, (QStringList{"Time Machin...ups 2", "2.00 TB", "APFS", "1.50 TB", "NO", disk.path()}));
    EXPECT_TRUE(app->backupCheck().check().survey().TMBackupDiskArray.value(0).isTMTargetDisk);

    disks->selectRow(0);
    EXPECT_TRUE(window()->grab().toImage().save(screenshotPath("backup-disks.png")));
    step();
    EXPECT_EQ(pane(), QStringLiteral("scrollUSBView"));
    EXPECT_EQ(find<QPlainTextEdit>("scrollUSBTextView")->toPlainText(), QString::fromUtf8(stuboutput::usbReport));
    EXPECT_EQ(stepText(), QStringLiteral("Step 2: Check USB connections on the Mac."));
    // The button's tag counts the steps taken: 0 on the disk list, 1 here, 5 at the end.
    EXPECT_EQ(find<QPushButton>("stepBtn")->property("tag").toInt(), 1);
    EXPECT_EQ(find<QPushButton>("stepBtn")->property("picture").toString(), QStringLiteral("nextbtn.png"));

    step();
    EXPECT_EQ(pane(), QStringLiteral("scanView"));
    EXPECT_EQ(find<QTableWidget>("backupTableView")->horizontalHeaderItem(0)->text(), QStringLiteral("Time Machine Backups"));
    EXPECT_EQ(backupRows().size(), 2);
    EXPECT_EQ(stepText(), QStringLiteral("Step 3: Analyze and check Time Machine's backups."));

    step();
    // The snapshots are shown in the same table as the backups, so the changed heading is what
    // tells the two steps apart.
    EXPECT_EQ(find<QTableWidget>("backupTableView")->horizontalHeaderItem(0)->text(), QStringLiteral("Time Machine Backup Localshots"));
    EXPECT_EQ(backupRows(), QStringList{QStringLiteral("com.apple.TimeMachine.2020-01-01-123456.local")});

    step();
    EXPECT_EQ(pane(), QStringLiteral("scrollLogView"));
    EXPECT_EQ(stepText(), QStringLiteral("Step 5: Analyze and check Time Machine's backup log information."));
    auto *log = find<QPlainTextEdit>("scrollLogTextView");
    // The log arrives after the step has returned, so the test polls for it. Ten seconds leave
    // room beyond the tool's own limit of five.
    QTRY_VERIFY_WITH_TIMEOUT(!log->toPlainText().isEmpty(), 10000);
    EXPECT_TRUE(window()->grab().toImage().save(screenshotPath("backup-log.png")));
    // The text must be there first: only then are the progress bar expected to be hidden and the
    // button enabled again.
    EXPECT_FALSE(find<QProgressBar>("nextProgressor")->isVisible());
    EXPECT_TRUE(find<QPushButton>("stepBtn")->isEnabled());
    // 0x1b is the escape character that begins terminal colour codes; none may reach the text
    // shown.
    EXPECT_FALSE(log->toPlainText().contains(QChar(0x1b)));
    EXPECT_EQ(app->backupCheck().check().tmLogString, log->toPlainText());

    step();
    EXPECT_EQ(stepText(), QStringLiteral("A Time Machine backup issue has been resolved."));
    EXPECT_EQ(find<QPushButton>("stepBtn")->property("picture").toString(), QStringLiteral("donebtn.png"));
    // The failure found in the log is shown first, and the question about backing up again opens
    // only after it is closed.
    QMessageBox *failure = alert("logErrorAlert");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), QStringLiteral("Failed to copy /Users/ann/notes.txt"));
    ASSERT_EQ(failure->buttons().size(), 1);
    EXPECT_EQ(failure->buttons().first()->text(), QStringLiteral(" OK "));
    EXPECT_EQ(alert("backupAgainQuestion"), nullptr); // the question waits for the alert
    QTest::mouseClick(failure->buttons().first(), Qt::LeftButton);
    settle();

    QMessageBox *question = alert("backupAgainQuestion");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Time Machine backup issue has been fixed, please back up again."));
    QAbstractButton *now = nullptr;
    QStringList titles;
    // The button is found by its text, so the order in which the box lists its buttons does not
    // matter. The spaces around the titles are part of the text.
    for (QAbstractButton *b : question->buttons()) {
        titles.append(b->text());
        if (b->text() == QLatin1String(" Backup Now "))
            now = b;
    }
    EXPECT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles.contains(QStringLiteral(" Backup it Later ")));
    ASSERT_NE(now, nullptr);
    QTest::mouseClick(now, Qt::LeftButton);
    settle();
    // The argument is the date part of the snapshot listed earlier, without
    // "com.apple.TimeMachine." in front and ".local" behind.
    EXPECT_TRUE(stubs.calls().contains(QStringLiteral("tmutil deletelocalsnapshots 2020-01-01-123456")));
    // Being the last call shows that the backup starts only after the snapshot has been deleted.
    EXPECT_EQ(stubs.calls().last(), QStringLiteral("tmutil startbackup"));
    EXPECT_EQ(find<QPushButton>("stepBtn")->property("tag").toInt(), 5);
}

// With only the system disk mounted, the step must stay at 0 and give its reason in the note.
TEST_F(BackupWindowTest, NoDiskShowsTheNoDiskPaneAndTheStepSaysWhy)
{
    useVolumes({mounted(QStringLiteral("/"), QStringLiteral("System"))});
    EXPECT_EQ(pane(), QStringLiteral("noDeviceView"));
    EXPECT_EQ(find<QTableWidget>("diskTableView")->rowCount(), 0);
    step();
    EXPECT_EQ(find<QPushButton>("stepBtn")->property("tag").toInt(), 0);
    EXPECT_EQ(find<QLabel>("stepNotelab")->text(), QStringLiteral("Connect a disk for the backups first."));
    // No tool may have been run at all, neither on opening the window nor by the refused step.
    EXPECT_TRUE(stubs.calls().isEmpty());
}

// The third argument of mounted makes the disk read-only. It is still listed and can be selected;
// the refusal comes with the step, which leaves tag and pane as they were.
TEST_F(BackupWindowTest, AReadOnlyDiskIsRefusedWithAnAlert)
{
    QTemporaryDir disk;
    useVolumes({mounted(QStringLiteral("/"), QStringLiteral("System")), mounted(disk.path(), QStringLiteral("Archive"), true)});
    auto *disks = find<QTableWidget>("diskTableView");
    ASSERT_EQ(disks->rowCount(), 1);
    // Column 4 is the read-only mark, "NO" for the writable disk in the first test.
    EXPECT_EQ(disks->item(0, 4)->text(), QStringLiteral("YES"));
    disks->selectRow(0);
    step();
    QMessageBox *refusal = alert("readOnlyAlert");
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->text(), QStringLiteral("The currently selected drive is read-only and cannot be used as a backup disk."));
    EXPECT_EQ(find<QPushButton>("stepBtn")->property("tag").toInt(), 0);
    EXPECT_EQ(pane(), QStringLiteral("hasDiskView"));
}

// Read as a new user would: every pane's texts against their background, every control reached
// by Tab, Return takes the next step from the disk list.
TEST_F(BackupWindowTest, EveryStepIsReadableAndTakenFromTheKeyboard)
{
    QTemporaryDir disk;
    ASSERT_TRUE(QDir(disk.path()).mkdir(QStringLiteral("Backups.backupdb")));
    useVolumes({mounted(QStringLiteral("/"), QStringLiteral("System")), mounted(disk.path(), QStringLiteral("Time Machine Backups 2"))});
    // Run once on each pane checked. The trace puts the screenshot's name into failures, which
    // otherwise would not tell which pane they came from.
    const auto expectReadable = [&](const char *shot) {
        SCOPED_TRACE(shot);
        settle();
        const QList<testsupport::TextContrast> found = testsupport::textContrasts(window());
        // An empty string means that no text falls below a contrast of 4.5.
        EXPECT_EQ(testsupport::belowThreshold(found, 4.5), QString());
        // Keeps the contrast check from passing merely because too few texts were found.
        EXPECT_GE(found.size(), 4);
        EXPECT_EQ(controlsTabSkips(window()), QString());
        window()->grab().save(screenshotPath(QLatin1String(shot)));
    };
    auto *disks = find<QTableWidget>("diskTableView");
    disks->selectRow(0);
    expectReadable("readable-backup-disks.png");

    // The key press goes to the table, so the table must hold the focus; Return then has to do
    // what a click on the step button does.
    disks->setFocus();
    QTest::keyClick(disks, Qt::Key_Return);
    settle();
    EXPECT_EQ(pane(), QStringLiteral("scrollUSBView"));
    expectReadable("readable-backup-usb.png");
    step();
    expectReadable("readable-backup-backups.png");
    step();
    // The second of two steps in a row: the first shows the snapshots in the table already
    // checked, this one opens the log.
    step();
    QTRY_VERIFY_WITH_TIMEOUT(!find<QPlainTextEdit>("scrollLogTextView")->toPlainText().isEmpty(), 10000);
    expectReadable("readable-backup-log.png");
}
