/*
 * Joins Qt's list of mounts with what sysfs and udev tell about the device under each.
 * mountedVolumes() has the device path turned into a kernel name, and blockFacts() looks that name
 * up, asking diskOf() which disk answers for a partition or mapped device. A lookup that finds
 * nothing gives empty strings and false flags, so a tmpfs or network mount still gets its entry
 * from Qt's data alone.
 */
#include "platform/volumes/MountedVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace volumes {

namespace {

QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096).trimmed();
}

// The trim in readSmall() makes "1" with its newline count as set; a file that cannot be read
// counts as not set.
bool flagFile(const QString &path) { return readSmall(path) == "1"; }

// The disk a block device belongs to: a partition's parent folder in the device tree, a mapped
// device's first slave (followed down a few levels), else the device itself.
QString diskOf(const QString &sysRoot, const QString &name, int depth = 0)
{
    const QString classPath = sysRoot + QStringLiteral("/class/block/") + name;
    if (depth < 8) {
        // For dm-0 with the slave sda2, the next call finds no slaves but a partition, and answers
        // sda. Of several slaves only the first by name is followed.
        const QStringList slaves = QDir(classPath + QStringLiteral("/slaves")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!slaves.isEmpty())
            return diskOf(sysRoot, slaves.first(), depth + 1);
    }
    if (QFileInfo::exists(classPath + QStringLiteral("/partition"))) {
        // The class entries are links; only the resolved path, such as …/block/sda/sda2, has the
        // disk as its parent folder.
        const QString real = QFileInfo(classPath).canonicalFilePath();
        if (!real.isEmpty())
            return QFileInfo(QFileInfo(real).absolutePath()).fileName();
    }
    return name;
}

} // namespace

QString kernelNameOfDevice(const QString &device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return {};
    const QString real = QFileInfo(device).canonicalFilePath();
    // The resolved path is empty when the device file does not exist; the name is then taken from
    // the path as given.
    const QString path = real.isEmpty() ? device : real;
    if (!path.startsWith(QLatin1String("/dev/")))
        return {};
    return QFileInfo(path).fileName();
}

BlockFacts blockFacts(const QString &sysRoot, const QString &udevDataRoot, const QString &kernelName)
{
    BlockFacts facts;
    // The name becomes one path component below class/block, so a slash or a leading dot, which
    // could lead elsewhere, ends here with known still false.
    if (kernelName.isEmpty() || kernelName.contains(u'/') || kernelName.startsWith(u'.'))
        return facts;
    const QString classPath = sysRoot + QStringLiteral("/class/block/") + kernelName;
    if (!QFileInfo(classPath).isDir())
        return facts;
    facts.known = true;
    const QString disk = diskOf(sysRoot, kernelName);
    const QString diskPath = sysRoot + QStringLiteral("/class/block/") + disk;
    // The resolved path spells out the buses above the disk, which shows a USB disk even when its
    // "removable" flag is 0.
    const QString diskDevice = QFileInfo(diskPath).canonicalFilePath();
    facts.removable = flagFile(diskPath + QStringLiteral("/removable")) || diskDevice.contains(QLatin1String("/usb"));
    facts.readOnly = flagFile(classPath + QStringLiteral("/ro")) || flagFile(diskPath + QStringLiteral("/ro"));

    // The file system a FUSE mount ("fuseblk") really holds is only known to udev's probe.
    const QByteArray number = readSmall(classPath + QStringLiteral("/dev"));
    // "dev" holds the device number, for example 8:1, and udev's record is then the file b8:1.
    if (!number.isEmpty()) {
        QFile data(udevDataRoot + QStringLiteral("/b") + QString::fromLatin1(number));
        if (data.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = data.read(64 * 1024).split('\n');
            for (const QByteArray &line : lines)
                if (line.startsWith("E:ID_FS_TYPE="))
                    facts.fileSystemType = QString::fromUtf8(line.mid(13)).trimmed();
        }
    }
    return facts;
}

SystemVolumeSource::SystemVolumeSource(QString sysRoot, QString udevDataRoot)
    : m_sysRoot(std::move(sysRoot))
    , m_udevDataRoot(std::move(udevDataRoot))
{
}

QList<MountedVolume> SystemVolumeSource::mountedVolumes() const
{
    QList<MountedVolume> list;
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        MountedVolume v;
        v.rootPath = info.rootPath();
        v.displayName = info.displayName();
        v.fileSystemType = QString::fromUtf8(info.fileSystemType());
        v.device = QString::fromUtf8(info.device());
        // Otherwise both sizes keep their -1, so an unready volume reads as unknown and not as
        // full.
        if (info.isValid() && info.isReady()) {
            v.bytesTotal = info.bytesTotal();
            v.bytesAvailable = info.bytesAvailable();
        }
        v.readOnly = info.isReadOnly();
        const BlockFacts facts = blockFacts(m_sysRoot, m_udevDataRoot, kernelNameOfDevice(v.device));
        v.readOnly = v.readOnly || facts.readOnly;
        v.removable = facts.removable;
        if (v.fileSystemType == QLatin1String("fuseblk") && !facts.fileSystemType.isEmpty())
            v.fileSystemType = facts.fileSystemType;
        list.append(v);
    }
    return list;
}

} // namespace volumes
