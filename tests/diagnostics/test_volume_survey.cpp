// The volume survey: which mounted volumes are the system disk, backup candidates or local
// snapshots, judged on volume lists the tests make, and on this machine's own volumes.
#include "diagnostics/BackupCheck.h"
#include "diagnostics/VolumeSurvey.h"
#include "platform/volumes/MountedVolume.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using diagnostics::readLocalDiskandVolume;
using volumes::MountedVolume;

namespace {

// Decimal gigabyte, 1000 to the third power. The survey's size texts are checked against it, so
// 256 * GB has to come out as "256.00 GB"; a 1024-based constant would break those expectations.
// The LL suffix makes the product 64 bits wide.
constexpr qint64 GB = 1000LL * 1000 * 1000;

// Builds a volume record in memory without mounting anything. Volumes made without a device
// argument share /dev/sdb1, and the candidates test expects several of them side by side, so
// sharing a device with one another does not drop a volume. The default must stay different from
// systemDisk()'s /dev/sda2, because a volume on that device is expected to be left out.
MountedVolume volume(const QString &root, const QString &type, bool readOnly = false, bool removable = false,
                     const QString &device = QStringLiteral("/dev/sdb1"))
{
    MountedVolume v;
    v.rootPath = root;
    // The name is the last path component, so a root ending in /archive is called "archive". "/"
    // has no such component, and systemDisk() sets its own name.
    v.displayName = QDir(root).dirName();
    v.fileSystemType = type;
    v.device = device;
    v.bytesTotal = 500 * GB;
    v.bytesAvailable = 200 * GB;
    v.readOnly = readOnly;
    v.removable = removable;
    return v;
}

// The volume mounted at "/". Its sizes differ from volume()'s 500 and 200 GB, so figures taken
// from the wrong volume show up in the expectations.
MountedVolume systemDisk()
{
    MountedVolume v = volume(QStringLiteral("/"), QStringLiteral("ext4"), false, false, QStringLiteral("/dev/sda2"));
    v.displayName = QStringLiteral("System");
    v.bytesTotal = 256 * GB;
    v.bytesAvailable = 64 * GB;
    return v;
}

// Reduces the records to their mount points in list order, so one comparison checks both which
// volumes were listed and in what order.
QStringList mountsOf(const QList<PRVolumeFileInfo> &records)
{
    QStringList mounts;
    for (const PRVolumeFileInfo &r : records)
        mounts.append(r.volumeMountStr);
    return mounts;
}

// Each test gets a fresh temporary directory, deleted with the fixture. The mount points are real
// directories because the survey's answer depends on what is on disk there, such as a marker
// folder or a plain file in place of a directory.
class VolumeSurveyTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString mountPoint(const QString &name)
    {
        // mkpath also creates missing parents, which the nested "Volumes/..." names need. The
        // check is an EXPECT because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns a QString.
        const QString path = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
};

} // namespace

TEST_F(VolumeSurveyTest, SystemDiskLinesComeFromSlashAndItIsNotACandidate)
{
    const diagnostics::VolumeSurvey survey = readLocalDiskandVolume({systemDisk()});
    ASSERT_TRUE(survey.hasSystemDisk);
    EXPECT_EQ(survey.sysLocalDiskName, QStringLiteral("System"));
    EXPECT_EQ(survey.sysLocalDiskFileFormat, QStringLiteral("ext4"));
    EXPECT_EQ(survey.sysLocalDiskFileSize, QStringLiteral("256.00 GB"));
    EXPECT_EQ(survey.sysLocalDiskFreeFileSize, QStringLiteral("64.00 GB"));
    // The raw byte count is checked beside its text: 64 * GB is 64,000,000,000, shown as "64.00
    // GB". The cast matches the field's unsigned type.
    EXPECT_EQ(survey.sysDiskFreeFileSizeNum, quint64(64 * GB));
    // With no volume besides "/", there is no disk to list and the check shows its no-disk pane.
    EXPECT_TRUE(survey.TMBackupDiskArray.isEmpty());
    diagnostics::BackupToolPaths none;
    // The service is declared before the check that is built on it, so it is destroyed after it.
    // Keep that order.
    auto service = diagnostics::makeBackupService(none, diagnostics::BackupBackend::None);
    diagnostics::BackupCheck check(*service, true);
    check.setSurvey(survey);
    EXPECT_EQ(check.launchPane(), diagnostics::Pane::NoDisk);

    // A container's root is an overlay, and still the system disk.
    MountedVolume overlayRoot = systemDisk();
    // Neither the type nor the device names a disk here; being mounted at "/" is enough.
    overlayRoot.fileSystemType = QStringLiteral("overlay");
    overlayRoot.device = QStringLiteral("overlay");
    EXPECT_TRUE(readLocalDiskandVolume({overlayRoot}).hasSystemDisk);
}

TEST_F(VolumeSurveyTest, CandidatesAndWhatIsLeftOut)
{
    const QString fixedReadOnly = mountPoint(QStringLiteral("archive"));
    const QString removableReadOnly = mountPoint(QStringLiteral("camera-card"));
    const QString removableWritable = mountPoint(QStringLiteral("usb-stick"));
    const QString timeMachineDisk = mountPoint(QStringLiteral("tm"));
    const QString timeshiftDisk = mountPoint(QStringLiteral("ts"));
    // This path holds both the local snapshot folder and a Backups.backupdb component. The volume
    // is expected among the snapshots and not among the candidates, although it is read-only and
    // fixed just like "archive".
    const QString snapshot = mountPoint(QStringLiteral("Volumes/com.apple.TimeMachine.localsnapshots/Backups.backupdb/Mac/2020-01-01-123456/Data"));
    const QString recovery = mountPoint(QStringLiteral("Volumes/Recovery"));
    const QString run = mountPoint(QStringLiteral("run"));
    const QString snap = mountPoint(QStringLiteral("snap-core"));
    const QString empty = mountPoint(QStringLiteral("empty"));
    const QString bind = mountPoint(QStringLiteral("bound"));
    // These marker folders are what sets the two disks apart as backup targets. They must exist
    // before the survey runs.
    ASSERT_TRUE(QDir(timeMachineDisk).mkdir(QStringLiteral("Backups.backupdb")));
    ASSERT_TRUE(QDir(timeshiftDisk).mkdir(QStringLiteral("timeshift")));
    {
        // Opening for writing creates an empty file, and the scope closes it. It serves below as a
        // mount point that is not a directory.
        QFile hosts(root.filePath(QStringLiteral("hosts")));
        ASSERT_TRUE(hosts.open(QIODevice::WriteOnly));
    }
    // Zero total size alone rules this volume out: its directory exists, its type is ext4 and its
    // free size is still 200 GB.
    MountedVolume zero = volume(empty, QStringLiteral("ext4"));
    zero.bytesTotal = 0;

    // Of these fourteen volumes four become candidates, one becomes a snapshot and nine are left
    // out. A volume added here needs its place in the expected lists below, at the same position
    // as in this one.
    const QList<MountedVolume> mounted = {
        volume(QStringLiteral("/proc"), QStringLiteral("proc"), false, false, QStringLiteral("proc")),
        systemDisk(),
        volume(fixedReadOnly, QStringLiteral("ext4"), true, false),
        volume(removableReadOnly, QStringLiteral("vfat"), true, true),
        volume(removableWritable, QStringLiteral("exfat"), false, true),
        volume(timeMachineDisk, QStringLiteral("hfsplus")),
        volume(timeshiftDisk, QStringLiteral("ext4")),
        volume(snapshot, QStringLiteral("apfs"), true, false),
        volume(recovery, QStringLiteral("apfs")),
        volume(run, QStringLiteral("tmpfs"), false, false, QStringLiteral("tmpfs")),
        volume(snap, QStringLiteral("squashfs"), true, false, QStringLiteral("/dev/loop3")),
        zero,
        volume(root.filePath(QStringLiteral("hosts")), QStringLiteral("ext4")), // a file mounted over a file
        volume(bind, QStringLiteral("ext4"), false, false, QStringLiteral("/dev/sda2")), // the system disk again
    };
    const diagnostics::VolumeSurvey survey = readLocalDiskandVolume(mounted);

    // Read-only fixed is a candidate, read-only removable is not; order is the mount order.
    EXPECT_EQ(mountsOf(survey.TMBackupDiskArray),
              (QStringList{fixedReadOnly, removableWritable, timeMachineDisk, timeshiftDisk}));
    EXPECT_EQ(mountsOf(survey.TMLocalSnapArray), QStringList{snapshot});

    // Indexing a QHash with a missing key inserts a default record, so a lost volume shows up as
    // failed expectations rather than a crash. The mount lists compared above tell which volume it
    // was.
    QHash<QString, PRVolumeFileInfo> byMount;
    for (const PRVolumeFileInfo &r : survey.TMBackupDiskArray)
        byMount.insert(r.volumeMountStr, r);
    EXPECT_TRUE(byMount[fixedReadOnly].isReadOnly);
    EXPECT_TRUE(byMount[removableWritable].isRemoveable);
    EXPECT_FALSE(byMount[fixedReadOnly].isTMTargetDisk);
    EXPECT_TRUE(byMount[timeMachineDisk].isTMTargetDisk);
    EXPECT_TRUE(byMount[timeshiftDisk].isTMTargetDisk);
    EXPECT_EQ(byMount[removableWritable].volumeFileSystemStr, QStringLiteral("ExFAT"));
    EXPECT_EQ(byMount[timeMachineDisk].volumeFileSystemStr, QStringLiteral("Mac OS Extended"));
    EXPECT_EQ(byMount[fixedReadOnly].volumeFileSize, QStringLiteral("500.00 GB"));
    EXPECT_EQ(byMount[fixedReadOnly].volumefilesizenum, 500 * GB);
    EXPECT_EQ(byMount[fixedReadOnly].volumeFreeFileSize, QStringLiteral("200.00 GB"));
    EXPECT_EQ(byMount[fixedReadOnly].volumeFreefilesizenum, 200 * GB);
    EXPECT_EQ(byMount[fixedReadOnly].volumeName, QStringLiteral("archive"));
}

// Names of up to 17 characters stay whole. From 18 on, the first 11 and the last 5 are kept around
// three dots: "My Backup Drive 2020" has 20 characters and becomes "My Backup D" + "..." + "
// 2020".
TEST(VolumeNames, LongNamesAreShortenedAndFormatsNamed)
{
    EXPECT_EQ(diagnostics::shortVolumeName(QStringLiteral("Seventeen chars!!")), QStringLiteral("Seventeen chars!!"));
    EXPECT_EQ(diagnostics::shortVolumeName(QStringLiteral("My Backup Drive 2020")), QStringLiteral("My Backup D... 2020"));
    EXPECT_EQ(diagnostics::shortVolumeName(QStringLiteral("Eighteen chars!!!!")), QStringLiteral("Eighteen ch...s!!!!"));
    EXPECT_EQ(diagnostics::fileSystemDisplayName(QStringLiteral("ntfs3")), QStringLiteral("Windows NT File System (NTFS)"));
    EXPECT_EQ(diagnostics::fileSystemDisplayName(QStringLiteral("ntfs")), QStringLiteral("Windows NT File System (NTFS)"));
}

// Runs on the real mounts of the machine, so it checks rules rather than fixed names or sizes. It
// needs a "/" with free space; a machine with no candidates passes the loop without checking
// anything.
TEST(VolumeSurveyHere, ListsSlashAsTheSystemDiskAndNoPseudoFileSystem)
{
    const volumes::SystemVolumeSource source;
    const QList<MountedVolume> mounted = source.mountedVolumes();
    const diagnostics::VolumeSurvey survey = readLocalDiskandVolume(mounted);
    ASSERT_TRUE(survey.hasSystemDisk);
    EXPECT_FALSE(survey.sysLocalDiskFileFormat.isEmpty());
    EXPECT_GT(survey.sysDiskFreeFileSizeNum, 0u);
    // The survey's records carry a display name such as "ExFAT", not the raw type that
    // isPseudoFileSystem() takes, so the raw type is looked up again by mount point.
    QHash<QString, QString> typeOf;
    for (const MountedVolume &v : mounted)
        typeOf.insert(v.rootPath, v.fileSystemType);
    for (const PRVolumeFileInfo &r : survey.TMBackupDiskArray) {
        EXPECT_NE(r.volumeMountStr, QStringLiteral("/"));
        EXPECT_FALSE(diagnostics::isPseudoFileSystem(typeOf.value(r.volumeMountStr))) << r.volumeMountStr.toStdString();
        EXPECT_FALSE(r.volumeMountStr.startsWith(QLatin1String("/proc")) || r.volumeMountStr.startsWith(QLatin1String("/sys"))
                     || r.volumeMountStr.startsWith(QLatin1String("/dev")))
            << r.volumeMountStr.toStdString();
    }
}

// The block device's facts, read from a sysfs tree laid out as the kernel lays it out.
TEST(BlockFacts, PartitionsAndMappedDevicesAnswerForTheirDisk)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    // Creates the parent directories first, so callers may write in any order. A failed ASSERT
    // inside a lambda leaves just the lambda; the test goes on with an incomplete tree.
    auto write = [&](const QString &relative, const QByteArray &text) {
        const QString path = sys.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Both names are relative to the temporary tree. The link itself holds an absolute path, so
    // following it leads to the devices/ directory, where a partition lies inside its disk.
    auto link = [&](const QString &target, const QString &name) {
        QDir().mkpath(QFileInfo(sys.filePath(name)).absolutePath());
        ASSERT_TRUE(QFile::link(sys.filePath(target), sys.filePath(name)));
    };
    // sda: a fixed SATA disk; sdb: a USB disk that calls itself fixed; sdc: a card reader;
    // dm-0: an encrypted volume on sdb1; sdd: a read-only disk.
    const QString ata = QStringLiteral("devices/pci0000:00/ata1/host0/block/sda");
    // The removable file written for this disk says 0, yet sdb1 is expected to be removable. What
    // tells it from sda is the usb2 step in its device path, so that step must stay.
    const QString usb = QStringLiteral("devices/pci0000:00/usb2/2-1/host6/block/sdb");
    const QString card = QStringLiteral("devices/pci0000:00/mmc0/block/sdc");
    write(ata + "/removable", "0\n");
    write(ata + "/ro", "0\n");
    write(ata + "/sda1/partition", "1\n");
    write(ata + "/sda1/ro", "0\n");
    write(ata + "/sda1/dev", "8:1\n");
    write(usb + "/removable", "0\n");
    write(usb + "/sdb1/partition", "1\n");
    write(card + "/removable", "1\n");
    write(card + "/sdc1/partition", "1\n");
    write(QStringLiteral("devices/virtual/block/dm-0/ro"), "0\n");
    write(QStringLiteral("devices/pci0000:00/ata2/block/sdd/ro"), "1\n");
    write(QStringLiteral("devices/pci0000:00/ata2/block/sdd/removable"), "0\n");
    // The slaves link ties dm-0 to sdb1. dm-0 has no removable file of its own and is expected to
    // be removable through that link. The list type is spelled out because nested braces alone
    // give the loop no type to deduce.
    for (const auto &[target, name] : std::initializer_list<std::pair<QString, QString>>{
             {ata, "class/block/sda"}, {ata + "/sda1", "class/block/sda1"}, {usb, "class/block/sdb"},
             {usb + "/sdb1", "class/block/sdb1"}, {card, "class/block/sdc"}, {card + "/sdc1", "class/block/sdc1"},
             {QStringLiteral("devices/virtual/block/dm-0"), "class/block/dm-0"},
             {usb + "/sdb1", "devices/virtual/block/dm-0/slaves/sdb1"},
             {QStringLiteral("devices/pci0000:00/ata2/block/sdd"), "class/block/sdd"}})
        link(target, name);
    // The record's name comes from the device number: sda1/dev holds 8:1, hence b8:1. The file
    // system type expected at the end of the test is its ID_FS_TYPE value.
    write(QStringLiteral("udev/b8:1"), "S:disk/by-uuid/1234\nE:ID_FS_TYPE=ntfs\nE:ID_FS_USAGE=filesystem\n");

    struct Case
    {
        const char *device;
        bool known, removable, readOnly;
    };
    // sdc1 takes its removable flag from its disk, and sdb1 and sdc1, which have no ro file, count
    // as writable. A name without an entry, or one with a path step in it, is unknown and leaves
    // both flags false.
    const Case cases[] = {
        {"sda1", true, false, false}, {"sdb1", true, true, false}, {"sdc1", true, true, false},
        {"dm-0", true, true, false},  {"sdd", true, false, true},  {"nvme9n1", false, false, false},
        {"../sda", false, false, false},
    };
    for (const Case &c : cases) {
        const volumes::BlockFacts facts = volumes::blockFacts(sys.path(), sys.filePath(QStringLiteral("udev")), QLatin1String(c.device));
        EXPECT_EQ(facts.known, c.known) << c.device;
        EXPECT_EQ(facts.removable, c.removable) << c.device;
        EXPECT_EQ(facts.readOnly, c.readOnly) << c.device;
    }
    EXPECT_EQ(volumes::blockFacts(sys.path(), sys.filePath(QStringLiteral("udev")), QStringLiteral("sda1")).fileSystemType,
              QStringLiteral("ntfs"));
    // A device that is not a block device node has no kernel name, and the answer is an empty
    // string.
    EXPECT_EQ(volumes::kernelNameOfDevice(QStringLiteral("tmpfs")), QString());
}
