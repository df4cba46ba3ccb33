#pragma once

#include "catalogue/IKImageItem.h"

#include <QString>

namespace mediawriters {

// The media output file of an item: the storage folder and the item's file name, so the output
// keeps the source's name and extension.
struct OutputPath
{
    QString path;
    QString error; // why there is none
    bool replacesSource = false; // the storage folder is the source's own folder
    bool ok() const { return error.isEmpty(); }
};

// Refuses a name that is no plain file name (the record's name comes from outside: a path
// separator or a dot name would write elsewhere) and a missing storage folder.
OutputPath mediaOutputPath(const IKImageItem &item, const QString &storageFolder);

// The item's source file is there and readable.
QString sourceProblem(const IKImageItem &item);

} // namespace mediawriters
