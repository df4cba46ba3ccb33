// The page and its media table: the model (the copy of the catalogue taken at every refresh), the
// bar above it, the import on its own threads with progress in the status bar, the selection that
// shows a row in its panel, and taking rows off the list.
#include "app/media/AudioVideoPageController.h"

#include "app/AppDelegate.h"
#include "app/media/AudioPanelController.h"
#include "app/media/MediaPlayerView.h"
#include "app/media/VideoPanelController.h"
#include "app/UnsavedEditsQuestion.h"
#include "app/WidgetNames.h"

#include "media/MediaDispatch.h"
#include "media/MediaImportThread.h"
#include "media/MediaRows.h"
#include "media/MediaTableModel.h"
#include "ui/ApplicationLook.h"
#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/PRDragImageView.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PRDragTableView.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The @ words are placeholders that look::sheet replaces with colours of the application's look,
// so this text must pass through it before setStyleSheet.
const char *const kTableStyle = R"(
QTableView#dragtableView { border: none; gridline-color: transparent; font-size: 12px; }
QTableView#dragtableView::item { padding: 0 6px; border: none; }
QTableView#dragtableView QHeaderView::section { background: palette(window); color: @muted; border: none;
  border-right: 1px solid palette(mid); padding: 5px 8px; font-size: 11px; font-weight: 600; }
)";

// popupMode 2 is QToolButton's instant popup. Buttons with such a menu get more room on the right,
// so the arrow does not cover the text.
const char *const kBarStyle = R"(
QWidget#mediaTableBar { background: @panel; border-bottom: 1px solid palette(base); }
QWidget#mediaTableBar QToolButton { background: transparent; border: 1px solid transparent;
  border-radius: 4px; padding: 3px 10px; font-size: 11px; }
QWidget#mediaTableBar QToolButton:hover { background: rgba(255,255,255,0.10); border-color: palette(midlight); }
QWidget#mediaTableBar QToolButton::menu-indicator { subcontrol-position: right center; right: 3px; }
QWidget#mediaTableBar QToolButton[popupMode="2"] { padding-right: 18px; }
)";

} // namespace

AudioVideoPageController::AudioVideoPageController(AppDelegate &app)
    : m_app(app)
{
}

// Defined here, where the panel controllers are complete types, as unique_ptr needs when it
// deletes them.
AudioVideoPageController::~AudioVideoPageController() = default;

// Creates the bare views only. The model, the two panels and the menu are added by buildSide,
// which therefore has to run after this. The page is made without a parent, so the caller has to
// put it into one.
QWidget *AudioVideoPageController::buildPage()
{
    LT_NEW(mediaPageView, QWidget);
    auto *layout = new QHBoxLayout(mediaPageView);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, mediaPageView);
    splitter->setHandleWidth(1);
    layout->addWidget(splitter);

    LT_NEW(dragtableView, PRDragTableView, splitter);
    dragtableView->horizontalHeader()->setStretchLastSection(true);
    splitter->addWidget(dragtableView);

    LT_NEW(mediaContentView, QWidget, splitter);
    mediaContentView->setMinimumWidth(360);
    auto *stack = new QGridLayout(mediaContentView);
    stack->setContentsMargins(0, 0, 0, 0);
    LT_NEW(mediaGroudImageview, QLabel, mediaContentView);
    // The background picture, both panels and the buttons share cell 0,0 of this grid and lie on
    // top of one another. Bringing up a panel therefore takes a show and a raise, and hiding the
    // others.
    stack->addWidget(mediaGroudImageview, 0, 0);
    LT_NEW(mediaMetaView, QWidget, mediaContentView);
    LT_NEW(audioContentView, QWidget, mediaContentView);
    stack->addWidget(mediaMetaView, 0, 0);
    stack->addWidget(audioContentView, 0, 0);
    LT_NEW(mediaImageView, PRDragImageView, mediaMetaView);
    LT_NEW(audioArtImageView, PRDragImageView, audioContentView);
    // The views are placed by hand because their panels have no layout at this point.
    // AudioPanelController later moves its artwork view into a layout of its own.
    for (PRDragImageView *art : {mediaImageView, audioArtImageView}) {
        art->setFixedSize(160, 160);
        art->setScaledContents(true);
        art->move(20, 20);
    }
    // The panel's commands in its bottom right corner: Save Changes with either panel, Remove
    // Metadata beside it with the video panel.
    LT_NEW(mediaPanelButtons, QWidget, mediaContentView);
    auto *buttons = new QHBoxLayout(mediaPanelButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    LT_NEW(RemoveVideoMetadataBtn, PRButton, mediaPanelButtons);
    RemoveVideoMetadataBtn->setText(tr("Remove Metadata"));
    RemoveVideoMetadataBtn->setToolTip(tr("Write copies of the selected videos without their descriptive metadata"));
    Pictures::setOn(RemoveVideoMetadataBtn, QStringLiteral("quickactnom.png"));
    LT_NEW(SaveMediaChangesBtn, PRButton, mediaPanelButtons);
    SaveMediaChangesBtn->setText(tr("Save Changes"));
    Pictures::setOn(SaveMediaChangesBtn, QStringLiteral("savechangenom.png"));
    for (PRButton *button : {RemoveVideoMetadataBtn, SaveMediaChangesBtn}) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(button);
        button->hide(); // shown with a media panel
    }
    // The alignment keeps the buttons at their own size in the corner; without it they would be
    // stretched over the whole cell and cover the panel.
    stack->addWidget(mediaPanelButtons, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    splitter->addWidget(mediaContentView);
    splitter->setSizes({700, 480});
    return mediaPageView;
}

// Runs once after buildPage, since it fills the views made there. The table comes first, then the
// panels, and the tab order last, because it searches for fields that exist only when the video
// panel has been built.
void AudioVideoPageController::buildSide()
{
    buildMediaTable();
    m_audioPanel = std::make_unique<AudioPanelController>(m_app, audioContentView, audioArtImageView);
    m_videoPanel = std::make_unique<VideoPanelController>(m_app, mediaMetaView, mediaImageView);
    // A handler that is already set is kept; only an empty one gets this page's own method.
    // tableViewSelectionDidChange goes through the handler and not straight to the method.
    if (!m_app.showVideoViewWithItem)
        m_app.showVideoViewWithItem = [this](const IKImageItemPtr &item) { ShowVideoViewWithItem(item); };
    buildMediaMenu();
    // Tab reaches the panel's commands after its last field, not before the table.
    QWidget *last = nullptr;
    // The focus chain is a ring, so the walk ends when it is back at mediaMetaView. The last
    // widget inside the panel that takes Tab wins, and the two buttons are put behind it.
    for (QWidget *w = mediaMetaView->nextInFocusChain(); w != mediaMetaView; w = w->nextInFocusChain())
        if (mediaMetaView->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    if (last) {
        QWidget::setTabOrder(last, RemoveVideoMetadataBtn);
        QWidget::setTabOrder(RemoveVideoMetadataBtn, SaveMediaChangesBtn);
    }
}

void AudioVideoPageController::awake()
{
    mediaGroudImageview->setScaledContents(true);
    mediaGroudImageview->setPixmap(Pictures::pixmap(QStringLiteral("blackground.png"), QSize(256, 256)));
    dragtableView->setAcceptDrops(true);
}

// Hides both panels so that the page starts with its hint, until a selected row brings one of them
// up.
void AudioVideoPageController::launch()
{
    dragtableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mediaMetaView->hide();
    audioContentView->hide();
}

void AudioVideoPageController::buildMediaTable()
{
    // The import runs on threads that append to the catalogue under its lock; the table learns of
    // new items through queued, coalesced refresh requests.
    m_mediaImporter = std::make_shared<media::MediaImporter>(m_app.localPhotoItemArray);

    LT_NEW(mediaController, media::MediaTableModel, m_app.localPhotoItemArray, this);
    dragtableView->setModel(mediaController);
    dragtableView->setStyleSheet(look::sheet(QLatin1String(kTableStyle)));
    dragtableView->setAlternatingRowColors(true);
    dragtableView->setShowGrid(false);
    dragtableView->setWordWrap(false);
    dragtableView->setIconSize(QSize(32, 32));
    dragtableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dragtableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are chosen with the arrows; Tab leaves the table for the panel beside it.
    dragtableView->setTabKeyNavigation(false);
    dragtableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dragtableView->verticalHeader()->setDefaultSectionSize(38);
    QHeaderView *header = dragtableView->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The widths follow the table's width (fitMediaColumns); the table scrolls sideways only when
    // it is too narrow for a whole shortened name and the short columns.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(50);
    dragtableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport is watched rather than the table because its width is what remains beside a
    // vertical scroll bar, and the columns have to fit into that.
    dragtableView->viewport()->installEventFilter(this);
    // This has to come after setModel, which gives the view a new selection model; a connection
    // made earlier would not hear of any change in this one.
    connect(dragtableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    // A refresh can reach the view as inserted rows or as a reset, so both signals update the
    // hint. The lambdas read mediaTableHintlab when they run, which lets the label be created
    // further down, as long as the model does not change before that.
    connect(mediaController, &QAbstractItemModel::rowsInserted, this, [this] {
        mediaTableHintlab->setVisible(mediaController->rowCount() == 0);
    });
    connect(mediaController, &QAbstractItemModel::modelReset, this, [this] {
        mediaTableHintlab->setVisible(mediaController->rowCount() == 0);
    });

    // The empty table says what to do; the hint lets drops through to the table.
    LT_NEW(mediaTableHintlab, QLabel, dragtableView->viewport());
    mediaTableHintlab->setAttribute(Qt::WA_TransparentForMouseEvents);
    mediaTableHintlab->setAlignment(Qt::AlignCenter);
    mediaTableHintlab->setTextFormat(Qt::RichText);
    mediaTableHintlab->setText(
        QStringLiteral("<span style='font-size:15px;'>%1</span><br>"
                       "<span style='font-size:12px; color:%2;'>%3</span>")
            .arg(tr("Drop audio or video files or folders here"), look::sheet(QLatin1String("@muted")),
                 tr("or choose Add… — MP3, M4A, FLAC, WAV, AIFF, MOV, MP4 and more")));
    auto *hintLayout = new QVBoxLayout(dragtableView->viewport());
    hintLayout->addWidget(mediaTableHintlab);

    // The bar above the table with the commands on its rows.
    auto *splitter = qobject_cast<QSplitter *>(dragtableView->parentWidget());
    auto *left = new QWidget;
    left->setObjectName(QStringLiteral("mediaTablePane"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    LT_NEW(mediaTableBar, QWidget, left);
    mediaTableBar->setAttribute(Qt::WA_StyledBackground);
    mediaTableBar->setStyleSheet(look::sheet(QLatin1String(kBarStyle)));
    auto *bar = new QHBoxLayout(mediaTableBar);
    bar->setContentsMargins(8, 5, 8, 5);
    bar->setSpacing(4);
    auto barButton = [this](const char *name, const QString &text, const QString &tip) {
        auto *button = new QToolButton(mediaTableBar);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setToolTip(tip);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    QToolButton *add = barButton("mediaAddBtn", tr("Add…"), tr("Add audio and video files or folders"));
    connect(add, &QToolButton::clicked, this, [this] { m_app.AddMediaFileAction(); });
    QToolButton *remove = barButton("mediaRemoveBtn", tr("Remove from List"),
                                    tr("Take the selected rows off the list; the files stay as they are"));
    connect(remove, &QToolButton::clicked, this, [this] { RemoveMediaFileAction(); });
    bar->addWidget(add);
    bar->addWidget(remove);
    bar->addStretch(1);
    // Taking the table into the new pane removes it from the splitter, which is why the splitter
    // was looked up before. The pane then goes in at index 0, in front of the panel side, and the
    // stretch factors 3 and 2 share out added width between them.
    if (splitter) {
        leftLayout->addWidget(mediaTableBar);
        leftLayout->addWidget(dragtableView, 1);
        splitter->insertWidget(0, left);
        splitter->setStretchFactor(0, 3);
        splitter->setStretchFactor(1, 2);
        splitter->setSizes({640, 560});
    }

    // The panel side says what to do until a row is shown.
    if (auto *stack = qobject_cast<QGridLayout *>(mediaContentView->layout())) {
        // The hint lies in the same grid cell as the panels and has no member of its own.
        // hideMediaPanels and the methods that show a panel find it by this object name, so the
        // name must stay the same in all of them.
        auto *hint = new QLabel(tr("Select a song or a video to see and edit its metadata"), mediaContentView);
        hint->setObjectName(QStringLiteral("mediaPanelHintlab"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        hint->setStyleSheet(look::sheet(QLatin1String("color: @muted; font-size: 13px; background: transparent;")));
        stack->addWidget(hint, 0, 0);
    }

    LT_NEW(mediaImportStatuslab, QLabel, m_app.statusBar());
    LT_NEW(mediaImportCancelBtn, QToolButton, m_app.statusBar());
    mediaImportCancelBtn->setText(tr("Stop"));
    mediaImportCancelBtn->setToolTip(tr("Stop reading; the files read so far stay in the list"));
    mediaImportCancelBtn->setCursor(Qt::PointingHandCursor);
    mediaImportCancelBtn->setStyleSheet(look::sheet(QLatin1String(
        "QToolButton { color: @accent; border: none; padding: 0 6px; text-decoration: underline; background: transparent; }")));
    // Permanent widgets sit at the right of the status bar and are not covered by temporary
    // messages, so the progress stays readable.
    m_app.statusBar()->addPermanentWidget(mediaImportStatuslab);
    m_app.statusBar()->addPermanentWidget(mediaImportCancelBtn);
    mediaImportStatuslab->hide();
    mediaImportCancelBtn->hide();
    // cancelAll only asks for the stop. The label and the button stay until mediaImportDone hides
    // them, since the files being read are still finished.
    connect(mediaImportCancelBtn, &QToolButton::clicked, this, [this] {
        m_mediaImporter->cancelAll();
        mediaImportStatuslab->setText(tr("Stopping after the files being read…"));
    });

    // Refresh requests go straight to the model, while progress and the end of an import go to the
    // page, which keeps the status line.
    connect(m_mediaImporter.get(), &media::MediaImporter::refreshRequested, mediaController,
            &media::MediaTableModel::requestRefresh);
    connect(m_mediaImporter.get(), &media::MediaImporter::progressChanged, this,
            [this](int filesRead) { mediaImportProgress(filesRead); });
    connect(m_mediaImporter.get(), &media::MediaImporter::importFinished, this,
            [this](const media::ImportResult &r) {
                QStringList notRead; // named pipes, devices, files whose reader failed: with the reason
                for (const media::ImportResult::Refused &refused : r.refused)
                    notRead.append(refused.path + QStringLiteral(": ") + refused.reason);
                mediaImportDone(r.filesRead, r.itemsAdded, r.cancelled, notRead);
            });
}

// Size, time and type take a fixed 236 pixels, and artist and album get equal parts. Say the name
// needs at least 194 pixels. At a width of 900, (900 - 194 - 236) / 2 is 235, limited to 160, and
// the name gets 900 - 236 - 320 = 344. At 500 the half is 35, raised to 70, and the name keeps its
// 194; the sum of 570 is wider than the table, so it scrolls sideways.
void AudioVideoPageController::fitMediaColumns()
{
    using Model = media::MediaTableModel;
    QHeaderView *header = dragtableView->horizontalHeader();
    const QFontMetrics metrics(dragtableView->font());
    // A name is shown shortened to at most 19 characters ("0123456789a...h.mp3") beside its icon.
    const int name = dragtableView->iconSize().width() + metrics.horizontalAdvance(QStringLiteral("0123456789a...h.mp3")) + 32;
    const int size = 76, time = 56, type = 104;
    const int width = dragtableView->viewport()->width();
    // Artist and album share what is left, between 70 and 160 each; the name takes the rest.
    const int shared = qBound(70, (width - name - size - time - type) / 2, 160);
    header->resizeSection(Model::Size, size);
    header->resizeSection(Model::Time, time);
    header->resizeSection(Model::Type, type);
    header->resizeSection(Model::Artist, shared);
    header->resizeSection(Model::Album, shared);
    header->resizeSection(Model::Name, qMax(name, width - size - time - type - 2 * shared));
}

bool AudioVideoPageController::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches the resize and passes the event on, so the viewport still handles it. The table
    // is tested first because the page's filter can be called while there is none.
    if (dragtableView && watched == dragtableView->viewport() && event->type() == QEvent::Resize)
        fitMediaColumns();
    return QObject::eventFilter(watched, event);
}

void AudioVideoPageController::startMediaImport(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // Counted before the importer starts, so that mediaImportDone always finds its import in the
    // count. Imports may overlap, and the status line and the Stop button stay until the count is
    // back at zero.
    ++m_mediaImportsRunning;
    m_mediaFilesRead = 0;
    mediaImportStatuslab->setText(tr("Reading audio and video files…"));
    mediaImportStatuslab->show();
    mediaImportCancelBtn->show();
    m_mediaImporter->importMediaItemsThreader(paths);
}

void AudioVideoPageController::mediaImportProgress(int filesRead)
{
    m_mediaFilesRead = filesRead;
    mediaImportStatuslab->setText(filesRead == 1 ? tr("Reading audio and video files: 1 file read")
                                                 : tr("Reading audio and video files: %1 files read").arg(filesRead));
}

// Called once for the end of an import, with that import's own numbers. The table is brought up to
// date at once, but the closing message and mediaImportEnded wait until no other import is
// running.
void AudioVideoPageController::mediaImportDone(int filesRead, int itemsAdded, bool cancelled, const QStringList &notRead)
{
    // The lower bound of zero keeps an unmatched call from making the count negative, which would
    // let a later import end the display too early.
    m_mediaImportsRunning = qMax(0, m_mediaImportsRunning - 1);
    LoadImportedMediasonMainThread();
    if (itemsAdded > 0)
        m_app.reloadLocalBrowser(); // the photo browser shows the same catalogue
    if (m_mediaImportsRunning > 0)
        return;
    mediaImportCancelBtn->hide();
    mediaImportStatuslab->hide();
    QString text = itemsAdded == 1 ? tr("1 audio or video file added") : tr("%1 audio and video files added").arg(itemsAdded);
    // Files dropped or chosen on the Photos page: the line says where they are listed.
    const auto *pages = m_app.mainWindow() ? m_app.mainWindow()->findChild<QTabWidget *>(QStringLiteral("mainTabView")) : nullptr;
    // The addition is made only when files were added and another tab is in front. On the page
    // itself the new rows can be seen, so the line stays short.
    if (itemsAdded > 0 && pages && pages->currentWidget() != mediaPageView)
        text += tr(" to Audio & Video");
    // Files that were neither added nor refused with a reason are the ones that are not media.
    // With 10 read, 7 added and 1 refused, 2 are reported as skipped.
    const int notMedia = filesRead - itemsAdded - int(notRead.size());
    if (notMedia > 0)
        text += tr(", %1 skipped (not audio or video)").arg(notMedia);
    if (!notRead.isEmpty())
        text += tr("; not read: %1").arg(notRead.join(QStringLiteral("; ")));
    // Put in front last, so a stopped import still reports what it had added and skipped.
    if (cancelled)
        text = tr("Import stopped: ") + text;
    m_app.showStatus(text);
    emit m_app.mediaImportEnded();
}

// Takes a fresh copy of the catalogue into the model, then checks the panel against it. Importing
// and removing both end up here, and nothing happens before buildMediaTable has made the model.
void AudioVideoPageController::LoadImportedMediasonMainThread()
{
    if (!mediaController)
        return;
    mediaController->LoadImportedMediasonMainThread();
    mediaTableHintlab->setVisible(mediaController->rowCount() == 0);
    dragtableView->viewport()->update();
    // An item cleared from the catalogue (Remove All from List) leaves its panel and stops playing.
    const IKImageItemPtr shown = m_currentAudioItem ? m_currentAudioItem : currentVideoItem();
    // A model reset clears the selection without emitting selectionChanged, so
    // tableViewSelectionDidChange cannot be relied on to close the panel of an item that is gone.
    if (shown && !mediaController->items().contains(shown)) {
        hideMediaPanels();
        m_currentAudioItem.reset();
    }
}

// Gives the rows in ascending order, whatever order they were selected in. The list is empty as
// long as the table or its selection model does not exist.
QList<int> AudioVideoPageController::selectedMediaRows() const
{
    QList<int> rows;
    if (!dragtableView || !dragtableView->selectionModel())
        return rows;
    for (const QModelIndex &index : dragtableView->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows are positions in the model's copy, so they are looked up there. The catalogue itself
// may have grown on the import threads since that copy was taken, and its positions need not
// match.
QList<IKImageItemPtr> AudioVideoPageController::selectedMediaItems() const
{
    return mediaController ? media::itemsAtRows(mediaController->items(), selectedMediaRows()) : QList<IKImageItemPtr>{};
}

// Finds the row to show, keeps the panel if that row is already on display, settles unsaved edits,
// and only then changes the panel. The edits must be settled before the change, because filling
// the panel for another item replaces the texts in its fields.
void AudioVideoPageController::tableViewSelectionDidChange()
{
    // While the edits are being settled the panel and m_panelRows must not change under the write,
    // so selection changes are ignored.
    if (m_settling)
        return;
    QItemSelectionModel *selection = dragtableView->selectionModel();
    // The row selected last is the current one; without one, the highest selected row.
    int row = -1;
    const QModelIndex current = selection->currentIndex();
    // The current row need not be selected: a Ctrl click that takes a row out of the selection
    // still makes it the current one.
    if (current.isValid() && selection->isRowSelected(current.row(), {}))
        row = current.row();
    else if (const QList<int> rows = selectedMediaRows(); !rows.isEmpty())
        row = rows.constLast();
    // Without a selection the row is still -1, and the code below depends on getting no item for
    // it.
    const IKImageItemPtr item = mediaController->itemAt(row);
    // Widening the selection around the row on display keeps what was typed into the panel.
    if (item && ((item == m_currentAudioItem && audioContentView->isVisible())
                 || (item == currentVideoItem() && mediaMetaView->isVisible()))) {
        // The added rows join the ones the typed values are meant for, so a later save covers the
        // whole present selection.
        m_panelRows = selectedMediaItems();
        return;
    }
    // Another row, or none, would drop what was typed for the row on display: ask first.
    if (!settleUnsavedEdits()) {
        // The user stayed or the save did not go through. The old rows are selected again so that
        // the table agrees with the panel, which still shows the edits.
        selectRowsQuietly(m_panelRows);
        return;
    }
    m_panelRows = selectedMediaItems();
    if (!item) {
        // Nothing selected: no panel speaks for a row any more.
        hideMediaPanels();
        m_currentAudioItem.reset();
        return;
    }
    if (media::panelFor(item->filePath) == media::MediaPanel::Audio) {
        // This method hides the other panel and sets m_currentAudioItem itself, so nothing needs
        // to be cleared before the call.
        ShowAudioViewWithItem(item);
        return;
    }
    // hideMediaPanels brings the hint back and hides the buttons, so it has to run before the
    // lines that hide the one and show the others.
    hideMediaPanels();
    m_currentAudioItem.reset();
    if (auto *hint = mediaContentView->findChild<QLabel *>(QStringLiteral("mediaPanelHintlab")))
        hint->hide();
    mediaMetaView->show();
    mediaMetaView->raise();
    SaveMediaChangesBtn->show();
    RemoveVideoMetadataBtn->show();
    // The buttons are raised after the panel, because raising the panel puts it above everything
    // in the shared cell.
    mediaPanelButtons->raise();
    if (m_app.showVideoViewWithItem)
        m_app.showVideoViewWithItem(item);
}

void AudioVideoPageController::ShowVideoViewWithItem(const IKImageItemPtr &item)
{
    m_videoPanel->ShowVideoViewWithItem(item);
}

// Null both before buildSide has made the video panel and while that panel shows no item.
IKImageItemPtr AudioVideoPageController::currentVideoItem() const
{
    return m_videoPanel ? m_videoPanel->currentItem() : nullptr;
}

mediawriters::VideoPanel AudioVideoPageController::shownVideoPanel() const
{
    // A panel that shows no video gives no values: a video row saved from the table alone is
    // written as it is.
    return currentVideoItem() ? m_videoPanel->shownVideoPanel() : mediawriters::VideoPanel{};
}

bool AudioVideoPageController::hasUnsavedAudioEdits() const
{
    // An item taken off the list has nothing left to save to.
    if (!m_currentAudioItem || audioContentView->isHidden() || !mediaController->items().contains(m_currentAudioItem))
        return false;
    // The test above uses isHidden and not isVisible: a panel on a tab that is not in front is not
    // visible but also not hidden. Its edits are therefore still found when the question comes
    // from the Photos page, for example on closing the window.
    return m_audioPanel->fieldsChanged();
}

bool AudioVideoPageController::hasUnsavedEdits() const
{
    return hasUnsavedAudioEdits() || (m_videoPanel && m_videoPanel->hasUnsavedEdits());
}

// Returns true when the caller may go on: nothing was unsaved, the edits were discarded, or they
// were written. False means that the user stays or the write failed, and the caller must leave the
// panel as it is.
bool AudioVideoPageController::settleUnsavedEdits()
{
    // A call made while the question is already open gets true at once, so a second question is
    // not put on top of the first.
    if (!hasUnsavedEdits() || m_settling)
        return true;
    // Set for the whole time of question and write, since both can let events through that change
    // the selection. It is lowered again at the single exit below.
    m_settling = true;
    // One panel shows at a time: the question speaks of that one.
    const bool audio = hasUnsavedAudioEdits();
    const unsaved::Answer answer =
        audio ? unsaved::ask(m_app.mainWindow(),
                             {tr("The audio panel has changes that were not saved."),
                              tr("Save them into copies of the files they were typed for, discard them, or stay to keep editing?"),
                              tr("Save")})
              : unsaved::ask(m_app.mainWindow(),
                             {tr("The video panel has changes that were not saved."),
                              tr("Save them into copies of the videos they were typed for, discard them, or stay to keep editing?"),
                              tr("Save")});
    bool goOn = answer != unsaved::Answer::Stay;
    if (answer == unsaved::Answer::Apply) {
        // The edits belong to the rows selected while they were typed, whatever is selected now.
        QList<IKImageItemPtr> rows = m_panelRows;
        const IKImageItemPtr shown = audio ? m_currentAudioItem : currentVideoItem();
        // If the item on display is not among the remembered rows, the values go to that item
        // alone and not into files they were not typed for.
        if (!rows.contains(shown))
            rows = {shown};
        // The flags are shared with the photo editor and may have been lowered since the typing,
        // so they are worked out again from the texts before the write.
        if (audio)
            m_audioPanel->raiseFlagsOfChangedFields();
        // A failed write makes goOn false. The steps below are then skipped and the edits still
        // count as unsaved.
        goOn = runMediaWrite(tr("Save media changes"), false, rows);
    }
    // After a save the typed texts become the new baseline; after a discard the old ones are put
    // back into the fields.
    if (goOn && audio) {
        if (answer == unsaved::Answer::Apply)
            m_audioPanel->editsSaved();
        else
            m_audioPanel->forgetEdits();
    } else if (goOn) {
        m_videoPanel->markSaved();
    }
    m_settling = false;
    return goOn;
}

// Makes the table show the given items as selected without the page reacting to it. Items that are
// no longer in the table are left out.
void AudioVideoPageController::selectRowsQuietly(const QList<IKImageItemPtr> &items)
{
    QItemSelectionModel *selection = dragtableView->selectionModel();
    // Without the blocker the selection below would call tableViewSelectionDidChange again and
    // could ask the same question once more.
    const QSignalBlocker blocker(selection);
    QItemSelection wanted;
    for (const IKImageItemPtr &item : items) {
        const int row = int(mediaController->items().indexOf(item));
        if (row >= 0)
            wanted.select(mediaController->index(row, 0), mediaController->index(row, mediaController->columnCount() - 1));
    }
    // The ranges run from the first to the last column because selectedRows counts only rows that
    // are selected in full.
    selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    // The shown row stays the current one.
    const IKImageItemPtr shown = m_currentAudioItem ? m_currentAudioItem : currentVideoItem();
    const int current = int(mediaController->items().indexOf(shown));
    // NoUpdate moves the current index without touching the selection just made.
    // tableViewSelectionDidChange prefers the current row, so it will find the displayed item
    // again.
    if (current >= 0)
        selection->setCurrentIndex(mediaController->index(current, 0), QItemSelectionModel::NoUpdate);
    // The blocked signals would also have told the view what to repaint, so the repaint is asked
    // for here.
    dragtableView->viewport()->update();
}

// Goes back to the state with no panel: hint shown, player stopped, video panel cleared, buttons
// hidden. It leaves m_currentAudioItem alone, because ShowAudioViewWithItem sets that before
// calling here; other callers reset it themselves.
void AudioVideoPageController::hideMediaPanels()
{
    if (auto *hint = mediaContentView->findChild<QLabel *>(QStringLiteral("mediaPanelHintlab")))
        hint->show();
    m_audioPanel->player()->stop();
    m_videoPanel->clear();
    audioContentView->hide();
    mediaMetaView->hide();
    SaveMediaChangesBtn->hide();
    RemoveVideoMetadataBtn->hide();
}

void AudioVideoPageController::RemoveMediaFileAction()
{
    // The selected rows are turned into items through the model's copy, and those items are taken
    // off the catalogue. An empty result means that nothing was removed, so no view has to be
    // reloaded.
    const QList<IKImageItemPtr> removed =
        media::RemoveMediaFileAction(m_app.localPhotoItemArray, mediaController->items(), selectedMediaRows());
    if (removed.isEmpty())
        return;
    // Both views of the catalogue follow, so no row of either points past its end.
    m_app.reloadLocalBrowser();
    LoadImportedMediasonMainThread();
    m_app.showStatus(removed.size() == 1 ? tr("1 file taken off the list") : tr("%1 files taken off the list").arg(removed.size()));
}

// Fills the audio panel while it may still be hidden, then clears away whatever was showing and
// brings it to the front. A null item changes nothing.
void AudioVideoPageController::ShowAudioViewWithItem(const IKImageItemPtr &item)
{
    if (!item)
        return;
    m_currentAudioItem = item;
    m_audioPanel->fill(item);
    // Has to come before openFile below, since it stops the player, and before the show calls,
    // since it hides this panel and the buttons too.
    hideMediaPanels();
    if (auto *hint = mediaContentView->findChild<QLabel *>(QStringLiteral("mediaPanelHintlab")))
        hint->hide();
    audioContentView->show();
    audioContentView->raise();
    SaveMediaChangesBtn->show();
    mediaPanelButtons->raise();
    // Showing a song does not play it: the player starts on its play button.
    m_audioPanel->player()->openFile(item->filePath);
}

mediawriters::AudioPanel AudioVideoPageController::shownAudioPanel() const { return m_audioPanel->shownAudioPanel(); }

bool AudioVideoPageController::audioArtworkShown() const { return m_audioPanel->audioArtworkShown(); }

bool AudioVideoPageController::isArtworkView(QObject *view) const
{
    return view && (view == mediaImageView || view == audioArtImageView);
}

// Accepts drops on this page's table only. Folders and files are passed on as local paths, and
// addresses that are not local files are left out; if none remain, no import starts.
void AudioVideoPageController::mediaDropped(PRDragTableView *table)
{
    if (table != dragtableView)
        return;
    QStringList paths;
    for (const QUrl &url : table->geturlArray())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (!paths.isEmpty())
        m_app.handOverToMediaImporter(paths);
}

void AudioVideoPageController::artworkDropped(PRDragImageView *view)
{
    if (!isArtworkView(view) || view->geturlArray().isEmpty())
        return;
    // Only the first dropped file is used. For an address that is not a local file the path is
    // empty, so no picture loads and the test below ends the call.
    const QString path = view->geturlArray().constFirst().toLocalFile();
    // A file that is no picture (a dropped video) leaves every artwork as it was.
    const QImage picture(path);
    if (picture.isNull())
        return;
    // The rows are positions in the table's copy of the catalogue (mediaController).
    for (const IKImageItemPtr &item : selectedMediaItems()) {
        // Set inside the loop, so with no row selected the view keeps its picture as well. The
        // items take the image and its path in memory; no media file is written here.
        view->setPixmap(QPixmap::fromImage(picture));
        item->fileImage = picture;
        item->fileImagePath = path;
    }
}
