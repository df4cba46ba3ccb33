// The metadata editor panel: opening and closing it, its shortcuts, and applying the editor to the
// selected photos.
#include "app/photo/PhotoPageController.h"

#include "app/AppDelegate.h"

#include "photo/EditorSave.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QShortcut>

namespace {
// The editing hook's marker (AppDelegate's editing hook): a field whose first edit was counted.
const char *const kEditingBegun = "lumetagEditingBegun";
} // namespace

void PhotoPageController::wire()
{
    wireBrowser();
    for (QLineEdit *field : {titlelab, artistlab, imageDescrilab, copyrightlab, commentslab, keywordslab, cameraMakelab,
                             cameraModelab, cameraDatelab, gpsDatelab, gpsTimelab, gpsAitlab, gpsLatilab, gpsLongtlab})
        m_app.watchEditingOf(field);
    // The panel keeps reaching the page's right edge when the window is resized.
    editView->parentWidget()->installEventFilter(this);
    auto *apply = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), editView);
    apply->setObjectName(QStringLiteral("editApplyShortcut"));
    apply->setContext(Qt::WidgetWithChildrenShortcut);
    connect(apply, &QShortcut::activated, this, [this] { ClickApplyChangeAction(); });
    // After a write the shown facts are those of the output the next operation reads.
    connect(&m_app, &AppDelegate::walkFinished, this, [this] { imageBrowserSelectionDidChange(); });
    auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), editView);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { HideEditViewAction(); });
}

void PhotoPageController::beginEditingRound()
{
    m_app.changeFlags.basicInfoChange = m_app.changeFlags.cameraInfoChange = m_app.changeFlags.gpsInfoChange = false;
    // A new editing round: the first edit of every field counts again.
    for (QLineEdit *field : editView->findChildren<QLineEdit *>())
        field->setProperty(kEditingBegun, false);
}

bool PhotoPageController::hasUnsavedEdits() const
{
    const editorsave::Flags &f = m_app.changeFlags;
    return editView && editView->isVisible() && (f.basicInfoChange || f.cameraInfoChange || f.gpsInfoChange);
}

bool PhotoPageController::settleUnsavedEdits()
{
    if (!hasUnsavedEdits() || m_settling)
        return true;
    m_settling = true;
    QMessageBox question(QMessageBox::Question, QStringLiteral("Lumetag"),
                         tr("The editor has changes that were not applied."), QMessageBox::NoButton, m_app.mainWindow());
    question.setObjectName(QStringLiteral("unsavedEditsAlert"));
    question.setInformativeText(tr("Apply them to the photos they were typed for, discard them, or stay to keep editing?"));
    QPushButton *apply = question.addButton(tr("Apply"), QMessageBox::AcceptRole);
    QPushButton *discard = question.addButton(tr("Discard"), QMessageBox::DestructiveRole);
    QPushButton *stay = question.addButton(tr("Stay"), QMessageBox::RejectRole);
    question.setDefaultButton(apply);
    question.setEscapeButton(stay);
    question.exec();
    const QAbstractButton *answer = question.clickedButton();
    bool goOn = true;
    if (answer == apply) {
        // The edits belong to the photos shown when they were typed.
        const QList<int> now = selectedLocalRows();
        selectRowsQuietly(m_shownRows);
        ClickApplyChangeAction();
        selectRowsQuietly(now);
        beginEditingRound();
    } else if (answer == discard) {
        beginEditingRound();
    } else {
        goOn = false;
    }
    m_settling = false;
    return goOn;
}

void PhotoPageController::selectRowsQuietly(const QList<int> &rows)
{
    QItemSelectionModel *selection = localImageBrowserView->selectionModel();
    const QSignalBlocker blocker(selection);
    QItemSelection wanted;
    for (int row : rows) {
        const QModelIndex index = localImageBrowserView->model()->index(row, 0);
        if (index.isValid())
            wanted.select(index, index);
    }
    selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty())
        selection->setCurrentIndex(localImageBrowserView->model()->index(rows.constFirst(), 0), QItemSelectionModel::NoUpdate);
    localImageBrowserView->viewport()->update();
}

void PhotoPageController::StartEditViewAction()
{
    beginEditingRound();
    updateEditHeader();
    QWidget *page = editView->parentWidget();
    // The panel slides in from the right edge of the photo area to x = 500 and reaches the
    // page's right edge, however wide the window is.
    const int startX = localPhotoViewImageView->mapTo(page, QPoint(localPhotoViewImageView->width(), 0)).x();
    const int width = qMax(320, page->width() - 500);
    editView->setGeometry(startX, 0, width, page->height());
    editView->show();
    editView->raise();
    auto *slide = new QPropertyAnimation(editView, "pos", editView);
    slide->setObjectName(QStringLiteral("editViewSlide"));
    slide->setDuration(200);
    slide->setStartValue(QPoint(startX, 0));
    slide->setEndValue(QPoint(500, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void PhotoPageController::HideEditViewAction() { editView->hide(); }

void PhotoPageController::updateEditHeader()
{
    const qsizetype selected = selectedLocalRows().size();
    const QString name = m_app.currentFileName.toHtmlEscaped();
    QString text = QStringLiteral("<span style='font-size:14px; font-weight:600;'>%1</span>")
                       .arg(name.isEmpty() ? tr("No photo shown") : name);
    if (selected > 1)
        text += QStringLiteral("<br><span style='color:#95a5a6;'>%1</span>")
                    .arg(tr("Apply writes the changed fields into all %1 selected photos.").arg(selected));
    else if (selected == 0)
        text += QStringLiteral("<br><span style='color:#95a5a6;'>%1</span>").arg(tr("Select the photos to change."));
    editHeaderlab->setText(text);
}

void PhotoPageController::ClickApplyChangeAction()
{
    m_app.runPhotoWalk(tr("Apply changes"), editorsave::choices(), editorsave::operation(photoEditorFields(), m_app.changeFlags));
    // What was typed is applied: the next edits are a new round.
    beginEditingRound();
}
