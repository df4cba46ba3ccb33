#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The four extension tables by which photos, raw camera images, videos and audio files are told
// apart. Each lookup takes the text after the last "." of a file name (UTF-8, NUL-terminated,
// empty when the name has none) and answers the index of the first entry equal to it with ASCII
// letters folded to one case, or -1.
namespace ExtensionTables {

int GetImageType(const char *ext);     // raw camera images
int GetDragImageType(const char *ext); // images
int GetViedoType(const char *ext);     // videos
int GetAudioType(const char *ext);     // audio

// The extension of a path's file name as the lookups take it ("" when the name has no dot).
QByteArray extensionOf(const QString &path);

int imageTypeOf(const QString &path);
int dragImageTypeOf(const QString &path);
int videoTypeOf(const QString &path);
int audioTypeOf(const QString &path);

bool isRaw(const QString &path);

// File-name patterns ("*.mp3", "*.MP3", …) of the audio and video tables, for file choosers;
// and those of the image table.
QStringList audioVideoPatterns();
QStringList imagePatterns();

// The kind of a new local or camera item: "Image" for the image table, else "Movie" for the video
// table, else the record's initial "Image".
QString kindForPath(const QString &path);

} // namespace ExtensionTables
