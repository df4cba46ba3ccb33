#include "devices/ThumbnailFolder.h"

#include "devices/Thumbnails.h"
#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace devices {

ThumbnailFolder::ThumbnailFolder()
    : m_dir(QDir::tempPath() + QStringLiteral("/lumetag-thumbnails-XXXXXX")) // made with mode 0700
{
}

QString ThumbnailFolder::pathFor(quint64 serial, const QString &plainName) const
{
    return m_dir.path() + QLatin1Char('/') + QString::number(serial) + QLatin1Char('/') + plainName;
}

bool ThumbnailFolder::write(const QString &path, const QImage &picture) const
{
    if (!isValid() || picture.isNull())
        return false;
    const QString folder = QFileInfo(path).path();
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const QByteArray bytes = thumbnailFileBytes(picture);
    if (bytes.isEmpty())
        return false;
    files::WriteOptions options;
    options.syncToDisk = false; // a cache of this process only
    return files::AtomicFile::writeWhole(path, bytes, options).written();
}

} // namespace devices
