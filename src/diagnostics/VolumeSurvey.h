#pragma once

#include "diagnostics/PRVolumeFileInfo.h"
#include "platform/volumes/MountedVolume.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The survey of the mounted local volumes: the system disk and the volumes that could take
// backups.
namespace diagnostics {

struct VolumeSurvey
{
    bool hasSystemDisk = false;
    QString sysLocalDiskName;
    QString sysLocalDiskFileFormat;
    QString sysLocalDiskFileSize;
    QString sysLocalDiskFreeFileSize;
    quint64 sysDiskFreeFileSizeNum = 0;
    QList<PRVolumeFileInfo> TMBackupDiskArray; // candidates, in mount order
    QList<PRVolumeFileInfo> TMLocalSnapArray;  // mounted local snapshot volumes
};

VolumeSurvey readLocalDiskandVolume(const QList<volumes::MountedVolume> &mounted);

// Kernel, memory, container and package file systems, which hold no user data.
bool isPseudoFileSystem(const QString &type);
// The format as the user knows it: "Windows NT File System (NTFS)", "ExFAT", "ext4", …
QString fileSystemDisplayName(const QString &type);
// The disk list's name: longer than 17 characters, its first 11, "..." and its last 5.
QString shortVolumeName(const QString &name);

inline const QString NtfsDisplayName = QStringLiteral("Windows NT File System (NTFS)");
inline const QString ExFatDisplayName = QStringLiteral("ExFAT");

QJsonObject surveyToJson(const VolumeSurvey &survey);

} // namespace diagnostics
