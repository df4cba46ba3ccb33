#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// A yes-or-cancel question about one action (exit, delete on the device): modal on parent, the
// action's button the default, Escape cancels. True when the action's button was pressed.
bool confirmAction(QWidget *parent, const QString &objectName, const QString &text, const QString &actionButton,
                   QMessageBox::ButtonRole actionRole);
