/*
 * Converts file names between raw bytes and QString without losing bytes that are not UTF-8.
 * decodeNativePath walks the bytes with validSequenceAt, converts valid runs whole and maps each
 * stray byte to one lone low surrogate. nativePath does the reverse, and both rely on the same
 * escapeBase.
 */
#include "platform/files/NativeNames.h"

#include <QFile>

namespace files {

namespace {

constexpr char16_t escapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at bytes[i], or 0.
int validSequenceAt(const QByteArray &bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return uchar(bytes.at(k)); };
    const uchar b = at(i);
    int length = 0;
    // The smallest code point that needs this length; anything below it is an overlong form, such
    // as C0 80 for zero.
    uint minimum = 0;
    uint code = 0;
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = b & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at(i + k) & 0x3F);
    }
    // Encoded surrogates must be refused: ED B2 80 would give U+DC80, the same as the escape for a
    // single byte 80. Refused, it becomes three escapes and returns as the same three bytes.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString decodeNativePath(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = validSequenceAt(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        // Byte E9 becomes U+DCE9. ASCII bytes are valid by themselves, so escapes start at U+DC80.
        out += QChar(char16_t(escapeBase + uchar(bytes.at(i))));
        runStart = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + runStart, bytes.size() - runStart);
    return out;
}

QByteArray nativePath(const QString &path)
{
    bool escaped = false;
    for (const QChar c : path) {
        if (c.unicode() >= escapeBase + 0x80 && c.unicode() <= escapeBase + 0xFF) {
            escaped = true;
            break;
        }
    }
    if (!escaped)
        return QFile::encodeName(path);
    QByteArray out;
    out.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        if (c < escapeBase + 0x80 || c > escapeBase + 0xFF)
            continue;
        // A low surrogate after a high one is half of an ordinary character.
        if (i > 0 && path.at(i - 1).isHighSurrogate())
            continue;
        // The ordinary text since the last escape goes out as UTF-8, then the escape as its one
        // raw byte.
        out += path.mid(runStart, i - runStart).toUtf8();
        out += char(c - escapeBase);
        runStart = i + 1;
    }
    out += path.mid(runStart).toUtf8();
    return out;
}

} // namespace files
