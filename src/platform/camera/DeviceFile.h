#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace camera {

// A file on a camera or phone as the device describes it. folder and name are the device's own
// bytes, handed back to the device as they are; they are never a local path.
struct DeviceFile
{
    QByteArray folder; // "/DCIM/100CANON"
    QByteArray name;   // "IMG_0001.JPG"
    QString mimeType;  // the device's, "" when it gave none
    qint64 size = -1;  // -1: unknown
    QDateTime modified;

    QString displayName() const { return QString::fromUtf8(name); }
    // "/DCIM/100CANON/IMG_0001.JPG", for messages and for picking items by their place.
    QString devicePath() const;
};

} // namespace camera
