#pragma once

#include "platform/imageio/HeifStructure.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A rewritten HEIF file as a list of pieces: runs of the source's bytes, copied as they are (from
// file to file, in the kernel, for a file on the disk), and new bytes (the meta box, the new
// metadata, the zeros over removed data). With it, what the result must hold, so that the written
// file can be checked against the source wherever it was put together.
namespace imageio::internal::heif {

struct Piece
{
    qint64 sourceOffset = -1; // a run of the source; -1: the bytes below
    qint64 length = 0;
    QByteArray bytes;
};

struct Plan
{
    QList<Piece> pieces;

    // What the result must hold: the source's items, those not edited with the very bytes they
    // had; the edited ones with their new data (none: removed); the turned ones (the primary
    // picture and its thumbnails) showing the primary picture in `orientation`.
    Structure source;
    QList<std::pair<quint32, std::optional<QByteArray>>> edited;
    QList<quint32> turned;
    int orientation = 1;

    qint64 size() const;
};

// The whole new file.
QByteArray assembled(const Plan &plan, const QByteArray &source);

// Done when written (the assembled file, or the one on the disk) parses and holds what the plan
// says, every other item's data and properties those of source; else the reason it does not.
files::Result<void> holdsPlan(const Plan &plan, const QByteArray &source, const QByteArray &written);

} // namespace imageio::internal::heif
