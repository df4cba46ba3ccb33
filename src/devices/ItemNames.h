#pragma once

#include <QString>

// What the names and types that a camera or phone reports mean here.
namespace devices {

// The longest file name most local file systems take, in bytes.
inline constexpr int kMaxFileNameBytes = 255;

// A device's name for an item reduced to a plain file name that is safe to create in a folder:
// the part after the last "/", control characters and "\" replaced by "_", leading dots and
// surrounding spaces dropped (no hidden file, no "." or ".."), at most kMaxFileNameBytes bytes of
// UTF-8 with the extension kept; a name with nothing left becomes "camera item".
QString plainFileName(const QString &deviceName);

// A device's text (an item's place, a reason that quotes it) as it may be shown on a terminal or
// a status line: control characters (C0, DEL, C1, line and paragraph separators) and the marks
// that reorder text written as \xNN or \uNNNN, so that a name cannot move the cursor, retitle or
// clear a terminal, or show itself backwards.
QString shownText(const QString &deviceText);

// Cuts name to at most maxBytes bytes of UTF-8, keeping its extension and whole characters.
QString fitFileName(const QString &name, int maxBytes = kMaxFileNameBytes);

// The type identifiers of the items the camera window lists.
inline const QString ImageType = QStringLiteral("public.image");
inline const QString MovieType = QStringLiteral("public.movie");

// The item's type identifier, from the device's MIME type ("image/…", "video/…"), or when the
// device gives none or a generic one, from the name's extension by the catalogue's tables:
// ImageType, MovieType, "public.audio", or "public.data" for anything else.
QString typeIdentifier(const QString &mimeType, const QString &name);
// Photos and movies are listed; folders, audio and other data are not.
bool isListedType(const QString &typeIdentifier);

} // namespace devices
