#pragma once

#include "platform/reveal/Revealer.h"

#include <QSet>

namespace reveal {

// Collects the reveals of one walk and hands them on as one: a walk over hundreds of photos
// would otherwise open hundreds of file-manager windows. Callers choose: pass the batch where a
// Revealer is taken and let it go out of scope (or call flush) when the walk ends.
//
// On flush: every file revealed (by either file form) goes in one revealFiles call, in first-seen
// order without repeats; then each folder revealed, once, unless it is the folder of one of those
// files, which that call shows already.
class RevealBatch final : public Revealer
{
public:
    explicit RevealBatch(Revealer &target);
    ~RevealBatch() override;
    RevealBatch(const RevealBatch &) = delete;
    RevealBatch &operator=(const RevealBatch &) = delete;

    void revealFile(const QString &path) override;
    void revealFileInFolder(const QString &path, const QString &rootFolder) override;
    void revealFiles(const QStringList &paths) override;
    void revealFolder(const QString &folder) override;

    // Sends what is pending; the batch is empty afterwards and can collect again.
    void flush();

private:
    Revealer &m_target;
    QStringList m_files;
    QSet<QString> m_seenFiles;
    QStringList m_folders;
};

} // namespace reveal
