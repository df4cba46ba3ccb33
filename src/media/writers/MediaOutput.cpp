#include "media/writers/MediaOutput.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/NativeNames.h"
#include "platform/files/RegularFile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace mediawriters {

OutputPath mediaOutputPath(const IKImageItem &item, const QString &storageFolder)
{
    QString name = item.fileName;
    if (name.isEmpty())
        name = QFileInfo(item.filePath).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        return {{}, QStringLiteral("the file name \"%1\" cannot name an output file").arg(name)};
    if (storageFolder.isEmpty() || !QFileInfo(storageFolder).isDir())
        return {{}, QStringLiteral("the storage folder %1 does not exist").arg(storageFolder)};
    // The storage folder may be the file's own folder: then the output replaces the source, by a
    // new file written whole beside it and renamed over it.
    const QString path = QDir(storageFolder).absoluteFilePath(name);
    return {path, {}, files::isSameFile(path, item.filePath)};
}

QString sourceProblem(const IKImageItem &item)
{
    // By the name's own bytes: a name need not be UTF-8.
    struct stat status{};
    if (::stat(files::nativePath(item.filePath).constData(), &status) != 0)
        return QStringLiteral("the file does not exist");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file");
    if (const QString problem = files::regularFileProblem(item.filePath); !problem.isEmpty())
        return QStringLiteral("the file cannot be read: %1").arg(problem);
    return {};
}

} // namespace mediawriters
