// The five-step backup check against stand-in tools: what each step shows, the snapshot
// deletion, the log's failure line, and the steps' word when a tool fails, hangs or is missing.
#include "StubTools.h"

#include "diagnostics/BackupCheck.h"
#include "diagnostics/LogText.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using diagnostics::BackupBackend;
using diagnostics::BackupCheck;
using diagnostics::Pane;
using diagnostics::StepView;

namespace {

// Defaults describe a disk that gets through the step-one check: writable, with 900 GB free. A
// test case then spoils one property at a time, so the alert it gets can only come from that
// property.
PRVolumeFileInfo disk(const QString &format, qint64 free = 900'000'000'000, bool readOnly = false)
{
    PRVolumeFileInfo d;
    d.volumeName = QStringLiteral("Backup");
    d.volumeMountStr = QStringLiteral("/media/ann/Backup");
    d.volumeFileSystemStr = format;
    d.volumeFreefilesizenum = free;
    d.isReadOnly = readOnly;
    return d;
}

// The system disk's figures stay the same for all tests, so only the listed backup disks decide
// the outcome of step one.
diagnostics::VolumeSurvey surveyWith(const QList<PRVolumeFileInfo> &disks)
{
    diagnostics::VolumeSurvey s;
    s.hasSystemDisk = true;
    s.sysDiskFreeFileSizeNum = 100'000'000'000;
    s.TMBackupDiskArray = disks;
    return s;
}

// Keeps the order of the alerts, so comparing the result with a list checks their number and order
// as well as their names.
QStringList alertNames(const StepView &view)
{
    QStringList names;
    for (const diagnostics::CheckAlert &a : view.alerts)
        names.append(a.name);
    return names;
}

class BackupCheckTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so each one gets its own folder and an
    // empty calls.txt. That is what lets tests compare the whole call list with ==.
    StubTools stubs;
    // Tests that need other tools or limits change this first and call service() afterwards,
    // because the service is built from the paths as they stand at that call.
    diagnostics::BackupToolPaths paths;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with
        // scripts that could not be written.
        ASSERT_TRUE(stubs.isValid());
        paths.timeoutMs = 2000;
        paths.logTimeoutMs = 2000;
        // Each key has to equal the tool's joined arguments exactly. Any other call falls to the
        // stub's default branch and exits with 9, so a changed command line shows up as a failing
        // tool. The empty answers stand for commands that succeed and print nothing.
        paths.tmutil = stubs.tool(QStringLiteral("tmutil"),
                                  {{QStringLiteral("listbackups"), stuboutput::listBackups},
                                   {QStringLiteral("listlocalsnapshots /"), stuboutput::listLocalSnapshots},
                                   {QStringLiteral("stopbackup"), ""},
                                   {QStringLiteral("startbackup"), ""},
                                   {QStringLiteral("deletelocalsnapshots 2020-01-01-123456"), "Deleted local snapshot '2020-01-01-123456'\n"}});
        paths.systemProfiler = stubs.tool(QStringLiteral("system_profiler"), {{QStringLiteral("SPUSBDataType"), stuboutput::usbReport}});
        // The double quotes belong to the predicate itself and match literally, since the stub
        // puts the pattern in single quotes. Arguments are joined by spaces before matching, so
        // this checks their text but not where one argument ends and the next begins.
        paths.log = stubs.tool(QStringLiteral("log"),
                               {{QStringLiteral("show --predicate subsystem == \"com.apple.TimeMachine\" --info --last 6h"), stuboutput::logShow}});
        // The same mount path is put into the survey by the five-step test; a snapshot mounted
        // elsewhere would get the stub's exit 9.
        paths.diskutil = stubs.tool(QStringLiteral("diskutil"),
                                    {{QStringLiteral("unmount /Volumes/com.apple.TimeMachine.localsnapshots"),
                                      "Volume com.apple.TimeMachine.localsnapshots unmounted\n"}});
        // An empty key matches a call without arguments. The stub still writes the space after its
        // name, so such a call is noted as "lsusb " with a trailing blank.
        paths.lsusb = stubs.tool(QStringLiteral("lsusb"), {{QString(), "Bus 002 Device 003: ID 0bc2:2322 Seagate Expansion\n"}});
    }

    std::unique_ptr<diagnostics::BackupService> service(BackupBackend backend = BackupBackend::TimeMachine)
    {
        return diagnostics::makeBackupService(paths, backend);
    }
};

} // namespace

TEST_F(BackupCheckTest, FiveStepsShowTheirPanesTextsAndClearTheLocalSnapshot)
{
    auto tm = service();
    BackupCheck check(*tm, true);
    diagnostics::VolumeSurvey survey = surveyWith({disk(QStringLiteral("APFS"))});
    // A local snapshot that is mounted, as the volume survey would report it. It is what makes the
    // last step call diskutil to unmount the path before the snapshot is deleted.
    PRVolumeFileInfo mountedSnapshot;
    mountedSnapshot.volumeMountStr = QStringLiteral("/Volumes/com.apple.TimeMachine.localsnapshots");
    survey.TMLocalSnapArray.append(mountedSnapshot);
    check.setSurvey(survey);
    EXPECT_EQ(check.launchPane(), Pane::DiskList);

    // The tag counts the steps done, while the step text announces the next one: after this click
    // the tag is 1 and the text says "Step 2". The click checks the disk in row 0, stops a running
    // backup and then fetches the USB report.
    StepView v = check.StartStepButtonAction(0);
    EXPECT_EQ(check.tag(), 1);
    EXPECT_EQ(v.pane, Pane::Usb);
    EXPECT_EQ(v.usbText, QString::fromUtf8(stuboutput::usbReport));
    EXPECT_EQ(v.stepText, QStringLiteral("Step 2: Check USB connections on the Mac."));
    EXPECT_EQ(v.buttonPicture, QStringLiteral("nextbtn.png"));
    EXPECT_TRUE(v.alerts.isEmpty());

    v = check.StartStepButtonAction(0);
    EXPECT_EQ(check.tag(), 2);
    EXPECT_EQ(v.pane, Pane::BackupList);
    EXPECT_EQ(v.columnTitle, QStringLiteral("Time Machine Backups"));
    const QStringList backups = {QStringLiteral("/Volumes/Backup/Backups.backupdb/Mac/2020-01-01-123456"),
                                 QStringLiteral("/Volumes/Backup/Backups.backupdb/Mac/2020-01-02-090000")};
    EXPECT_EQ(v.backupList, backups);
    EXPECT_EQ(check.TMBackupNodesArray, backups);
    EXPECT_EQ(v.stepText, QStringLiteral("Step 3: Analyze and check Time Machine's backups."));

    v = check.StartStepButtonAction(0);
    EXPECT_EQ(check.tag(), 3);
    EXPECT_EQ(v.columnTitle, QStringLiteral("Time Machine Backup Localshots"));
    EXPECT_EQ(v.backupList, QStringList{QStringLiteral("com.apple.TimeMachine.2020-01-01-123456.local")});
    EXPECT_EQ(v.stepText, QStringLiteral("Step 4: Analyze and check Time Machine's local backup snapshots."));

    // This click reads no log itself. It sets startLogScan, and the caller has to fetch the log
    // and hand it to StartScanTimeMachineLogonMainThread, as the next lines do.
    v = check.StartStepButtonAction(0);
    EXPECT_EQ(check.tag(), 4);
    EXPECT_TRUE(v.startLogScan);
    EXPECT_EQ(v.pane, Pane::Log);
    EXPECT_EQ(v.stepText, QStringLiteral("Step 5: Analyze and check Time Machine's backup log information."));
    // The heading and the State line disappear, terminal sequences are removed, and each remaining
    // line shrinks to date, time to the second and message. "2020-01-01 12:34:56.789012+0100 ...
    // Starting automatic backup" becomes "2020-01-01 12:34:56  Starting automatic backup".
    v = check.StartScanTimeMachineLogonMainThread(tm->backupLog());
    EXPECT_EQ(v.logText, QStringLiteral("2020-01-01 12:34:56  Starting automatic backup\n"
                                        "2020-01-01 12:35:10  Failed to copy /Users/ann/notes.txt\n"));

    // The last step searches the log text stored by the scan, so the scan has to come first. The
    // alert carries the line from "Failed to" onwards, without its time stamp.
    v = check.StartStepButtonAction(0);
    EXPECT_EQ(check.tag(), 5);
    ASSERT_EQ(v.alerts.size(), 1);
    EXPECT_EQ(v.alerts[0].message, QStringLiteral("Failed to copy /Users/ann/notes.txt"));
    EXPECT_EQ(v.alerts[0].information, QStringLiteral("File conflict, please Quit the related application before the Time Machine backup."));
    EXPECT_EQ(v.stepText, QStringLiteral("A Time Machine backup issue has been resolved."));
    EXPECT_EQ(v.buttonPicture, QStringLiteral("donebtn.png"));
    EXPECT_TRUE(v.askFinalQuestion);
    // Empty notes mean that neither the unmount nor the deletion had a failure to report; if they
    // do, the joined notes are printed.
    EXPECT_TRUE(v.notes.isEmpty()) << v.notes.join(u'\n').toStdString();
    EXPECT_EQ(check.finalQuestion(), QStringLiteral("Time Machine backup issue has been fixed, please back up again."));

    EXPECT_TRUE(check.StartStepButtonAction(0).stepText.isEmpty()); // tag 5 stays, does nothing
    EXPECT_EQ(check.tag(), 5);
    // Declining comes first, so that the missing startbackup call can be checked before the
    // accepting answer adds it.
    check.savePanelDidEnd8(0);
    EXPECT_FALSE(stubs.calls().contains(QStringLiteral("tmutil startbackup")));
    check.savePanelDidEnd8(1);
    // Equality fixes the order and the number of calls: the backup is stopped before anything is
    // read, and the snapshot is unmounted before it is deleted. The deletion gets only the date,
    // cut from "com.apple.TimeMachine.2020-01-01-123456.local". The extra parentheses keep the
    // macro from splitting the list at its commas.
    EXPECT_EQ(stubs.calls(), (QStringList{"tmutil stopbackup", "system_profiler SPUSBDataType", "tmutil listbackups",
                                          "tmutil listlocalsnapshots /",
                                          "log show --predicate subsystem == \"com.apple.TimeMachine\" --info --last 6h",
                                          "diskutil unmount /Volumes/com.apple.TimeMachine.localsnapshots",
                                          "tmutil deletelocalsnapshots 2020-01-01-123456", "tmutil startbackup"}));
}

TEST_F(BackupCheckTest, DiskCheckAlertsStopTheCheckAtStepOne)
{
    auto tm = service();
    struct Case
    {
        const char *name;
        PRVolumeFileInfo disk;
        // Index into a list of one disk: 0 is that disk, -1 means nothing is selected, and 1 is
        // the first index past the end.
        int row;
        QStringList alerts;
        // Tag expected after one click: 0 means the check was held at step one, 1 that it moved
        // on.
        int tag;
    };
    const Case cases[] = {
        {"read-only", disk(QStringLiteral("APFS"), 900'000'000'000, true), 0, {"readOnlyAlert"}, 0},
        {"too small", disk(QStringLiteral("APFS"), 1000), 0, {"spaceAlert"}, 0},
        {"NTFS", disk(diagnostics::NtfsDisplayName), 0, {"ntfsAlert"}, 0},
        {"no row", disk(QStringLiteral("APFS")), -1, {}, 0},
        {"row out of range", disk(QStringLiteral("APFS")), 1, {}, 0},
        // ExFAT is advised against, and the check goes on.
        {"ExFAT", disk(QStringLiteral("ExFAT")), 0, {"exfatAlert"}, 1},
    };
    for (const Case &c : cases) {
        // A new check for each case starts again at tag 0; the ExFAT case moves on, so a shared
        // one would carry its progress into later cases.
        BackupCheck check(*tm, true);
        check.setSurvey(surveyWith({c.disk}));
        const StepView v = check.StartStepButtonAction(c.row);
        EXPECT_EQ(alertNames(v), c.alerts) << c.name;
        EXPECT_EQ(check.tag(), c.tag) << c.name;
    }
    // One check can serve all the surveys below, because each of these clicks is stopped at step
    // one and the next click repeats the disk check.
    BackupCheck check(*tm, true);
    // Nothing chosen: from a list shown, or with no disk to list at all.
    check.setSurvey(surveyWith({disk(QStringLiteral("APFS"))}));
    EXPECT_EQ(check.StartStepButtonAction(-1).notes, QStringList{QStringLiteral("Choose a backup disk in the list first.")});
    check.setSurvey(surveyWith({}));
    EXPECT_EQ(check.StartStepButtonAction(-1).notes, QStringList{QStringLiteral("Connect a disk for the backups first.")});
    check.setSurvey(surveyWith({disk(QStringLiteral("APFS"), 900'000'000'000, true)}));
    // value(0) yields an empty alert when the list is empty, so a missing alert fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(check.StartStepButtonAction(0).alerts.value(0).message,
              QStringLiteral("The currently selected drive is read-only and cannot be used as a backup disk."));
    check.setSurvey(surveyWith({disk(diagnostics::NtfsDisplayName)}));
    EXPECT_EQ(check.StartStepButtonAction(0).alerts.value(0).message,
              QStringLiteral("The file system of currently selected drive is Windows NT File System (NTFS), it can't be supported by Time Machine."));
}

TEST_F(BackupCheckTest, MissingFullDiskAccessStopsTheCheck)
{
    // path() only builds a name and nothing creates this file, so the probe finds nothing to read
    // and access counts as missing.
    paths.accessProbe = stubs.path(QStringLiteral("no-such-bookmarks.plist"));
    auto tm = service();
    BackupCheck check(*tm, true);
    check.setSurvey(surveyWith({disk(QStringLiteral("APFS"))}));
    const StepView v = check.StartStepButtonAction(0);
    // Has to be an ASSERT, since the next check indexes alerts[0].
    ASSERT_EQ(alertNames(v), QStringList{QStringLiteral("accessAlert")});
    EXPECT_EQ(v.alerts[0].message,
              QStringLiteral("Please add Vaultmend.app to the Full Disk Access List to access Time Machine backups in Mac 10.14 and later."));
    EXPECT_EQ(check.tag(), 0);
}

TEST_F(BackupCheckTest, FailingHangingAndMissingToolsLeaveThePanesEmptyAndSaySo)
{
    // With no answers listed, every call lands in the default branch. The expected note joins the
    // exit status with the text the script wrote to stderr.
    const QString failing = stubs.tool(QStringLiteral("failing"), {}, "echo 'Unable to locate machine directory for host.' >&2; exit 1");
    // exec replaces the shell with sleep, so stopping the tool's process stops the sleep too. A
    // child of the shell could live on and hold the output open.
    const QString hanging = stubs.tool(QStringLiteral("hanging"), {}, "exec sleep 30");
    // The hanging case waits out the limit for each of its five calls, so 500 ms keeps it near 2.5
    // s, where the fixture's 2000 ms would take about 10 s.
    paths.timeoutMs = 500;
    paths.logTimeoutMs = 500;
    struct Case
    {
        const char *name;
        QString tool;
        const char *note;
    };
    const Case cases[] = {
        {"non-zero exit", failing, "failing exited with status 1: Unable to locate machine directory for host."},
        {"hangs", hanging, "hanging did not finish in time and was stopped"},
        {"missing", stubs.path(QStringLiteral("absent")), "absent was not found"},
    };
    for (const Case &c : cases) {
        // Every tool this test reaches is the broken one; the clicks end before the step that
        // would unmount or delete a snapshot.
        paths.tmutil = paths.systemProfiler = paths.log = c.tool;
        auto tm = service();
        BackupCheck check(*tm, true);
        check.setSurvey(surveyWith({disk(QStringLiteral("APFS"))}));
        StepView v = check.StartStepButtonAction(0); // the disk check stops a backup, then USB
        EXPECT_EQ(check.tag(), 1) << c.name;
        EXPECT_EQ(v.pane, Pane::BackupList) << c.name; // no USB pane without a report
        // One note comes from the attempt to stop a backup and one from the USB report. A failing
        // tool does not hold the check back, so the tag still reaches 1. The ASSERT guards
        // notes[1] below.
        ASSERT_EQ(v.notes.size(), 2) << c.name;
        EXPECT_TRUE(v.notes[1].startsWith(QLatin1String(c.note))) << c.name << ": " << v.notes[1].toStdString();
        v = check.StartStepButtonAction(0);
        EXPECT_EQ(v.backupList, QStringList()) << c.name;
        EXPECT_TRUE(check.TMBackupNodesArray.isEmpty());
        ASSERT_EQ(v.notes.size(), 1) << c.name;
        v = check.StartStepButtonAction(0);
        EXPECT_EQ(v.backupList, QStringList()) << c.name;
        // Only moves the check on to the log step; its view is not needed, because the failure is
        // reported when the log answer is handed in.
        check.StartStepButtonAction(0);
        v = check.StartScanTimeMachineLogonMainThread(tm->backupLog());
        EXPECT_EQ(v.logText, QString()) << c.name;
        EXPECT_TRUE(v.notes.value(0).startsWith(QLatin1String(c.note))) << c.name;
    }
}

TEST_F(BackupCheckTest, TimeshiftListsItsSnapshotsAndSaysWhatItCannotDo)
{
    // Only the numbered rows below the dashed rule are snapshots. The mount message, the device
    // details and the headings must not reach the list, and the bold sequences around the
    // description have to go.
    const QByteArray list =
        "Mounted '/dev/sdb1' at '/run/timeshift/backup'\n"
        "Device : /dev/sdb1\nPath   : /run/timeshift/backup\nMode   : RSYNC\nStatus : OK\n"
        "2 snapshots, 412.3 GB free\n\n"
        "Num     Name                 Tags  Description\n"
        "------------------------------------------------------------------------------\n"
        "0    >  2020-01-01_12-34-56  O     \x1b[1mbefore upgrade\x1b[0m\n"
        "1    >  2020-01-02_12-00-00  D\n\n";
    // Created by the --create stub, whose "run:" answer is executed instead of printed. Its
    // existence shows that the background process really ran.
    const QString marker = stubs.path(QStringLiteral("created"));
    paths.timeshift = stubs.tool(QStringLiteral("timeshift"),
                                 {{QStringLiteral("--list"), list},
                                  {QStringLiteral("--delete --snapshot 2020-01-01_12-34-56 --scripted"), "Removed snapshot\n"},
                                  {QStringLiteral("--create --scripted"), QByteArray("run:touch '") + marker.toUtf8() + "'"}});
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    paths.timeshiftLogFolder = logs.path();
    // This backend's log is read from a file in the log folder, so it leaves no entry in the call
    // list checked at the end.
    StubTools::writeFile(logs.filePath(QStringLiteral("2020-01-01_12-34-56_backup.log")),
                         "[12:34:56] Creating new snapshot...\n[12:35:01] \x1b[31mE: Failed to copy /home/ann/.cache/x\x1b[0m\n");
    // Replaces the real privilege check, so the test needs no administrator rights.
    paths.privileged = [] { return true; };
    auto ts = service(BackupBackend::Timeshift);
    BackupCheck check(*ts, true);
    check.setSurvey(surveyWith({disk(QStringLiteral("ext4"))}));

    // Being unable to stop a backup is only noted and the check goes on. The USB text comes from
    // lsusb here, not from system_profiler.
    StepView v = check.StartStepButtonAction(0);
    EXPECT_EQ(check.tag(), 1);
    EXPECT_EQ(v.notes.value(0), QStringLiteral("Timeshift cannot stop a running backup."));
    EXPECT_EQ(v.usbText, QStringLiteral("Bus 002 Device 003: ID 0bc2:2322 Seagate Expansion\n"));
    EXPECT_EQ(v.stepText, QStringLiteral("Step 2: Check USB connections on this computer."));

    v = check.StartStepButtonAction(0);
    EXPECT_EQ(v.columnTitle, QStringLiteral("Timeshift Backups"));
    EXPECT_EQ(v.backupList, (QStringList{"0    >  2020-01-01_12-34-56  O     before upgrade", "1    >  2020-01-02_12-00-00  D"}));
    EXPECT_EQ(v.stepText, QStringLiteral("Step 3: Analyze and check Timeshift's backups."));

    // Its snapshots are the backups themselves: the check deletes none of them.
    v = check.StartStepButtonAction(0);
    EXPECT_EQ(v.backupList, QStringList());
    EXPECT_TRUE(v.notes.value(0).startsWith(QLatin1String("Timeshift keeps no local snapshots")));
    check.StartStepButtonAction(0);
    v = check.StartScanTimeMachineLogonMainThread(ts->backupLog());
    EXPECT_EQ(v.logText, QStringLiteral("[12:34:56] Creating new snapshot...\n[12:35:01] E: Failed to copy /home/ann/.cache/x\n"));
    v = check.StartStepButtonAction(0);
    EXPECT_EQ(v.alerts.value(0).message, QStringLiteral("Failed to copy /home/ann/.cache/x"));
    // Has to stand before the explicit deletion below, which does put "--delete" into the calls.
    EXPECT_FALSE(stubs.calls().join(u'\n').contains(QLatin1String("--delete")));

    // Deleting one snapshot by name, and starting a backup that runs on in the background.
    EXPECT_TRUE(ts->deleteLocalSnapshot(QStringLiteral("2020-01-01_12-34-56")).ok);
    // Refused before the tool is started: the call list at the end holds only the deletion by
    // name, so an option cannot slip in as a snapshot name.
    EXPECT_FALSE(ts->deleteLocalSnapshot(QStringLiteral("--all")).ok);
    v = check.savePanelDidEnd8(1);
    EXPECT_EQ(v.notes, QStringList{QStringLiteral("Timeshift is creating a snapshot in the background.")});
    // startBackup does not wait for the tool, so the test polls for the marker. The stub notes its
    // call before it touches the file, so once the marker exists calls.txt is complete and can be
    // compared.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    EXPECT_EQ(stubs.calls(), (QStringList{"lsusb ", "timeshift --list", "timeshift --delete --snapshot 2020-01-01_12-34-56 --scripted",
                                          "timeshift --create --scripted"}));
}

TEST_F(BackupCheckTest, WithoutPrivilegesOrAServiceTheStepsSaySo)
{
    // The tool exists but has no answers; since calls.txt stays empty, the refusal must come from
    // the privilege check and not from a failed run.
    paths.timeshift = stubs.tool(QStringLiteral("timeshift"), {});
    paths.privileged = [] { return false; };
    auto ts = service(BackupBackend::Timeshift);
    EXPECT_EQ(ts->listBackups().note, QStringLiteral("Timeshift needs administrator privileges to list its snapshots, and Lumetag runs without them."));
    EXPECT_FALSE(ts->startBackup().ok);
    EXPECT_TRUE(stubs.calls().isEmpty());

    paths.tmutil = stubs.path(QStringLiteral("absent-tmutil"));
    paths.timeshift = stubs.path(QStringLiteral("absent-timeshift"));
    // Auto with neither tool installed still returns a usable object, whose answers are not ok and
    // name both tools looked for.
    auto none = service(BackupBackend::Auto);
    const diagnostics::ServiceAnswer answer = none->listBackups();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.note, QStringLiteral("No backup service was found: neither absent-tmutil nor absent-timeshift is installed."));
}

TEST(BackupNames, SnapshotDatesAndLogLines)
{
    // Default paths are enough, because snapshotDate only takes the name apart and runs no tool.
    diagnostics::BackupToolPaths paths;
    auto tm = diagnostics::makeBackupService(paths, BackupBackend::TimeMachine);
    // A date is returned only if the whole name fits, from the prefix to a final ".local". "-all"
    // in place of the date gives an empty text, so it never becomes an argument of the deletion.
    const struct
    {
        const char *name;
        const char *date;
    } names[] = {
        {"com.apple.TimeMachine.2020-01-01-123456.local", "2020-01-01-123456"},
        {"com.apple.TimeMachine.2020-01-01-123456", ""},
        {"com.apple.TimeMachine.2020-01-01-123456.local.extra", ""},
        {"com.apple.TimeMachine.-all.local", ""},
    };
    for (const auto &n : names)
        EXPECT_EQ(tm->snapshotDate(QLatin1String(n.name)), QLatin1String(n.date)) << n.name;

    // Long enough to put the line break beyond the distance the search is willing to look.
    const QString far = QString(1200, u'x');
    // The search ignores case, and the result runs from the match up to the line break, without
    // it: "b FAILED TO copy x" gives "FAILED TO copy x". With no match, or no break near enough,
    // the result is empty.
    const struct
    {
        QString text;
        const char *start;
        QString line;
    } lines[] = {
        {"a\nb FAILED TO copy x\nc\n", "Failed to", "FAILED TO copy x"},
        {"a\nlast: Failed to copy\n", "Failed to", "Failed to copy"},
        {"a\nlast: Failed to copy", "Failed to", ""},          // no break after it
        {"Failed to " + far + "\n", "Failed to", ""},           // the break is too far
        {"nothing here\n", "Couldn't", ""},
    };
    for (const auto &l : lines)
        EXPECT_EQ(diagnostics::getErrorMessageWholeStr(l.text, QLatin1String(l.start)), l.line) << l.text.left(40).toStdString();
}
