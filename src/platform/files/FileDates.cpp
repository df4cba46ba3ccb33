#include "platform/files/FileDates.h"

#include <QFile>
#include <QFileInfo>

namespace files {

std::optional<FileDates> FileDates::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    FileDates dates;
    dates.modification = info.lastModified();
    dates.creation = info.birthTime();
    if (!dates.creation.isValid()) {
        dates.creation = dates.modification;
        dates.creationIsModification = true;
    }
    return dates;
}

FileDatesWrite setFileDates(const QString &path, const std::optional<QDateTime> &creation,
                            const std::optional<QDateTime> &modification)
{
    FileDatesWrite result;
    const bool wantCreation = creation && creation->isValid();
    const bool wantModification = modification && modification->isValid();
    if (!wantCreation && !wantModification) {
        result.ok = QFileInfo::exists(path);
        if (!result.ok)
            result.error = QStringLiteral("no such file");
        return result;
    }

    // Changing times needs an open handle; read-only access is enough for the owner.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) && !file.open(QIODevice::ReadWrite)) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    if (wantCreation) {
        result.creationStored = file.setFileTime(*creation, QFileDevice::FileBirthTime);
        if (!result.creationStored) {
            // Qt reports every refusal alike (ENOSYS on Linux); a real access problem shows on
            // the modification date below.
            result.creationUnsupported = true;
            file.unsetError();
        }
    }
    if (wantModification && !file.setFileTime(*modification, QFileDevice::FileModificationTime)) {
        result.ok = false;
        result.error = file.errorString();
    }
    return result;
}

} // namespace files
