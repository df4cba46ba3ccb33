/*
 * Sorts the mounted volumes into the system disk, the disks that could take backups and the
 * mounted local snapshots, and writes the result as JSON. Each mount first passes a filter on
 * path, file system type and size; what remains becomes a record, and the mount at "/" fills the
 * system disk's fields instead of joining a list. Both lists keep the order of the input. Nothing
 * is kept between calls except constant lookup tables, but the filter and the backup folder test
 * do look at the live file system.
 */
#include "diagnostics/VolumeSurvey.h"

#include "catalogue/SizeText.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

namespace diagnostics {

namespace {

// The platform's own helper volumes, which are never backup disks.
const char *const DroppedPathParts[] = {"/private/var", "/Volumes/Recovery", "/System/Volumes/Preboot",
                                        "/System/Volumes/VM", "/System/Volumes/Update"};
// Matched apart from the dropped paths because these mounts are reported in a list of their own,
// not left out.
const char *const LocalSnapshotPathPart = "/Volumes/com.apple.TimeMachine.localsnapshots";

// This system's helper mounts: the boot partitions and the kernel's own trees.
bool isSystemHelperPath(const QString &path)
{
    // Compared as whole paths, so a volume mounted deeper, such as /boot/data, is not caught here.
    static const QSet<QString> exact = {QStringLiteral("/boot"), QStringLiteral("/boot/efi"), QStringLiteral("/efi")};
    if (exact.contains(path))
        return true;
    // The trailing slash keeps the match to whole path components: "/dev/shm" matches "/dev/" and
    // "/dev" matches the shortened form, while "/devices" matches neither.
    for (const char *tree : {"/proc/", "/sys/", "/dev/", "/snap/"})
        if (path.startsWith(QLatin1String(tree)) || path == QLatin1String(tree).chopped(1))
            return true;
    return false;
}

// The order of the tests matters: "/" must be let through before the file system type is checked,
// or a container's overlay root would be dropped as a pseudo file system. The directory test comes
// last, so the disk is touched only for mounts the text comparisons leave; a mount point that no
// longer exists fails it too.
bool isDropped(const volumes::MountedVolume &v)
{
    for (const char *part : DroppedPathParts)
        if (v.rootPath.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    // "/" is the system disk whatever holds it (a container's root is an overlay).
    if (v.rootPath == QLatin1String("/"))
        return false;
    return isPseudoFileSystem(v.fileSystemType) || isSystemHelperPath(v.rootPath)
        // A file mounted over a file (a container's /etc/hosts) is no volume.
        || !QFileInfo(v.rootPath).isDir();
}

// Expects a volume with a positive total size, which the caller checks first: the cast to unsigned
// would turn a negative total into an enormous one. Free space has no such check before it, so it
// is raised to at least 0 here, and its text is made from the corrected number.
PRVolumeFileInfo recordOf(const volumes::MountedVolume &v)
{
    PRVolumeFileInfo r;
    r.volumeMountStr = v.rootPath;
    r.volumeFileSystemStr = fileSystemDisplayName(v.fileSystemType);
    r.volumefilesizenum = v.bytesTotal;
    r.volumeFileSize = sizeText(quint64(v.bytesTotal));
    r.volumeFreefilesizenum = std::max<qint64>(0, v.bytesAvailable);
    r.volumeFreeFileSize = sizeText(quint64(r.volumeFreefilesizenum));
    r.volumeName = v.displayName;
    r.isRemoveable = v.removable;
    r.isReadOnly = v.readOnly;
    return r;
}

bool isBackupTarget(const QString &root)
{
    // Avoids a doubled slash when the root already ends in one.
    const QString base = root.endsWith(u'/') ? root : root + u'/';
    // The Time Machine folder, and the one Timeshift keeps at the root of its backup device.
    return QFileInfo::exists(base + QStringLiteral("Backups.backupdb")) || QFileInfo(base + QStringLiteral("timeshift")).isDir();
}

} // namespace

// The type is lowercased before the lookup, so entries in the set must be lowercase. Only whole
// names match: "fuse.portal" is listed, but another "fuse." type is not taken for a pseudo file
// system.
bool isPseudoFileSystem(const QString &type)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),      QStringLiteral("tmpfs"),
        QStringLiteral("devtmpfs"),   QStringLiteral("devpts"),     QStringLiteral("overlay"),
        QStringLiteral("squashfs"),   QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("debugfs"),    QStringLiteral("tracefs"),
        QStringLiteral("pstore"),     QStringLiteral("bpf"),        QStringLiteral("configfs"),
        QStringLiteral("fusectl"),    QStringLiteral("mqueue"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
        QStringLiteral("ramfs"),      QStringLiteral("rpc_pipefs"), QStringLiteral("nsfs"),
        QStringLiteral("nfsd"),       QStringLiteral("selinuxfs"),  QStringLiteral("aufs"),
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.portal"), QStringLiteral("fuse.snapfuse"),
        QStringLiteral("fuse.lxcfs"), QStringLiteral("zram"),       QStringLiteral("none"),
    };
    return pseudo.contains(type.toLower());
}

QString fileSystemDisplayName(const QString &type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("ntfs") || t == QLatin1String("ntfs3") || t == QLatin1String("ntfs-3g"))
        return NtfsDisplayName;
    if (t == QLatin1String("exfat"))
        return ExFatDisplayName;
    if (t == QLatin1String("vfat") || t == QLatin1String("msdos") || t == QLatin1String("fat"))
        return QStringLiteral("MS-DOS (FAT)");
    if (t == QLatin1String("apfs"))
        return QStringLiteral("APFS");
    if (t == QLatin1String("hfsplus") || t == QLatin1String("hfs"))
        return QStringLiteral("Mac OS Extended");
    if (t == QLatin1String("btrfs"))
        return QStringLiteral("Btrfs");
    if (t == QLatin1String("xfs"))
        return QStringLiteral("XFS");
    // An unlisted type comes back as it was given, not in the lowercase form used for comparing.
    return type;
}

QString shortVolumeName(const QString &name)
{
    if (name.size() <= 17)
        return name;
    // A 20-character name "ABCDEFGHIJKLMNOPQRST" becomes "ABCDEFGHIJK...PQRST". Passing both parts
    // in one arg() call keeps a "%2" inside the volume's own name from being replaced.
    return QStringLiteral("%1...%2").arg(name.left(11), name.right(5));
}

VolumeSurvey readLocalDiskandVolume(const QList<volumes::MountedVolume> &mounted)
{
    VolumeSurvey survey;
    // The system disk seen again (a bind mount, a subvolume of the same device) is no other disk.
    QString systemDevice;
    // Needs its own pass, as a second mount of the system device may come before "/" in the list.
    // A root whose device is not under /dev/, such as an overlay, leaves this empty, and then no
    // volume is compared with it.
    for (const volumes::MountedVolume &v : mounted)
        if (v.rootPath == QLatin1String("/") && v.device.startsWith(QLatin1String("/dev/")))
            systemDevice = v.device;

    for (const volumes::MountedVolume &v : mounted) {
        // Volumes without a positive size end here, "/" included, so hasSystemDisk can stay false
        // even when a root is mounted.
        if (isDropped(v) || v.bytesTotal <= 0)
            continue;
        PRVolumeFileInfo record = recordOf(v);
        if (v.rootPath == QLatin1String("/")) {
            survey.hasSystemDisk = true;
            survey.sysLocalDiskName = record.volumeName;
            survey.sysLocalDiskFileFormat = record.volumeFileSystemStr;
            survey.sysLocalDiskFileSize = record.volumeFileSize;
            survey.sysLocalDiskFreeFileSize = record.volumeFreeFileSize;
            survey.sysDiskFreeFileSizeNum = quint64(record.volumeFreefilesizenum);
            continue;
        }
        if (!systemDevice.isEmpty() && v.device == systemDevice)
            continue;
        // Read-only volumes split three ways: local snapshots go to their own list, other
        // removable ones are skipped, and fixed ones carry on as candidates.
        if (record.isReadOnly) {
            if (v.rootPath.contains(QLatin1String(LocalSnapshotPathPart), Qt::CaseInsensitive)) {
                survey.TMLocalSnapArray.append(record);
                continue;
            }
            if (record.isRemoveable)
                continue;
        }
        // Marks a disk that already holds a backup folder; one without it is still listed as a
        // candidate.
        record.isTMTargetDisk = isBackupTarget(v.rootPath);
        survey.TMBackupDiskArray.append(record);
    }
    return survey;
}

QJsonObject surveyToJson(const VolumeSurvey &survey)
{
    // Byte counts are passed as double, which holds whole numbers exactly up to 2^53, about 9
    // petabytes.
    auto recordJson = [](const PRVolumeFileInfo &r) {
        return QJsonObject{
            {QStringLiteral("volumeName"), r.volumeName},
            {QStringLiteral("volumeFileSize"), r.volumeFileSize},
            {QStringLiteral("volumefilesizenum"), double(r.volumefilesizenum)},
            {QStringLiteral("volumeFreeFileSize"), r.volumeFreeFileSize},
            {QStringLiteral("volumeFreefilesizenum"), double(r.volumeFreefilesizenum)},
            {QStringLiteral("volumeMountStr"), r.volumeMountStr},
            {QStringLiteral("volumeFileSystemStr"), r.volumeFileSystemStr},
            {QStringLiteral("isRemoveable"), r.isRemoveable},
            {QStringLiteral("isReadOnly"), r.isReadOnly},
            {QStringLiteral("isTMTargetDisk"), r.isTMTargetDisk},
        };
    };
    auto listJson = [&](const QList<PRVolumeFileInfo> &list) {
        QJsonArray a;
        for (const PRVolumeFileInfo &r : list)
            a.append(recordJson(r));
        return a;
    };
    QJsonObject root;
    // The key is present either way: a reader tests systemDisk for null, not for absence.
    if (survey.hasSystemDisk)
        root.insert(QStringLiteral("systemDisk"),
                    QJsonObject{{QStringLiteral("sysLocalDiskName"), survey.sysLocalDiskName},
                                {QStringLiteral("sysLocalDiskFileFormat"), survey.sysLocalDiskFileFormat},
                                {QStringLiteral("sysLocalDiskFileSize"), survey.sysLocalDiskFileSize},
                                {QStringLiteral("sysLocalDiskFreeFileSize"), survey.sysLocalDiskFreeFileSize},
                                {QStringLiteral("sysDiskFreeFileSizeNum"), double(survey.sysDiskFreeFileSizeNum)},
                                {QStringLiteral("volumeMountStr"), QStringLiteral("/")}});
    else
        root.insert(QStringLiteral("systemDisk"), QJsonValue::Null);
    root.insert(QStringLiteral("backupDisks"), listJson(survey.TMBackupDiskArray));
    root.insert(QStringLiteral("localSnapshots"), listJson(survey.TMLocalSnapArray));
    return root;
}

} // namespace diagnostics
