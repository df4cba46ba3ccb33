#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/AudioPanel.h"

#include <QByteArray>
#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/StorageWorkspace.h"

// A source folder and a separate storage folder per test, and readers of the written files.
namespace writertests {

using Workspace = testsupport::StorageWorkspace;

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
