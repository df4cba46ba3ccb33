#pragma once

#include "platform/camera/DeviceFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace camera {

// A session with one camera or phone through libgphoto2. Every call blocks until the device
// answers; a connection belongs to one thread, which makes all of its calls.
class CameraConnection
{
public:
    CameraConnection();
    ~CameraConnection(); // ends the session
    CameraConnection(const CameraConnection &) = delete;
    CameraConnection &operator=(const CameraConnection &) = delete;

    // Opens the session with the driver of model on port ("usb:001,004", "disk:/media/card").
    bool open(const QString &model, const QString &port);
    bool isOpen() const;
    // The device's type: false for a music player or another device that is no camera.
    bool isCamera() const;

    // Every file of every folder, folders walked depth first from "/", each reported as it is
    // found; found answers false to stop the walk early.
    bool listFiles(const std::function<bool(const DeviceFile &)> &found);
    // The device's own preview picture of the file (bytes of a JPEG or another image format).
    // False when it has none or cannot give it; errorString() says which.
    bool thumbnail(const DeviceFile &file, QByteArray *bytes);
    // The whole file into memory, refused (false) when the device says it is larger than maxBytes.
    bool readFile(const DeviceFile &file, qint64 maxBytes, QByteArray *bytes);
    // The whole file into the existing file at localPath, which is truncated first.
    bool downloadTo(const DeviceFile &file, const QString &localPath);
    bool remove(const DeviceFile &file);

    // Why the last call failed, for a person to read: the library's own text, and for a device
    // that another program holds, that cause.
    QString errorString() const;
    bool lastFailureWasHeldDevice() const;

private:
    bool fetch(const DeviceFile &file, int type, QByteArray *bytes); // type: the library's file type

    struct Impl;
    std::unique_ptr<Impl> d;
};

// What a libgphoto2 result code means to the user, with the library's last message.
struct Failure
{
    QString text;
    bool heldElsewhere = false; // another program has claimed or locked the device
};
Failure describeFailure(int code, const QString &libraryMessage);

} // namespace camera
