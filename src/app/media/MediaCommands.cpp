// The media commands on the table's rows: saving the audio panel into new files, writing copies
// without metadata, exporting artwork and metadata, and the Media menu. Saves over several rows
// run on a worker thread behind a progress dialog.
#include "app/media/AudioVideoPageController.h"
#include "app/media/AudioPanelController.h"

#include "app/AppDelegate.h"
#include "app/WalkProgress.h"
#include "app/media/VideoPanelController.h"
#include "app/WidgetNames.h"
#include "app/walk/PhotoWalkController.h"

#include "catalogue/ExtensionTables.h"
#include "media/MediaTableModel.h"
#include "media/writers/AudioPanel.h"
#include "media/writers/MediaExports.h"
#include "media/writers/MediaSave.h"
#include "platform/reveal/RevealBatch.h"
#include "video/VideoDateActions.h"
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
#include <QTabWidget>
#include <QToolButton>
#include <QtConcurrent>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The reveals of one row, kept until the rows before it have handed theirs on.
class RecordedReveals final : public reveal::Revealer
{
public:
    // Nothing is revealed here: each call is stored with its arguments. A row written on a pool
    // thread therefore touches just its own recorder, not the batch that all rows share.
    void revealFile(const QString &path) override { m_calls.append({Kind::File, {path}, {}}); }
    void revealFileInFolder(const QString &path, const QString &root) override
    {
        m_calls.append({Kind::FileInFolder, {path}, root});
    }
    void revealFiles(const QStringList &paths) override { m_calls.append({Kind::Files, paths, {}}); }
    void revealFolder(const QString &folder) override { m_calls.append({Kind::Folder, {folder}, {}}); }

    // Repeats the stored calls on the target in the order they were made. MediaWriteTask::run
    // calls it once its threads have been joined, row by row, so the target sees the same sequence
    // as if the rows had been written one after another. It is const and leaves the record in
    // place.
    void replayInto(reveal::Revealer &target) const
    {
        for (const Call &c : m_calls) {
            switch (c.kind) {
            case Kind::File: target.revealFile(c.paths.first()); break;
            case Kind::FileInFolder: target.revealFileInFolder(c.paths.first(), c.root); break;
            case Kind::Files: target.revealFiles(c.paths); break;
            case Kind::Folder: target.revealFolder(c.paths.first()); break;
            }
        }
    }

private:
    enum class Kind { File, FileInFolder, Files, Folder };
    // One stored call. The kind tells which fields count: File, FileInFolder and Folder hold
    // exactly one path, which replayInto takes with first(), Files holds the list as given, and
    // root is filled for FileInFolder alone.
    struct Call
    {
        Kind kind;
        QStringList paths;
        QString root;
    };
    QList<Call> m_calls;
};

} // namespace

// One write command over rows (a save, a removal, a video date action). It works on copies of the
// items and on the panels as read when it started, so neither the table nor the panels are touched
// off the main thread. Destroying it waits for its worker.
class MediaWriteTask
{
public:
    using ItemWrite = std::function<mediawriters::Outcome(const IKImageItemPtr &, reveal::Revealer &)>;

    // The batch is bound to the object behind m_target, so m_target has to be initialised first.
    // Members are initialised in declaration order, not in the order of this list, which is why
    // m_target is declared above batch. Swapping them would dereference an empty pointer.
    MediaWriteTask(std::shared_ptr<reveal::Revealer> target)
        : m_target(std::move(target))
        , batch(*m_target)
    {
    }
    ~MediaWriteTask()
    {
        // The flag goes up before the wait, so the worker stops after the rows it is writing
        // instead of going through the rest. For a write that ran on the main thread the future
        // was never set, and waiting on a default QFuture returns at once.
        cancel = true;
        future.waitForFinished();
    }

    // Video rows are written side by side, one output per row on a few threads (as many as the
    // machine has cores, at most four); the others one after another, since the audio writers'
    // libraries are used from one thread at a time. The results and the reveals are taken in the
    // rows' order whatever order they finish in.
    void run(const QList<IKImageItemPtr> &items, const ItemWrite &write)
    {
        struct Row
        {
            std::optional<mediawriters::Outcome> outcome;
            RecordedReveals reveals;
        };
        // Sized once before any thread starts. Each row index is handled by one thread, which
        // writes to its own element, so the vector needs no lock; growing it while threads run
        // would break that.
        std::vector<Row> rows(static_cast<size_t>(items.size()));
        auto runRow = [&](qsizetype i) {
            // The writer is handed the row's own recorder as its revealer. An outcome is stored
            // only when the writer has returned, so an empty one later means the row was not run.
            rows[size_t(i)].outcome = write(items[i], rows[size_t(i)].reveals);
            done.fetch_add(1);
        };
        QList<qsizetype> videoRows, otherRows;
        // Splits the indexes, not the items, so that results still land at the row's original
        // position. Any route other than Video goes to the one-at-a-time list.
        for (qsizetype i = 0; i < items.size(); ++i)
            (mediawriters::routeFor(items[i]->filePath) == mediawriters::AudioRoute::Video ? videoRows : otherRows).append(i);
        // Shared by all workers: next++ hands every index to a single thread, without a lock, and
        // a faster thread simply takes more rows.
        std::atomic<qsizetype> next{0};
        auto worker = [&] {
            // The cancel flag is looked at between rows, so a file being written is finished. An
            // index claimed after a cancel is dropped and its outcome stays empty.
            for (qsizetype k = next++; k < videoRows.size() && !cancel.load(); k = next++)
                runRow(videoRows[k]);
        };
        // The count includes the calling thread. With 8 cores and 3 video rows it is min(4, 3) =
        // 3, so two threads are started and the caller is the third. With no video rows it is 0,
        // and neither the pool nor the caller's turn below takes place.
        const int threads = std::min<int>(std::clamp(QThread::idealThreadCount(), 1, 4), int(videoRows.size()));
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(worker);
        // The other rows stay on the calling thread, one by one, while the pool is already writing
        // videos. Handing them to the pool would use the audio libraries from several threads at
        // once.
        for (qsizetype i : otherRows) {
            if (cancel.load())
                break;
            runRow(i);
        }
        // Once its own rows are done the caller helps with the videos that are left. With threads
        // at 1 the pool is empty and this call writes them all.
        if (threads > 0)
            worker();
        // The threads refer to locals of this function, so they must have ended before it returns,
        // and before the results are read below.
        for (std::thread &t : pool)
            t.join();

        for (qsizetype i = 0; i < items.size(); ++i) {
            const Row &row = rows[size_t(i)];
            // A row without an outcome was left out because of a cancel. A cancel that arrives
            // when every row has already been taken leaves none, and the write then counts as
            // complete.
            if (!row.outcome) {
                cancelled = true;
                continue;
            }
            const mediawriters::Outcome &o = *row.outcome;
            row.reveals.replayInto(batch);
            // An output that is an unchanged copy (the change could not be written) is in both
            // lists; it is counted once, as what it is.
            qsizetype unchanged = 0;
            // The match is on the text of the reason, so this prefix has to stay the same as the
            // one the writers put in front.
            for (const mediawriters::Skip &skip : o.skipped)
                unchanged += skip.reason.startsWith(QLatin1String("copied unchanged: ")) ? 1 : 0;
            // Keeps the subtraction below from going under zero. One written file and one skip
            // with the prefix give copied 1, written 0, skipped 0; with two such skips and one
            // written file, unchanged is cut to 1 and the second skip still counts as skipped.
            unchanged = std::min(unchanged, o.written.size());
            copied += int(unchanged);
            written += int(o.written.size() - unchanged);
            skipped += int(o.skipped.size() - unchanged);
            // Unchanged copies are listed here too, although they are not counted as skipped, so
            // the reason for each can be read in the result.
            for (const mediawriters::Skip &skip : o.skipped)
                details.append({skip.path, skip.reason});
            for (const QString &note : o.notes)
                details.append({items[i]->filePath, note});
            // Stays true once a single row has reported it.
            creationUnsupported = creationUnsupported || o.creationDatesUnsupported;
        }
    }

private:
    std::shared_ptr<reveal::Revealer> m_target; // before the batch, which flushes into it

public:
    // The reveals of one command go out together when it ends.
    reveal::RevealBatch batch;
    // Set on the main thread by the progress dialog or the destructor and read by the writing
    // threads, hence atomic.
    std::atomic<bool> cancel{false};
    // Rows finished so far, whatever their outcome. It is the one result that may be read while
    // the worker runs; the plain fields below have to wait until it has ended.
    std::atomic<int> done{0};
    // Set for background writes only; the destructor waits on it.
    QFuture<void> future;
    // Written by the worker, read once it has ended.
    QList<std::pair<QString, QString>> details;
    int written = 0;
    // May start above zero: runItemWrites puts in the rows passed over beforehand, and run adds to
    // that.
    int skipped = 0;
    int copied = 0;
    bool cancelled = false;
    bool creationUnsupported = false;
};

namespace {

// Only audio and video rows are written; photos in the list are passed over.
QList<IKImageItemPtr> mediaOnly(const QList<IKImageItemPtr> &items)
{
    // Null entries are dropped before their path is read, so copiesOf can dereference what comes
    // out. The order is kept, and an empty result is allowed.
    QList<IKImageItemPtr> result;
    for (const IKImageItemPtr &item : items)
        if (item && mediawriters::routeFor(item->filePath) != mediawriters::AudioRoute::None)
            result.append(item);
    return result;
}

// Copies: an artwork drop or a removal from the list during a background write changes the
// catalogue's items, never the ones being written.
QList<IKImageItemPtr> copiesOf(const QList<IKImageItemPtr> &items)
{
    // Each pointer is dereferenced, so the list must hold no null entries. The copies are new
    // objects: comparing them with the table's items by pointer will not match.
    QList<IKImageItemPtr> copies;
    for (const IKImageItemPtr &item : items)
        copies.append(std::make_shared<IKImageItem>(*item));
    return copies;
}

} // namespace

void AudioVideoPageController::SaveMeidaFileChangesAction()
{
    const QList<IKImageItemPtr> rows = selectedMediaItems();
    // Has to come before runMediaWrite, which reads the panel into a value of its own; whatever is
    // raised later would not be part of this save.
    if (m_currentAudioItem && audioContentView->isVisible())
        m_audioPanel->raiseFlagsOfChangedFields();
    // False means that another write is running and this one did not start, so the panels keep
    // their edits as unsaved.
    if (!runMediaWrite(tr("Save media changes"), false, rows))
        return;
    // What the shown panel holds now is written; switching rows need not ask about it.
    if (currentVideoItem() && rows.contains(currentVideoItem()))
        m_videoPanel->markSaved();
    // The comparison is by pointer and works because rows holds the table's own items; the copies
    // are made further down, in runItemWrites. If the shown item is not among the selected rows,
    // its edits stay open.
    if (m_currentAudioItem && rows.contains(m_currentAudioItem))
        m_audioPanel->editsSaved();
}

void AudioVideoPageController::RemoveSelectedMediaFileAction()
{
    runMediaWrite(tr("Remove media metadata"), true, selectedMediaItems());
}

void AudioVideoPageController::RemoveAllMediaFileAction()
{
    // Takes the whole list whatever is selected. Photos in it are dropped by mediaOnly and are not
    // counted as skipped.
    runMediaWrite(tr("Remove metadata of all media"), true, mediaController->items());
}

void AudioVideoPageController::RemoveVideoExifDateAction()
{
    QList<std::pair<QString, QString>> passedOver;
    // Selected rows that are not videos are not lost from the report: they come back in passedOver
    // and appear as skipped, with their reason.
    const QList<IKImageItemPtr> videos = selectedVideoItems(&passedOver);
    runMediaWrite(tr("Remove video metadata"), true, videos, passedOver);
}

QList<IKImageItemPtr> AudioVideoPageController::selectedVideoItems(QList<std::pair<QString, QString>> *passedOver) const
{
    QList<IKImageItemPtr> videos;
    // Every selected row ends up in exactly one of the two lists, in selection order. The caller
    // must pass a list for passedOver, as it is written to without a check.
    for (const IKImageItemPtr &item : selectedMediaItems()) {
        if (mediawriters::routeFor(item->filePath) == mediawriters::AudioRoute::Video)
            videos.append(item);
        else
            passedOver->append({item->filePath, tr("not a video file")});
    }
    return videos;
}

bool AudioVideoPageController::runMediaWrite(const QString &title, bool removal, const QList<IKImageItemPtr> &rows,
                                             const QList<std::pair<QString, QString>> &passedOver)
{
    // Panels, writers and storage folder are read here, on the main thread, and captured by value.
    // The lambda may run on other threads after this function has returned, when the panels may
    // already show another row.
    const mediawriters::AudioPanel panel = shownAudioPanel();
    const mediawriters::VideoPanel videoPanel = shownVideoPanel();
    // Without writers set on the delegate a default VideoWriters is passed on.
    const mediawriters::VideoWriters video = m_app.mediaVideoWriters ? *m_app.mediaVideoWriters : mediawriters::VideoWriters{};
    const QString storage = m_app.storagelocation;
    return runItemWrites(
        title, mediaOnly(rows),
        [removal, panel, videoPanel, video, storage](const IKImageItemPtr &item, reveal::Revealer &batch) {
            // The writers take a list but get one item per call, which lets the task count
            // progress and stop between files. The batch parameter is the row's recorder, not the
            // command's RevealBatch.
            return removal ? mediawriters::removeMediaMetadata({item}, panel, storage, batch, video, videoPanel)
                           : mediawriters::saveMediaChanges({item}, panel, storage, batch, video, videoPanel);
        },
        int(passedOver.size()), passedOver);
}

void AudioVideoPageController::runVideoDateAction(
    const QString &title, mediawriters::Outcome (*action)(const QList<IKImageItemPtr> &, const QString &, reveal::Revealer &))
{
    // Only video rows: an audio file or a photo written as a QuickTime movie under its own name
    // would be a file that is not what its name says.
    QList<std::pair<QString, QString>> passedOver;
    const QList<IKImageItemPtr> videos = selectedVideoItems(&passedOver);
    const QString storage = m_app.storagelocation;
    // The three date actions share one signature, so a plain function pointer is enough. The list
    // holds video rows alone, which is why it does not go through mediaOnly as in runMediaWrite.
    runItemWrites(title, videos,
                  [action, storage](const IKImageItemPtr &item, reveal::Revealer &batch) { return action({item}, storage, batch); },
                  int(passedOver.size()), passedOver);
}

void AudioVideoPageController::ClickSetVideoDateFromFileNameAction()
{
    runVideoDateAction(tr("Recording date from file name"), &video::setVideoDateFromFileName);
}

void AudioVideoPageController::ClickCopyVideoExifDateToCreateDateAction()
{
    runVideoDateAction(tr("Recording date to file dates"), &video::copyRecordingDateToFileDates);
}

void AudioVideoPageController::ClickCopyVideoCreatedDateToCameraDateAction()
{
    runVideoDateAction(tr("Creation date to recording date"), &video::copyCreatedDateToRecordingDate);
}

bool AudioVideoPageController::runItemWrites(const QString &title, const QList<IKImageItemPtr> &rows, const ItemWrite &write,
                                             int skippedBefore, const QList<std::pair<QString, QString>> &detailsBefore)
{
    // Checked before anything is copied or created. m_mediaWrite is set for background writes
    // alone; a short write holds the main thread until it is finished.
    if (m_mediaWrite) {
        m_app.showStatus(tr("Media files are still being written; try again when that has finished."));
        return false;
    }
    const QList<IKImageItemPtr> items = copiesOf(rows);
    // Counts as a command that ran: the result is shown and mediaWriteFinished is emitted. With
    // two rows passed over the text ends in "0 files written, 2 skipped".
    if (items.isEmpty()) {
        finishMediaWrite(title, detailsBefore, 0, skippedBefore, false, false);
        return true;
    }
    const QString storage = m_app.storagelocation;
    if (!storage.isEmpty())
        QDir().mkpath(storage);
    auto task = std::make_shared<MediaWriteTask>(m_app.sharedRevealer());
    // Filled in before run, which appends, so the rows passed over come first in the details.
    task->details = detailsBefore;
    task->skipped = skippedBefore;

    // Up to and including the threshold the write is done before this function returns. Video rows
    // may still use extra threads, but the main thread takes part and waits.
    if (items.size() <= AppDelegate::kBackgroundMediaWriteThreshold) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        task->run(items, write);
        QApplication::restoreOverrideCursor();
        // The reveals go out before the result is shown. No dialog exists on this path to cancel
        // from, so cancelled is passed as false.
        task->batch.flush();
        finishMediaWrite(title, task->details, task->written, task->skipped, false, task->creationUnsupported, task->copied);
        return true;
    }

    // Keeps the task alive, makes isMediaWriteRunning true and refuses further writes until the
    // finished handler clears it.
    m_mediaWrite = task;
    const int total = int(items.size());
    QProgressDialog *dialog =
        showWalkProgressDialog(m_app.mainWindow(), QStringLiteral("mediaWriteProgressDialog"), title, tr("Writing %1 media files…").arg(total), total);
    // Only raises the flag. The dialog and the task are cleaned up in the finished handler, once
    // the files in progress are done.
    connect(dialog, &QProgressDialog::canceled, this, [this, task] {
        task->cancel = true;
        m_app.showStatus(tr("Stopping after the file being written…"));
    });
    // The worker only counts; the dialog reads the count on the main thread.
    auto *poll = new QTimer(dialog);
    // Rows finish on other threads, which must not touch widgets, so the count is fetched ten
    // times a second. The timer is a child of the dialog and goes away with it.
    poll->setInterval(100);
    connect(poll, &QTimer::timeout, dialog, [dialog, task, total] {
        const int done = task->done.load();
        dialog->setValue(done);
        dialog->setLabelText(tr("Writing media files: %1 of %2").arg(done).arg(total));
    });
    poll->start();

    auto *watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture, so that even a very short run cannot finish unnoticed. The
    // watcher lives on the main thread, so the handler runs there and may use widgets.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, dialog, task, title] {
        watcher->deleteLater();
        dialog->hide();
        dialog->deleteLater();
        task->batch.flush();
        // Cleared before finishMediaWrite, which emits mediaWriteFinished: whoever reacts to that
        // signal finds no write running and can start the next. The captured pointer keeps the
        // task valid for the lines below.
        m_mediaWrite.reset();
        finishMediaWrite(title, task->details, task->written, task->skipped, task->cancelled,
                         task->creationUnsupported, task->copied);
    });
    // The worker gets a plain pointer on purpose. If it shared ownership it could be the last
    // owner, and the destructor would then wait on its own thread for itself to end. The pointer
    // stays valid because the destructor waits for the worker.
    MediaWriteTask *raw = task.get();
    task->future = QtConcurrent::run([raw, items, write] { raw->run(items, write); });
    watcher->setFuture(task->future);
    return true;
}

void AudioVideoPageController::finishMediaWrite(const QString &title, const QList<std::pair<QString, QString>> &details,
                                   int written, int skipped, bool cancelled, bool creationUnsupported, int copied)
{
    QString text;
    // A cancelled write is kept out of this case: it may also have written nothing, but rows were
    // selected.
    if (written == 0 && skipped == 0 && copied == 0 && !cancelled) {
        text = tr("%1: no audio or video row selected, nothing written").arg(title);
    } else {
        QStringList parts{written == 1 ? tr("1 file written") : tr("%1 files written").arg(written)};
        if (copied > 0)
            parts << tr("%1 copied unchanged").arg(copied);
        if (skipped > 0)
            parts << tr("%1 skipped").arg(skipped);
        // One written and two skipped under the title "Save media changes" give "Save media
        // changes: 1 file written, 2 skipped"; a cancelled write reads "Save media changes
        // stopped: " before the counts. The written count is there even at zero, the others only
        // above it.
        text = (cancelled ? tr("%1 stopped: ").arg(title) : title + QStringLiteral(": ")) + parts.join(QStringLiteral(", "));
    }
    m_app.walk().showResult(text, details, creationUnsupported);
    emit m_app.mediaWriteFinished();
}

void AudioVideoPageController::reportMediaExport(const QString &title, const mediawriters::Outcome &outcome)
{
    QList<std::pair<QString, QString>> details;
    for (const mediawriters::Skip &skip : outcome.skipped)
        details.append({skip.path, skip.reason});
    const int written = int(outcome.written.size());
    // Handled here because finishMediaWrite would say that no audio or video row is selected,
    // which need not be why an export came out empty. The signal is still emitted, as for every
    // other end.
    if (written == 0 && outcome.skipped.isEmpty()) {
        m_app.walk().showResult(tr("%1: nothing to export").arg(title), {});
        emit m_app.mediaWriteFinished();
        return;
    }
    finishMediaWrite(title, details, written, int(outcome.skipped.size()), false, outcome.creationDatesUnsupported);
}

void AudioVideoPageController::ExportSelectedArtWokrmetadataAction()
{
    QDir().mkpath(m_app.storagelocation);
    // Gathers the reveals of all the exported artwork. It is local to this call, which runs on the
    // main thread from start to end.
    reveal::RevealBatch batch(m_app.revealer());
    reportMediaExport(tr("Export artwork"), mediawriters::exportArtwork(selectedMediaItems(), m_app.storagelocation, batch));
}

void AudioVideoPageController::ExportAllArtWokrmetadataAction()
{
    QDir().mkpath(m_app.storagelocation);
    reveal::RevealBatch batch(m_app.revealer());
    reportMediaExport(tr("Export artwork"),
                      mediawriters::exportArtwork(mediaController->items(), m_app.storagelocation, batch));
}

void AudioVideoPageController::ExportSelectedItemSelectedmetadataAction()
{
    QDir().mkpath(m_app.storagelocation);
    // The metadata exports hand over the delegate's revealer directly, without a batch in between.
    reportMediaExport(tr("Export metadata"),
                      mediawriters::exportMetadata(selectedMediaItems(), m_app.storagelocation, m_app.revealer()));
}

void AudioVideoPageController::ExportSelectedItemAllmetadataAction()
{
    QDir().mkpath(m_app.storagelocation);
    reportMediaExport(tr("Export metadata"),
                      mediawriters::exportMetadata(mediaController->items(), m_app.storagelocation, m_app.revealer()));
}

void AudioVideoPageController::buildMediaMenu()
{
    LT_NEW(mediaMenu, QMenu, m_app.mainWindow());
    mediaMenu->setTitle(tr("&Media"));
    // Makes one menu entry that calls a slot of the delegate with the action itself as sender. The
    // object name matters beyond styling, as the context menu below looks two of the actions up by
    // it. The triggered handler copies slot and action because it outlives this function.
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
    QAction *save = command(mediaMenu, tr("Save Changes to Selected Files"), "saveMediaChangesMenuItem",
                            &AppDelegate::SaveMeidaFileChangesAction, QKeySequence::Save);
    // Ctrl+S saves what is in front: on the Photos page it belongs to the metadata editor, and
    // must not write audio and video files out of sight.
    if (auto *pages = m_app.mainWindow()->findChild<QTabWidget *>(QStringLiteral("mainTabView"))) {
        // Captures by value, since it keeps running after this function has returned. The shortcut
        // is set only while the current page contains the media table; with no current page it is
        // cleared.
        const auto follow = [this, save, pages] {
            save->setShortcut(pages->currentWidget() && pages->currentWidget()->isAncestorOf(dragtableView)
                                  ? QKeySequence(QKeySequence::Save)
                                  : QKeySequence());
        };
        connect(pages, &QTabWidget::currentChanged, save, follow);
        // currentChanged reports later switches only, so the page shown now has to be applied by
        // hand.
        follow();
    }
    auto *removal = mediaMenu->addMenu(tr("Remove Metadata"));
    removal->setObjectName(QStringLiteral("removeMediaMetadataMenu"));
    command(removal, tr("From Selected Files"), "removeSelectedMediaMetadataMenuItem",
            &AppDelegate::RemoveSelectedMediaFileAction);
    command(removal, tr("From All Files in the List"), "removeAllMediaMetadataMenuItem",
            &AppDelegate::RemoveAllMediaFileAction);
    auto *videoDates = mediaMenu->addMenu(tr("Video Dates"));
    videoDates->setObjectName(QStringLiteral("videoDatesMenu"));
    command(videoDates, tr("Recording Date from File Name"), "videoDateFromNameMenuItem",
            &AppDelegate::ClickSetVideoDateFromFileNameAction);
    command(videoDates, tr("Copy Recording Date to File Dates"), "videoRecordingToFileDatesMenuItem",
            &AppDelegate::ClickCopyVideoExifDateToCreateDateAction);
    command(videoDates, tr("Copy Creation Date to Recording Date"), "videoCreatedToRecordingMenuItem",
            &AppDelegate::ClickCopyVideoCreatedDateToCameraDateAction);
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
    // If no menu named viewMenu is found, before stays null and insertMenu adds the Media menu at
    // the end.
    for (QAction *top : m_app.mainMenuBar()->actions())
        if (top->menu() && top->menu()->objectName() == QLatin1String("viewMenu"))
            before = top;
    m_app.mainMenuBar()->insertMenu(before, mediaMenu);
    for (QAction *action : mediaMenu->actions())
        if (!action->shortcut().isEmpty())
            m_app.mainWindow()->addAction(action);

    // The same commands on the table: its context menu (those on the selected rows) and the bar
    // above it.
    auto *context = new QMenu(m_app.mainWindow());
    context->setObjectName(QStringLiteral("mediaContextMenu"));
    // The same action objects and submenus are used again, not copies, so a change of text, state
    // or shortcut shows in both places.
    context->addAction(mediaMenu->findChild<QAction *>(QStringLiteral("saveMediaChangesMenuItem")));
    context->addMenu(removal);
    context->addMenu(exports);
    context->addSeparator();
    context->addAction(mediaMenu->findChild<QAction *>(QStringLiteral("removeMediaRowsMenuItem")));
    dragtableView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The table reports the position in its viewport's coordinates, so the viewport does the
    // mapping; mapping from the table itself would be off by its header. popup returns at once.
    connect(dragtableView, &QWidget::customContextMenuRequested, this,
            [this, context](const QPoint &at) { context->popup(dragtableView->viewport()->mapToGlobal(at)); });
    // The bar must already exist and have a QHBoxLayout by the time this runs, and the table must
    // exist as well.
    auto *bar = qobject_cast<QHBoxLayout *>(mediaTableBar->layout());
    // The buttons appear on the bar in the order of this list and open the submenus built above.
    for (auto [menu, text, name] : {std::tuple{removal, tr("Remove Metadata"), "mediaRemoveMetadataBtn"},
                                    std::tuple{videoDates, tr("Video Dates"), "mediaVideoDatesBtn"},
                                    std::tuple{exports, tr("Export"), "mediaExportBtn"}}) {
        auto *button = new QToolButton(mediaTableBar);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setMenu(menu);
        // A press opens the menu straight away; the button has no command of its own.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setCursor(Qt::PointingHandCursor);
        bar->addWidget(button);
    }
}
