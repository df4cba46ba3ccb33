/*
 * Asks the question in a blocking box and turns the button that closed it into an Answer. Only a
 * click on Apply or Discard yields those answers; whatever else ends the box comes back as Stay,
 * so the edits are kept.
 */
#include "app/UnsavedEditsQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace unsaved {

Answer ask(QWidget *parent, const Question &q)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Lumetag"), q.text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("unsavedEditsAlert"));
    box.setInformativeText(q.informative);
    QPushButton *apply = box.addButton(q.applyButton, QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QObject::tr("Discard"), QMessageBox::DestructiveRole);
    QPushButton *stay = box.addButton(QObject::tr("Stay"), QMessageBox::RejectRole);
    box.setDefaultButton(apply);
    box.setEscapeButton(stay);
    // The keyboard goes back where it was when the question closes, window manager or not.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    box.exec();
    // The widget may be deleted while exec() runs its event loop; the QPointer is then null and no
    // focus is restored.
    if (focus) {
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
    const QAbstractButton *answer = box.clickedButton();
    if (answer == apply)
        return Answer::Apply;
    if (answer == discard)
        return Answer::Discard;
    return Answer::Stay;
}

} // namespace unsaved
