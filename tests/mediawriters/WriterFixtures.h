#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/AudioPanel.h"

#include <QByteArray>
#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A source folder and a separate storage folder per test, and readers of the written files.
namespace writertests {

class Workspace
{
public:
    Workspace();
    QString source(const QString &name) const { return m_dir.filePath(name); }
    QString storage() const { return m_dir.filePath(QStringLiteral("storage")); }
    QString output(const QString &name) const { return storage() + QLatin1Char('/') + name; }
    // Every entry of the storage folder, hidden ones included (left-over temporary files).
    QStringList storageEntries() const;

private:
    QTemporaryDir m_dir;
};

// An audio item as the readers leave it: path, name and the given tag fields.
IKImageItemPtr itemAt(const QString &path);

// ffprobe's format tags of a file (keys lower-cased) and the first stream's codec name.
QJsonObject ffprobeTags(const QString &path);
QString ffprobeCodec(const QString &path);
QString ffprobeFormat(const QString &path);

// The first four bytes and the form type ("RIFF....WAVE").
QByteArray containerHead(const QString &path);

// The chunk ids of a RIFF or IFF file in order.
QStringList chunkIds(const QString &path, bool bigEndian);

} // namespace writertests
