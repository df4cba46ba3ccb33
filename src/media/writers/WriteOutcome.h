#pragma once

#include "platform/files/FileResult.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mediawriters {

// What one writer did with one item: the output it wrote, or why it wrote none.
struct ItemResult
{
    QString output;              // the written file; empty when skipped
    QString error;               // why nothing was written
    bool creationUnsupported = false; // the volume could not keep the creation date asked for
    QString note;                // how it was written when the route differs from the usual one

    bool ok() const { return error.isEmpty(); }
    static ItemResult written(const QString &path) { return ItemResult{path, {}, false, {}}; }
    static ItemResult skipped(const QString &why) { return ItemResult{{}, why, false, {}}; }
    // The change could not be written, but an unchanged copy of the source is at output: it is
    // listed as written and as skipped with the reason.
    static ItemResult copiedUnchanged(const QString &path, const QString &why)
    {
        return ItemResult{path, QStringLiteral("copied unchanged: ") + why, false, {}};
    }
    bool copied() const { return !output.isEmpty() && !error.isEmpty(); }
};

using Skip = files::Skipped; // path: the source

// The outcome of a command over several items.
struct Outcome
{
    QStringList written;
    QList<Skip> skipped;
    QStringList notes;
    bool creationDatesUnsupported = false;

    void add(const QString &source, const ItemResult &result);
};

} // namespace mediawriters
