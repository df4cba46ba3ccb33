#pragma once

#include "catalogue/IKImageItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace cli {

inline constexpr int ExitOk = 0;      // every FILE processed
inline constexpr int ExitSkipped = 1; // at least one FILE skipped
inline constexpr int ExitUsage = 2;   // usage error or invalid value; nothing written

// Where the storage folder comes from, or why there is none.
struct StorageFolder
{
    QString path;  // absolute; empty when there is none
    QString error;
    bool ok() const { return !path.isEmpty(); }
};

// What a command reports through: output and error streams, the storage folder, skips.
class Context
{
public:
    // storageOverride: the --storage DIR of this run, if given.
    Context(QTextStream &out, QTextStream &err, std::optional<QString> storageOverride = std::nullopt);

    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // The folder of --storage (created if missing), else the preference "storagePath" (created
    // if missing). Resolved on first use, so commands that write nothing never touch it.
    StorageFolder storageFolder();

    // "lumetag-cli: FILE: reason" on stderr; the run's status becomes ExitSkipped.
    void skip(const QString &file, const QString &reason);
    // One written output path on stdout.
    void written(const QString &path);
    // "lumetag-cli: message" on stderr; answers ExitUsage for the command to return.
    int usageError(const QString &message);
    // "lumetag-cli: message" on stderr, a name in it as the bytes of the name.
    void message(const QString &message);

    int skipCount() const { return m_skips; }
    // ExitOk, or ExitSkipped after any skip.
    int status() const { return m_skips > 0 ? ExitSkipped : ExitOk; }

    // The FILEs as the catalogue the window would hold: in the order given, all selected; the
    // first is the current item.
    static QList<IKImageItemPtr> catalogueOf(const QStringList &files);
    // The selection of every item of such a catalogue, in order.
    static QList<int> everyItemOf(const QList<IKImageItemPtr> &catalogue);

private:
    QTextStream &m_out;
    QTextStream &m_err;
    std::optional<QString> m_storageOverride;
    std::optional<StorageFolder> m_storage;
    int m_skips = 0;
};

// The preferences the window keeps (same organisation and application names).
namespace preferences {
inline const QString Organization = QStringLiteral("Lumetag");
inline const QString Application = QStringLiteral("Lumetag");
inline const QString StoragePathKey = QStringLiteral("storagePath");
} // namespace preferences

} // namespace cli
