#pragma once

#include "platform/reveal/Revealer.h"

#include <QDBusConnection>
#include <QObject>
#include <QUrl>

#include <functional>

namespace reveal {

// Reveals through the freedesktop file-manager interface (org.freedesktop.FileManager1 on the
// session bus: ShowItems for files, ShowFolders for folders). When the service is missing, the
// call fails or no bus is there, the folders are opened with the URL opener instead.
//
// Calls never wait for the file manager: they go out asynchronously and the answer (or the
// fallback) is handled in the event loop of the revealer's thread. Calls from other threads are
// passed to that thread. The revealer must outlive its pending calls; an application keeps one.
class DesktopRevealer final : public QObject, public Revealer
{
    Q_OBJECT

public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    // Default: the session bus and QDesktopServices::openUrl.
    explicit DesktopRevealer(QObject *parent = nullptr);
    DesktopRevealer(const QDBusConnection &connection, UrlOpener opener, QObject *parent = nullptr);

    void revealFile(const QString &path) override;
    void revealFileInFolder(const QString &path, const QString &rootFolder) override;
    void revealFiles(const QStringList &paths) override;
    void revealFolder(const QString &folder) override;

    // How long the file manager may take before the fallback is used.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

signals:
    // Neither the file manager nor the URL opener could show a folder (no desktop to open it).
    void unreachable(const QString &folder);

private:
    void showItems(const QStringList &paths);
    void showFolder(const QString &folder);
    void call(const QString &method, const QStringList &uris, const QStringList &fallbackFolders);
    void openFolders(const QStringList &folders);

    QDBusConnection m_connection;
    UrlOpener m_opener;
    int m_timeoutMs = 10000;
};

} // namespace reveal
