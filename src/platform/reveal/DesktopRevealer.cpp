/*
 * Turns reveal requests into asynchronous D-Bus calls to the desktop's file manager and opens
 * plain folders when that fails. Paths are made absolute and encoded as URIs on the caller's
 * thread, then showItems and showFolder meet in call(), which hops to the object's own thread if
 * needed, sends the message and watches for the reply. The fallback folders travel with the
 * request, so a late error still knows what to open.
 */
#include "platform/reveal/DesktopRevealer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace reveal {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");

QString absolute(const QString &path)
{
    // Cleaning drops a trailing slash, which matters to showItems: the parent of "/a/b/" would
    // come out as "/a/b", that of "/a/b" is "/a".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Percent-encoded, so a "#" or "?" in a file name stays part of the path.
QString uriOf(const QString &absolutePath)
{
    return QString::fromLatin1(QUrl::fromLocalFile(absolutePath).toEncoded());
}

} // namespace

DesktopRevealer::DesktopRevealer(QObject *parent)
    : DesktopRevealer(QDBusConnection::sessionBus(), [](const QUrl &url) { return QDesktopServices::openUrl(url); },
                      parent)
{
}

DesktopRevealer::DesktopRevealer(const QDBusConnection &connection, UrlOpener opener, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_opener(std::move(opener))
{
}

void DesktopRevealer::revealFile(const QString &path)
{
    showItems({path});
}

void DesktopRevealer::revealFileInFolder(const QString &path, const QString &)
{
    showItems({path});
}

void DesktopRevealer::revealFiles(const QStringList &paths)
{
    if (!paths.isEmpty())
        showItems(paths);
}

void DesktopRevealer::revealFolder(const QString &folder)
{
    showFolder(folder);
}

void DesktopRevealer::showItems(const QStringList &paths)
{
    QStringList uris;
    QStringList folders;
    for (const QString &path : paths) {
        const QString file = absolute(path);
        uris << uriOf(file);
        const QString folder = QFileInfo(file).path();
        // Files /a/1.jpg, /a/2.jpg and /b/3.jpg give three URIs but only the folders /a and /b, so
        // the fallback opens no folder twice.
        if (!folders.contains(folder))
            folders << folder;
    }
    call(QStringLiteral("ShowItems"), uris, folders);
}

void DesktopRevealer::showFolder(const QString &folder)
{
    const QString dir = absolute(folder);
    call(QStringLiteral("ShowFolders"), {uriOf(dir)}, {dir});
}

void DesktopRevealer::call(const QString &method, const QStringList &uris, const QStringList &fallbackFolders)
{
    if (QThread::currentThread() != thread()) {
        // The lambda copies its arguments because the caller's strings may be gone when it runs;
        // the second pass finds the threads equal and goes on.
        QMetaObject::invokeMethod(this, [=, this] { call(method, uris, fallbackFolders); }, Qt::QueuedConnection);
        return;
    }
    if (!m_connection.isConnected()) {
        openFolders(fallbackFolders);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message << uris << QString(); // no startup notification id
    // A timeout also finishes the watcher, as an error, so a silent file manager leads to the
    // fallback too.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, fallbackFolders](QDBusPendingCallWatcher *w) {
        if (w->isError())
            openFolders(fallbackFolders);
        // Deleted later because the watcher is still emitting its signal here.
        w->deleteLater();
    });
}

void DesktopRevealer::openFolders(const QStringList &folders)
{
    for (const QString &folder : folders)
        if (!m_opener(QUrl::fromLocalFile(folder)))
            emit unreachable(folder);
}

} // namespace reveal
