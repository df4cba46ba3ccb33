// The page and its media table: the model (the copy of the catalogue taken at every refresh), the
// bar above it, the import on its own threads with progress in the status bar, the selection that
// shows a row in its panel, and taking rows off the list.
#include "app/media/AudioVideoPageController.h"

#include "app/AppDelegate.h"
#include "app/media/AudioPanelController.h"
#include "app/media/MediaPlayerView.h"
#include "app/WidgetNames.h"

#include "media/MediaDispatch.h"
#include "media/MediaImportThread.h"
#include "media/MediaRows.h"
#include "media/MediaTableModel.h"
#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/PRDragImageView.h"
#include "ui/PRDragTableView.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const kTableStyle = R"(
QTableView#dragtableView { background: #f4f6f7; alternate-background-color: #e8edf0; color: rgb(44,62,80);
  border: none; gridline-color: transparent; font-size: 12px;
  selection-background-color: #aed6f1; selection-color: rgb(44,62,80); }
QTableView#dragtableView::item { padding: 0 6px; border: none; }
QTableView#dragtableView QHeaderView::section { background: #2c3e50; color: #bdc3c7; border: none;
  border-right: 1px solid #22313f; padding: 5px 8px; font-size: 11px; font-weight: 600; }
)";

// The popupMode value 2 is QToolButton::InstantPopup. Such buttons get more padding on the right,
// 18 pixels instead of 10, so that the text doesn't run under the menu arrow.
const char *const kBarStyle = R"(
QWidget#mediaTableBar { background: #22313f; border-bottom: 1px solid #1b2631; }
QWidget#mediaTableBar QToolButton { color: #ecf0f1; background: transparent; border: 1px solid transparent;
  border-radius: 4px; padding: 3px 10px; font-size: 11px; }
QWidget#mediaTableBar QToolButton:hover { background: rgba(255,255,255,0.10); border-color: #3d566e; }
QWidget#mediaTableBar QToolButton::menu-indicator { subcontrol-position: right center; right: 3px; }
QWidget#mediaTableBar QToolButton[popupMode="2"] { padding-right: 18px; }
)";

} // namespace

AudioVideoPageController::AudioVideoPageController(AppDelegate &app)
    : m_app(app)
{
}

// Defaulted here, where AudioPanelController is fully included, because a unique_ptr cannot
// destroy an incomplete type.
AudioVideoPageController::~AudioVideoPageController() = default;

// Creates the widgets and their places but connects nothing and sets no model. It has to run
// before buildSide(), awake() and launch(), which use these widgets without checking them.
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
    // The background picture, both panels and the save button all share cell 0, 0. Which one is
    // seen depends on show(), hide() and raise(), not on the layout.
    auto *stack = new QGridLayout(mediaContentView);
    stack->setContentsMargins(0, 0, 0, 0);
    LT_NEW(mediaGroudImageview, QLabel, mediaContentView);
    stack->addWidget(mediaGroudImageview, 0, 0);
    LT_NEW(mediaMetaView, QWidget, mediaContentView);
    LT_NEW(audioContentView, QWidget, mediaContentView);
    stack->addWidget(mediaMetaView, 0, 0);
    stack->addWidget(audioContentView, 0, 0);
    LT_NEW(mediaImageView, PRDragImageView, mediaMetaView);
    LT_NEW(audioArtImageView, PRDragImageView, audioContentView);
    // A starting place for both artwork views. The audio one is later resized to 150 by 150 and
    // put into a layout by AudioPanelController, which then decides its position.
    for (PRDragImageView *art : {mediaImageView, audioArtImageView}) {
        art->setFixedSize(160, 160);
        art->setScaledContents(true);
        art->move(20, 20);
    }
    LT_NEW(SaveMediaChangesBtn, PRButton, mediaContentView);
    SaveMediaChangesBtn->setText(tr("Save Changes"));
    SaveMediaChangesBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Pictures::setOn(SaveMediaChangesBtn, QStringLiteral("savechangenom.png"));
    stack->addWidget(SaveMediaChangesBtn, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    SaveMediaChangesBtn->hide(); // shown with a media panel
    splitter->addWidget(mediaContentView);
    splitter->setSizes({700, 480});
    return mediaPageView;
}

// Needs the widgets of buildPage(). The audio panel must exist before any row can be selected,
// since showing or hiding a panel goes through m_audioPanel without a null check.
void AudioVideoPageController::buildSide()
{
    buildMediaTable();
    m_audioPanel = std::make_unique<AudioPanelController>(m_app, audioContentView, audioArtImageView);
    buildMediaMenu();
}

void AudioVideoPageController::awake()
{
    mediaGroudImageview->setScaledContents(true);
    mediaGroudImageview->setPixmap(Pictures::pixmap(QStringLiteral("blackground.png"), QSize(256, 256)));
    dragtableView->setAcceptDrops(true);
}

// Both panels start hidden, so the hint in the same cell is what shows until a row is selected.
void AudioVideoPageController::launch()
{
    dragtableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mediaMetaView->hide();
    audioContentView->hide();
}

// Wires the page together: the importer feeds the catalogue, the model copies it for the table,
// and the table's selection drives the panels. It also moves the table out of the splitter into a
// new pane with the button bar above it.
void AudioVideoPageController::buildMediaTable()
{
    // The import runs on threads that append to the catalogue under its lock; the table learns of
    // new items through queued, coalesced refresh requests.
    m_mediaImporter = std::make_shared<media::MediaImporter>(m_app.localPhotoItemArray);

    LT_NEW(mediaController, media::MediaTableModel, m_app.localPhotoItemArray, this);
    // Set before the column widths and the selection connection below. The header has no sections
    // to resize without a model, and setModel() gives the view a new selection model, so a
    // connection made earlier would listen to the old one.
    dragtableView->setModel(mediaController);
    dragtableView->setStyleSheet(QLatin1String(kTableStyle));
    dragtableView->setAlternatingRowColors(true);
    dragtableView->setShowGrid(false);
    dragtableView->setWordWrap(false);
    dragtableView->setIconSize(QSize(32, 32));
    dragtableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dragtableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    dragtableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dragtableView->verticalHeader()->setDefaultSectionSize(38);
    QHeaderView *header = dragtableView->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The name takes what the other columns leave, so the table never scrolls sideways.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(50);
    // Entry 0 is only a filler that keeps index and column equal: the loop starts at 1, so column
    // 3 gets 104 pixels, and the stretching name column needs no width.
    const int widths[] = {0, 76, 56, 104, 118, 118};
    for (int column = 1; column < int(std::size(widths)); ++column)
        header->resizeSection(column, widths[column]);
    header->setSectionResizeMode(media::MediaTableModel::Name, QHeaderView::Stretch);
    dragtableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(dragtableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    // The handler uses mediaTableHintlab, which is created further down, so no rows may be put
    // into the model before this method is done.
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
        QStringLiteral("<span style='font-size:15px; color:#34495e;'>%1</span><br>"
                       "<span style='font-size:12px; color:#7f8c8d;'>%2</span>")
            .arg(tr("Drop audio or video files or folders here"),
                 tr("or choose Add… — MP3, M4A, FLAC, WAV, AIFF, MOV, MP4 and more")));
    // A layout on the viewport keeps the hint as large as the visible table area, so its text
    // stays centred when the window is resized.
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
    mediaTableBar->setStyleSheet(QLatin1String(kBarStyle));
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
    // Without a splitter as the table's parent the table stays where it is and the bar is not
    // placed.
    if (splitter) {
        leftLayout->addWidget(mediaTableBar);
        leftLayout->addWidget(dragtableView, 1);
        // Adding the table to leftLayout has just taken it out of the splitter. The pane therefore
        // goes in at index 0, which keeps the panel side at index 1 for the stretch factors and
        // sizes below.
        splitter->insertWidget(0, left);
        splitter->setStretchFactor(0, 3);
        splitter->setStretchFactor(1, 2);
        splitter->setSizes({640, 560});
    }

    // The panel side says what to do until a row is shown.
    if (auto *stack = qobject_cast<QGridLayout *>(mediaContentView->layout())) {
        auto *hint = new QLabel(tr("Select a song or a video to see and edit its metadata"), mediaContentView);
        // Three other methods look the hint up by this name with findChild(). If the name changes
        // in one place only, they find nothing and the hint is no longer shown or hidden.
        hint->setObjectName(QStringLiteral("mediaPanelHintlab"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 13px; background: transparent;"));
        stack->addWidget(hint, 0, 0);
    }

    LT_NEW(mediaImportStatuslab, QLabel, m_app.statusBar());
    LT_NEW(mediaImportCancelBtn, QToolButton, m_app.statusBar());
    mediaImportCancelBtn->setText(tr("Stop"));
    mediaImportCancelBtn->setToolTip(tr("Stop reading; the files read so far stay in the list"));
    mediaImportCancelBtn->setCursor(Qt::PointingHandCursor);
    mediaImportCancelBtn->setStyleSheet(QStringLiteral("QToolButton { color: #5dade2; border: none; padding: 0 6px;"
                                                       " text-decoration: underline; background: transparent; }"));
    m_app.statusBar()->addPermanentWidget(mediaImportStatuslab);
    m_app.statusBar()->addPermanentWidget(mediaImportCancelBtn);
    // Hidden while nothing is being read: startMediaImport() shows both widgets, and
    // mediaImportDone() hides them once the last import has ended.
    mediaImportStatuslab->hide();
    mediaImportCancelBtn->hide();
    connect(mediaImportCancelBtn, &QToolButton::clicked, this, [this] {
        // Only asks the importer to stop. The counter and the widgets stay as they are until
        // importFinished arrives, so a stopped import passes through mediaImportDone() like a
        // completed one.
        m_mediaImporter->cancelAll();
        mediaImportStatuslab->setText(tr("Stopping after the files being read…"));
    });

    connect(m_mediaImporter.get(), &media::MediaImporter::refreshRequested, mediaController,
            &media::MediaTableModel::requestRefresh);
    // Passing this as the context makes Qt run the handler in this object's thread, which keeps
    // the label updates off the import threads.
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

// Counts the import before starting it, and mediaImportDone() counts it down again. An empty list
// returns first, so the counter is not raised when there is nothing to read.
void AudioVideoPageController::startMediaImport(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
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

// Runs for each finished import. The new rows are loaded every time, but the status widgets, the
// summary and mediaImportEnded wait until no import is running: with two under way, the first to
// finish only updates the lists.
void AudioVideoPageController::mediaImportDone(int filesRead, int itemsAdded, bool cancelled, const QStringList &notRead)
{
    // Clamped at zero, since a negative count would make the next import look finished while it is
    // still running.
    m_mediaImportsRunning = qMax(0, m_mediaImportsRunning - 1);
    LoadImportedMediasonMainThread();
    if (itemsAdded > 0)
        m_app.reloadLocalBrowser(); // the photo browser shows the same catalogue
    if (m_mediaImportsRunning > 0)
        return;
    mediaImportCancelBtn->hide();
    mediaImportStatuslab->hide();
    QString text = itemsAdded == 1 ? tr("1 audio or video file added") : tr("%1 audio and video files added").arg(itemsAdded);
    // What is neither added nor refused was skipped: 12 files read, 9 added and 1 refused leave 2.
    // A result of zero or less adds no text.
    const int notMedia = filesRead - itemsAdded - int(notRead.size());
    if (notMedia > 0)
        text += tr(", %1 skipped (not audio or video)").arg(notMedia);
    if (!notRead.isEmpty())
        text += tr("; not read: %1").arg(notRead.join(QStringLiteral("; ")));
    // Put in front after the counts are assembled, so a stopped import still reports what it
    // added, skipped and refused.
    if (cancelled)
        text = tr("Import stopped: ") + text;
    m_app.showStatus(text);
    emit m_app.mediaImportEnded();
}

// Brings the table's copy in line with the catalogue, then the hint and the panel in line with the
// table. Both the end of an import and the removal of rows come through here. It does nothing
// before the model exists.
void AudioVideoPageController::LoadImportedMediasonMainThread()
{
    if (!mediaController)
        return;
    mediaController->LoadImportedMediasonMainThread();
    mediaTableHintlab->setVisible(mediaController->rowCount() == 0);
    dragtableView->viewport()->update();
    // An item cleared from the catalogue (Remove All from List) leaves its panel and stops playing.
    if (m_currentAudioItem && !mediaController->items().contains(m_currentAudioItem)) {
        hideMediaPanels();
        m_currentAudioItem.reset();
    }
}

// The selection model gives rows in no promised order, so they are sorted upwards.
// tableViewSelectionDidChange() relies on that when it takes the last entry as the highest row.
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

// Rows are looked up in the model's copy, not in the catalogue itself, which import threads may
// have extended since the last refresh.
QList<IKImageItemPtr> AudioVideoPageController::selectedMediaItems() const
{
    return mediaController ? media::itemsAtRows(mediaController->items(), selectedMediaRows()) : QList<IKImageItemPtr>{};
}

// Decides which single item the panel side shows, however many rows are selected. When no item
// results, it returns and leaves the present panel as it is.
void AudioVideoPageController::tableViewSelectionDidChange()
{
    QItemSelectionModel *selection = dragtableView->selectionModel();
    // The row selected last is the current one; without one, the highest selected row.
    int row = -1;
    // The current index can point to a row that has just been deselected. With rows 2, 5 and 7
    // selected, a Ctrl-click on 5 makes it current but unselected, so the choice falls to row 7.
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), {}))
        row = current.row();
    else if (const QList<int> rows = selectedMediaRows(); !rows.isEmpty())
        row = rows.constLast();
    const IKImageItemPtr item = mediaController->itemAt(row);
    if (!item)
        return;
    // Widening the selection around the row on display keeps what was typed into the panel.
    if (item == m_currentAudioItem && audioContentView->isVisible())
        return;
    if (media::panelFor(item->filePath) == media::MediaPanel::Audio) {
        ShowAudioViewWithItem(item);
        return;
    }
    hideMediaPanels();
    // Forgetting the song matters beyond this call: LoadImportedMediasonMainThread() hides all
    // panels when the remembered song is gone from the list, which would also close the video
    // panel shown here.
    m_currentAudioItem.reset();
    if (auto *hint = mediaContentView->findChild<QLabel *>(QStringLiteral("mediaPanelHintlab")))
        hint->hide();
    // Comes after hideMediaPanels(), which hides this view as well. Raising it puts it above the
    // other widgets in the shared grid cell.
    mediaMetaView->show();
    mediaMetaView->raise();
    // The callable may be unset, in which case the panel is shown but not filled from here.
    if (m_app.showVideoViewWithItem)
        m_app.showVideoViewWithItem(item);
}

// Returns the panel side to its empty state: playback stops, both panels and the save button go,
// and the hint comes back. Callers about to show a panel must therefore hide the hint again
// afterwards.
void AudioVideoPageController::hideMediaPanels()
{
    if (auto *hint = mediaContentView->findChild<QLabel *>(QStringLiteral("mediaPanelHintlab")))
        hint->show();
    m_audioPanel->player()->stop();
    audioContentView->hide();
    mediaMetaView->hide();
    SaveMediaChangesBtn->hide();
}

// Takes the selected rows, read as positions in the model's copy, out of the catalogue. If nothing
// was removed, neither view is reloaded and the status text stays.
void AudioVideoPageController::RemoveMediaFileAction()
{
    const QList<IKImageItemPtr> removed =
        media::RemoveMediaFileAction(m_app.localPhotoItemArray, mediaController->items(), selectedMediaRows());
    if (removed.isEmpty())
        return;
    // Both views of the catalogue follow, so no row of either points past its end.
    m_app.reloadLocalBrowser();
    // Also closes the audio panel and stops playback if the song on display was among the removed
    // items.
    LoadImportedMediasonMainThread();
    m_app.showStatus(removed.size() == 1 ? tr("1 file taken off the list") : tr("%1 files taken off the list").arg(removed.size()));
}

// Fills and shows the audio panel for the item and starts playing it. Calling it for the song
// already on display refills the fields and drops typed text; the selection handler avoids that
// with its own test.
void AudioVideoPageController::ShowAudioViewWithItem(const IKImageItemPtr &item)
{
    if (!item)
        return;
    m_currentAudioItem = item;
    m_audioPanel->fill(item);
    // Has to come before the show() calls and playFile() below, because it hides this panel and
    // the save button and stops the player.
    hideMediaPanels();
    if (auto *hint = mediaContentView->findChild<QLabel *>(QStringLiteral("mediaPanelHintlab")))
        hint->hide();
    audioContentView->show();
    audioContentView->raise();
    SaveMediaChangesBtn->show();
    // The button shares the grid cell with the panel, so it must be raised after it or the panel
    // would cover it.
    SaveMediaChangesBtn->raise();
    m_audioPanel->player()->playFile(item->filePath);
}

mediawriters::AudioPanel AudioVideoPageController::shownAudioPanel() const { return m_audioPanel->shownAudioPanel(); }

bool AudioVideoPageController::audioArtworkShown() const { return m_audioPanel->audioArtworkShown(); }

// The null test comes first because both members may still be null before buildPage(), and a null
// view would then count as a match.
bool AudioVideoPageController::isArtworkView(QObject *view) const
{
    return view && (view == mediaImageView || view == audioArtImageView);
}

// Keeps only URLs that name local files; a drop with nothing but web addresses starts nothing. The
// paths go through AppDelegate rather than straight to startMediaImport().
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

// Uses only the first dropped URL and gives its picture to all selected items. The items change in
// memory here; no media file is written.
void AudioVideoPageController::artworkDropped(PRDragImageView *view)
{
    if (!isArtworkView(view) || view->geturlArray().isEmpty())
        return;
    // A URL that isn't local gives an empty path, which loads as a null picture and ends the
    // method below.
    const QString path = view->geturlArray().constFirst().toLocalFile();
    // A file that is no picture (a dropped video) leaves every artwork as it was.
    const QImage picture(path);
    if (picture.isNull())
        return;
    // The rows are positions in the table's copy of the catalogue (mediaController).
    for (const IKImageItemPtr &item : selectedMediaItems()) {
        // Set inside the loop on purpose of the empty case: with no row selected the view keeps
        // its picture instead of showing artwork that belongs to no item. The new pixmap has its
        // own cacheKey, so audioArtworkShown() then reports artwork for the audio view.
        view->setPixmap(QPixmap::fromImage(picture));
        item->fileImage = picture;
        item->fileImagePath = path;
    }
}
