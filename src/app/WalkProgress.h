#pragma once

#include <QString>

class QProgressDialog;
class QWidget;

// The window-modal progress dialog of a long walk (photos or media files): shown at once, kept
// open at the end until the caller closes it, Cancel reported through its canceled signal.
QProgressDialog *showWalkProgressDialog(QWidget *parent, const QString &objectName, const QString &title,
                                        const QString &label, int total);
