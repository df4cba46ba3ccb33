// The metadata editor panel: opening and closing it, its shortcuts, and applying the editor to the
// selected photos.
#include "app/photo/PhotoPageController.h"

#include "app/AppDelegate.h"

#include "photo/EditorSave.h"
#include "ui/PRButton.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"

#include <QLabel>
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
    auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), editView);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { HideEditViewAction(); });
}

void PhotoPageController::StartEditViewAction()
{
    m_app.changeFlags.basicInfoChange = m_app.changeFlags.cameraInfoChange = m_app.changeFlags.gpsInfoChange = false;
    // A new editing round: the first edit of every field counts again.
    for (QLineEdit *field : editView->findChildren<QLineEdit *>())
        field->setProperty(kEditingBegun, false);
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
}
