/*
 * Builds a progress dialog counting from 0 to total and returns it already visible.
 */
#include "app/WalkProgress.h"

#include <QProgressDialog>

QProgressDialog *showWalkProgressDialog(QWidget *parent, const QString &objectName, const QString &title,
                                        const QString &label, int total)
{
    auto *dialog = new QProgressDialog(label, QObject::tr("Cancel"), 0, total, parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // With either left on, reaching total would reset the dialog, and auto close would hide it
    // too.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumWidth(420);
    dialog->setValue(0);
    dialog->show();
    return dialog;
}
