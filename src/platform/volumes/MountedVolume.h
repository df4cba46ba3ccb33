#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the system tells about one mounted volume, before the survey's rules judge it.
namespace volumes {

struct MountedVolume
{
    QString rootPath;        // the mount path
    QString displayName;     // the label, or the mount path when it has none
    QString fileSystemType;  // the kernel's name: "ext4", "vfat", "tmpfs", …
    QString device;          // "/dev/sda1", "tmpfs", …
    qint64 bytesTotal = -1;  // -1: unknown
    qint64 bytesAvailable = -1;
    bool readOnly = false;   // mounted read-only, or the device itself is
    bool removable = false;  // the disk under it is a removable medium or sits on USB
};

// The mounted volumes in the system's order. Tests supply their own list.
class VolumeSource
{
public:
    virtual ~VolumeSource() = default;
    virtual QList<MountedVolume> mountedVolumes() const = 0;
};

// The running system's volumes (QStorageInfo), with the block device's facts from sysfs.
class SystemVolumeSource : public VolumeSource
{
public:
    // sysRoot and udevDataRoot are "/sys" and "/run/udev/data" except in tests.
    explicit SystemVolumeSource(QString sysRoot = QStringLiteral("/sys"),
                                QString udevDataRoot = QStringLiteral("/run/udev/data"));
    QList<MountedVolume> mountedVolumes() const override;

private:
    QString m_sysRoot;
    QString m_udevDataRoot;
};

// The block device's own facts, found by its kernel name ("sda1", "dm-0", "nvme0n1p2"): a
// partition answers for its disk, a mapped device (LUKS, LVM) for the disk below it.
struct BlockFacts
{
    bool known = false;      // the device is in sysfs
    bool removable = false;  // "removable" is 1, or the disk's device path runs over USB
    bool readOnly = false;   // "ro" is 1 for the device or its disk
    QString fileSystemType;  // the udev database's ID_FS_TYPE ("" when unknown)
};
BlockFacts blockFacts(const QString &sysRoot, const QString &udevDataRoot, const QString &kernelName);

// The kernel name of a device path: "/dev/sda1" → "sda1", "/dev/mapper/x" → "dm-0" (through
// its link); "" for a path that is no device file (tmpfs, overlay, a network share).
QString kernelNameOfDevice(const QString &device);

} // namespace volumes
