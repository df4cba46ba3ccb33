/*
 * Walks chosen paths depth first and hands each file to a visitor as it is reached. One Walk
 * carries the set of folders already scanned through the whole call, and a false from the visitor
 * passes up through every level of the recursion to end it.
 */
#include "media/MediaScan.h"

#include "platform/files/NativeFolder.h"

#include <QSet>

namespace media {

namespace {

class Walk
{
public:
    explicit Walk(const MediaPathVisitor &visit) : m_visit(visit) {}

    bool path(const QString &path)
    {
        if (files::isFolder(path))
            return ScanMediasItemWithinFolder(path);
        return m_visit(path, ImportOrigin::Chosen);
    }

    bool ScanMediasItemWithinFolder(const QString &folder)
    {
        // A link back to a folder above would otherwise make the scan endless.
        const QString canonical = files::canonicalPath(folder);
        // A folder with no canonical path is skipped without ending the walk. The set spans all
        // chosen paths, so a folder picked along with its parent is scanned once; files are not
        // checked for repeats.
        if (canonical.isEmpty() || m_scanned.contains(canonical))
            return true;
        // Recorded before its entries are visited, so a link met deeper down already finds it.
        m_scanned.insert(canonical);

        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        // Listed by bytes: a name that is not UTF-8 is still a file of the folder.
        for (const files::FolderEntry &entry : files::folderEntries(folder)) {
            const QString entryPath = prefix + entry.name;
            const bool ok = entry.isFolder ? ScanMediasItemWithinFolder(entryPath)
                                           : m_visit(entryPath, ImportOrigin::FolderScan);
            if (!ok)
                return false;
        }
        return true;
    }

private:
    const MediaPathVisitor &m_visit;
    QSet<QString> m_scanned;
};

} // namespace

bool walkMediaPaths(const QStringList &paths, const MediaPathVisitor &visit)
{
    Walk walk(visit);
    for (const QString &p : paths)
        if (!walk.path(p))
            return false;
    return true;
}

QStringList scanMediaPaths(const QStringList &paths)
{
    QStringList out;
    walkMediaPaths(paths, [&out](const QString &p, ImportOrigin) {
        out << p;
        return true;
    });
    return out;
}

} // namespace media
