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
    enum class Mode { Files, FilesAndFolders, Folder };
    struct Request
    {
        Mode mode = Mode::Files;
        QString message;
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
