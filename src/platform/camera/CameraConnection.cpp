/*
 * Lists, reads, downloads and deletes files on a camera or media player through libgphoto2. open()
 * has to succeed first; the file operations refuse to run without it. Impl holds the camera
 * handle, the library context and the last failure. Its check() and fail() turn a bad result into
 * that stored failure and a false return, which errorString() and lastFailureWasHeldDevice() then
 * report. listFiles() hands out DeviceFile records, whose folder and name the other operations
 * send back to the device.
 */
#include "platform/camera/CameraConnection.h"

#include "platform/camera/LibraryContext.h"

#include <QFile>

#include <gphoto2/gphoto2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace camera {

namespace {

// A hostile or broken device could report folders without end; a real card has a few levels.
constexpr int kMaxFolderDepth = 32;

// The root already ends in a slash, so "/" and "DCIM" give "/DCIM", not "//DCIM"; "/DCIM" and
// "A.JPG" give "/DCIM/A.JPG".
QByteArray joinFolder(const QByteArray &folder, const char *name)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    return path + name;
}

// Folder names handed back to the device must name a child, not the folder itself or its parent.
bool isChildName(const char *name)
{
    return name && *name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && !std::strchr(name, '/');
}

// Frees the list on each way out of walk(), the early returns included.
struct ListHolder
{
    CameraList *list = nullptr;
    ListHolder() { gp_list_new(&list); }
    ~ListHolder() { gp_list_free(list); }
};

// Drops the reference on leaving the scope. The pointer stays null until a gp_file_new call fills
// it, hence the test.
struct FileHolder
{
    CameraFile *file = nullptr;
    ~FileHolder()
    {
        if (file)
            gp_file_unref(file);
    }
};

} // namespace

// Prefers the message the library left in the context, as it tends to say more than the general
// text for the code. heldElsewhere is set just for the claim and lock errors.
Failure describeFailure(int code, const QString &libraryMessage)
{
    Failure f;
    const QString library = libraryMessage.isEmpty() ? QString::fromUtf8(gp_result_as_string(code)) : libraryMessage;
    switch (code) {
    case GP_ERROR_IO_USB_CLAIM:
    case GP_ERROR_IO_LOCK:
        // Desktops mount cameras and phones for their own file manager (the gvfs volume
        // monitor) and keep them claimed while they do.
        f.heldElsewhere = true;
        f.text = QStringLiteral("the device is held by another program, often the desktop's volume monitor that "
                                "mounts cameras and phones: eject or unmount it in the file manager, or close the "
                                "program that uses it, and try again (%1)")
                     .arg(library);
        break;
    case GP_ERROR_IO_USB_FIND:
    case GP_ERROR_MODEL_NOT_FOUND:
    case GP_ERROR_IO_USB_CLEAR_HALT:
        f.text = QStringLiteral("the device is not connected any more (%1)").arg(library);
        break;
    case GP_ERROR_CAMERA_BUSY:
        f.text = QStringLiteral("the device is busy (%1)").arg(library);
        break;
    case GP_ERROR_FILE_NOT_FOUND:
    case GP_ERROR_DIRECTORY_NOT_FOUND:
        f.text = QStringLiteral("the file is not on the device any more (%1)").arg(library);
        break;
    default:
        f.text = library;
        break;
    }
    return f;
}

struct CameraConnection::Impl
{
    LibraryContext context;
    Camera *cam = nullptr;
    bool open = false;
    bool isCamera = true;
    QString error;
    bool held = false;

    // An initialised camera has to be closed with gp_camera_exit() before it is released. When
    // open() failed half-way, the flag is still false and the handle is just released.
    ~Impl()
    {
        if (cam) {
            if (open)
                gp_camera_exit(cam, context.get());
            gp_camera_unref(cam);
        }
    }

    // libgphoto2 reports errors as negative codes, so zero and above pass. Success leaves the
    // stored error as it was, so errorString() means something only after a call returned false.
    bool check(int code, const QString &what)
    {
        if (code >= GP_OK)
            return true;
        const Failure f = describeFailure(code, context.takeMessage());
        held = f.heldElsewhere;
        error = what.isEmpty() ? f.text : what + QStringLiteral(": ") + f.text;
        return false;
    }

    // For failures found here and not by the library. held is reset so that an earlier claim error
    // does not colour this one.
    bool fail(const QString &text)
    {
        held = false;
        error = text;
        return false;
    }

    bool get(const DeviceFile &file, CameraFileType type, CameraFile *into)
    {
        context.takeMessage();
        return check(gp_camera_file_get(cam, file.folder.constData(), file.name.constData(), type, into, context.get()),
                     QString());
    }

    // Goes depth first, with a folder's files before its subfolders. A false return means a
    // listing failed and ends the whole walk; when the callback asks to stop, the return is true
    // and *stopped tells the callers up the recursion to end as well.
    bool walk(const QByteArray &folder, int depth, const std::function<bool(const DeviceFile &)> &found, bool *stopped)
    {
        ListHolder files;
        if (!check(gp_camera_folder_list_files(cam, folder.constData(), files.list, context.get()),
                   QStringLiteral("cannot list %1").arg(QString::fromUtf8(folder))))
            return false;
        for (int i = 0, n = gp_list_count(files.list); i < n; ++i) {
            const char *name = nullptr;
            if (gp_list_get_name(files.list, i, &name) < GP_OK || !isChildName(name))
                continue;
            DeviceFile f;
            f.folder = folder;
            f.name = name;
            CameraFileInfo info;
            std::memset(&info, 0, sizeof info);
            // The details are optional: if this call fails, the file is still reported, with the
            // record's default type, size and time. The result bypasses check(), so no error is
            // stored. Each value is taken only when the device flagged it as present.
            if (gp_camera_file_get_info(cam, folder.constData(), name, &info, context.get()) >= GP_OK) {
                // The type is a fixed-size array, so the length search is bounded in case no
                // terminator is there.
                if (info.file.fields & GP_FILE_INFO_TYPE)
                    f.mimeType = QString::fromLatin1(info.file.type, int(qstrnlen(info.file.type, sizeof info.file.type)));
                if (info.file.fields & GP_FILE_INFO_SIZE)
                    f.size = qint64(info.file.size);
                if ((info.file.fields & GP_FILE_INFO_MTIME) && info.file.mtime > 0)
                    f.modified = QDateTime::fromSecsSinceEpoch(info.file.mtime);
            }
            if (!found(f)) {
                *stopped = true;
                return true;
            }
        }
        // The root is depth 0, so files in a folder at depth 32 are still reported but its
        // subfolders are not entered. That counts as a normal end, not a failure.
        if (depth >= kMaxFolderDepth)
            return true;
        ListHolder folders;
        if (!check(gp_camera_folder_list_folders(cam, folder.constData(), folders.list, context.get()),
                   QStringLiteral("cannot list %1").arg(QString::fromUtf8(folder))))
            return false;
        QList<QByteArray> children;
        for (int i = 0, n = gp_list_count(folders.list); i < n; ++i) {
            const char *name = nullptr;
            if (gp_list_get_name(folders.list, i, &name) >= GP_OK && isChildName(name))
                children.append(joinFolder(folder, name));
        }
        for (const QByteArray &child : children) {
            if (!walk(child, depth + 1, found, stopped))
                return false;
            if (*stopped)
                return true;
        }
        return true;
    }
};

// Decoded text for people to read. Calls to the device use the raw folder and name bytes, which a
// round trip through QString could change.
QString DeviceFile::devicePath() const { return QString::fromUtf8(joinFolder(folder, name.constData())); }

CameraConnection::CameraConnection()
    : d(std::make_unique<Impl>())
{
}

CameraConnection::~CameraConnection() = default;

// The steps depend on each other: the handle first, then the driver's abilities and the port, and
// last gp_camera_init(), which uses both. Calling it on an open connection returns true and
// ignores the arguments.
bool CameraConnection::open(const QString &model, const QString &port)
{
    if (d->open)
        return true;
    if (!d->context.get())
        return d->fail(QStringLiteral("libgphoto2 could not start"));
    if (!d->check(gp_camera_new(&d->cam), QStringLiteral("cannot open the device")))
        return false;

    CameraAbilities abilities;
    if (!abilitiesOf(model, &abilities))
        return d->fail(QStringLiteral("no driver for the model %1").arg(model));
    d->isCamera = !(abilities.device_type & GP_DEVICE_AUDIO_PLAYER);
    if (!d->check(gp_camera_set_abilities(d->cam, abilities), QStringLiteral("cannot open the device")))
        return false;

    GPPortInfoList *ports = nullptr;
    if (!d->check(gp_port_info_list_new(&ports), QStringLiteral("cannot open the device")))
        return false;
    const QByteArray path = QFile::encodeName(port);
    // Starts as an error so that a port list that fails to load ends in the same "no such port"
    // failure as an unknown path.
    int index = GP_ERROR;
    if (gp_port_info_list_load(ports) >= GP_OK)
        index = gp_port_info_list_lookup_path(ports, path.constData());
    GPPortInfo info;
    // The chain stops at the first failure, so info is not used before it has been filled.
    const bool found = index >= GP_OK && gp_port_info_list_get_info(ports, index, &info) >= GP_OK
                       && gp_camera_set_port_info(d->cam, info) >= GP_OK;
    // Freed only after the camera has been given the port info, which belongs to this list, and
    // before the test so that both outcomes release it.
    gp_port_info_list_free(ports);
    if (!found)
        return d->fail(QStringLiteral("no such port: %1").arg(port));

    d->context.takeMessage();
    if (!d->check(gp_camera_init(d->cam, d->context.get()), QStringLiteral("cannot open the device")))
        return false;
    // Set last, because the destructor takes this flag to mean that gp_camera_init() succeeded.
    d->open = true;
    return true;
}

bool CameraConnection::isOpen() const { return d->open; }
bool CameraConnection::isCamera() const { return d->isCamera; }
QString CameraConnection::errorString() const { return d->error; }
bool CameraConnection::lastFailureWasHeldDevice() const { return d->held; }

// Returns true both when the walk is complete and when the callback ended it by returning false; a
// caller that needs to tell them apart must note it in the callback.
bool CameraConnection::listFiles(const std::function<bool(const DeviceFile &)> &found)
{
    if (!d->open)
        return d->fail(QStringLiteral("the device is not open"));
    bool stopped = false;
    return d->walk(QByteArrayLiteral("/"), 0, found, &stopped);
}

bool CameraConnection::thumbnail(const DeviceFile &file, QByteArray *bytes)
{
    return fetch(file, GP_FILE_TYPE_PREVIEW, bytes);
}

bool CameraConnection::readFile(const DeviceFile &file, qint64 maxBytes, QByteArray *bytes)
{
    // The size from the listing spares a pointless transfer. It may be absent or wrong, so the
    // bytes received are measured again below. With a limit of 1000, 1000 bytes pass and 1001 are
    // refused.
    if (file.size > maxBytes)
        return d->fail(QStringLiteral("%1 is too large to read into memory").arg(file.devicePath()));
    if (!fetch(file, GP_FILE_TYPE_NORMAL, bytes))
        return false;
    if (bytes->size() > maxBytes) {
        bytes->clear();
        return d->fail(QStringLiteral("%1 is too large to read into memory").arg(file.devicePath()));
    }
    return true;
}

bool CameraConnection::fetch(const DeviceFile &file, int type, QByteArray *bytes)
{
    // Cleared before the first check, so after a failure the caller finds no bytes from an earlier
    // call.
    bytes->clear();
    if (!d->open)
        return d->fail(QStringLiteral("the device is not open"));
    FileHolder holder;
    if (!d->check(gp_file_new(&holder.file), QString()))
        return false;
    if (!d->get(file, CameraFileType(type), holder.file))
        return false;
    // The data belongs to the CameraFile, so it is copied into the caller's array before the
    // holder releases it.
    const char *data = nullptr;
    unsigned long size = 0;
    if (!d->check(gp_file_get_data_and_size(holder.file, &data, &size), QString()))
        return false;
    // A file of zero length on the device ends here too and is reported as a failure.
    if (!data || size == 0)
        return d->fail(QStringLiteral("the device gave no data"));
    *bytes = QByteArray(data, qsizetype(size));
    return true;
}

bool CameraConnection::downloadTo(const DeviceFile &file, const QString &localPath)
{
    if (!d->open)
        return d->fail(QStringLiteral("the device is not open"));
    // Without O_CREAT the local file must already exist, and O_NOFOLLOW refuses a symbolic link as
    // the last part of the path. O_TRUNC empties the file before the transfer, and a failed
    // transfer does not remove it, so cleaning up is left to the caller.
    const int fd = ::open(QFile::encodeName(localPath).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return d->fail(QStringLiteral("cannot write %1: %2").arg(localPath, QString::fromLocal8Bit(std::strerror(errno))));
    FileHolder holder;
    // The file takes the descriptor over: freeing it closes the descriptor.
    if (gp_file_new_from_fd(&holder.file, fd) < GP_OK) {
        ::close(fd);
        return d->fail(QStringLiteral("cannot write %1").arg(localPath));
    }
    return d->get(file, GP_FILE_TYPE_NORMAL, holder.file);
}

bool CameraConnection::remove(const DeviceFile &file)
{
    if (!d->open)
        return d->fail(QStringLiteral("the device is not open"));
    d->context.takeMessage();
    return d->check(gp_camera_file_delete(d->cam, file.folder.constData(), file.name.constData(), d->context.get()),
                    QString());
}

} // namespace camera
