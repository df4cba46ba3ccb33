#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A test's own folders: one for the sources (whose bytes must never change) and a separate
// storage folder the commands write into, both in a private temporary folder.
class StorageWorkspace
{
public:
    enum class Storage { Made, Missing }; // Missing: the command under test must make it
    explicit StorageWorkspace(Storage storage = Storage::Made);

    bool isValid() const { return m_dir.isValid(); }
    // The private folder that holds both, for a test's further folders.
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    QString sources() const { return m_dir.filePath(QStringLiteral("sources")); }
    QString source(const QString &name) const { return sources() + QLatin1Char('/') + name; }
    QString storage() const { return m_dir.filePath(QStringLiteral("storage")); }
    QString output(const QString &name) const { return storage() + QLatin1Char('/') + name; }
    // Every entry of the storage folder, hidden ones included (left-over temporary files).
    QStringList storageEntries() const;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
