#include "app/FileChooser.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QListView>
#include <QTreeView>

void QtFileChooser::choose(QWidget *parent, const Request &request, Done done)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(request.message.isEmpty() ? QObject::tr("Choose") : request.message);
    switch (request.mode) {
    case Mode::Files:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case Mode::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    case Mode::FilesAndFolders:
        // No standard dialog picks files and folders together; our own dialog does, with its
        // views set to several selections in directory mode and files shown.
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, false);
        for (auto *view : dialog->findChildren<QListView *>(QStringLiteral("listView")))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (auto *view : dialog->findChildren<QTreeView *>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const bool ok = result == QDialog::Accepted;
        if (done)
            done(ok ? 1 : 0, ok ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}
