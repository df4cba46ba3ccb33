#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Writes MP3 tags through id3lib: every existing tag (ID3v1, ID3v2, Lyrics3, MusicMatch) is
// stripped and one new ID3v2.3 tag is written, without padding or unsynchronisation.
namespace id3 {

// One text frame, given by its four-character ID. Text frames ("TIT2", "TPE1", "TRCK", "TRDA",
// "TYER", "TEXT", …) carry the text; "COMM" and "USLT" carry it with the language "eng" and an
// empty description. All text is written as UTF-16.
struct TextFrame
{
    QString id;
    QString text;
};

// The attached picture (APIC). Picture type 3 is the front cover.
struct Picture
{
    QByteArray data;
    QString mimeType; // "image/jpeg", "image/png", …
    int pictureType = 3;
};

// What the new tag holds, frames in the order given. No frame and no picture writes no tag.
struct TagContent
{
    QList<TextFrame> frames;
    std::optional<Picture> picture;
};

struct Result
{
    QString error; // empty when the write succeeded
    bool ok() const { return error.isEmpty(); }
    static Result success() { return {}; }
    static Result failure(const QString &why) { return {why}; }
};

// The removal form: one empty text frame per ID, in the order given.
TagContent emptyFrames(const QStringList &ids);

// Retags the MP3 at path in place; path should be a copy the caller made (id3lib rewrites the
// file through its own temporary file beside it).
Result writeTag(const QString &path, const TagContent &content);

// Copies source to a private temporary file in output's folder, retags it there and renames it
// onto output. output never holds a partial file; source is never touched. The output keeps the
// source's permissions, like a plain copy.
Result writeTaggedCopy(const QString &source, const QString &output, const TagContent &content);

} // namespace id3
