/*
 * Asks a question in a message box with two custom buttons, blocks in exec() until it closes, and
 * compares the clicked button by pointer, because exec()'s return value doesn't identify custom
 * buttons reliably.
 */
#include "app/ConfirmQuestion.h"

#include <QPushButton>

bool confirmAction(QWidget *parent, const QString &objectName, const QString &text, const QString &actionButton,
                   QMessageBox::ButtonRole actionRole)
{
    QMessageBox alert(QMessageBox::Question, QStringLiteral("Lumetag"), text, QMessageBox::NoButton, parent);
    alert.setObjectName(objectName);
    QPushButton *action = alert.addButton(actionButton, actionRole);
    QPushButton *cancel = alert.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(action);
    alert.setEscapeButton(cancel);
    alert.exec();
    return alert.clickedButton() == action;
}
