/*
 * Writes dated copies of the selected catalogue photos into the storage folder and reports how
 * many were written and skipped. A run first passes three checks (no walk in progress, a storage
 * folder set, at least one row selected), and each failure ends it with a message before anything
 * is created. Style settings are then read once and the catalogue is copied once, so all photos of
 * a run share them. The photos go one by one to datestamp::AddDateOnPhoto, whose results are added
 * up for the closing message.
 */
#include "app/datestamp/DateStampController.h"

#include "app/AppDelegate.h"
#include "app/walk/PhotoWalkController.h"
#include "app/preferences/PreferencesController.h"

#include "photofiles/DateStamp.h"
#include "platform/reveal/Revealer.h"
#include "ui/PRCustomeWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

DateStampController::DateStampController(AppDelegate &app)
    : m_app(app)
{
}

void DateStampController::AddDateOnPhotoAction()
{
    const QString title = tr("Stamp date");
    if (m_app.isWalkRunning()) {
        m_app.showStatus(tr("Photos are still being written; try again when that has finished."));
        return;
    }
    if (m_app.storagelocation.isEmpty()) {
        m_app.showActionResult(tr("%1: no storage folder is set; choose one in the preferences.").arg(title), {});
        return;
    }
    const QList<int> rows = m_app.selectedLocalRows();
    if (rows.isEmpty()) {
        m_app.showActionResult(tr("%1: no photo selected, nothing written").arg(title), {});
        return;
    }

    // Read now, not at launch: a font or corner changed in the preferences counts at once.
    datestamp::Style style;
    style.layoutTitle = m_app.preferences().layoutTitle();
    style.cornerTitle = m_app.preferences().cornerTitle();
    style.fontName = m_app.currentFontname;
    style.fontSize = m_app.currentFontSize;
    style.color = m_app.currentFontColor;

    QDir().mkpath(m_app.storagelocation);
    const QList<IKImageItemPtr> catalogue = m_app.localPhotoItemArray.snapshot();

    // One photo at a time on this thread, each photo's pixels gone before the next; a long run
    // shows its progress and can be stopped between photos.
    std::unique_ptr<QProgressDialog> progress;
    // A run above the threshold gets a dialog with Cancel; a shorter one only a wait cursor. The
    // null progress pointer later tells which of the two has to be undone.
    if (rows.size() > AppDelegate::kBackgroundWalkThreshold) {
        progress = std::make_unique<QProgressDialog>(tr("Stamping %1 photos…").arg(rows.size()), tr("Cancel"), 0,
                                                     int(rows.size()), m_app.mainWindow());
        progress->setObjectName(QStringLiteral("stampProgressDialog"));
        progress->setWindowTitle(title);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setMinimumWidth(420);
        progress->setValue(0);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Stays set during the whole loop, because a modal progress dialog handles events in
    // setValue(). Cancelling breaks out of the loop without returning, so the flag is still
    // cleared below.
    m_app.walk().setRunning(true);
    datestamp::Result total;
    bool stopped = false;
    int done = 0;
    for (int row : rows) {
        // Checked between photos only: a photo already begun is finished and counted.
        if (progress && progress->wasCanceled()) {
            stopped = true;
            break;
        }
        if (progress && row < catalogue.size())
            progress->setLabelText(tr("Stamping photos: %1 of %2\n%3")
                                       .arg(done + 1)
                                       .arg(rows.size())
                                       .arg(catalogue.at(row)->fileName));
        // A list of one row per call keeps the work divisible for progress and cancelling, at the
        // price of adding up the results here.
        const datestamp::Result one = datestamp::AddDateOnPhoto(catalogue, {row}, m_app.storagelocation, style, nullptr);
        total.written += one.written;
        total.skipped += one.skipped;
        total.creationDatesUnsupported |= one.creationDatesUnsupported;
        ++done;
        if (progress)
            progress->setValue(done);
    }
    m_app.walk().setRunning(false);
    if (progress)
        progress->hide();
    else
        QApplication::restoreOverrideCursor();

    m_app.revealer().revealFolder(m_app.storagelocation);
    // Three written and one skipped gives "Stamp date: 3 files written, 1 skipped"; after a cancel
    // the text starts with "Stamp date stopped: ".
    QString text = (stopped ? tr("%1 stopped: ").arg(title) : title + QStringLiteral(": "))
                   + (total.written.size() == 1 ? tr("1 file written") : tr("%1 files written").arg(total.written.size()));
    if (!total.skipped.isEmpty())
        text += tr(", %1 skipped").arg(total.skipped.size());
    m_app.showActionResult(text, total.skipped);
}
