// camera devices | list | thumbnails | download | delete: the camera window's commands over one
// device, each item through the same operation the window's device thread runs.
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/JsonOutput.h"
#include "devices/CameraOperations.h"
#include "devices/ItemNames.h"
#include "devices/ThumbnailExport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cstdio>

namespace cli {

namespace {

// cameraSpec gives this option to every camera command, and "camera devices" takes it out again.
const OptionSpec PortOption{QStringLiteral("port"), QStringLiteral("P"),
                            QStringLiteral("the device's port as \"camera devices\" prints it (usb:001,004), or disk:FOLDER "
                                           "for a folder laid out as a camera's card (default: the first camera found)")};

// The device of --port, or the first camera connected. An exit status when there is none.
std::optional<int> chooseDevice(const Invocation &invocation, Context &context, devices::DeviceInfo *device)
{
    // An absent option also reads as "", so below an empty port stands for "the first camera
    // found".
    const QString port = invocation.value(QStringLiteral("port"));
    // A folder port is settled without searching for devices. The folder is checked and made
    // absolute: "disk:card" given in /tmp becomes "disk:/tmp/card". "disk:" alone leaves an empty
    // folder name, which isDir refuses.
    if (camera::isFolderPort(port)) {
        const QString folder = port.mid(camera::FolderPortPrefix.size());
        if (!QFileInfo(folder).isDir())
            return context.usageError(QStringLiteral("--port %1: no such folder").arg(port));
        *device = camera::folderDevice(QStringLiteral("disk:") + QFileInfo(folder).absoluteFilePath());
        return std::nullopt;
    }
    // Without this check "--port=" would count as no port at all, and the command would work on
    // the first camera found.
    if (invocation.has(QStringLiteral("port")) && port.isEmpty())
        return context.usageError(QStringLiteral("--port takes a port"));
    const files::Result<QList<devices::DeviceInfo>> found = camera::detectDevices();
    // A failed search gives an empty list here, so the loop does nothing and the messages below
    // tell the reason. Without a port the first device with isCamera set is taken. With a port
    // only the exact port text counts, so a device that is no camera can be chosen by naming its
    // port.
    for (const devices::DeviceInfo &d : found.value_or(QList<devices::DeviceInfo>())) {
        if (port.isEmpty() ? d.isCamera : d.port == port) {
            *device = d;
            return std::nullopt;
        }
    }
    // The failed search is tested first, since it also ends in no match and would otherwise be
    // reported as no camera being connected.
    if (!found)
        context.message(QStringLiteral("camera: cannot look for devices: %1").arg(found.error()));
    else if (port.isEmpty())
        context.message(QStringLiteral("camera: no camera or phone is connected"));
    else
        context.message(QStringLiteral("camera: no camera or phone on %1").arg(port));
    return ExitSkipped;
}

// Chooses the device and opens it. An empty result means the connection is open; a value is the
// exit status to return, with its message already given. The device is stored before the open, so
// the message can name it.
std::optional<int> openDevice(const Invocation &invocation, Context &context, camera::CameraConnection &connection,
                              devices::DeviceInfo *device)
{
    if (const std::optional<int> status = chooseDevice(invocation, context, device))
        return status;
    if (!connection.open(device->model, device->port)) {
        // The name and the error text can come from the device, so they pass through shownText
        // before they reach the terminal.
        context.message(devices::shownText(QStringLiteral("camera: %1: %2").arg(device->name, connection.errorString())));
        return ExitSkipped;
    }
    return std::nullopt;
}

// A device opened and its photos and movies listed in its order, as every item command starts.
struct OpenedCamera
{
    // Kept together with the items, because the thumbnail, download and delete calls need the same
    // connection the items were listed over.
    camera::CameraConnection connection;
    devices::DeviceInfo device;
    QList<devices::ListedItem> items;
    std::optional<int> listingFailed; // the listing stopped short (reported): the exit status it gives

    // The command's exit status: the listing's failure, else what the items gave.
    int exitStatus(Context &context) const { return listingFailed ? *listingFailed : context.status(); }
};

// An exit status when the device cannot be opened.
std::optional<int> openAndList(const Invocation &invocation, Context &context, OpenedCamera &opened)
{
    if (const std::optional<int> status = openDevice(invocation, context, opened.connection, &opened.device))
        return status;
    // Items are stored as they arrive, so those listed before an error stay in opened.items.
    const QString error = devices::listItems(opened.connection, [&opened](const devices::ListedItem &item) {
        opened.items.append(item);
        return true;
    });
    // An error here does not become the return value: the caller goes on with a partial list. If
    // listing breaks after 40 items, "camera list" still prints 40 objects and then exits with
    // ExitSkipped. A caller that must not work on a partial list has to look at listingFailed
    // itself, as delete does.
    if (!error.isEmpty()) {
        context.message(devices::shownText(QStringLiteral("camera: %1: %2").arg(opened.device.name, error)));
        opened.listingFailed = ExitSkipped;
    }
    return std::nullopt;
}

// An item's place on the device, as messages and delete's output show it.
QString shownPath(const devices::ListedItem &item) { return devices::shownText(item.file.devicePath()); }

// The items the NAMEs pick, in list order: a NAME is an item's name as the device gives it, its
// plain name, or its place on the device ("/DCIM/100CANON/IMG_0001.JPG"); no NAME picks all. A
// NAME that picks nothing is a skip.
QList<devices::ListedItem> picked(const QList<devices::ListedItem> &items, const QStringList &names, Context &context)
{
    // No names means the whole list. A command for which that would be too much has to ask for a
    // name in its spec, as delete does through minFiles.
    if (names.isEmpty())
        return items;
    QList<devices::ListedItem> out;
    QSet<QString> used;
    for (const devices::ListedItem &item : items) {
        for (const QString &name : names) {
            // A name is compared with every item, so a plain name found in two folders picks both
            // items; the place on the device tells them apart. The shownPath form lets a path
            // copied from this tool's output pick its item again, even where shownText changed
            // characters in it.
            if (name == item.file.displayName() || name == item.plainName || name == item.file.devicePath()
                || name == shownPath(item)) {
                out.append(item);
                used.insert(name);
                break;
            }
        }
    }
    // Unmatched names are reported after the search and do not stop the command, so the result can
    // be shorter than the list of names, or empty.
    for (const QString &name : names)
        if (!used.contains(name))
            context.skip(name, QStringLiteral("not on the device"));
    return out;
}

// Builds the part the camera commands share. The prefix makes the name two words, so "list" is
// selected as "camera list". Callers that add options append to the list, since assigning a new
// one would lose --port.
CommandSpec cameraSpec(const char *name, const QString &summary, const QString &files, int minFiles)
{
    CommandSpec s;
    s.name = QStringLiteral("camera ") + QLatin1String(name);
    s.summary = summary;
    s.files = files;
    s.minFiles = minFiles;
    s.options = {PortOption};
    return s;
}

// Lists every device found, also those that are no camera, and opens none of them. The "port" it
// prints is the text chooseDevice compares with --port.
class CameraDevicesCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s = cameraSpec("devices", QStringLiteral("list the connected cameras and phones with their ports"),
                                   QString(), 0);
        // All devices are listed, so there is none to choose with --port.
        s.options.clear();
        s.details = QStringLiteral("Prints JSON: one object per device with \"name\", \"model\", \"port\" and \"isCamera\"\n"
                                   "(false for music players and other devices that are no camera).");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        if (!invocation.files.isEmpty())
            return context.usageError(QStringLiteral("camera devices takes no FILE"));
        const files::Result<QList<devices::DeviceInfo>> found = camera::detectDevices();
        QJsonArray out;
        for (const devices::DeviceInfo &d : found.value_or(QList<devices::DeviceInfo>()))
            out.append(QJsonObject{{QStringLiteral("name"), d.name}, {QStringLiteral("model"), d.model},
                                   {QStringLiteral("port"), d.port}, {QStringLiteral("isCamera"), d.isCamera}});
        // Printed before the error is looked at, so a failed search still gives a valid, empty
        // JSON array, followed by the message and ExitSkipped.
        json::print(context.out(), out);
        if (!found) {
            context.message(QStringLiteral("camera devices: %1").arg(found.error()));
            return ExitSkipped;
        }
        return ExitOk;
    }
};

// Prints what openAndList collected, including the partial list of a listing that stopped short.
class CameraListCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s = cameraSpec("list", QStringLiteral("list the photos and movies of a camera or phone"), QString(), 0);
        s.details = QStringLiteral(
            "Prints JSON: one object per photo or movie, in the device's order, with \"fileName\" (the name a\n"
            "download gets), \"deviceName\" (the device's own), \"devicePath\", \"typeIdentifier\",\n"
            "\"fileType\", \"size\" and \"modified\". Other files (audio, data) are not listed.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        OpenedCamera opened;
        if (const std::optional<int> status = openAndList(invocation, context, opened))
            return *status;
        QJsonArray out;
        for (const devices::ListedItem &item : opened.items) {
            QJsonObject o{{QStringLiteral("fileName"), item.plainName},
                          {QStringLiteral("deviceName"), item.file.displayName()},
                          {QStringLiteral("devicePath"), item.file.devicePath()},
                          {QStringLiteral("typeIdentifier"), item.typeIdentifier},
                          {QStringLiteral("fileType"), item.fileType}};
            // A negative size is written as null, so the key is present in every object. JSON
            // numbers are doubles, which hold whole numbers exactly up to 2^53, far above any real
            // file size.
            o.insert(QStringLiteral("size"), item.file.size >= 0 ? QJsonValue(double(item.file.size)) : QJsonValue());
            // An invalid date also becomes null. A valid one is printed in the time it carries,
            // with no zone beside it.
            o.insert(QStringLiteral("modified"), item.file.modified.isValid()
                                                     ? QJsonValue(item.file.modified.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")))
                                                     : QJsonValue());
            out.append(o);
        }
        json::print(context.out(), out);
        // Listing skips no single item, so the listing's own failure is all that can change the
        // status.
        return opened.listingFailed.value_or(ExitOk);
    }
};

// Hands the picked items to saveThumbnails in one call and reports each outcome from the callback.
class CameraThumbnailsCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s = cameraSpec("thumbnails", QStringLiteral("save the thumbnails of a camera's photos and movies"),
                                   QStringLiteral("[NAME...]"), 0);
        s.details = QStringLiteral(
            "Writes the thumbnail the camera window shows of each item (no NAME: every item) into the\n"
            "storage folder as NAME.tiff, never replacing a file there (a taken name gets \" (2)\" and so on).\n"
            "An item the device has no picture for (a movie without a preview) is noted and passed over.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        // Checked before the device is opened, so a storage folder that cannot be used ends the
        // command without touching the camera.
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        OpenedCamera opened;
        if (const std::optional<int> status = openAndList(invocation, context, opened))
            return *status;
        devices::saveThumbnails(opened.connection, picked(opened.items, invocation.files, context), storage.path,
                                [&context](const devices::ThumbnailFile &file) {
                                    // Tested before written(), because a missing picture is only
                                    // noted with a message. It does not go through skip() as a
                                    // real failure does.
                                    if (file.noPicture)
                                        context.message(QStringLiteral("%1: no thumbnail on the device").arg(shownPath(file.item)));
                                    else if (file.written())
                                        context.written(file.path);
                                    else
                                        context.skip(shownPath(file.item), devices::shownText(file.error));
                                });
        // A listing that stopped short decides the status even when every listed item was handled.
        return opened.exitStatus(context);
    }
};

// Downloads the picked items one after another over the one open connection. A failed item is
// reported and the next one is tried.
class CameraDownloadCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s = cameraSpec("download", QStringLiteral("download photos and movies from a camera or phone"),
                                   QStringLiteral("[NAME...]"), 0);
        s.options.append({QStringLiteral("into-catalogue"), QString(),
                          QStringLiteral("print the catalogue records the window adds (JSON) in place of the paths")});
        s.details = QStringLiteral(
            "Downloads each item (no NAME: every item), in the device's order, into the storage folder under\n"
            "its plain name. A file already there is never replaced: the download gets \"NAME (2).EXT\" and so\n"
            "on, and the path printed is the one written. A NAME is the device's name of an item, its plain\n"
            "name, or its place on the device (/DCIM/100CANON/IMG_0001.JPG). A failed download is a skip.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        const StorageFolder storage = context.storageFolder();
        if (!storage.ok())
            return context.usageError(storage.error);
        OpenedCamera opened;
        if (const std::optional<int> status = openAndList(invocation, context, opened))
            return *status;
        // Decides what goes to the output: a path for each file as it is finished, or one JSON
        // array at the end.
        const bool intoCatalogue = invocation.has(QStringLiteral("into-catalogue"));
        QJsonArray records;
        for (const devices::ListedItem &item : picked(opened.items, invocation.files, context)) {
            // The name passed is only the wanted one. The file may end up as "NAME (2).EXT", so
            // everything below uses result.path.
            const devices::DownloadResult result =
                devices::downloadItem(opened.connection, item.file, storage.path, item.file.displayName());
            if (!result.ok()) {
                context.skip(shownPath(item), devices::shownText(result.error));
                continue;
            }
            if (!intoCatalogue) {
                context.written(result.path);
                continue;
            }
            // The record is made from the path of the finished file, so this has to come after the
            // check of the result.
            const IKImageItemPtr record = IKImageItem::fromPath(result.path);
            records.append(QJsonObject{{QStringLiteral("filePath"), record->filePath},
                                       {QStringLiteral("fileName"), record->fileName},
                                       {QStringLiteral("fileType"), record->fileType}});
        }
        // An array can only be printed once it is complete, hence after the loop. If nothing was
        // downloaded it is still printed, as an empty array.
        if (intoCatalogue)
            json::print(context.out(), records);
        return opened.exitStatus(context);
    }
};

// Stricter than the other item commands: it needs a name, refuses to work from a partial list and
// asks before it deletes.
class CameraDeleteCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        // The 1 demands at least one NAME. picked takes an empty list of names as every item, so
        // with 0 a bare "camera delete" would select the whole device.
        CommandSpec s = cameraSpec("delete", QStringLiteral("delete photos and movies on a camera or phone"),
                                   QStringLiteral("NAME..."), 1);
        s.options.append({QStringLiteral("yes"), QString(), QStringLiteral("delete without asking")});
        s.details = QStringLiteral(
            "Asks \"Are you sure you want to delete the selected photo ?\" on stderr and reads the answer\n"
            "from stdin (y or yes deletes; anything else, or no answer, deletes nothing and exits with 1),\n"
            "unless --yes is given. Prints the place on the device of each item deleted; an item the device\n"
            "refuses to delete is a skip. Control characters in a device's names are printed as \\xNN (that\n"
            "form picks the item too), so that a name cannot act on the terminal.");
        return s;
    }

    int run(const Invocation &invocation, Context &context) override
    {
        OpenedCamera opened;
        if (const std::optional<int> status = openAndList(invocation, context, opened))
            return *status;
        // openAndList returns no status for a listing that stopped short, so it is checked here.
        // Its message has already been given, and nothing is deleted.
        if (opened.listingFailed)
            return *opened.listingFailed;
        const QList<devices::ListedItem> chosen = picked(opened.items, invocation.files, context);
        // The names that matched nothing were reported by picked. Returning here avoids asking
        // about 0 items.
        if (chosen.isEmpty())
            return context.status();
        // With --yes the right side is not evaluated, so nothing is asked and stdin is not read.
        if (!invocation.has(QStringLiteral("yes")) && !confirmed(context, chosen.size())) {
            context.message(QStringLiteral("camera delete: cancelled; nothing was deleted"));
            return ExitSkipped;
        }
        // An empty error text means the item is gone. Qt::endl flushes after each path, so the
        // output keeps up with the deletions if the run is broken off. A refused item does not
        // stop the rest.
        for (const devices::ListedItem &item : chosen) {
            const QString error = devices::deleteItem(opened.connection, item.file);
            if (error.isEmpty())
                context.out() << shownPath(item) << Qt::endl;
            else
                context.skip(shownPath(item), devices::shownText(error));
        }
        // The listing's failure has already returned above, so only the items can affect the
        // status here.
        return context.status();
    }

private:
    // Asks on the error stream, so that the normal output holds only the paths of deleted items.
    static bool confirmed(Context &context, qsizetype count)
    {
        // The prompt ends without a line break, so it has to be flushed by hand before fgets waits
        // for the answer.
        context.err() << "Are you sure you want to delete the selected photo ? (" << count
                      << (count == 1 ? " item" : " items") << " on the device) [y/N] " << Qt::flush;
        char line[64] = {};
        // At the end of input, for example with stdin from /dev/null, fgets gives null, which
        // counts as no.
        if (!std::fgets(line, sizeof line, stdin))
            return false;
        // fgets keeps the line break, which trimmed() removes: "Yes\n" becomes "yes" and is
        // accepted.
        const QString answer = QString::fromLocal8Bit(line).trimmed().toLower();
        return answer == QLatin1String("y") || answer == QLatin1String("yes");
    }
};

} // namespace

} // namespace cli

// These stand outside the namespace, so the names carry cli::. The classes are in an unnamed
// namespace and can only be registered from this same source file.
LUMETAG_CLI_COMMAND(cli::CameraDevicesCommand)
LUMETAG_CLI_COMMAND(cli::CameraListCommand)
LUMETAG_CLI_COMMAND(cli::CameraThumbnailsCommand)
LUMETAG_CLI_COMMAND(cli::CameraDownloadCommand)
LUMETAG_CLI_COMMAND(cli::CameraDeleteCommand)
