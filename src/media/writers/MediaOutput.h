#pragma once

#include "catalogue/IKImageItem.h"
#include "platform/files/Result.h"

#include <QHash>
#include <QList>
#include <QString>

namespace mediawriters {

// The media output file of an item: the storage folder and the item's file name, so the output
// keeps the source's name and extension.
struct OutputPath
{
    QString path;
    bool replacesSource = false; // the storage folder is the source's own folder
};

// Refuses a name that is no plain file name (the record's name comes from outside: a path
// separator or a dot name would write elsewhere) and a missing storage folder.
files::Result<OutputPath> mediaOutputPath(const IKImageItem &item, const QString &storageFolder);

// The rows of a walk whose output may not be written, with the reason, decided before anything is
// written: an output never replaces another file of the walk that sits in the storage folder under
// its name, and of two files of one name only the first writes the output (the second would
// replace it).
QHash<qsizetype, QString> refusedOutputs(const QList<IKImageItemPtr> &items, const QString &storageFolder);

// The item's source file is there and readable.
QString sourceProblem(const IKImageItem &item);

} // namespace mediawriters
