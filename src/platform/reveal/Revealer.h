#pragma once

#include <QString>
#include <QStringList>

namespace reveal {

// Shows written files in the desktop's file manager.
class Revealer
{
public:
    virtual ~Revealer() = default;

    // The file selected in a window of its folder.
    virtual void revealFile(const QString &path) = 0;
    // The file selected in a window rooted at rootFolder. Desktop file managers have no root of
    // their own choosing, so the desktop form shows the file in its own folder.
    virtual void revealFileInFolder(const QString &path, const QString &rootFolder) = 0;
    // Several files selected at once: one window per folder, not one per file.
    virtual void revealFiles(const QStringList &paths) = 0;
    // The folder itself, nothing selected.
    virtual void revealFolder(const QString &folder) = 0;
};

// For the command line and anything else without a desktop.
class NullRevealer final : public Revealer
{
public:
    void revealFile(const QString &) override {}
    void revealFileInFolder(const QString &, const QString &) override {}
    void revealFiles(const QStringList &) override {}
    void revealFolder(const QString &) override {}
};

} // namespace reveal
