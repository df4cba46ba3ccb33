/*
 * Builds a camera-like folder tree on disk. The constructor creates the root, the add methods
 * write single files below it, making parent folders as needed, and fillStandard chains them into
 * a fixed card. Failures come back as false, so the caller has to check the result.
 */
#include "support/CameraCard.h"

#include "support/ImageFixtures.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace testsupport {

CameraCard::CameraCard(const QString &root)
    : m_root(QDir::cleanPath(root))
{
    QDir().mkpath(m_root);
}

bool CameraCard::addPhoto(const QString &relative, const QColor &colour, bool embeddedThumbnail, QSize size)
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(target, "JPEG", 90))
        return false;
    if (!embeddedThumbnail)
        return true;
    // exiftool's "<=" reads the tag's value from a file, so the thumbnail goes through a scratch
    // folder that is deleted on return. Scaling ignores the aspect ratio: a square photo gets a
    // squeezed 160x120 thumbnail.
    QTemporaryDir scratch;
    const QString thumb = scratch.filePath(QStringLiteral("thumb.jpg"));
    if (!image.scaled(160, 120).save(thumb, "JPEG", 80))
        return false;
    return exiftoolSet(target, {QStringLiteral("-ThumbnailImage<=") + thumb});
}

bool CameraCard::addMovie(const QString &relative)
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).path());
    return makeClip(target);
}

bool CameraCard::addFile(const QString &relative, const QByteArray &bytes)
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).path());
    return writeAll(target, bytes);
}

bool CameraCard::fillStandard()
{
    // The chain stops at the first failure and leaves the files already written.
    return addPhoto(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), Qt::red, true)
           && addMovie(QStringLiteral("DCIM/100TEST/MVI_0002.MOV"))
           && makeTone(path(QStringLiteral("DCIM/100TEST/SND_0003.WAV")), {}, 0.2)
           && addFile(QStringLiteral("DCIM/100TEST/NOTES.TXT"), "not a photo\n")
           && addPhoto(QStringLiteral("DCIM/101TEST/IMG_0001.JPG"), Qt::blue)
           && addPhoto(QStringLiteral("DCIM/101TEST/IMG_0004.JPG"), Qt::green);
}

} // namespace testsupport
