#pragma once

#include <QString>

namespace tools {

// Tool output made fit for a text view: terminal escape sequences (CSI, OSC and the two-byte
// forms) are removed, as are other control characters except line breaks and tabs; "\r\n"
// becomes "\n" and a lone "\r" too.
QString plainTerminalText(const QString &text);

} // namespace tools
