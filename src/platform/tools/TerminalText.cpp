/*
 * Copies text into a new string in one left-to-right pass, dropping escape sequences and control
 * characters. A sequence is skipped by moving the scan index onto its last character, so the
 * loop's own increment steps past it.
 */
#include "platform/tools/TerminalText.h"

namespace tools {

QString plainTerminalText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0x1b || c == 0x9b) {
            // ESC [ … final (CSI), ESC ] … BEL or ESC \ (OSC), ESC P/X/^/_ … ESC \ (strings),
            // otherwise ESC and one more character.
            qsizetype j = i + 1;
            char16_t kind = c == 0x9b ? u'[' : (j < n ? text.at(j).unicode() : 0);
            // 0x9b is CSI in one character, so its parameters start right after it; ESC has an
            // introducer to step over first.
            if (c == 0x1b)
                ++j;
            if (kind == u'[') {
                while (j < n && !(text.at(j).unicode() >= 0x40 && text.at(j).unicode() <= 0x7e))
                    ++j;
                // With ESC at 0, "[31m" ends at index 4 and copying resumes at 5.
                i = j; // the final byte goes too
            } else if (kind == u']' || kind == u'P' || kind == u'X' || kind == u'^' || kind == u'_') {
                while (j < n) {
                    const char16_t d = text.at(j).unicode();
                    if (d == 0x07)
                        break;
                    if (d == 0x1b && j + 1 < n && text.at(j + 1) == u'\\') {
                        ++j;
                        break;
                    }
                    ++j;
                }
                // An unterminated string takes the rest of the text with it.
                i = j;
            } else {
                // Intermediate bytes (0x20–0x2f) then one final byte.
                while (j < n && text.at(j).unicode() >= 0x20 && text.at(j).unicode() <= 0x2f)
                    ++j;
                i = j;
            }
            continue;
        }
        if (c == u'\r') {
            // The line feed is copied on the next turn, giving one break.
            if (i + 1 < n && text.at(i + 1) == u'\n')
                continue;
            out.append(u'\n');
            continue;
        }
        if (c == u'\n' || c == u'\t') {
            out.append(QChar(c));
            continue;
        }
        // Must follow the line-break and tab tests, since those are below 0x20 too.
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            continue;
        out.append(QChar(c));
    }
    return out;
}

} // namespace tools
