#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/files/FileResult.h"

#include <optional>

// Writes MP3 tags through id3lib: every existing tag (ID3v1, ID3v2, APE, Lyrics3) is set aside
// by our own checked code and one new ID3v2.3 tag is written, without padding or
// unsynchronisation. id3lib never parses anything of the file it is given.
namespace id3 {

// One frame of the new tag, in the ID3v2.3 form. Which parts count depends on the frame:
//   text frames ("TIT2", "TRCK", "TYER", …)   text (several values joined by "/")
//   "TXXX"                                   description, text
//   "COMM", "USLT"                           language (default "eng"), description, text
//   URL frames ("WOAR", …); "WXXX"           text is the address; WXXX also a description
//   "APIC"                                   mimeType, number (picture type), description, data
//   "GEOB"                                   mimeType, fileName, description, data
//   "PRIV", "UFID"                           description (the owner), data
//   "POPM"                                   description (the e-mail), number (rating), counter
//   "PCNT"                                   counter
//   any other frame id3lib keeps as one block of bytes (MCDI, RVAD, ETCO, …)   data (the body)
// Text is written as UTF-16.
struct Frame
{
    QString id;
    QString text;
    QString description;
    QByteArray language = "eng";
    QByteArray data;
    QString mimeType;
    QString fileName;
    int number = 0;
    quint64 counter = 0;
};
using TextFrame = Frame;

// Whether id3lib can write a frame of this id from the parts above.
bool canWriteFrame(const QString &id);

// The attached picture (APIC). Picture type 3 is the front cover.
struct Picture
{
    QByteArray data;
    QString mimeType; // "image/jpeg", "image/png", …
    int pictureType = 3;
};

// What the new tag holds, frames in the order given, then the picture. No frame and no picture
// writes no tag.
struct TagContent
{
    QList<Frame> frames;
    std::optional<Picture> picture;
};

// The removal form: one empty text frame per ID, in the order given.
TagContent emptyFrames(const QStringList &ids);

// Retags the MP3 at path: its audio gets the new tag in a file beside it that is renamed over it.
files::FileResult writeTag(const QString &path, const TagContent &content);

// Copies the audio of source (without any of its tags) to a private temporary file in output's
// folder, gives it the new tag there and renames it onto output. output never holds a partial
// file; source is never touched. The output keeps the source's permissions, like a plain copy.
files::FileResult writeTaggedCopy(const QString &source, const QString &output, const TagContent &content);

} // namespace id3
