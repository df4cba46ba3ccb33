#pragma once

#include "platform/camera/CameraConnection.h"
#include "platform/camera/DetectedDevice.h"

#include <QImage>
#include <QString>

#include <functional>

// The camera and phone operations, one call each, blocking: the camera window's device threads
// and lumetag-cli both run them.
namespace devices {

using DeviceInfo = camera::DetectedDevice;

// An item of the device that the window lists: a photo or a movie.
struct ListedItem
{
    camera::DeviceFile file;
    QString plainName;
    QString typeIdentifier;
    QString fileType; // "Image" or "Movie"
};

// The listing's view of a device file: its plain name and its type (ListedItem::typeIdentifier
// may be one that is not listed).
ListedItem describe(const camera::DeviceFile &file);

// Walks every folder of the device and reports its photos and movies in the device's order;
// other files are passed over. found answers false to stop. An empty answer: it worked.
QString listItems(camera::CameraConnection &device, const std::function<bool(const ListedItem &)> &found);

// The largest photo read whole to make a thumbnail when the device has no preview of its own.
inline constexpr qint64 kMaxWholeReadForThumbnail = 64 * 1024 * 1024;

// The bytes a thumbnail is made from: the device's preview, else for a photo the whole photo;
// empty for a movie without a preview. Reading is the device's part; decoding (thumbnailFromBytes)
// can run anywhere.
QByteArray thumbnailSource(camera::CameraConnection &device, const ListedItem &item);
// The item's thumbnail from those bytes, scaled down; null when there are none or they cannot be
// decoded.
QImage makeThumbnail(camera::CameraConnection &device, const ListedItem &item);

struct DownloadResult
{
    QString path;  // the file written, under the name actually used
    QString error; // why nothing was written, for a person to read
    bool ok() const { return error.isEmpty(); }
};

// Downloads the item into folder (created when missing) under saveAsName reduced to a plain file
// name, or under a free numbered form of it when that name is taken: nothing in folder is ever
// replaced. The file is written to a private temporary file beside the target and renamed into
// place only when complete (its size checked against the device's), so a failed or cut download
// leaves nothing behind.
DownloadResult downloadItem(camera::CameraConnection &device, const camera::DeviceFile &file, const QString &folder,
                            const QString &saveAsName);

// Deletes the item on the device. An empty answer: it is gone.
QString deleteItem(camera::CameraConnection &device, const camera::DeviceFile &file);

} // namespace devices
