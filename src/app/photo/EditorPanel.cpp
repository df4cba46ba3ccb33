// The metadata editor panel: opening and closing it, its shortcuts, and applying the editor to the
// selected photos.
#include "app/photo/PhotoPageController.h"

#include "app/AppDelegate.h"
#include "app/UnsavedEditsQuestion.h"

#include "photo/EditorSave.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QSplitter>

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
    // Ctrl+Return, and Ctrl+S as in any editor (the Media menu's Ctrl+S is the media page's).
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(QKeySequence::Save)}) {
        auto *apply = new QShortcut(keys, editView);
        apply->setObjectName(QStringLiteral("editApplyShortcut"));
        apply->setContext(Qt::WidgetWithChildrenShortcut);
        connect(apply, &QShortcut::activated, this, [this] { ClickApplyChangeAction(); });
    }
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
    // Open counts while the other page is in front; the flags are shared with the audio panel, so
    // a field must also differ from what it showed.
    if (!editView || editView->isHidden() || !(f.basicInfoChange || f.cameraInfoChange || f.gpsInfoChange))
        return false;
    return editorFieldsChanged();
}

bool PhotoPageController::settleUnsavedEdits()
{
    if (!hasUnsavedEdits() || m_settling)
        return true;
    m_settling = true;
    const unsaved::Answer answer =
        unsaved::ask(m_app.mainWindow(), {tr("The editor has changes that were not applied."),
                                          tr("Apply them to the photos they were typed for, discard them, or stay to keep editing?"),
                                          tr("Apply")});
    bool goOn = true;
    if (answer == unsaved::Answer::Apply) {
        // The edits belong to the photos shown when they were typed.
        const QList<int> now = selectedLocalRows();
        selectRowsQuietly(m_shownRows);
        ClickApplyChangeAction();
        selectRowsQuietly(now);
        beginEditingRound();
    } else if (answer == unsaved::Answer::Discard) {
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
    // The rows are catalogue indexes; the browser lists the photos only.
    auto indexOf = [this](int row) { return localBrowserModel->index(localBrowserModel->rowOfCatalogueIndex(row), 0); };
    for (int row : rows) {
        const QModelIndex index = indexOf(row);
        if (index.isValid())
            wanted.select(index, index);
    }
    selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty())
        selection->setCurrentIndex(indexOf(rows.constFirst()), QItemSelectionModel::NoUpdate);
    localImageBrowserView->viewport()->update();
}

void PhotoPageController::StartEditViewAction()
{
    // Opened again while open (Ctrl+E) over typed changes: the same photos are shown, so what was
    // typed stays and still counts as unsaved. Only a panel without such changes starts afresh.
    if (!hasUnsavedEdits())
        beginEditingRound();
    updateEditHeader();
    // Already open and in place: the keyboard goes to the panel; it does not slide in again.
    if (editView->isVisible() && editView->x() == 500) {
        if (!editView->isAncestorOf(QApplication::focusWidget()))
            titlelab->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *page = editView->parentWidget();
    // The panel slides in from the right edge of the photo area to x = 500 and reaches the
    // page's right edge, however wide the window is.
    const int startX = localPhotoViewImageView->mapTo(page, QPoint(localPhotoViewImageView->width(), 0)).x();
    const int width = qMax(320, page->width() - 500);
    editView->setGeometry(startX, 0, width, page->height());
    if (!editView->isVisible())
        m_sizesBeforeEditor = m_pageSplitter->sizes();
    editView->show();
    editView->raise();
    // The panel covers the photo's facts: Tab stays out of them while it is open, and typing
    // goes into the panel's first field.
    m_pageSplitter->widget(1)->setEnabled(false);
    if (!editView->isAncestorOf(QApplication::focusWidget()))
        titlelab->setFocus(Qt::OtherFocusReason);
    keepBrowserBesideEditor();
    auto *slide = new QPropertyAnimation(editView, "pos", editView);
    slide->setObjectName(QStringLiteral("editViewSlide"));
    slide->setDuration(200);
    slide->setStartValue(QPoint(startX, 0));
    slide->setEndValue(QPoint(500, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void PhotoPageController::HideEditViewAction()
{
    // Closing the panel over typed changes asks, as showing another photo does; changes that
    // are discarded give way to what the photo holds.
    if (hasUnsavedEdits()) {
        const QList<int> shown = m_shownRows;
        if (!settleUnsavedEdits())
            return;
        if (m_shownRows == shown && !m_app.isWalkRunning())
            restoreShownFields();
    }
    const bool wasShown = editView->isVisible();
    // Focus in the panel would go with it: it returns to the photos it was editing.
    QWidget *focus = QApplication::focusWidget();
    const bool focusInPanel = focus && editView->isAncestorOf(focus);
    editView->hide();
    m_pageSplitter->widget(1)->setEnabled(true);
    if (focusInPanel || (wasShown && !QApplication::focusWidget()))
        localImageBrowserView->setFocus(Qt::OtherFocusReason);
    if (wasShown && !m_sizesBeforeEditor.isEmpty())
        m_pageSplitter->setSizes(m_sizesBeforeEditor);
}

void PhotoPageController::keepBrowserBesideEditor()
{
    // The browser ends where the panel begins, so its cells reflow into the part still in view
    // instead of running on under the panel.
    // The page's width: on a resize the splitter that fills it is laid out after this runs.
    const int total = editView->parentWidget()->width() - m_pageSplitter->handleWidth();
    const int browser = qMin(500, total - m_pageSplitter->widget(1)->minimumWidth());
    if (browser > 0)
        m_pageSplitter->setSizes({browser, total - browser});
}

void PhotoPageController::updateEditHeader()
{
    const qsizetype selected = selectedLocalRows().size();
    const QString name = m_app.currentFileName.toHtmlEscaped();
    QString text = QStringLiteral("<span style='font-size:14px; font-weight:600;'>%1</span>")
                       .arg(name.isEmpty() ? tr("No photo shown") : name);
    if (selected > 1)
        text += QStringLiteral("<br><span style='color:%1;'>%2</span>")
                    .arg(editHeaderlab->palette().color(QPalette::PlaceholderText).name(), tr("Apply writes the changed fields into all %1 selected photos.").arg(selected));
    else if (selected == 0)
        text += QStringLiteral("<br><span style='color:%1;'>%2</span>").arg(editHeaderlab->palette().color(QPalette::PlaceholderText).name(), tr("Select the photos to change."));
    editHeaderlab->setText(text);
}

void PhotoPageController::ClickApplyChangeAction()
{
    // The change flags are shared with the audio panel, which lowers them when it shows a song:
    // a field that differs from what it showed is a change whatever the flags say.
    raiseFlagsOfChangedFields();
    m_app.runPhotoWalk(tr("Apply changes"), editorsave::choices(), editorsave::operation(photoEditorFields(), m_app.changeFlags));
    // What was typed is applied: the next edits are a new round.
    beginEditingRound();
}
