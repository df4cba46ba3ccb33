#pragma once

// What the fuzz targets share: the input as a file for the readers that take a path, and a check
// that aborts (a finding for libFuzzer) where a property that must hold does not.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The path of a file named name in a private folder, holding bytes. The folder is made in
// $LUMETAG_FUZZ_TMP when set, else in memory under /dev/shm when there is one (a file written per
// run would wear a disk).
QString writeInput(const QString &name, const QByteArray &bytes);
// A path in the same folder for an output; nothing is there when it is returned.
QString outputPath(const QString &name);

// Pins the time zone the date rules read local times in.
void pinTimeZone();

[[noreturn]] void fail(const char *what, const char *file, int line);

} // namespace fuzzsupport

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzzsupport::fail(#condition, __FILE__, __LINE__);                                   \
    } while (false)
