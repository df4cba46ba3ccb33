#pragma once

#include <QList>
#include <QString>

namespace files {

// A folder listed by the bytes of its names: QDir drops or mangles a name that is not UTF-8, so
// these use the system's own calls and the names of NativeNames (decodeNativePath, nativePath).

struct FolderEntry
{
    QString name;
    bool isFolder = false; // links followed
};

// Every entry of folder but "." and "..", in the order the file system gives them; empty when
// the folder cannot be read.
QList<FolderEntry> folderEntries(const QString &folder);

// Whether path (links followed) is a folder.
bool isFolder(const QString &path);

// The path with links and "." / ".." resolved, or empty when it does not exist.
QString canonicalPath(const QString &path);

} // namespace files
