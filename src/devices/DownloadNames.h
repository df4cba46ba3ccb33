#pragma once

#include <QSet>
#include <QString>

namespace devices {

// The name a download of name gets in folder without replacing anything there: name itself when
// nothing (no file, folder or link) has it, else "stem (2).ext", "stem (3).ext" and so on, cut to
// fit the file-name limit. The check and the write are separate steps, so the writer must still
// refuse to replace (AtomicFile without replaceExisting) and ask again when it loses a race.
QString freeFileName(const QString &folder, const QString &name);
// The same, passing over the names in reserved too (names promised to writes still under way).
QString freeFileName(const QString &folder, const QString &name, const QSet<QString> &reserved);

// "stem (n).ext", within the file-name limit; n = 1 gives name itself.
QString numberedFileName(const QString &name, int n);

} // namespace devices
