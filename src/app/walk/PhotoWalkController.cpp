/*
 * Runs a rewrite over photos and reports the outcome in the status bar. runPhotoWalk fills a
 * request, lets chainOutputs point each photo at its latest output, then runs it on the calling
 * thread or on a worker behind a progress dialog. Both ways end in the same order: reveals
 * flushed, outputs noted, the caller's after function, then finishPhotoWalk and showResult.
 * m_walkRunning keeps a second walk from starting, and m_latestOutputs carries each photo's newest
 * output from one walk to the next.
 */
#include "app/walk/PhotoWalkController.h"

#include "app/AppDelegate.h"
#include "app/WalkProgress.h"
#include "app/WidgetNames.h"

#include "platform/reveal/DesktopRevealer.h"
#include "platform/reveal/RevealBatch.h"
#include "ui/ApplicationLook.h"
#include "ui/PRCustomeWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QUrl>
#include <QtConcurrent>

#include <atomic>

namespace {

// What a walk shares between the main thread and the worker. The reveals of a walk are
// collected and sent as one when it ends, so hundreds of photos open one file-manager window,
// not hundreds; the batch is declared after its target so that it is flushed while the target
// still lives.
struct WalkState
{
    // The revealer must not be null, since the batch is built on a reference to it.
    explicit WalkState(std::shared_ptr<reveal::Revealer> revealer)
        : target(std::move(revealer))
        , batch(*target)
    {
    }
    std::shared_ptr<reveal::Revealer> target;
    reveal::RevealBatch batch;
    // Set on the main thread and read on the walk's threads, hence atomic.
    std::atomic<bool> cancel{false};
};

// A free function has no tr() of its own, so the context is named by hand; translations are found
// only under that name. Zero takes the plural form.
QString filesWritten(int count)
{
    return count == 1 ? QCoreApplication::translate("AppDelegate", "1 file written")
                      : QCoreApplication::translate("AppDelegate", "%1 files written").arg(count);
}

} // namespace

PhotoWalkController::PhotoWalkController(AppDelegate &app, QStatusBar *statusBar)
    : m_app(app)
    , m_statusBar(statusBar)
{
    build(statusBar);
}

// The worker has to end before the members go. The watcher is deleted with this object before its
// finished handler can run, so a walk ended this way reports nothing.
PhotoWalkController::~PhotoWalkController() { waitForWalk(); }

// Does nothing when no walk is in the background. The finished handler still has to run from the
// event loop afterwards, so isRunning() can answer true for a while after this returns.
void PhotoWalkController::waitForWalk()
{
    if (m_waitForWalk)
        m_waitForWalk();
}

void PhotoWalkController::build(QStatusBar *statusBar)
{
    LT_NEW(walkStatuslab, QLabel, statusBar);
    // Whatever is put in this label is read as HTML, so showResult escapes its text first.
    walkStatuslab->setTextFormat(Qt::RichText);
    walkStatuslab->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // linkActivated is emitted only while the label does not open links itself; the handler below
    // depends on it.
    walkStatuslab->setOpenExternalLinks(false);
    connect(walkStatuslab, &QLabel::linkActivated, this, [this](const QString &link) {
        m_app.revealer().revealFolder(QUrl(link).toLocalFile());
    });
    statusBar->addWidget(walkStatuslab, 1);
    LT_NEW(walkDetailsBtn, QToolButton, statusBar);
    walkDetailsBtn->setText(tr("Details…"));
    walkDetailsBtn->setToolTip(tr("The files that were skipped or copied unchanged, and why"));
    walkDetailsBtn->setCursor(Qt::PointingHandCursor);
    walkDetailsBtn->setStyleSheet(look::sheet(QLatin1String(
        "QToolButton { color: @accent; border: none; padding: 0 6px; text-decoration: underline; background: transparent; }")));
    walkDetailsBtn->hide();
    statusBar->addWidget(walkDetailsBtn);
    connect(walkDetailsBtn, &QToolButton::clicked, this, [this] { showWalkDetails(); });

    LT_NEW(walkDetailsWindow, QDialog, m_app.mainWindow());
    walkDetailsWindow->setWindowTitle(tr("Files Not Rewritten"));
    walkDetailsWindow->resize(640, 320);
    walkDetailsWindow->setStyleSheet(look::dialogSheet());
    auto *layout = new QVBoxLayout(walkDetailsWindow);
    LT_NEW(walkDetailsList, QTreeWidget, walkDetailsWindow);
    walkDetailsList->setHeaderLabels({tr("File"), tr("Reason")});
    walkDetailsList->setRootIsDecorated(false);
    walkDetailsList->setAlternatingRowColors(true);
    walkDetailsList->header()->setStretchLastSection(true);
    walkDetailsList->header()->resizeSection(0, 300);
    layout->addWidget(walkDetailsList);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, walkDetailsWindow);
    // The Close button has the reject role, so its click arrives as rejected. Hiding keeps the
    // window and its list for the next time.
    connect(buttons, &QDialogButtonBox::rejected, walkDetailsWindow, &QDialog::hide);
    layout->addWidget(buttons);
}

void PhotoWalkController::showWalkDetails()
{
    // Rebuilt from m_walkDetails on every call, so calling this while the window is open refreshes
    // it. The tree owns its rows and deletes them here.
    walkDetailsList->clear();
    for (const auto &[path, reason] : m_walkDetails) {
        auto *row = new QTreeWidgetItem(walkDetailsList, {QFileInfo(path).fileName(), reason});
        row->setToolTip(0, path);
    }
    walkDetailsWindow->show();
    walkDetailsWindow->raise();
    walkDetailsWindow->activateWindow();
}

// To be called on the main thread, as it works with widgets and tests m_walkRunning without a
// lock. A walk refused by the first two checks neither calls after nor emits walkFinished.
void PhotoWalkController::runPhotoWalk(const QString &title, const rewrite::Choices &choices, const rewrite::Operation &operation,
                               std::function<void()> after, const std::optional<QList<int>> &rows)
{
    if (m_walkRunning) {
        m_app.showStatus(tr("Photos are still being written; try again when that has finished."));
        return;
    }
    if (m_app.storagelocation.isEmpty()) {
        // Outputs are never written next to nothing (that would be the root folder).
        m_app.showStatus(tr("No storage folder is set: choose one in the preferences."));
        return;
    }
    rewrite::Request request;
    // The list is the walk's own, so imports that append meanwhile do not disturb its row numbers;
    // the records in it are still shared with the catalogue.
    request.catalogue = m_app.localPhotoItemArray.snapshot();
    // Tests whether rows was given, not whether it holds anything: an empty list means no photos,
    // not the selection.
    request.selection = rows ? *rows : m_app.selectedLocalRows();
    request.storageFolder = m_app.storagelocation;
    request.choices = choices;
    request.operation = operation;
    request.threads = m_app.walkThreads;
    auto state = std::make_shared<WalkState>(m_app.sharedRevealer());
    // A bare pointer into state, which must therefore outlive the walk. In the background the
    // progress function and the finished handler each hold a share of it.
    request.revealer = &state->batch;
    QDir().mkpath(m_app.storagelocation);
    // Taken before the walk because chainOutputs changes paths in the request; planned keeps the
    // paths the catalogue knows.
    const QList<std::pair<QString, QString>> planned = chainOutputs(request);

    const int count = int(request.selection.size());
    // A count equal to the threshold still runs here and blocks the window. No progress function
    // is set on this path, so the user cannot stop it.
    if (count <= AppDelegate::kBackgroundWalkThreshold) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const rewrite::Result result = rewrite::run(request);
        QApplication::restoreOverrideCursor();
        state->batch.flush();
        noteOutputs(planned, result);
        if (after)
            after();
        finishPhotoWalk(title, result);
        return;
    }

    m_walkRunning = true;
    QProgressDialog *dialog =
        showWalkProgressDialog(m_app.mainWindow(), QStringLiteral("walkProgressDialog"), title, tr("Writing %1 photos…").arg(count), count);
    // Only raises the flag. The walk learns of it at its next progress call, and m_walkRunning
    // stays set until the finished handler runs.
    connect(dialog, &QProgressDialog::canceled, this, [this, state] {
        state->cancel = true;
        m_app.showStatus(tr("Stopping after the photos being written…"));
    });

    // Called on the walk's threads as each photo finishes; the dialog is updated on the main
    // thread. It outlives every call: it goes only when the walk has ended.
    request.progress = [state, dialog](int done, int total, const QString &path) {
        const QString name = QFileInfo(path).fileName();
        // The dialog is the context object, so calls still queued when it is deleted are dropped
        // with it.
        QMetaObject::invokeMethod(
            dialog,
            [dialog, done, total, name] {
                dialog->setValue(done);
                dialog->setLabelText(tr("Writing photos: %1 of %2\n%3").arg(done).arg(total).arg(name));
            },
            Qt::QueuedConnection);
        return !state->cancel.load();
    };

    auto *watcher = new QFutureWatcher<rewrite::Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, dialog, state, title, after, planned] {
        const rewrite::Result result = watcher->result();
        watcher->deleteLater();
        dialog->hide();
        dialog->deleteLater();
        // Cleared before after and walkFinished are reached, so either may start another walk,
        // whose own flag and wait function are then not overwritten.
        m_walkRunning = false;
        m_waitForWalk = nullptr;
        state->batch.flush();
        noteOutputs(planned, result);
        if (after)
            after();
        finishPhotoWalk(title, result);
    });
    // The worker gets its own copy of the request, since this function returns at once. Everything
    // in it, the progress function included, has to be set before this line.
    QFuture<rewrite::Result> future = QtConcurrent::run([request] { return rewrite::run(request); });
    // Set after finished is connected; otherwise a very short walk could end unnoticed.
    watcher->setFuture(future);
    // Raises the flag first, or the wait would last for the whole walk. Storing this after the
    // start is no race: the handler that clears it runs from the event loop, after this function
    // has returned.
    m_waitForWalk = [future, state]() mutable {
        state->cancel = true;
        future.waitForFinished();
    };
}

QString PhotoWalkController::latestPathOf(const IKImageItem &item) const
{
    const QString output = m_latestOutputs.value(item.filePath);
    // A noted output counts only if the present storage folder would give the same path. With
    // /out/a.jpg noted and the folder since changed to /new, the paths differ and the photo itself
    // is read again.
    if (!output.isEmpty() && output == rewrite::outputPathFor(m_app.storagelocation, item) && QFileInfo(output).isFile())
        return output;
    return item.filePath;
}

QList<std::pair<QString, QString>> PhotoWalkController::chainOutputs(rewrite::Request &request) const
{
    QList<std::pair<QString, QString>> planned;
    for (int index : request.selection) {
        if (index < 0 || index >= request.catalogue.size())
            continue;
        const IKImageItemPtr item = request.catalogue.at(index);
        // Keyed by the photo's own path, not the chained one. If /p/a.jpg was written to
        // /out/a.jpg, a second walk reads /out/a.jpg but still notes its output under /p/a.jpg,
        // where latestPathOf looks.
        planned.append({item->filePath, rewrite::outputPathFor(request.storageFolder, *item)});
        const QString latest = latestPathOf(*item);
        if (latest != item->filePath) {
            // The walk reads the output and writes it anew in place (atomically, as for a storage
            // folder that is the photo's own folder).
            auto chained = std::make_shared<IKImageItem>(*item);
            // A copy is changed because the record is shared with the catalogue, where filePath is
            // also the item's identity in the browser.
            chained->filePath = latest;
            request.catalogue[index] = chained;
        }
    }
    return planned;
}

void PhotoWalkController::noteOutputs(const QList<std::pair<QString, QString>> &planned, const rewrite::Result &result)
{
    // canonicalFilePath resolves links and is empty for a missing file. So nothing is noted for a
    // photo that has gone, nor when the output is the photo itself, even through a linked folder.
    // A photo not written this time keeps its earlier entry.
    for (const auto &[photo, output] : planned)
        if (result.written.contains(output) && !QFileInfo(photo).canonicalFilePath().isEmpty()
            && QFileInfo(photo).canonicalFilePath() != QFileInfo(output).canonicalFilePath())
            m_latestOutputs.insert(photo, output);
}

void PhotoWalkController::finishPhotoWalk(const QString &title, const rewrite::Result &result)
{
    QList<std::pair<QString, QString>> details;
    for (const rewrite::Skipped &skipped : result.skipped)
        details.append({skipped.path, skipped.reason});
    for (const QString &output : result.copiedUnchanged)
        details.append({output, tr("copied unchanged: this file type cannot be rewritten")});

    QString text;
    // A cancelled walk is left out, so that one stopped before its first photo reads as stopped
    // and not as an empty selection.
    if (result.processed == 0 && result.written.isEmpty() && !result.cancelled) {
        text = tr("%1: no photo selected, nothing written").arg(title);
    } else {
        // With three written and one skipped, the line reads "title: 3 files written, 1 skipped",
        // or "title stopped: 3 files written, 1 skipped" after a cancel.
        QStringList parts{filesWritten(int(result.written.size()))};
        if (!result.skipped.isEmpty())
            parts << tr("%1 skipped").arg(result.skipped.size());
        if (!result.copiedUnchanged.isEmpty())
            parts << tr("copied unchanged: %1 (this file type cannot be rewritten)").arg(result.copiedUnchanged.size());
        text = (result.cancelled ? tr("%1 stopped: ").arg(title) : title + QStringLiteral(": ")) + parts.join(QStringLiteral(", "));
    }
    showResult(text, details, result.creationDatesUnsupported);
    // Comes last, so a listener finds the new result line and details in place.
    emit m_app.walkFinished();
}

void PhotoWalkController::showResult(const QString &line, const QList<std::pair<QString, QString>> &details,
                                     bool creationDatesUnsupported)
{
    QString text = line;
    // Kept without the volume note and the folder link added below, so a command that builds on
    // lastResultLine does not repeat them.
    m_lastLine = line;
    m_walkDetails = details;
    if (creationDatesUnsupported && !m_creationDatesNoted) {
        // Said once a session: it is true of the volume, not of one command.
        m_creationDatesNoted = true;
        text += tr(" — this volume keeps no creation dates (modification dates were set)");
    }
    m_statusBar->clearMessage(); // a passing message would hide the result
    // Where the files went, as a link that opens the folder.
    QString shown = text.toHtmlEscaped();
    // Address and name go into one arg call, so a "%2" inside the folder's path is not taken for a
    // placeholder. Both are escaped because the label reads HTML.
    const QString folder = m_app.storagelocation;
    if (!folder.isEmpty())
        shown += QStringLiteral(" — <a href=\"%1\">%2</a>")
                     .arg(QUrl::fromLocalFile(folder).toString().toHtmlEscaped(), QDir::toNativeSeparators(folder).toHtmlEscaped());
    walkStatuslab->setText(shown);
    walkStatuslab->setToolTip(m_app.storagelocation);
    walkDetailsBtn->setVisible(!m_walkDetails.isEmpty());
    // An open details window would otherwise go on listing the previous command's files.
    if (walkDetailsWindow->isVisible())
        showWalkDetails();
}
