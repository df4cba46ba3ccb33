#pragma once

#include "platform/camera/DeviceFile.h"

#include <QString>

class CameraDevice;

// One photo or movie on a camera or phone, as the camera window lists it. The device that listed
// it owns it; catalogue records point at it (IKImageItem::cameraItem) while it is listed.
struct CameraItemRef
{
    camera::DeviceFile file; // the device's folder and name, handed back for downloads and deletions
    QString plainName;       // the device's name reduced to a plain file name (devices::plainFileName)
    QString typeIdentifier;  // devices::ImageType or devices::MovieType
    QString fileType;        // "Image" or "Movie", by the name's extension
    QString thumbnailPath;   // the item's file in the private thumbnail folder
    quint64 serial = 0;      // unique in this process
    CameraDevice *device = nullptr;
};
