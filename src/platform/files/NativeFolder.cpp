/*
 * Lists folders, tests for them and resolves links through direct system calls. nativePath turns
 * each path into bytes on the way in, and decodeNativePath turns the bytes back into text on the
 * way out.
 */
#include "platform/files/NativeFolder.h"

#include "platform/files/NativeNames.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace files {

QList<FolderEntry> folderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    const QByteArray native = nativePath(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return entries;
    const QByteArray prefix = native.endsWith('/') ? native : native + '/';
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QByteArray name(entry->d_name);
        struct stat status{};
        // stat follows links, so a link to a folder counts as a folder. A dangling link makes stat
        // fail but is still listed, with isFolder false.
        const bool folderEntry = ::stat((prefix + name).constData(), &status) == 0 && S_ISDIR(status.st_mode);
        entries.append({decodeNativePath(name), folderEntry});
    }
    ::closedir(dir);
    return entries;
}

bool isFolder(const QString &path)
{
    struct stat status{};
    return ::stat(nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QString canonicalPath(const QString &path)
{
    // Given a null buffer, realpath allocates the result itself, so it is freed once decoded.
    char *resolved = ::realpath(nativePath(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString out = decodeNativePath(QByteArray(resolved));
    std::free(resolved);
    return out;
}

} // namespace files
