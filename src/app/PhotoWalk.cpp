// Running a photo operation over the browser's selection: the request, the background walk with
// its progress dialog, the status line with what was written and skipped, the details list, and
// the alerts the photo actions show.
#include "app/AppDelegate.h"
#include "app/WalkProgress.h"
#include "app/WidgetNames.h"

#include "platform/reveal/DesktopRevealer.h"
#include "platform/reveal/RevealBatch.h"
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
#include <QtConcurrent>

#include <atomic>

namespace {

// What a walk shares between the main thread and the worker. The reveals of a walk are
// collected and sent as one when it ends, so hundreds of photos open one file-manager window,
// not hundreds; the batch is declared after its target so that it is flushed while the target
// still lives.
struct WalkState
{
    // Members are initialised in the order they are declared, so target is already set when batch
    // takes a reference to it. The pointer must not be null.
    explicit WalkState(std::shared_ptr<reveal::Revealer> revealer)
        : target(std::move(revealer))
        , batch(*target)
    {
    }
    // Shared ownership keeps this revealer alive until the walk ends, even if setRevealer installs
    // another one meanwhile.
    std::shared_ptr<reveal::Revealer> target;
    reveal::RevealBatch batch;
    // Set on the main thread and read on the walk's threads, hence atomic.
    std::atomic<bool> cancel{false};
};

// Only a count of 1 takes the singular: 0 gives "0 files written".
QString filesWritten(int count)
{
    return count == 1 ? QCoreApplication::translate("AppDelegate", "1 file written")
                      : QCoreApplication::translate("AppDelegate", "%1 files written").arg(count);
}

} // namespace

void AppDelegate::setRevealer(std::shared_ptr<reveal::Revealer> revealer) { m_revealer = std::move(revealer); }

// Creates the desktop revealer on first use unless setRevealer has supplied one. After this call
// m_revealer is not null, which runPhotoWalk relies on.
reveal::Revealer &AppDelegate::revealer()
{
    if (!m_revealer)
        m_revealer = std::make_shared<reveal::DesktopRevealer>();
    return *m_revealer;
}

void AppDelegate::buildWalkStatus()
{
    LT_NEW(walkStatuslab, QLabel, statusBar);
    walkStatuslab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar->addWidget(walkStatuslab, 1);
    LT_NEW(walkDetailsBtn, QToolButton, statusBar);
    walkDetailsBtn->setText(tr("Details…"));
    walkDetailsBtn->setToolTip(tr("The files that were skipped or copied unchanged, and why"));
    walkDetailsBtn->setCursor(Qt::PointingHandCursor);
    walkDetailsBtn->setStyleSheet(QStringLiteral("QToolButton { color: #5dade2; border: none; padding: 0 6px;"
                                                 " text-decoration: underline; background: transparent; }"));
    // Stays hidden until finishPhotoWalk has at least one row to list.
    walkDetailsBtn->hide();
    statusBar->addWidget(walkDetailsBtn);
    connect(walkDetailsBtn, &QToolButton::clicked, this, [this] { showWalkDetails(); });

    LT_NEW(walkDetailsWindow, QDialog, m_mainWindow);
    walkDetailsWindow->setWindowTitle(tr("Files Not Rewritten"));
    walkDetailsWindow->resize(640, 320);
    walkDetailsWindow->setStyleSheet(QStringLiteral(
        "QDialog { background: #2c3e50; } QLabel { color: #ecf0f1; }"
        "QPushButton { background: #34495e; color: #ecf0f1; border: 1px solid #3d566e; border-radius: 4px;"
        " padding: 4px 14px; }"));
    auto *layout = new QVBoxLayout(walkDetailsWindow);
    LT_NEW(walkDetailsList, QTreeWidget, walkDetailsWindow);
    walkDetailsList->setHeaderLabels({tr("File"), tr("Reason")});
    walkDetailsList->setRootIsDecorated(false);
    walkDetailsList->setAlternatingRowColors(true);
    walkDetailsList->header()->setStretchLastSection(true);
    walkDetailsList->header()->resizeSection(0, 300);
    layout->addWidget(walkDetailsList);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, walkDetailsWindow);
    // The Close button reports itself as rejected. The window is only hidden, so the same window
    // and list serve the next walk.
    connect(buttons, &QDialogButtonBox::rejected, walkDetailsWindow, &QDialog::hide);
    layout->addWidget(buttons);
}

// Rebuilds the list from m_walkDetails each time. It serves both the Details button and
// finishPhotoWalk, which calls it to refresh a window that is already open.
void AppDelegate::showWalkDetails()
{
    walkDetailsList->clear();
    for (const auto &[path, reason] : m_walkDetails) {
        auto *row = new QTreeWidgetItem(walkDetailsList, {QFileInfo(path).fileName(), reason});
        // The row shows only the file name; the full path in the tooltip tells apart files of the
        // same name in different folders.
        row->setToolTip(0, path);
    }
    walkDetailsWindow->show();
    walkDetailsWindow->raise();
    walkDetailsWindow->activateWindow();
}

QMessageBox *AppDelegate::showAlert(QWidget *parent, const QString &name, const QString &message,
                                    const QString &information)
{
    // Shown window-modal on its window (the toolkit's sheet) and closed by its one button.
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Lumetag"), message, QMessageBox::NoButton,
                                  parent);
    alert->setObjectName(name);
    alert->setInformativeText(information);
    alert->setDefaultButton(alert->addButton(tr(" Ok "), QMessageBox::AcceptRole));
    // The box deletes itself when closed, so the returned pointer is good only until then. open()
    // returns at once, and callers carry on while the alert is still up.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
    return alert;
}

// Returns false straight away, without waiting for the user to dismiss the alert.
bool AppDelegate::checkPhotoSelection()
{
    if (!selectedLocalRows().isEmpty())
        return true;
    showAlert(m_mainWindow, QStringLiteral("selectionAlert"), tr("No Item has been selected"),
              tr("Please select at least one item to process."));
    return false;
}

// Small selections are written right here, larger ones on a background thread with a progress
// dialog. Both ways end in the same order: flush the reveals, call after, then finishPhotoWalk.
// When the walk is refused at the top, neither after nor finishPhotoWalk is called.
void AppDelegate::runPhotoWalk(const QString &title, const rewrite::Choices &choices, const rewrite::Operation &operation,
                               std::function<void()> after)
{
    if (m_walkRunning) {
        showStatus(tr("Photos are still being written; try again when that has finished."));
        return;
    }
    if (storagelocation.isEmpty()) {
        // Outputs are never written next to nothing (that would be the root folder).
        showStatus(tr("No storage folder is set: choose one in the preferences."));
        return;
    }
    rewrite::Request request;
    // The list and the rows that index it are read together on the main thread, before any work
    // starts, so they agree with each other.
    request.catalogue = localPhotoItemArray.snapshot();
    request.selection = selectedLocalRows();
    request.storageFolder = storagelocation;
    request.choices = choices;
    request.operation = operation;
    request.threads = walkThreads;
    // Called for its side effect: it fills m_revealer, which WalkState dereferences on the next
    // line.
    revealer();
    auto state = std::make_shared<WalkState>(m_revealer);
    // A plain pointer into state. The callbacks below hold state by shared pointer, which keeps
    // the batch alive while the walk uses it.
    request.revealer = &state->batch;
    QDir().mkpath(storagelocation);

    const int count = int(request.selection.size());
    // A selection of exactly the threshold still runs here and blocks the window until done. An
    // empty selection also takes this way and ends as the "no photo selected" text.
    if (count <= kBackgroundWalkThreshold) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const rewrite::Result result = rewrite::run(request);
        QApplication::restoreOverrideCursor();
        state->batch.flush();
        if (after)
            after();
        finishPhotoWalk(title, result);
        return;
    }

    m_walkRunning = true;
    QProgressDialog *dialog =
        showWalkProgressDialog(m_mainWindow, QStringLiteral("walkProgressDialog"), title, tr("Writing %1 photos…").arg(count), count);
    // Cancelling only sets the flag. The walk learns of it from the return value of the progress
    // callback, after a photo has finished.
    connect(dialog, &QProgressDialog::canceled, this, [this, state] {
        state->cancel = true;
        showStatus(tr("Stopping after the photos being written…"));
    });

    // Called on the walk's threads as each photo finishes; the dialog is updated on the main
    // thread. It outlives every call: it goes only when the walk has ended.
    request.progress = [state, dialog](int done, int total, const QString &path) {
        const QString name = QFileInfo(path).fileName();
        // Queued, so the worker does not wait for the main thread. A blocking call would deadlock
        // with m_waitForWalk, which holds the main thread until the worker ends.
        QMetaObject::invokeMethod(
            dialog,
            [dialog, done, total, name] {
                dialog->setValue(done);
                // The file name is inserted last, so a name containing something like %1 is not
                // taken for a placeholder. Done 3, total 40 and a.jpg give "Writing photos: 3 of
                // 40", then a.jpg on its own line.
                dialog->setLabelText(tr("Writing photos: %1 of %2\n%3").arg(done).arg(total).arg(name));
            },
            Qt::QueuedConnection);
        // False asks the walk to stop.
        return !state->cancel.load();
    };

    // The watcher lives on the main thread, so its finished handler may touch widgets and members
    // freely.
    auto *watcher = new QFutureWatcher<rewrite::Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, dialog, state, title, after] {
        const rewrite::Result result = watcher->result();
        watcher->deleteLater();
        dialog->hide();
        dialog->deleteLater();
        // Both members are reset before after() runs, so a follow-up that starts another walk is
        // not refused and its own wait function is not wiped.
        m_walkRunning = false;
        m_waitForWalk = nullptr;
        state->batch.flush();
        if (after)
            after();
        finishPhotoWalk(title, result);
    });
    QFuture<rewrite::Result> future = QtConcurrent::run([request] { return rewrite::run(request); });
    // Set only after the handler is connected, so a walk that ends very quickly is still noticed.
    watcher->setFuture(future);
    // Lets the owner stop a running walk and block until its thread has ended. The finished
    // handler does not run inside this wait; it comes later through the event loop.
    m_waitForWalk = [future, state]() mutable {
        state->cancel = true;
        future.waitForFinished();
    };
}

// Turns a result into the status text and the details list, for both small and background walks.
// Three files written and one skipped under the title "Apply template" read "Apply template: 3
// files written, 1 skipped".
void AppDelegate::finishPhotoWalk(const QString &title, const rewrite::Result &result)
{
    // The rows of the previous walk go first, so the list describes only the latest one.
    m_walkDetails.clear();
    for (const rewrite::Skipped &skipped : result.skipped)
        m_walkDetails.append({skipped.path, skipped.reason});
    // These rows carry the path of the output, while the skipped rows carry the path recorded with
    // the skip.
    for (const QString &output : result.copiedUnchanged)
        m_walkDetails.append({output, tr("copied unchanged: this file type cannot be rewritten")});

    QString text;
    // A walk cancelled before its first photo also has nothing processed, so cancellation is
    // excluded here and reported as stopped instead.
    if (result.processed == 0 && result.written.isEmpty() && !result.cancelled) {
        text = tr("%1: no photo selected, nothing written").arg(title);
    } else {
        QStringList parts{filesWritten(int(result.written.size()))};
        if (!result.skipped.isEmpty())
            parts << tr("%1 skipped").arg(result.skipped.size());
        if (!result.copiedUnchanged.isEmpty())
            parts << tr("copied unchanged: %1 (this file type cannot be rewritten)").arg(result.copiedUnchanged.size());
        text = (result.cancelled ? tr("%1 stopped: ").arg(title) : title + QStringLiteral(": ")) + parts.join(QStringLiteral(", "));
    }
    if (result.creationDatesUnsupported && !m_creationDatesNoted) {
        // Said once a session: it is true of the volume, not of one walk.
        m_creationDatesNoted = true;
        text += tr(" — this volume keeps no creation dates (modification dates were set)");
    }
    statusBar->clearMessage(); // a passing message would hide the result
    walkStatuslab->setText(text);
    walkStatuslab->setToolTip(storagelocation);
    // A walk with nothing to explain hides the button again, even if the previous one had shown
    // it.
    walkDetailsBtn->setVisible(!m_walkDetails.isEmpty());
    if (walkDetailsWindow->isVisible())
        showWalkDetails();
    // Sent last, when the status line and details already show this result.
    emit walkFinished();
}
