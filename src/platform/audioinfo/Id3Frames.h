#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The frames of an ID3v2 tag in tag order, under the frame ids the tag itself uses (an ID3v2.3
// TYER stays TYER; TagLib's own reading would turn it into TDRC). ID3v2.2 ids come as TagLib
// maps them to four letters.
namespace audioinfo {

struct Id3Frame
{
    QByteArray id;
    // Text frames, comments, lyrics, URLs: QString. Pictures: QVariantMap with "data" (bytes),
    // "MIME", "picturetype" (number) and "description". Anything else: the frame's raw bytes.
    QVariant value;
    QString language; // comments and lyrics
};

// tag holds a whole ID3v2 tag starting with "ID3"; none when it is no readable tag.
std::optional<QList<Id3Frame>> readId3Frames(const QByteArray &tag);

// A frame taken apart as a tag writer needs it to write the frame again. Compressed and
// unsynchronised frames come decoded; a frame TagLib cannot decode (encrypted) is marked.
struct Id3FrameParts
{
    QByteArray id;        // as in Id3Frame
    QStringList texts;    // text frames: each value; TXXX: its values; COMM, USLT: the text; URL frames: the address
    QString description;  // TXXX, WXXX, COMM, USLT, APIC, GEOB; the owner of PRIV and UFID; POPM's e-mail
    QByteArray language;  // COMM, USLT
    QByteArray data;      // APIC, GEOB, PRIV, UFID: their bytes; any other frame: its whole body
    QString mimeType;     // APIC, GEOB
    QString fileName;     // GEOB
    int number = 0;       // APIC's picture type, POPM's rating
    quint64 counter = 0;  // PCNT, POPM
    bool undecodable = false;
};

std::optional<QList<Id3FrameParts>> readId3FrameParts(const QByteArray &tag);

// The ID3v1 tag at the end of an MP3 file as the ID3v2 frames that hold the same values (TIT2,
// TPE1, TALB, TYER, COMM, TRCK, TCON), only those with a value; empty when there is no tag.
QList<Id3FrameParts> id3v1Frames(const QString &path);

// The ID3v2 tag at the start of an MP3 file (empty when there is none).
QByteArray leadingId3Tag(const QString &path);
// Every ID3v2 tag at the start, in order (some writers put a new tag in front of the old one).
QList<QByteArray> leadingId3Tags(const QString &path);

} // namespace audioinfo
