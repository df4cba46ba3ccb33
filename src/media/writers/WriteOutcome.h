#pragma once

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
};

struct Skip
{
    QString path;   // the source
    QString reason;
};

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
