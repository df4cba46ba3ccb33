#pragma once

#include "platform/files/Result.h"

#include <QList>
#include <QString>

namespace camera {

// A camera or phone libgphoto2 can talk to, as its detection reports it.
struct DetectedDevice
{
    QString name;  // the model's name, as the device browser shows it
    QString model; // the driver's model name, for opening ("Directory Browse" for a folder)
    QString port;  // "usb:001,004", "disk:/media/card"
    bool isCamera = true; // false for music players and other devices that are no camera

    bool operator==(const DetectedDevice &) const = default;
};

// The model of libgphoto2's driver that serves a folder as a camera, over a port "disk:FOLDER".
inline const QString FolderModel = QStringLiteral("Directory Browse");
inline const QString FolderPortPrefix = QStringLiteral("disk:");
bool isFolderPort(const QString &port);
// The device for a folder port, named after the folder.
DetectedDevice folderDevice(const QString &port);

// The cameras and phones connected now (blocking: it walks the USB bus), or the library's reason
// when detection fails.
files::Result<QList<DetectedDevice>> detectDevices();

} // namespace camera
