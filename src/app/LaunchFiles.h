#pragma once

#include <QString>
#include <QStringList>

class AppDelegate;

// The files named on the command line ("lumetag FILE..."), as a file manager's "Open with" passes
// them: photos go to the photo catalogue as the photo chooser adds them, audio and video (and
// folders, which the media import scans) to the media list as the import chooser hands them over.
struct LaunchFiles
{
    QStringList photos;
    QStringList media;
    QStringList refused; // "PATH: reason" for each argument that is neither
};

// Sorts the arguments (paths, relative ones taken from the working folder, or file: URLs).
LaunchFiles sortLaunchFiles(const QStringList &arguments);

// Imports what sortLaunchFiles finds through the controller's chooser paths, shows the Audio &
// Video page when no photo was given, and answers the refused entries.
QStringList openLaunchFiles(AppDelegate &app, const QStringList &arguments);
