/*
 * Keeps one scratch folder per process, made when a path is first asked for; file names in it are
 * reused from run to run, and a failed set-up aborts just as a failed check does.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace fuzzsupport {

namespace {

QString folderTemplate()
{
    // scripts/fuzz names a folder of its own, removed after the run (a crash leaves no clean-up).
    const QString given = qEnvironmentVariable("LUMETAG_FUZZ_TMP");
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    // A folder given in the environment wins without being tested; the shared-memory one must be a
    // writable directory.
    const QString base = !given.isEmpty() ? given : shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/lumetag-fuzz-XXXXXX");
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir(folderTemplate());
    if (!dir.isValid())
        fail("no temporary folder", __FILE__, __LINE__);
    return dir;
}

} // namespace

QString writeInput(const QString &name, const QByteArray &bytes)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    // Truncating matters because the name is reused: 3 bytes written after a 10-byte input must
    // leave 3, not 10. A short write counts as failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write the input file", __FILE__, __LINE__);
    return path;
}

QString outputPath(const QString &name)
{
    const QString path = folder().filePath(name);
    // Otherwise an output left by the previous run could pass for this one's.
    QFile::remove(path);
    return path;
}

void pinTimeZone()
{
    // The 1 replaces a zone already set in the environment.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
}

void fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::abort();
}

} // namespace fuzzsupport
