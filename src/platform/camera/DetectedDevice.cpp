/*
 * Turns what libgphoto2 detects, or a folder port, into DetectedDevice values. Detection fills a
 * library list with model and port pairs, then looks each model up in the driver table to tell
 * cameras from music players. A folder device is built from its port text alone, without asking
 * the library.
 */
#include "platform/camera/DetectedDevice.h"

#include "platform/camera/LibraryContext.h"

#include <QDir>
#include <QFileInfo>

namespace camera {

// A bare "disk:" names no folder and is refused.
bool isFolderPort(const QString &port) { return port.startsWith(FolderPortPrefix) && port.size() > FolderPortPrefix.size(); }

DetectedDevice folderDevice(const QString &port)
{
    DetectedDevice device;
    device.model = FolderModel;
    device.port = port;
    // cleanPath drops a trailing slash, which would leave fileName() empty: "disk:/media/card/"
    // gives "card". The root, "disk:/", still has no name and falls back to FolderModel.
    const QString folder = QDir::cleanPath(port.mid(FolderPortPrefix.size()));
    const QString name = QFileInfo(folder).fileName();
    device.name = name.isEmpty() ? FolderModel : name;
    device.isCamera = true;
    return device;
}

files::Result<QList<DetectedDevice>> detectDevices()
{
    QList<DetectedDevice> out;
    LibraryContext context;
    CameraList *list = nullptr;
    if (!context.get() || gp_list_new(&list) < GP_OK)
        return files::Failure{QStringLiteral("libgphoto2 could not start")};
    const int result = gp_camera_autodetect(list, context.get());
    if (result < GP_OK) {
        const QString message = context.takeMessage();
        gp_list_free(list);
        return files::Failure{message.isEmpty() ? QString::fromUtf8(gp_result_as_string(result)) : message};
    }
    for (int i = 0, n = gp_list_count(list); i < n; ++i) {
        const char *model = nullptr;
        const char *port = nullptr;
        if (gp_list_get_name(list, i, &model) < GP_OK || gp_list_get_value(list, i, &port) < GP_OK || !model || !port)
            continue;
        DetectedDevice device;
        device.model = QString::fromUtf8(model);
        device.name = device.model;
        device.port = QString::fromUtf8(port);
        CameraAbilities abilities;
        // A model without a table entry keeps the default and counts as a camera.
        if (abilitiesOf(device.model, &abilities))
            device.isCamera = !(abilities.device_type & GP_DEVICE_AUDIO_PLAYER);
        out.append(device);
    }
    gp_list_free(list);
    return out;
}

} // namespace camera
