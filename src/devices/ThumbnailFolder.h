#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace devices {

// The thumbnails of camera items, as files the browser can draw by path. They live in a private
// folder of this process (owner-only, a random name in the temporary folder) that is removed with
// the object, never under a name a device chose in the shared temporary folder. Each item has a
// subfolder of its own, so two items with the same name on a device keep apart.
class ThumbnailFolder
{
public:
    ThumbnailFolder();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

    // "<folder>/<serial>/<plainName>": the file keeps the item's plain name whatever its content.
    QString pathFor(quint64 serial, const QString &plainName) const;
    // Writes the picture there as TIFF, replacing an earlier one whole. False when it cannot.
    bool write(const QString &path, const QImage &picture) const;

private:
    QTemporaryDir m_dir;
};

} // namespace devices
