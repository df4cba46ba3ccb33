/*
 * Runs one blocking request per call on the connection handed in: listing, fetching picture bytes,
 * downloading, deleting. describe gives a device file its plain name and types; thumbnailSource
 * picks its way by that type, while downloads and deletions take the bare DeviceFile. No state is
 * kept between calls, so a failed device call has its reason read from the connection at once, and
 * callers learn of failure from the returned text or an empty result.
 */
#include "devices/CameraOperations.h"

#include "catalogue/ExtensionTables.h"
#include "devices/DownloadNames.h"
#include "devices/ItemNames.h"
#include "devices/Thumbnails.h"
#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

namespace devices {

ListedItem describe(const camera::DeviceFile &file)
{
    ListedItem item;
    item.file = file;
    item.plainName = plainFileName(file.displayName());
    // Reads plainName, as the next line does, so the name has to be filled in first.
    item.typeIdentifier = typeIdentifier(file.mimeType, item.plainName);
    item.fileType = ExtensionTables::kindForPath(item.plainName);
    return item;
}

QString listItems(camera::CameraConnection &device, const std::function<bool(const ListedItem &)> &found)
{
    const bool listed = device.listFiles([&](const camera::DeviceFile &file) {
        const ListedItem item = describe(file);
        // True means go on: a file of another type is skipped without ending the walk, and for a
        // listed one found decides.
        return !isListedType(item.typeIdentifier) || found(item);
    });
    return listed ? QString() : device.errorString();
}

QByteArray thumbnailSource(camera::CameraConnection &device, const ListedItem &item)
{
    QByteArray bytes;
    // A preview reported as read but empty counts as none, so the fallback below still gets its
    // chance.
    if (device.thumbnail(item.file, &bytes) && !bytes.isEmpty())
        return bytes;
    // Folder cameras and some phones have previews only for photos with an embedded one.
    if (item.typeIdentifier != ImageType || !device.readFile(item.file, kMaxWholeReadForThumbnail, &bytes))
        return {};
    return bytes;
}

QImage makeThumbnail(camera::CameraConnection &device, const ListedItem &item)
{
    const QByteArray bytes = thumbnailSource(device, item);
    return bytes.isEmpty() ? QImage() : thumbnailFromBytes(bytes);
}

DownloadResult downloadItem(camera::CameraConnection &device, const camera::DeviceFile &file, const QString &folder,
                            const QString &saveAsName)
{
    DownloadResult result;
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("cannot create the folder %1").arg(folder);
        return result;
    }
    const QString name = plainFileName(saveAsName);
    // Another program may take the free name between the check and the rename; then the next one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Asked again on each attempt, so a name lost to another program in the last round is now
        // seen as taken.
        const QString free = freeFileName(folder, name);
        if (free.isEmpty())
            break;
        const QString target = QDir(folder).filePath(free);
        files::WriteOptions options;
        options.replaceExisting = false;
        files::AtomicFile out(target, options);
        const files::FileResult opened = out.open();
        if (opened.status == files::FileResult::Status::KeptExisting)
            continue;
        if (!opened.ok()) {
            result.error = opened.error;
            return result;
        }
        if (!device.downloadTo(file, out.temporaryPath())) {
            result.error = device.errorString();
            return result;
        }
        const qint64 got = QFileInfo(out.temporaryPath()).size();
        // A negative size switches the comparison off; zero is still compared. With 5000 bytes
        // announced and 4096 received, the download fails here, before commit could give the file
        // its final name.
        if (file.size >= 0 && got != file.size) {
            result.error = QStringLiteral("the device gave %1 of %2 bytes").arg(got).arg(file.size);
            return result;
        }
        const files::FileResult committed = out.commit();
        if (committed.written()) {
            result.path = target;
            return result;
        }
        // Neither written nor failed means the target name was taken meanwhile. The next round
        // picks a new name and downloads the bytes again, because the temporary file belongs to
        // this round's AtomicFile.
        if (!committed.ok()) {
            result.error = committed.error;
            return result;
        }
    }
    // Reached after eight lost rounds, or at once when freeFileName has no name to offer.
    result.error = QStringLiteral("no free name for %1 in %2").arg(name, folder);
    return result;
}

QString deleteItem(camera::CameraConnection &device, const camera::DeviceFile &file)
{
    return device.remove(file) ? QString() : device.errorString();
}

} // namespace devices
