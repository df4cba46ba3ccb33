#pragma once

#include <QStringList>

// Where the shell hands chosen or dropped media paths to the media importer, which walks folders
// and reads each file on its own background thread. The importer module installs its starter on
// the controller (AppDelegate::setMediaImportStarter); until one is installed the paths are only
// reported in the status bar.
class MediaImportStarter
{
public:
    virtual ~MediaImportStarter() = default;
    // Starts one import of these paths (files or folders, in order) and returns at once.
    virtual void importMediaItemsThreader(const QStringList &paths) = 0;
};
