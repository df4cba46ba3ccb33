/*
 * Splits the command-line arguments into photos, media and refusals by checking the disk and then
 * the extension, and passes the first two groups to the handlers that also finish the choosers.
 * Sorting touches no window or controller, so it can run alone. Refusals do not stop the rest:
 * they are collected as text and handed back to the caller.
 */
#include "app/LaunchFiles.h"

#include "app/AppDelegate.h"
#include "catalogue/ExtensionTables.h"
#include "ui/PRCustomeWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QUrl>

LaunchFiles sortLaunchFiles(const QStringList &arguments)
{
    LaunchFiles sorted;
    for (const QString &argument : arguments) {
        QString path = argument;
        if (argument.startsWith(QLatin1String("file:"))) {
            const QUrl url(argument);
            const bool here = url.host().isEmpty() || url.host() == QLatin1String("localhost");
            if (!url.isLocalFile() || !here) {
                sorted.refused.append(argument + QStringLiteral(": not a local file"));
                continue;
            }
            path = url.toLocalFile();
        }
        const QFileInfo info(path);
        path = QDir::cleanPath(info.absoluteFilePath());
        // Folders are tested before extensions, so a folder named trip.jpg goes to the media
        // import and not to the photos.
        if (info.isDir()) {
            sorted.media.append(path);
        } else if (!info.exists()) {
            sorted.refused.append(argument + QStringLiteral(": no such file"));
        } else if (ExtensionTables::dragImageTypeOf(path) >= 0 || ExtensionTables::isRaw(path)) {
            sorted.photos.append(path);
        } else if (ExtensionTables::audioTypeOf(path) >= 0 || ExtensionTables::videoTypeOf(path) >= 0) {
            sorted.media.append(path);
        } else {
            sorted.refused.append(argument + QStringLiteral(": not a photo, audio or video file"));
        }
    }
    return sorted;
}

QStringList openLaunchFiles(AppDelegate &app, const QStringList &arguments)
{
    const LaunchFiles sorted = sortLaunchFiles(arguments);
    // The 1 is the chooser's code for OK. An empty group is skipped, so its handler never sees an
    // empty choice.
    if (!sorted.photos.isEmpty())
        app.openPanelDidEnd(1, sorted.photos);
    if (!sorted.media.isEmpty())
        app.openPanelDidEnd1(1, sorted.media);
    // Opened with audio or video alone: their page is what the user came for.
    if (sorted.photos.isEmpty() && !sorted.media.isEmpty()) {
        auto *pages = app.mainWindow()->findChild<QTabWidget *>(QStringLiteral("mainTabView"));
        auto *mediaPage = app.mainWindow()->findChild<QWidget *>(QStringLiteral("mediaPageView"));
        if (pages && mediaPage)
            pages->setCurrentWidget(mediaPage);
    }
    return sorted.refused;
}
