#pragma once

#include "media/VideoReader.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace media {

// Answers false to stop the walk.
using MediaPathVisitor = std::function<bool(const QString &path, ImportOrigin origin)>;

// The import's walk over chosen paths, in order: a path that is a folder is scanned, any other
// path (also one that no longer exists) is visited as Chosen. The folder scan
// (ScanMediasItemWithinFolder) lists every entry, hidden ones included, in the order the file
// system gives them, as "folder/name"; a sub-folder is scanned at once (depth first), any other
// entry is visited as FolderScan. A folder reached again through a link is not scanned twice.
// Returns false when the visitor stopped the walk.
bool walkMediaPaths(const QStringList &paths, const MediaPathVisitor &visit);

// Every path the walk visits, in order.
QStringList scanMediaPaths(const QStringList &paths);

} // namespace media
