#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The file and folder choosers, behind an interface so that tests answer them without a dialog.
// A chooser opens window-modal on its parent (like a sheet) and reports its answer later: 1 for OK
// with the chosen paths, 0 for Cancel.
class FileChooser
{
public:
    // FilesAndFolders: files are chosen as usual; a folder by its own button (the folders selected,
    // or the one shown when none is).
    enum class Mode { Files, FilesAndFolders, Folder };
    struct Request
    {
        Mode mode = Mode::Files;
        QString message;
        // Name filters as the file dialog takes them ("Audio and video (*.mp3 *.flac)"); the
        // first is shown first. Empty: every file.
        QStringList nameFilters = {};
    };
    using Done = std::function<void(int returnCode, const QStringList &paths)>;

    virtual ~FileChooser() = default;
    virtual void choose(QWidget *parent, const Request &request, Done done) = 0;
};

class QtFileChooser : public FileChooser
{
public:
    void choose(QWidget *parent, const Request &request, Done done) override;
};
