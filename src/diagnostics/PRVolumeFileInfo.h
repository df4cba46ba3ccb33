#pragma once

#include <QList>
#include <QString>

// One surveyed volume.
struct PRVolumeFileInfo
{
    QString volumeName;
    QString volumeFileSize;          // total capacity as size text
    qint64 volumefilesizenum = 0;    // total capacity in bytes
    QString volumeFreeFileSize;      // available capacity as size text
    qint64 volumeFreefilesizenum = 0;
    QString volumeMountStr;          // the mount path
    QString volumeFileSystemStr;     // the format's display name
    bool isRemoveable = false;
    bool isReadOnly = false;
    bool isTMTargetDisk = false;     // a backup folder of a known backup tool is at its root
};
