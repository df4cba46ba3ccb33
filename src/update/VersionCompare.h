#pragma once

#include <QString>

namespace update {

// Whether version a is newer than version b. Versions are dot-separated runs of decimal digits
// compared component by component as numbers, a missing trailing component counting as 0:
// 2.0 > 1.9.5, 1.10 > 1.9, 2.1.3 > 2.1.2, and 2.0 equals 2. Equal is not newer, and a version
// that is missing or unreadable (empty, letters, empty components) is never newer, nor is
// anything newer than it.
bool CompareOneString(const QString &a, const QString &b);

// Whether text is a version CompareOneString can read.
bool isReadableVersion(const QString &text);

} // namespace update
