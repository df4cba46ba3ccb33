#include "media/writers/MediaOutput.h"

#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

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
    const QString path = QDir(storageFolder).absoluteFilePath(name);
    if (files::isSameFile(path, item.filePath))
        return {{}, QStringLiteral("the output would replace the source itself (the storage folder is the file's own folder)")};
    return {path, {}};
}

QString sourceProblem(const IKImageItem &item)
{
    const QFileInfo info(item.filePath);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    if (!info.isReadable())
        return QStringLiteral("the file cannot be read");
    return {};
}

} // namespace mediawriters
