#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace files {

// A file's creation and modification dates. Many Linux file systems keep no creation (birth)
// time, or the kernel does not report it; then the creation date is the modification date and
// creationIsModification says so, so that a caller can tell the user.
struct FileDates
{
    QDateTime creation;
    QDateTime modification;
    bool creationIsModification = false;

    // None when there is no file (or folder) at path.
    static std::optional<FileDates> read(const QString &path);
};

struct FileDatesWrite
{
    bool ok = false;              // every date asked for that the volume can keep was set
    bool creationStored = false;  // the creation date was asked for and stored
    bool creationUnsupported = false; // asked for, but the volume keeps no settable creation date
    QString error;
};

// Sets the dates of the file at path; a date given as std::nullopt (or invalid) is left as it is.
// The creation date is set first, then the modification date, so that a file system that moves
// the creation date back to an earlier modification date ends with both as asked. When the
// creation date cannot be stored (most Linux file systems cannot set a birth time) the
// modification date is still set and the result says creationUnsupported; ok stays true.
FileDatesWrite setFileDates(const QString &path, const std::optional<QDateTime> &creation,
                            const std::optional<QDateTime> &modification);

} // namespace files
