/*
 * Turns the names and MIME types a device reports into forms the program can use: file names, text
 * for display and type identifiers. The functions keep no state; plainFileName cleans a name first
 * and leaves the cut to length to fitFileName.
 */
#include "devices/ItemNames.h"

#include "catalogue/ExtensionTables.h"

namespace devices {

QString fitFileName(const QString &name, int maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // An extension longer than a few characters is part of the name, not a type to keep.
    QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString stem = extension.isEmpty() ? name : name.left(dot);
    // Bytes, not characters, are counted. "abcdef.jpg" cut to 8 bytes leaves room for 4, giving
    // "abcd.jpg".
    const int room = maxBytes - int(extension.toUtf8().size());
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        // A high surrogate at the end has just lost its other half, so it goes too; otherwise half
        // a character would remain.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

QString shownText(const QString &deviceText)
{
    QString out;
    out.reserve(deviceText.size());
    for (const QChar c : deviceText) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029 || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e)
                 || (u >= 0x2066 && u <= 0x2069))
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString plainFileName(const QString &deviceName)
{
    // Without a "/" lastIndexOf gives -1, so the whole name is kept.
    QString name = deviceName.mid(deviceName.lastIndexOf(u'/') + 1);
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == u'\\' || u == 0x2028 || u == 0x2029)
            c = u'_';
    }
    name = name.trimmed();
    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == u'.')
        ++dots;
    name = name.mid(dots).trimmed();
    // A name such as ".." has lost all its characters by now.
    if (name.isEmpty())
        name = QStringLiteral("camera item");
    return fitFileName(name);
}

QString typeIdentifier(const QString &mimeType, const QString &name)
{
    // The MIME type decides first, in any letter case; the extension is consulted only for the
    // generic types below. So "text/plain" gives "public.data" whatever the file is called.
    const QString mime = mimeType.toLower();
    if (mime.startsWith(QLatin1String("image/")))
        return ImageType;
    if (mime.startsWith(QLatin1String("video/")))
        return MovieType;
    if (mime.startsWith(QLatin1String("audio/")))
        return QStringLiteral("public.audio");
    // Devices that do not know a format (RAW files over PTP) give a generic type or none.
    if (mime.isEmpty() || mime == QLatin1String("application/octet-stream") || mime.startsWith(QLatin1String("unknown/"))) {
        // Image tables come first, so an extension known both as image and as video counts as a
        // photo.
        if (ExtensionTables::imageTypeOf(name) >= 0 || ExtensionTables::dragImageTypeOf(name) >= 0)
            return ImageType;
        if (ExtensionTables::videoTypeOf(name) >= 0)
            return MovieType;
        if (ExtensionTables::audioTypeOf(name) >= 0)
            return QStringLiteral("public.audio");
    }
    return QStringLiteral("public.data");
}

bool isListedType(const QString &typeIdentifier) { return typeIdentifier == ImageType || typeIdentifier == MovieType; }

} // namespace devices
