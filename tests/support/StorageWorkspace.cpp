/*
 * Creates the workspace's folders inside its temporary folder and lists what a command left in
 * storage, sorted by name.
 */
#include "support/StorageWorkspace.h"

#include <QDir>

namespace testsupport {

StorageWorkspace::StorageWorkspace(Storage storage)
{
    QDir().mkpath(sources());
    // this-> is needed because the parameter hides the method.
    if (storage == Storage::Made)
        QDir().mkpath(this->storage());
}

QStringList StorageWorkspace::storageEntries() const
{
    return QDir(storage()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace testsupport
