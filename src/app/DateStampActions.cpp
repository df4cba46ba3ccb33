// Drawing each selected photo's date onto a "_date" copy, with the corner, layout, font and colour
// the preferences window shows at that moment.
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

// Stamps the selected photos one by one and reports the outcome. Three checks come first and
// return before any state changes: a running walk, a missing storage folder and an empty
// selection. The loop then passes single rows to datestamp::AddDateOnPhoto and adds up the
// results, while either a progress dialog or a wait cursor shows the work. Afterwards the running
// mark and the cursor are undone, the folder is revealed and a summary is shown.
void AppDelegate::AddDateOnPhotoAction(QObject *)
{
    const QString title = tr("Stamp date");
    if (isWalkRunning()) {
        showStatus(tr("Photos are still being written; try again when that has finished."));
        return;
    }
    if (storagelocation.isEmpty()) {
        showActionResult(tr("%1: no storage folder is set; choose one in the preferences.").arg(title), {});
        return;
    }
    const QList<int> rows = selectedLocalRows();
    if (rows.isEmpty()) {
        showActionResult(tr("%1: no photo selected, nothing written").arg(title), {});
        return;
    }

    // Read now, not at launch: a font or corner changed in the preferences counts at once.
    datestamp::Style style;
    style.layoutTitle = m_preferences->layoutTitle();
    style.cornerTitle = m_preferences->cornerTitle();
    style.fontName = currentFontname;
    style.fontSize = currentFontSize;
    style.color = currentFontColor;

    QDir().mkpath(storagelocation);
    // The rows index into this local copy, so they keep their meaning even if the live list
    // changes during the run.
    const QList<IKImageItemPtr> catalogue = localPhotoItemArray.snapshot();

    // One photo at a time on this thread, each photo's pixels gone before the next; a long run
    // shows its progress and can be stopped between photos.
    std::unique_ptr<QProgressDialog> progress;
    if (rows.size() > kBackgroundWalkThreshold) {
        progress = std::make_unique<QProgressDialog>(tr("Stamping %1 photos…").arg(rows.size()), tr("Cancel"), 0,
                                                     int(rows.size()), m_mainWindow);
        progress->setObjectName(QStringLiteral("stampProgressDialog"));
        progress->setWindowTitle(title);
        progress->setWindowModality(Qt::WindowModal);
        // Shows the dialog at once instead of after Qt's default delay.
        progress->setMinimumDuration(0);
        progress->setMinimumWidth(420);
        progress->setValue(0);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Must be paired with the reset after the loop, so the loop leaves by break, not by return.
    m_walk->setRunning(true);
    datestamp::Result total;
    bool stopped = false;
    int done = 0;
    for (int row : rows) {
        // Tested before each photo, so a cancel during the last one still counts as a finished
        // run.
        if (progress && progress->wasCanceled()) {
            stopped = true;
            break;
        }
        if (progress && row < catalogue.size())
            progress->setLabelText(tr("Stamping photos: %1 of %2\n%3")
                                       .arg(done + 1)
                                       .arg(rows.size())
                                       .arg(catalogue.at(row)->fileName));
        const datestamp::Result one = datestamp::AddDateOnPhoto(catalogue, {row}, storagelocation, style, nullptr);
        total.written += one.written;
        total.skipped += one.skipped;
        total.creationDatesUnsupported |= one.creationDatesUnsupported;
        ++done;
        if (progress)
            progress->setValue(done);
    }
    m_walk->setRunning(false);
    if (progress)
        progress->hide();
    else
        QApplication::restoreOverrideCursor();

    revealer().revealFolder(storagelocation);
    // With 4 written and 2 skipped after a cancel, the English text is "Stamp date stopped: 4
    // files written, 2 skipped".
    QString text = (stopped ? tr("%1 stopped: ").arg(title) : title + QStringLiteral(": "))
                   + (total.written.size() == 1 ? tr("1 file written") : tr("%1 files written").arg(total.written.size()));
    if (!total.skipped.isEmpty())
        text += tr(", %1 skipped").arg(total.skipped.size());
    showActionResult(text, total.skipped);
}
