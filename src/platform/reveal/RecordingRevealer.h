#pragma once

#include "platform/reveal/Revealer.h"

#include <QList>

namespace reveal {

// Keeps every call in order, for tests of the operations that reveal.
class RecordingRevealer final : public Revealer
{
public:
    struct Call
    {
        enum Kind { File, FileInFolder, Files, Folder };
        Kind kind;
        QStringList paths; // the file(s), or the folder
        QString rootFolder; // FileInFolder only
        bool operator==(const Call &) const = default;
    };

    void revealFile(const QString &path) override { m_calls.append({Call::File, {path}, {}}); }
    void revealFileInFolder(const QString &path, const QString &rootFolder) override
    {
        m_calls.append({Call::FileInFolder, {path}, rootFolder});
    }
    void revealFiles(const QStringList &paths) override { m_calls.append({Call::Files, paths, {}}); }
    void revealFolder(const QString &folder) override { m_calls.append({Call::Folder, {folder}, {}}); }

    const QList<Call> &calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

private:
    QList<Call> m_calls;
};

} // namespace reveal
