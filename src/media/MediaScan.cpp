#include "media/MediaScan.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace media {

namespace {

class Walk
{
public:
    explicit Walk(const MediaPathVisitor &visit) : m_visit(visit) {}

    bool path(const QString &path)
    {
        const QFileInfo info(path);
        if (info.exists() && info.isDir())
            return ScanMediasItemWithinFolder(path);
        return m_visit(path, ImportOrigin::Chosen);
    }

    bool ScanMediasItemWithinFolder(const QString &folder)
    {
        // A link back to a folder above would otherwise make the scan endless.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || m_scanned.contains(canonical))
            return true;
        m_scanned.insert(canonical);

        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            const QFileInfo entry = entries.nextFileInfo();
            const QString entryPath = prefix + entry.fileName();
            const bool ok = entry.isDir() ? ScanMediasItemWithinFolder(entryPath)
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
