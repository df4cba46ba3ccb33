#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Edits of an ID3v2 tag held in memory, for containers that carry the tag as a chunk of their
// own (WAVE "id3 ", AIFF "ID3 ").
namespace audioinfo {

struct Id3Picture
{
    QByteArray data;
    QString mimeType;
};

struct Id3Edit
{
    // Frame id ("TIT2", "COMM", ...) and its new text, in the order given; "" clears a value.
    QList<QPair<QByteArray, QString>> texts;
    std::optional<Id3Picture> artwork; // replaces every picture; an empty picture changes nothing
};

// The given ID3v2 tag (empty: none) with the edit applied, rendered as ID3v2.3; empty when no
// frame remains. Frames the edit does not touch are kept as they are.
QByteArray editedId3Tag(const QByteArray &existing, const Id3Edit &edit);

} // namespace audioinfo
