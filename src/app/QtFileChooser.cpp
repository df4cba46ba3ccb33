/*
 * Shows a window-modal Qt file dialog set up from a request and reports the answer through a
 * callback. Confirming gives code 1 with the chosen paths; cancelling gives code 0 with an empty
 * list. Choosing files and folders together uses an extra button, which answers by itself and then
 * closes the dialog. A flag shared by the two handlers keeps the callback from being called twice.
 */
#include "app/FileChooser.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QPushButton>

#include <memory>

namespace {

// The folders selected in the dialog's own list, or the folder it shows when none is.
QStringList chosenFolders(QFileDialog *dialog)
{
    QStringList folders;
    // This is the object name Qt gives the list inside its own dialog. If it is not found, the
    // folder being shown is used.
    if (auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"))) {
        if (auto *model = qobject_cast<QFileSystemModel *>(view->model())) {
            // Files selected alongside folders are passed over.
            for (const QModelIndex &index : view->selectionModel()->selectedRows())
                if (model->isDir(index))
                    folders.append(model->filePath(index));
        }
    }
    if (folders.isEmpty())
        folders.append(dialog->directory().absolutePath());
    return folders;
}

} // namespace

// Returns as soon as the dialog is open; done is copied into the handlers and called later.
void QtFileChooser::choose(QWidget *parent, const Request &request, Done done)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(QStringLiteral("fileChooserDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(request.message.isEmpty() ? QObject::tr("Choose") : request.message);
    // Set when the answer was already given (by the folder button), so finishing says nothing more.
    auto answered = std::make_shared<bool>(false);
    switch (request.mode) {
    case Mode::Files:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case Mode::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    case Mode::FilesAndFolders: {
        // No standard dialog picks files and folders together: our own dialog picks files, and a
        // button of its own takes folders.
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // The button box exists as a child only in Qt's own dialog, so the native one has to be
        // turned off before this search.
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))) {
            QPushButton *folder = buttons->addButton(QObject::tr("Choose Folder"), QDialogButtonBox::ActionRole);
            folder->setObjectName(QStringLiteral("chooseFolderBtn"));
            folder->setToolTip(QObject::tr("Add every file in the selected folders (or the folder shown)"));
            // The order matters: the flag is set before reject(), which triggers the finished
            // handler at once, and the folders are read while the dialog is still open.
            QObject::connect(folder, &QPushButton::clicked, dialog, [dialog, done, answered] {
                *answered = true;
                const QStringList folders = chosenFolders(dialog);
                dialog->reject();
                if (done)
                    done(1, folders);
            });
        }
        break;
    }
    }
    if (!request.nameFilters.isEmpty()) {
        QStringList filters = request.nameFilters;
        // Added last, so the caller's first filter is the one initially active.
        filters.append(QObject::tr("All files (*)"));
        dialog->setNameFilters(filters);
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done, answered](int result) {
        if (*answered)
            return;
        const bool ok = result == QDialog::Accepted;
        if (done)
            done(ok ? 1 : 0, ok ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}
