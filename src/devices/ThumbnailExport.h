#pragma once

#include "devices/CameraOperations.h"

#include <QList>
#include <QString>

#include <functional>

namespace devices {

// What became of one item's thumbnail file.
struct ThumbnailFile
{
    ListedItem item;
    QString path;           // the file written, under the name actually used
    QString error;          // why nothing was written, for a person to read
    bool noPicture = false; // the device has no picture of the item, or its bytes do not decode
    bool written() const { return !path.isEmpty(); }
};

// Saves each item's thumbnail into folder as "PLAINNAME.tiff", never replacing anything there (a
// taken name gets " (2)" and so on, in the items' order, as one after another would). The device
// is read on the calling thread, which owns the connection; decoding, encoding and writing run on
// up to `workers` threads (0: one per core), with a bounded number of items in memory. done is
// called on the calling thread, once per item, in the items' order.
void saveThumbnails(camera::CameraConnection &device, const QList<ListedItem> &items, const QString &folder,
                    const std::function<void(const ThumbnailFile &)> &done, int workers = 0);

} // namespace devices
