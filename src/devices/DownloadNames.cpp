/*
 * Finds an unused file name by trying numbered forms of the wanted one against the folder and the
 * reserved names.
 */
#include "devices/DownloadNames.h"

#include "devices/ItemNames.h"

#include <QFile>

#include <sys/stat.h>

namespace devices {

namespace {

bool taken(const QString &folder, const QString &name)
{
    struct stat st;
    // lstat: a dangling link holds its name too.
    return ::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st) == 0;
}

} // namespace

QString numberedFileName(const QString &name, int n)
{
    if (n <= 1)
        return fitFileName(name);
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place starts no extension.
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString stem = dot > 0 ? name.left(dot) : name;
    // Only the stem is shortened. For "IMG.JPG" and n = 2, " (2)" and ".JPG" take 4 bytes each,
    // leaving the stem 247 of 255.
    const int room = kMaxFileNameBytes - int((suffix + extension).toUtf8().size());
    return fitFileName(stem, qMax(1, room)) + suffix + extension;
}

QString freeFileName(const QString &folder, const QString &name) { return freeFileName(folder, name, {}); }

QString freeFileName(const QString &folder, const QString &name, const QSet<QString> &reserved)
{
    // The first round tries the name itself; an empty answer means that all 99999 forms were
    // taken.
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = numberedFileName(name, n);
        if (!reserved.contains(candidate) && !taken(folder, candidate))
            return candidate;
    }
    return QString();
}

} // namespace devices
