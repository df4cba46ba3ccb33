// The media commands on the table's rows: saving the audio panel into new files, writing copies
// without metadata, exporting artwork and metadata, and the Media menu. Saves over several rows
// run on a worker thread behind a progress dialog.
#include "app/media/AudioVideoPageController.h"

#include "app/AppDelegate.h"
#include "app/WalkProgress.h"
#include "app/WidgetNames.h"
#include "app/walk/PhotoWalkController.h"

#include "catalogue/ExtensionTables.h"
#include "media/MediaTableModel.h"
#include "media/writers/AudioPanel.h"
#include "media/writers/MediaExports.h"
#include "media/writers/MediaSave.h"
#include "platform/reveal/RevealBatch.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PRDragTableView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent>

#include <atomic>

// One save or removal over the selected rows. It works on copies of the items and on the panel
// as read when it started, so neither the table nor the panel is touched off the main thread.
// Destroying it waits for its worker.
class MediaWriteTask
{
public:
    // The task shares ownership of the revealer, so the object the batch was built on stays alive
    // for as long as the task does, even when the worker outlasts the call that started it.
    MediaWriteTask(std::shared_ptr<reveal::Revealer> target)
        : m_target(std::move(target))
        , batch(*m_target)
    {
    }
    ~MediaWriteTask()
    {
        // The flag goes up before the wait, so the wait covers the file in hand and not the rest
        // of the list. A task that ran directly on the main thread still has a default future, for
        // which the wait returns at once.
        cancel = true;
        future.waitForFinished();
    }

    // Goes through the items one at a time, handing the writer a list of one, so that a stop
    // request and the progress count can take effect between files. It runs on the calling thread
    // for short lists and on a pool thread for long ones.
    void run(bool removal, const QList<IKImageItemPtr> &items, const mediawriters::AudioPanel &panel,
             const QString &storage, const mediawriters::VideoWriters &video)
    {
        for (const IKImageItemPtr &item : items) {
            // A stop request never cuts a file short. With 8 items and a cancel during the third,
            // three are finished and cancelled becomes true; a cancel during the last item finds
            // no further check, so the run counts as complete.
            if (cancel.load()) {
                cancelled = true;
                break;
            }
            const mediawriters::Outcome o = removal
                                                ? mediawriters::removeMediaMetadata({item}, panel, storage, batch, video)
                                                : mediawriters::saveMediaChanges({item}, panel, storage, batch, video);
            written += int(o.written.size());
            skipped += int(o.skipped.size());
            for (const mediawriters::Skip &skip : o.skipped)
                details.append({skip.path, skip.reason});
            // A note comes without a path, so the item's own path is paired with it. Notes do not
            // raise skipped, which means details can hold more entries than the skipped count.
            for (const QString &note : o.notes)
                details.append({item->filePath, note});
            creationUnsupported = creationUnsupported || o.creationDatesUnsupported;
            // Counts items dealt with, whatever their outcome, so the progress reaches the total
            // even when files are skipped.
            done.fetch_add(1);
        }
    }

private:
    std::shared_ptr<reveal::Revealer> m_target; // before the batch, which flushes into it

public:
    // The reveals of one command go out together when it ends.
    reveal::RevealBatch batch;
    // These two cross threads while the worker runs: cancel travels from the main thread to the
    // worker, done travels back. Hence the atomics, where the plain results below need none.
    std::atomic<bool> cancel{false};
    std::atomic<int> done{0};
    QFuture<void> future;
    // Written by the worker, read once it has ended.
    QList<std::pair<QString, QString>> details;
    int written = 0;
    int skipped = 0;
    bool cancelled = false;
    bool creationUnsupported = false;
};

namespace {

// Only audio and video rows are written; photos in the list are passed over.
QList<IKImageItemPtr> mediaOnly(const QList<IKImageItemPtr> &items)
{
    // Null pointers are dropped along with the photos, so runMediaWrite can dereference what it
    // gets back. The order of the rows is kept.
    QList<IKImageItemPtr> result;
    for (const IKImageItemPtr &item : items)
        if (item && mediawriters::routeFor(item->filePath) != mediawriters::AudioRoute::None)
            result.append(item);
    return result;
}

} // namespace

void AudioVideoPageController::SaveMeidaFileChangesAction()
{
    runMediaWrite(tr("Save media changes"), false, selectedMediaItems());
}

void AudioVideoPageController::RemoveSelectedMediaFileAction()
{
    runMediaWrite(tr("Remove media metadata"), true, selectedMediaItems());
}

void AudioVideoPageController::RemoveAllMediaFileAction()
{
    // The snapshot may contain photos as well; runMediaWrite filters them out before it counts or
    // copies anything.
    runMediaWrite(tr("Remove metadata of all media"), true, m_app.localPhotoItemArray.snapshot());
}

void AudioVideoPageController::runMediaWrite(const QString &title, bool removal, const QList<IKImageItemPtr> &rows)
{
    // The event loop keeps running during a background save, so the menu can be used again in the
    // meantime. A second write is refused, not queued.
    if (m_mediaWrite) {
        m_app.showStatus(tr("Media files are still being written; try again when that has finished."));
        return;
    }
    // Copies: an artwork drop or a removal from the list during a background save changes the
    // catalogue's items, never the ones being written.
    QList<IKImageItemPtr> items;
    for (const IKImageItemPtr &item : mediaOnly(rows))
        items.append(std::make_shared<IKImageItem>(*item));
    // Reached with an empty selection and also with one made up of photos. The zero counts make
    // finishMediaWrite say that nothing was written, and mediaWriteFinished is still emitted.
    if (items.isEmpty()) {
        finishMediaWrite(title, {}, 0, 0, false, false);
        return;
    }
    // The panel, the video writers and the storage path are read into local values here, on the
    // main thread; the worker gets its own copies of them further down.
    const mediawriters::AudioPanel panel = shownAudioPanel();
    const mediawriters::VideoWriters video = m_app.mediaVideoWriters ? *m_app.mediaVideoWriters : mediawriters::VideoWriters{};
    const QString storage = m_app.storagelocation;
    if (!storage.isEmpty())
        QDir().mkpath(storage);
    auto task = std::make_shared<MediaWriteTask>(m_app.sharedRevealer());

    // The threshold counts media rows after filtering and is inclusive. A list of that size or
    // shorter is written right here, blocking the window; m_mediaWrite stays empty, so
    // isMediaWriteRunning() does not report such a save.
    if (items.size() <= AppDelegate::kBackgroundMediaWriteThreshold) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        task->run(removal, items, panel, storage, video);
        QApplication::restoreOverrideCursor();
        task->batch.flush();
        finishMediaWrite(title, task->details, task->written, task->skipped, false, task->creationUnsupported);
        return;
    }

    // Set before the worker starts, so any command arriving from now on sees a write in progress.
    m_mediaWrite = task;
    const int total = int(items.size());
    QProgressDialog *dialog =
        showWalkProgressDialog(m_app.mainWindow(), QStringLiteral("mediaWriteProgressDialog"), title, tr("Writing %1 media files…").arg(total), total);
    // Cancelling just raises the flag. The worker ends at its next check, and the finished handler
    // below does the clean-up and the report as usual.
    connect(dialog, &QProgressDialog::canceled, this, [this, task] {
        task->cancel = true;
        m_app.showStatus(tr("Stopping after the file being written…"));
    });
    // The worker only counts; the dialog reads the count on the main thread.
    auto *poll = new QTimer(dialog);
    // The timer is a child of the dialog and goes away with it, so polling needs no separate stop.
    poll->setInterval(100);
    connect(poll, &QTimer::timeout, dialog, [dialog, task, total] {
        const int done = task->done.load();
        dialog->setValue(done);
        dialog->setLabelText(tr("Writing media files: %1 of %2").arg(done).arg(total));
    });
    poll->start();

    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, dialog, task, title] {
        watcher->deleteLater();
        dialog->hide();
        dialog->deleteLater();
        task->batch.flush();
        // Released before the report, because a receiver of mediaWriteFinished may want to start
        // the next write and would otherwise be refused. The handler's own task pointer keeps the
        // results readable for the call that follows.
        m_mediaWrite.reset();
        finishMediaWrite(title, task->details, task->written, task->skipped, task->cancelled,
                         task->creationUnsupported);
    });
    // The worker gets a plain pointer on purpose: if it held the last shared reference, the
    // destructor would run on the worker's thread and wait for itself.
    MediaWriteTask *raw = task.get();
    task->future = QtConcurrent::run([raw, removal, items, panel, storage, video] {
        raw->run(removal, items, panel, storage, video);
    });
    // The future is handed over after the finished handler is connected, so even a very quick
    // worker cannot end unnoticed.
    watcher->setFuture(task->future);
}

// Builds the result line shared by saves, removals and exports. One file written and two skipped
// under the title "Export artwork" gives "Export artwork: 1 file written, 2 skipped"; a save
// stopped after three gives "Save media changes stopped: 3 files written".
void AudioVideoPageController::finishMediaWrite(const QString &title, const QList<std::pair<QString, QString>> &details,
                                   int written, int skipped, bool cancelled, bool creationUnsupported)
{
    QString text;
    // The check on cancelled matters when a run is stopped before its first file: both counts are
    // zero then, yet rows were selected.
    if (written == 0 && skipped == 0 && !cancelled) {
        text = tr("%1: no audio or video row selected, nothing written").arg(title);
    } else {
        QStringList parts{written == 1 ? tr("1 file written") : tr("%1 files written").arg(written)};
        if (skipped > 0)
            parts << tr("%1 skipped").arg(skipped);
        text = (cancelled ? tr("%1 stopped: ").arg(title) : title + QStringLiteral(": ")) + parts.join(QStringLiteral(", "));
    }
    m_app.walk().showResult(text, details, creationUnsupported);
    // Comes last, so receivers find the result already shown.
    emit m_app.mediaWriteFinished();
}

void AudioVideoPageController::reportMediaExport(const QString &title, const mediawriters::Outcome &outcome)
{
    QList<std::pair<QString, QString>> details;
    for (const mediawriters::Skip &skip : outcome.skipped)
        details.append({skip.path, skip.reason});
    const int written = int(outcome.written.size());
    // An empty outcome gets its own text here, since the one in finishMediaWrite speaks of the
    // selection and would be misleading for an export of the whole list.
    if (written == 0 && outcome.skipped.isEmpty()) {
        m_app.walk().showResult(tr("%1: nothing to export").arg(title), {});
        emit m_app.mediaWriteFinished();
        return;
    }
    finishMediaWrite(title, details, written, int(outcome.skipped.size()), false, outcome.creationDatesUnsupported);
}

void AudioVideoPageController::ExportSelectedArtWokrmetadataAction()
{
    // Exports run to the end on the main thread, without a task, a dialog or a way to cancel.
    QDir().mkpath(m_app.storagelocation);
    reveal::RevealBatch batch(m_app.revealer());
    reportMediaExport(tr("Export artwork"), mediawriters::exportArtwork(selectedMediaItems(), m_app.storagelocation, batch));
}

void AudioVideoPageController::ExportAllArtWokrmetadataAction()
{
    QDir().mkpath(m_app.storagelocation);
    reveal::RevealBatch batch(m_app.revealer());
    reportMediaExport(tr("Export artwork"),
                      mediawriters::exportArtwork(m_app.localPhotoItemArray.snapshot(), m_app.storagelocation, batch));
}

void AudioVideoPageController::ExportSelectedItemSelectedmetadataAction()
{
    QDir().mkpath(m_app.storagelocation);
    reportMediaExport(tr("Export metadata"),
                      mediawriters::exportMetadata(selectedMediaItems(), m_app.storagelocation, m_app.revealer()));
}

// "All" refers to the rows: the whole list goes through the same exportMetadata call as the
// selected rows do, and the selection plays no part.
void AudioVideoPageController::ExportSelectedItemAllmetadataAction()
{
    QDir().mkpath(m_app.storagelocation);
    reportMediaExport(tr("Export metadata"),
                      mediawriters::exportMetadata(m_app.localPhotoItemArray.snapshot(), m_app.storagelocation, m_app.revealer()));
}

// Needs the main window's menu bar, the media table and its bar to exist already, because the
// commands are attached to all three.
void AudioVideoPageController::buildMediaMenu()
{
    LT_NEW(mediaMenu, QMenu, m_app.mainWindow());
    mediaMenu->setTitle(tr("&Media"));
    // Each entry calls a slot of AppDelegate, passing the action as the sender, and does not call
    // this controller directly. An empty shortcut leaves the action without one.
    auto command = [this](QMenu *menu, const QString &text, const char *name, void (AppDelegate::*slot)(QObject *),
                          const QKeySequence &shortcut = {}) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, [this, slot, action] { (m_app.*slot)(action); });
        return action;
    };
    command(mediaMenu, tr("Add Audio and Video…"), "addMediaMenuItem", &AppDelegate::AddMediaFileAction);
    command(mediaMenu, tr("Remove Selected Rows from List"), "removeMediaRowsMenuItem", &AppDelegate::RemoveMediaFileAction);
    mediaMenu->addSeparator();
    command(mediaMenu, tr("Save Changes to Selected Files"), "saveMediaChangesMenuItem",
            &AppDelegate::SaveMeidaFileChangesAction, QKeySequence::Save);
    auto *removal = mediaMenu->addMenu(tr("Remove Metadata"));
    removal->setObjectName(QStringLiteral("removeMediaMetadataMenu"));
    command(removal, tr("From Selected Files"), "removeSelectedMediaMetadataMenuItem",
            &AppDelegate::RemoveSelectedMediaFileAction);
    command(removal, tr("From All Files in the List"), "removeAllMediaMetadataMenuItem",
            &AppDelegate::RemoveAllMediaFileAction);
    mediaMenu->addSeparator();
    auto *exports = mediaMenu->addMenu(tr("Export"));
    exports->setObjectName(QStringLiteral("exportMediaMenu"));
    command(exports, tr("Artwork of Selected Files"), "exportSelectedArtworkMenuItem",
            &AppDelegate::ExportSelectedArtWokrmetadataAction);
    command(exports, tr("Artwork of All Files"), "exportAllArtworkMenuItem", &AppDelegate::ExportAllArtWokrmetadataAction);
    exports->addSeparator();
    command(exports, tr("Metadata of Selected Files"), "exportSelectedMetadataMenuItem",
            &AppDelegate::ExportSelectedItemSelectedmetadataAction);
    command(exports, tr("Metadata of All Files"), "exportAllMetadataMenuItem",
            &AppDelegate::ExportSelectedItemAllmetadataAction);

    // In the menu bar before View; the window carries the shortcuts (it has no native menu bar).
    QAction *before = nullptr;
    // View is found by object name, so a translated title does not matter. If there is no such
    // menu, before stays null and Media is appended at the end.
    for (QAction *top : m_app.mainMenuBar()->actions())
        if (top->menu() && top->menu()->objectName() == QLatin1String("viewMenu"))
            before = top;
    m_app.mainMenuBar()->insertMenu(before, mediaMenu);
    // This walks the top level of the menu alone. A shortcut given to an entry of the Remove
    // Metadata or Export submenu would not be added to the window by this loop.
    for (QAction *action : mediaMenu->actions())
        if (!action->shortcut().isEmpty())
            m_app.mainWindow()->addAction(action);

    // The same commands on the table: its context menu and the bar above it.
    dragtableView->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the requested point is in viewport coordinates, so it is mapped from
    // the viewport; mapping from the table itself would be off by the headers and frame.
    connect(dragtableView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mediaMenu->popup(dragtableView->viewport()->mapToGlobal(at)); });
    // The bar must already have a horizontal layout, as the buttons are added to it without a
    // check.
    auto *bar = qobject_cast<QHBoxLayout *>(mediaTableBar->layout());
    // The buttons open the very submenus built above, so a change to an entry shows in the menu
    // bar, the context menu and the bar alike.
    for (auto [menu, text, name] : {std::tuple{removal, tr("Remove Metadata"), "mediaRemoveMetadataBtn"},
                                    std::tuple{exports, tr("Export"), "mediaExportBtn"}}) {
        auto *button = new QToolButton(mediaTableBar);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setCursor(Qt::PointingHandCursor);
        bar->addWidget(button);
    }
}
