/*
 * Decides where a media file's output goes and which outputs must not be written. One function
 * joins the storage folder and the item's name into a checked path; another applies it to all rows
 * of a walk and returns the rows whose output would collide with another row. The source check is
 * separate, for a writer to make before it starts. Failures come back as text for the user.
 */
#include "media/writers/MediaOutput.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/NativeNames.h"
#include "platform/files/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMultiHash>

#include <sys/stat.h>

namespace mediawriters {

files::Result<OutputPath> mediaOutputPath(const IKImageItem &item, const QString &storageFolder)
{
    QString name = item.fileName;
    if (name.isEmpty())
        name = QFileInfo(item.filePath).fileName();
    // Only the whole names "." and ".." are refused, so "a..b.mp3" passes while "../a.mp3" fails
    // on its slash. A zero character would end the name early in the system's file calls.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        return files::Failure{QStringLiteral("the file name \"%1\" cannot name an output file").arg(name)};
    // A QDir made from an empty name means the working folder, so an empty folder name has to be
    // stopped before the path is built.
    if (storageFolder.isEmpty() || !QFileInfo(storageFolder).isDir())
        return files::Failure{QStringLiteral("the storage folder %1 does not exist").arg(storageFolder)};
    // The storage folder may be the file's own folder: then the output replaces the source, by a
    // new file written whole beside it and renamed over it.
    const QString path = QDir(storageFolder).absoluteFilePath(name);
    return OutputPath{path, files::isSameFile(path, item.filePath)};
}

QHash<qsizetype, QString> refusedOutputs(const QList<IKImageItemPtr> &items, const QString &storageFolder)
{
    // Rows are indexed by source file name, so the same-file test below runs just on rows that
    // share the output's name and not on every pair.
    QMultiHash<QString, qsizetype> rowsNamed;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i])
            rowsNamed.insert(QFileInfo(items[i]->filePath).fileName(), i);
    QHash<qsizetype, QString> refused;
    QHash<QString, qsizetype> writtenBy;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i])
            continue;
        const QString output = mediaOutputPath(*items[i], storageFolder).value_or(OutputPath()).path;
        // A row without a valid output path gets no refusal here, and a row that replaces its own
        // source is allowed.
        if (output.isEmpty() || files::isSameFile(items[i]->filePath, output))
            continue;
        for (qsizetype j : rowsNamed.values(QFileInfo(output).fileName())) {
            // With /a/x.mp3 as row 0, /b/x.mp3 as row 1 and storage /b, row 0 is refused because
            // its output is row 1's source.
            if (j != i && files::isSameFile(items[j]->filePath, output)) {
                refused.insert(i, QStringLiteral("the output would replace %1, which is in the catalogue")
                                      .arg(items[j]->filePath));
                break;
            }
        }
        if (refused.contains(i))
            continue;
        // With storage /c instead, row 0 claims /c/x.mp3 and row 1 is refused. Refused rows claim
        // nothing, so they do not block a later row.
        if (const auto first = writtenBy.constFind(output); first != writtenBy.cend())
            refused.insert(i, QStringLiteral("%1 is written from %2, a file of the same name, in this save")
                                  .arg(output, items[*first]->filePath));
        else
            writtenBy.insert(output, i);
    }
    return refused;
}

QString sourceProblem(const IKImageItem &item)
{
    // By the name's own bytes: a name need not be UTF-8.
    struct stat status{};
    if (::stat(files::nativePath(item.filePath).constData(), &status) != 0)
        return QStringLiteral("the file does not exist");
    // stat follows symbolic links, so a link to a regular file passes; a folder or a pipe stops
    // here.
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file");
    if (const QString problem = files::regularFileProblem(item.filePath); !problem.isEmpty())
        return QStringLiteral("the file cannot be read: %1").arg(problem);
    return {};
}

} // namespace mediawriters
