#pragma once

#include <QByteArray>
#include <QString>

namespace files {

// File names on Linux are bytes; most are UTF-8, but not all. decodeNativePath keeps every byte
// that is not part of valid UTF-8 as the lone surrogate U+DC80..U+DCFF, and nativePath turns them
// back into the same bytes, so a name read from the system goes back to it unchanged. For valid
// UTF-8 both are QFile::decodeName/encodeName.
QString decodeNativePath(const QByteArray &bytes);
QByteArray nativePath(const QString &path);

} // namespace files
