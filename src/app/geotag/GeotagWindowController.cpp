// The geotag window: track logs, the camera's zone and clock, the matching limits, a preview
// table and map, and the write of the positions found into the selected photos.
#include "app/geotag/GeotagWindowController.h"

#include "app/AppDelegate.h"
#include "app/FileChooser.h"
#include "app/WalkProgress.h"
#include "app/WidgetNames.h"
#include "app/media/AudioVideoPageController.h"
#include "app/walk/PhotoWalkController.h"

#include "catalogue/ExtensionTables.h"
#include "geo/tracks/TrackFiles.h"
#include "geo/tracks/VideoGeotag.h"
#include "media/writers/WriteOutcome.h"
#include "platform/reveal/Revealer.h"
#include "ui/ApplicationLook.h"
#include "ui/PRCustomeWindow.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Fixed colours, since these buttons lie over map pictures and not on the theme's background. The
// sheet is set on the map view, so it reaches only the tool buttons inside it.
const char *const kMapButtonStyle =
    "QToolButton { color: #2c3e50; background: rgba(255,255,255,0.92); border: 1px solid #95a5a6;"
    " border-radius: 3px; font-weight: bold; } QToolButton:hover { background: white; }";

// The order here is the order of the table's header labels and of the texts array in
// showPreview(); a new column has to be added in the same place in all three. ColumnCount must
// stay last, as it gives the table and that array their size.
enum Column { PhotoColumn, CameraTimeColumn, TimeUsedColumn, OffsetColumn, PositionColumn, DistanceColumn, ColumnCount };

// Makes the box for one of the two matching limits: 0 to 604800 seconds (seven days), starting at
// half an hour and stepping by a minute. The range must be set before the value, because a new
// spin box ends at 99 and would cut 1800 down to that.
QSpinBox *secondsBox(QWidget *parent, const char *name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 7 * 86400);
    box->setValue(1800);
    box->setSuffix(QStringLiteral(" s"));
    box->setSingleStep(60);
    return box;
}

} // namespace

// One write of videos: the worker reads only its own copies of the items and the shared track, and
// counts; the main thread reads the outcome once the worker has ended.
struct GeotagWindowController::VideoWrite
{
    // Set on the main thread and read by the workers before each video, so a cancel lets the
    // videos already begun finish and only keeps further ones from starting.
    std::atomic<bool> cancel{false};
    std::atomic<int> done{0};
    QFuture<void> future;
    mediawriters::Outcome outcome;
    QList<std::pair<QString, QString>> notes; // file, note
    // True when at least one video was left out. A cancel that comes after the last video was
    // taken leaves this false, and the result is then reported as complete.
    bool cancelled = false;

    // The worker uses this object through a plain pointer, so it must have ended before the
    // members go. Setting cancel first shortens the wait to the videos being written at that
    // moment.
    ~VideoWrite()
    {
        cancel = true;
        future.waitForFinished();
    }

    // Side by side on a few threads (as many as the machine has cores, at most four), the results
    // taken in the selection's order whatever order they finish in.
    void run(const QList<IKImageItemPtr> &videos, const std::shared_ptr<const tracks::TrackLog> &track,
             const tracks::GeotagSettings &settings, const QString &storage)
    {
        // One slot for each video. Every index is handed out once by the atomic counter, so no two
        // threads touch the same slot and no lock is needed.
        std::vector<std::optional<mediawriters::Outcome>> outcomes(size_t(videos.size()));
        std::atomic<qsizetype> next{0};
        auto worker = [&] {
            // With three videos and two threads the indexes 0, 1 and 2 are shared out in whatever
            // way the threads come by; the 3 and 4 drawn after them end the two loops.
            for (qsizetype k = next++; k < videos.size() && !cancel.load(); k = next++) {
                // A list of one video per call keeps each outcome tied to its file, which is how
                // the notes get their file name below.
                outcomes[size_t(k)] = tracks::geotagVideos({videos[k]}, *track, settings, storage);
                done.fetch_add(1);
            }
        };
        // Eight cores and two videos give two threads, eight cores and ten videos give four. The
        // lower bound of 1 covers a machine that reports no usable count.
        const int threads = std::min<int>(std::clamp(QThread::idealThreadCount(), 1, 4), int(videos.size()));
        std::vector<std::thread> pool;
        // Counts from 1 because the calling thread is a worker as well: four threads mean three
        // started here.
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(worker);
        worker();
        // The threads refer to this function's local variables and fill the slots read next, so
        // they must all have ended before the merge.
        for (std::thread &t : pool)
            t.join();
        for (size_t k = 0; k < outcomes.size(); ++k) {
            const std::optional<mediawriters::Outcome> &o = outcomes[k];
            // An empty slot means the video was not begun. Without a cancel every index is taken,
            // so this only happens after one.
            if (!o) {
                cancelled = true;
                continue;
            }
            outcome.written += o->written;
            outcome.skipped += o->skipped;
            for (const QString &note : o->notes)
                notes.append({videos[qsizetype(k)]->filePath, note});
            // One video whose creation date could not be set is enough to raise the flag for the
            // whole write.
            outcome.creationDatesUnsupported = outcome.creationDatesUnsupported || o->creationDatesUnsupported;
        }
    }
};

GeotagWindowController::GeotagWindowController(AppDelegate &app)
    : m_app(app)
{
    build();
}

// The window is not deleted here, being a child of the main window. If a video write is still
// running, its last holder waits for it in ~VideoWrite().
GeotagWindowController::~GeotagWindowController() = default;

void GeotagWindowController::build()
{
    LT_NEW(geotagWindow, QDialog, m_app.mainWindow());
    geotagWindow->setWindowTitle(tr("Geotag from Track Logs"));
    geotagWindow->setStyleSheet(look::dialogSheet());
    // While the window is open the user cannot change the selection behind it, which the preview
    // and the write each read for themselves.
    geotagWindow->setModal(true);
    // Room for the table beside the map, within the screen's free area with room for the frame
    // (a small or scaled screen).
    QSize first(1100, 680);
    // A free area of 1280 x 720 allows 1152 x 648, so the window opens at 1100 x 648.
    if (QScreen *screen = geotagWindow->screen())
        first = first.boundedTo(screen->availableGeometry().size() * 0.9);
    geotagWindow->resize(first);

    auto *layout = new QVBoxLayout(geotagWindow);
    layout->setContentsMargins(18, 14, 18, 12);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(tr("<b>Place the selected photos on GPS track logs by their capture times</b>"), geotagWindow));

    auto *top = new QHBoxLayout;
    auto *tracksColumn = new QVBoxLayout;
    tracksColumn->addWidget(new QLabel(tr("Track logs (GPX or NMEA):"), geotagWindow));
    LT_NEW(geotagTrackList, QListWidget, geotagWindow);
    geotagTrackList->setMaximumHeight(110);
    geotagTrackList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tracksColumn->addWidget(geotagTrackList);
    auto *trackButtons = new QHBoxLayout;
    LT_NEW(geotagAddTrackBtn, QPushButton, geotagWindow);
    geotagAddTrackBtn->setText(tr("Add Track Logs…"));
    // Off for each push button here except Preview: an auto-default button that has the focus
    // takes Return for itself, and Return is meant to preview.
    geotagAddTrackBtn->setAutoDefault(false);
    connect(geotagAddTrackBtn, &QPushButton::clicked, this, [this] { AddTrackLogsAction(); });
    LT_NEW(geotagRemoveTrackBtn, QPushButton, geotagWindow);
    geotagRemoveTrackBtn->setText(tr("Remove"));
    geotagRemoveTrackBtn->setAutoDefault(false);
    connect(geotagRemoveTrackBtn, &QPushButton::clicked, this, [this] { RemoveTrackLogAction(); });
    trackButtons->addWidget(geotagAddTrackBtn);
    trackButtons->addWidget(geotagRemoveTrackBtn);
    trackButtons->addStretch(1);
    tracksColumn->addLayout(trackButtons);
    top->addLayout(tracksColumn, 1);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    LT_NEW(geotagZoneBox, QComboBox, geotagWindow);
    // Editable, so that an offset such as +10:00 can be typed. The entries are only suggestions;
    // settingsFromFields() parses the text. The first one added, "local", is the choice at the
    // start.
    geotagZoneBox->setEditable(true);
    geotagZoneBox->addItem(QStringLiteral("local"));
    geotagZoneBox->addItem(QStringLiteral("auto"));
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds())
        geotagZoneBox->addItem(QString::fromUtf8(id));
    geotagZoneBox->setToolTip(tr("The zone the camera's clock was set to, for photos without an offset tag: local (this "
                                 "computer's), auto (the zone of the place found), a name such as Europe/Berlin, or an "
                                 "offset such as +10:00"));
    form->addRow(tr("Camera time zone:"), geotagZoneBox);
    LT_NEW(geotagClockOffsetlab, QLineEdit, geotagWindow);
    // Starts as a number because an empty field does not parse and would be refused by
    // settingsFromFields().
    geotagClockOffsetlab->setText(QStringLiteral("0"));
    geotagClockOffsetlab->setToolTip(tr("Seconds added to the camera's times: positive when its clock was behind"));
    form->addRow(tr("Camera clock offset (s):"), geotagClockOffsetlab);
    auto *clockRow = new QHBoxLayout;
    LT_NEW(geotagClockShowslab, QLineEdit, geotagWindow);
    geotagClockShowslab->setPlaceholderText(tr("time the clock shows, HH:MM:SS"));
    geotagClockShowslab->setToolTip(tr("Choose a photo of a clock in the table and type the time its clock shows: the "
                                       "camera clock offset follows"));
    LT_NEW(geotagClockFromPhotoBtn, QPushButton, geotagWindow);
    geotagClockFromPhotoBtn->setText(tr("From Clock Photo"));
    geotagClockFromPhotoBtn->setAutoDefault(false);
    connect(geotagClockFromPhotoBtn, &QPushButton::clicked, this, [this] { ClockOffsetFromPhotoAction(); });
    clockRow->addWidget(geotagClockShowslab, 1);
    clockRow->addWidget(geotagClockFromPhotoBtn);
    form->addRow(tr("Clock in a photo:"), clockRow);
    geotagMaxGapBox = secondsBox(geotagWindow, "geotagMaxGapBox");
    geotagMaxGapBox->setToolTip(tr("Track points further apart than this are not interpolated between"));
    form->addRow(tr("Maximum gap:"), geotagMaxGapBox);
    geotagMaxExtrapolationBox = secondsBox(geotagWindow, "geotagMaxExtrapolationBox");
    geotagMaxExtrapolationBox->setToolTip(tr("How far in time a photo may lie from the nearest track point otherwise"));
    form->addRow(tr("Maximum extrapolation:"), geotagMaxExtrapolationBox);
    LT_NEW(geotagPreviewBtn, QPushButton, geotagWindow);
    geotagPreviewBtn->setText(tr("Preview"));
    connect(geotagPreviewBtn, &QPushButton::clicked, this, [this] { PreviewGeotagAction(); });
    form->addRow(QString(), geotagPreviewBtn);
    top->addLayout(form, 1);
    layout->addLayout(top);

    auto *split = new QSplitter(Qt::Horizontal, geotagWindow);
    LT_NEW(geotagPreviewTable, QTableWidget, 0, ColumnCount, split);
    // The labels stand in the order of the Column values.
    geotagPreviewTable->setHorizontalHeaderLabels(
        {tr("Photo"), tr("Camera Time"), tr("Time Used (UTC)"), tr("Offset"), tr("Position"), tr("Distance to Track")});
    geotagPreviewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    geotagPreviewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    geotagPreviewTable->verticalHeader()->hide();
    geotagPreviewTable->horizontalHeader()->setStretchLastSection(true);
    geotagPreviewTable->resizeColumnsToContents(); // the empty table's headers whole
    split->addWidget(geotagPreviewTable);
    LT_NEW(geotagMapView, mapview::MapView, split);
    geotagMapView->setMinimumSize(320, 260);
    geotagMapView->setStyleSheet(QLatin1String(kMapButtonStyle));
    split->addWidget(geotagMapView);
    // The stretch factors share out width gained later, three parts to the table and two to the
    // map; the sizes below set the widths at the start.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({640, 420});
    layout->addWidget(split, 1);
    // A row chosen in the table is shown on the map.
    connect(geotagPreviewTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        // There is no item when the table has been emptied and the row is -1, and no position in
        // the item when the photo was not placed. In both cases the map stays where it is.
        const QTableWidgetItem *item = geotagPreviewTable->item(row, PositionColumn);
        if (!item || !item->data(Qt::UserRole).isValid())
            return;
        const QPointF at = item->data(Qt::UserRole).toPointF();
        // The point holds the latitude as x and the longitude as y, the way showPreview() stored
        // it. The next two numbers are the height and width of the view in degrees.
        geotagMapView->setCenter(at.x(), at.y(), 0.01, 0.015, true);
        geotagMapView->setPin(at.x(), at.y());
    });

    auto *bottom = new QHBoxLayout;
    LT_NEW(geotagSummarylab, QLabel, geotagWindow);
    geotagSummarylab->setWordWrap(true);
    bottom->addWidget(geotagSummarylab, 1);
    LT_NEW(geotagCancelBtn, QPushButton, geotagWindow);
    geotagCancelBtn->setText(tr("Cancel"));
    geotagCancelBtn->setAutoDefault(false);
    connect(geotagCancelBtn, &QPushButton::clicked, this, [this] { CancelGeotagAction(); });
    bottom->addWidget(geotagCancelBtn);
    LT_NEW(geotagWriteBtn, QPushButton, geotagWindow);
    geotagWriteBtn->setText(tr("Write"));
    geotagWriteBtn->setAutoDefault(false);
    connect(geotagWriteBtn, &QPushButton::clicked, this, [this] { WriteGeotagAction(); });
    bottom->addWidget(geotagWriteBtn);
    layout->addLayout(bottom);
    // Return in a field previews; writing files takes a click.
    geotagPreviewBtn->setDefault(true);
    // Covers Escape and the window's close button. The dialog is already hidden when this signal
    // arrives, so the visibility test in CancelGeotagAction() leaves nothing to do.
    connect(geotagWindow, &QDialog::rejected, this, [this] { CancelGeotagAction(); });
}

// Sorts the present selection into photos and videos, from the photo list and the media table
// together. It is worked out anew on each call, and photos and photoRows stay parallel: entry n of
// both is the same file.
GeotagWindowController::Selection GeotagWindowController::selectedFiles() const
{
    Selection chosen;
    QStringList videoPaths;
    auto addVideo = [&](const IKImageItemPtr &item) {
        // The same video can be selected in both places; comparing paths keeps it once, so it is
        // not written twice.
        if (!videoPaths.contains(item->filePath)) {
            videoPaths << item->filePath;
            chosen.videos << item;
        }
    };
    // One snapshot serves the whole loop, and each row is tested against its size, since the
    // selected rows are fetched separately and might not fit it.
    const QList<IKImageItemPtr> items = m_app.localPhotoItemArray.snapshot();
    for (const int row : m_app.selectedLocalRows()) {
        if (row < 0 || row >= items.size())
            continue;
        if (ExtensionTables::videoTypeOf(items.at(row)->filePath) >= 0)
            addVideo(items.at(row));
        else {
            chosen.photos << items.at(row)->filePath;
            chosen.photoRows << row;
        }
    }
    // Audio rows of the media table have no place here; its video rows do.
    for (const IKImageItemPtr &item : m_app.mediaPage().selectedMediaItems()) {
        if (item && ExtensionTables::videoTypeOf(item->filePath) >= 0)
            addVideo(item);
    }
    return chosen;
}

void GeotagWindowController::GeotagPhotosFromTrackAction()
{
    // Videos selected in the media table are enough; otherwise the photo selection alert.
    if (selectedFiles().videos.isEmpty() && !m_app.checkPhotoSelection())
        return;
    // A track kept from an earlier use is matched against the selection of now without reading its
    // files again.
    if (m_track)
        PreviewGeotagAction();
    else
        clearPreview(tr("Add the track logs of the trip: GPX files or NMEA logs."));
    // Over the main window, moved in where that would reach past the screen's free area.
    if (QScreen *screen = m_app.mainWindow()->screen()) {
        const QRect free = screen->availableGeometry();
        QRect frame = geotagWindow->frameGeometry();
        frame.moveCenter(m_app.mainWindow()->frameGeometry().center());
        // QRect::right() is the last pixel inside, hence the +1: a free area from 0 to 1919 and a
        // frame 1100 wide allow a left edge of at most 820. The max is applied last, so a frame
        // larger than the area keeps its top left corner visible.
        frame.moveLeft(std::max(free.left(), std::min(frame.left(), free.right() - frame.width() + 1)));
        frame.moveTop(std::max(free.top(), std::min(frame.top(), free.bottom() - frame.height() + 1)));
        geotagWindow->move(frame.topLeft());
    }
    geotagWindow->show();
    geotagWindow->raise();
    geotagWindow->activateWindow();
}

void GeotagWindowController::AddTrackLogsAction()
{
    FileChooser::Request request;
    request.mode = FileChooser::Mode::Files;
    request.message = tr("Choose the GPS track logs of the trip");
    request.nameFilters = {tr("GPS track logs (*.gpx *.GPX *.nmea *.NMEA *.nma *.log *.txt)"), tr("All files (*)")};
    m_app.fileChooser().choose(geotagWindow, request, [this](int returnCode, const QStringList &paths) {
        if (returnCode != 1 || paths.isEmpty())
            return;
        for (const QString &path : paths) {
            // Absolute paths make a file chosen twice by different routes one entry, and the list
            // keeps the order in which files were added.
            const QString absolute = QFileInfo(path).absoluteFilePath();
            if (!m_trackFiles.contains(absolute))
                m_trackFiles << absolute;
        }
        // Dropping the loaded track is what makes loadTracks() read the changed list; without it
        // the preview would go on using the old points.
        m_track.reset();
        PreviewGeotagAction();
    });
}

void GeotagWindowController::RemoveTrackLogAction()
{
    QList<int> rows;
    for (const QListWidgetItem *item : geotagTrackList->selectedItems())
        rows << geotagTrackList->row(item);
    // Sorted from the highest row down, because each removal moves up the entries after it. With
    // rows 1 and 3 chosen, removing 1 first would make the next removal hit what used to be row 4.
    // The rows fit m_trackFiles because the preview fills the list widget from it in order.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows)
        m_trackFiles.removeAt(row);
    m_track.reset();
    PreviewGeotagAction();
}

// Turns the fields into settings, or into a refusal that names the first problem found. The
// preview and the write both go through here, so the same fields mean the same thing to both.
std::variant<tracks::GeotagSettings, dateops::Refusal> GeotagWindowController::settingsFromFields() const
{
    tracks::GeotagSettings settings;
    // The variant holds either the zone choice or a text saying why the entry was refused.
    const auto zone = tracks::parseZoneChoice(geotagZoneBox->currentText());
    if (const QString *refused = std::get_if<QString>(&zone))
        return dateops::Refusal{tr("Invalid time zone"), *refused};
    settings.zone = std::get<tracks::ZoneChoice>(zone);
    bool ok = false;
    // Takes whole numbers with an optional sign, so 95 and -3600 pass while 1.5 and an empty field
    // are refused.
    settings.clockOffsetSeconds = geotagClockOffsetlab->text().trimmed().toLongLong(&ok);
    if (!ok)
        return dateops::Refusal{tr("Invalid clock offset"),
                                tr("The camera clock offset is a whole number of seconds, such as 95 or -3600.")};
    settings.limits.maxGapSeconds = geotagMaxGapBox->value();
    settings.limits.maxExtrapolationSeconds = geotagMaxExtrapolationBox->value();
    settings.zoneNear = tracks::placeZoneLookup();
    // Comes last because it judges the settings as a whole, so every member has to be filled in
    // before.
    if (const auto refusal = tracks::settingsProblem(settings))
        return *refusal;
    return settings;
}

// Reads the track files once and keeps the result until the file list changes. After a failure
// m_track stays null, so the next call tries again; after a success the callers may dereference
// it.
files::Result<void> GeotagWindowController::loadTracks()
{
    if (m_track)
        return {};
    files::Result<tracks::LoadedTracks> loaded = tracks::loadTrackFiles(m_trackFiles);
    if (!loaded)
        return files::Failure{loaded.error()};
    m_trackNotes = loaded->notes;
    // Shared and constant, so a write that holds its own pointer can go on reading while the
    // window drops this track or loads another.
    m_track = std::make_shared<const tracks::TrackLog>(std::move(loaded->log));
    return {};
}

// Empties the table, the map and m_rows together, so no row is left that belongs to older
// settings, and shows the reason in the summary line. Write stays off until a preview places
// something.
void GeotagWindowController::clearPreview(const QString &why)
{
    m_rows.clear();
    geotagPreviewTable->setRowCount(0);
    geotagMapView->setTrack({});
    geotagMapView->setMarkers({});
    geotagMapView->removeAllPins();
    geotagSummarylab->setText(why);
    geotagWriteBtn->setEnabled(false);
}

// Runs in a fixed order: file list, fields, track, then the placing of each file. The first step
// that fails clears the old preview and shows its reason, so the table does not keep positions the
// present fields would not give.
void GeotagWindowController::PreviewGeotagAction()
{
    // Refilled before the checks that can return early, so the list shows the chosen files even
    // when a field is refused or a log cannot be read.
    geotagTrackList->clear();
    for (const QString &path : m_trackFiles) {
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), geotagTrackList);
        item->setToolTip(path);
    }
    if (m_trackFiles.isEmpty()) {
        m_track.reset();
        clearPreview(tr("Add the track logs of the trip: GPX files or NMEA logs."));
        return;
    }
    const auto fields = settingsFromFields();
    if (const auto *refused = std::get_if<dateops::Refusal>(&fields)) {
        clearPreview(refused->message + QStringLiteral(": ") + refused->information);
        return;
    }
    const tracks::GeotagSettings *settings = std::get_if<tracks::GeotagSettings>(&fields);
    // Comes after the check of the fields, so a typing mistake is reported without the logs being
    // read.
    if (const auto loaded = loadTracks(); !loaded) {
        clearPreview(tr("The track logs cannot be used: %1").arg(loaded.error()));
        return;
    }
    const Selection chosen = selectedFiles();
    // Photos by their capture time, videos by their recording time; the photos first.
    QList<tracks::PreviewRow> rows = tracks::previewPhotos(chosen.photos, *m_track, *settings);
    for (const IKImageItemPtr &video : chosen.videos)
        rows.append({video->filePath, tracks::placeVideo(video->filePath, *m_track, *settings)});
    showPreview(rows);
}

// Works out the camera's clock error from one photo of a clock, puts it into the offset field as
// if typed, and previews again with it.
void GeotagWindowController::ClockOffsetFromPhotoAction()
{
    const int row = geotagPreviewTable->currentRow();
    // The current row is -1 when nothing is chosen. Table rows and m_rows share their index,
    // because showPreview() fills both in the same order.
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).placement.camera.valid()) {
        m_app.showAlert(geotagWindow, QStringLiteral("geotagClockAlert"), tr("No clock photo"),
                        tr("Choose the photo of a clock in the table first: one with a capture time."));
        return;
    }
    if (m_rows.at(row).placement.camera.offsetTag == tracks::MovieHeaderTimeTag) {
        // A UTC instant read against a clock showing local time would take the zone for the
        // camera clock's error and move every photo by it.
        m_app.showAlert(geotagWindow, QStringLiteral("geotagClockAlert"), tr("No clock photo"),
                        tr("This video's time is the movie header's UTC time, not what the camera's clock showed: "
                           "choose a photo of the clock."));
        return;
    }
    // If the camera recorded 14:00:00 and the clock in the photo shows 14:05:30, the camera was
    // 330 seconds behind, which the offset field takes as a positive number.
    const std::optional<qint64> offset =
        tracks::clockOffsetFromText(m_rows.at(row).placement.camera.wallTime, geotagClockShowslab->text());
    if (!offset) {
        m_app.showAlert(geotagWindow, QStringLiteral("geotagClockAlert"), tr("Invalid clock time"),
                        tr("Type the time the clock in the photo shows, such as 14:05:30."));
        return;
    }
    geotagClockOffsetlab->setText(QString::number(*offset));
    PreviewGeotagAction();
    // The selection has not changed, so the new preview has the same rows in the same order and
    // the clock photo can be chosen again by its number.
    geotagPreviewTable->setCurrentCell(row, 0);
}

// Fills the table, the map and the summary from rows that are already placed. It needs a loaded
// track, which it dereferences without a test; PreviewGeotagAction() calls it only after
// loadTracks() has succeeded.
void GeotagWindowController::showPreview(const QList<tracks::PreviewRow> &rows)
{
    m_rows = rows;
    geotagPreviewTable->setRowCount(int(rows.size()));
    QList<mapview::LatLon> markers;
    int placed = 0;
    // The reason a photo has no position, in a red that reads on the table's own background.
    const bool darkTable = geotagPreviewTable->palette().color(QPalette::Base).lightnessF() < 0.5;
    const QColor reasonColour = darkTable ? QColor(0xf1, 0x94, 0x8a) : QColor(0xa9, 0x32, 0x26);
    for (int r = 0; r < rows.size(); ++r) {
        const tracks::Placement &p = rows.at(r).placement;
        // In the order of the Column values. For a file that was not placed, the distance text
        // carries the reason, which is why it serves below as the tooltip of the other cells.
        const QString texts[ColumnCount] = {QFileInfo(rows.at(r).path).fileName(), tracks::cameraTimeText(p),
                                            tracks::timeUsedText(p),           tracks::offsetUsedText(p),
                                            tracks::positionText(p),           tracks::distanceText(p)};
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            if (c == PhotoColumn)
                item->setToolTip(rows.at(r).path);
            else if (!p.matched()) // the reason stays in reach while its column is scrolled away
                item->setToolTip(texts[DistanceColumn]);
            if (!p.matched() && c == DistanceColumn)
                item->setForeground(reasonColour);
            // The table takes ownership of the item and deletes the one that was in that cell
            // before.
            geotagPreviewTable->setItem(r, c, item);
        }
        if (p.matched()) {
            ++placed;
            // The position may only be dereferenced once matched() has said yes.
            const tracks::Position &at = *p.match.position;
            markers.append({at.latitude, at.longitude});
            // Latitude as x and longitude as y, read back when a row is chosen. The cell has to
            // exist already, so this follows the column loop; rows without a position get no data,
            // and that is how they are recognised.
            geotagPreviewTable->item(r, PositionColumn)->setData(Qt::UserRole, QPointF(at.latitude, at.longitude));
        }
    }
    geotagPreviewTable->resizeColumnsToContents();

    QList<mapview::LatLon> line;
    line.reserve(qsizetype(m_track->points.size()));
    // Each bound starts at the opposite extreme, so the first point replaces all four.
    double south = 90, north = -90, west = 180, east = -180;
    for (const tracks::TrackPoint &point : m_track->points) {
        line.append({point.latitude, point.longitude});
        south = std::min(south, point.latitude);
        north = std::max(north, point.latitude);
        west = std::min(west, point.longitude);
        east = std::max(east, point.longitude);
    }
    geotagMapView->setTrack(line);
    geotagMapView->setMarkers(markers);
    geotagMapView->removeAllPins();
    if (!line.isEmpty()) {
        // A track over the date line would span the whole world here; showing its start then
        // is the better view.
        const bool acrossDateLine = east - west > 180;
        const double centreLongitude = acrossDateLine ? line.first().longitude : (west + east) / 2;
        // A fifth is added as a margin, so a track 0.5 degrees high gets a view of 0.6. The lower
        // limit of 0.01 keeps a track that stayed in one spot from asking for a view of no size.
        geotagMapView->setCenter((south + north) / 2, centreLongitude, std::max(0.01, (north - south) * 1.2),
                                 acrossDateLine ? 1.0 : std::max(0.01, (east - west) * 1.2), false);
    }

    const bool withVideos = std::any_of(rows.cbegin(), rows.cend(),
                                        [](const tracks::PreviewRow &row) { return ExtensionTables::videoTypeOf(row.path) >= 0; });
    QString summary = (withVideos ? tr("%1 of %2 photos and videos placed on %3 track points.")
                                  : tr("%1 of %2 photos placed on %3 track points."))
                          .arg(placed)
                          .arg(rows.size())
                          .arg(m_track->points.size());
    if (placed < rows.size())
        summary += QLatin1Char(' ') + tr("The others keep their files as they are; the table says why.");
    if (!m_trackNotes.isEmpty())
        summary += QLatin1Char('\n') + m_trackNotes.join(QLatin1Char('\n'));
    geotagSummarylab->setText(summary);
    // One placed file is enough to allow the write; with none there would be nothing to do.
    geotagWriteBtn->setEnabled(placed > 0);
}

// Reads the fields and the selection again instead of using the previewed rows, because a field
// may have been edited since. The positions are therefore worked out anew from these settings.
// Photos go through the photo walk first and videos follow in writeVideos().
void GeotagWindowController::WriteGeotagAction()
{
    const auto fields = settingsFromFields();
    if (const auto *refused = std::get_if<dateops::Refusal>(&fields)) {
        m_app.showAlert(geotagWindow, QStringLiteral("geotagValueAlert"), refused->message, refused->information);
        return;
    }
    const tracks::GeotagSettings *settings = std::get_if<tracks::GeotagSettings>(&fields);
    if (m_trackFiles.isEmpty()) {
        m_app.showAlert(geotagWindow, QStringLiteral("geotagTrackAlert"), tr("No usable track log"),
                        tr("Add the track logs of the trip first."));
        return;
    }
    if (const auto loaded = loadTracks(); !loaded) {
        m_app.showAlert(geotagWindow, QStringLiteral("geotagTrackAlert"), tr("No usable track log"), loaded.error());
        return;
    }
    // m_videoWrite is set from the start of a video write until its finished handler runs, so only
    // one can be under way at a time.
    if (m_videoWrite) {
        m_app.showStatus(tr("Videos are still being written; try again when that has finished."));
        return;
    }
    geotagWindow->hide();
    const Selection chosen = selectedFiles();
    // The worker gets copies: a change to the catalogue meanwhile never reaches the items it reads.
    QList<IKImageItemPtr> videos;
    for (const IKImageItemPtr &item : chosen.videos)
        videos << std::make_shared<IKImageItem>(*item);
    if (chosen.photos.isEmpty()) {
        // With no photos there is no walk to wait for, and no photo result for the videos to
        // extend.
        writeVideos(videos, *settings, false);
        return;
    }
    std::function<void()> after;
    // Left empty when there are no videos, so the walk ends with its own result. The lambda holds
    // copies of the list and the settings, because it runs after this method has returned.
    if (!videos.isEmpty()) {
        // Started once the walk has said its result, which the videos' result then extends.
        after = [this, videos, settings = *settings] {
            QTimer::singleShot(0, this, [this, videos, settings] { writeVideos(videos, settings, true); });
        };
    }
    // The prepared write is given the shared track itself, not a reference to the member.
    const dateops::Prepared write = tracks::geotagPhotos(m_track, *settings);
    // The walk over the photos alone: the videos of the selection are the video writer's.
    m_app.walk().runPhotoWalk(tr("Geotag photos"), write.choices, write.operation, after, chosen.photoRows);
}

// Starts the video write and returns at once; the finished handler below reports the result. The
// checks that can end it early come before the running mark is set, so there is nothing to undo on
// those paths.
void GeotagWindowController::writeVideos(const QList<IKImageItemPtr> &videos, const tracks::GeotagSettings &settings,
                                         bool afterPhotos)
{
    // The track is tested again because this can run well after WriteGeotagAction(), once the
    // photo walk is over.
    if (videos.isEmpty() || !m_track)
        return;
    const QString storage = m_app.storagelocation;
    if (storage.isEmpty()) {
        m_app.showStatus(tr("No storage folder is set: choose one in the preferences."));
        return;
    }
    QDir().mkpath(storage);
    auto task = std::make_shared<VideoWrite>();
    m_videoWrite = task;
    // Must be matched by setRunning(false), which the finished handler calls whether the write was
    // completed or stopped.
    m_app.walk().setRunning(true); // no other photo command meanwhile
    const int total = int(videos.size());
    const QString title = tr("Geotag videos");
    QProgressDialog *dialog = showWalkProgressDialog(m_app.mainWindow(), QStringLiteral("geotagVideoProgressDialog"), title,
                                                     tr("Writing %1 videos…").arg(total), total);
    connect(dialog, &QProgressDialog::canceled, this, [this, task] {
        // Only asks for the stop. The dialog and the running mark are cleared in the finished
        // handler, once the videos in progress are done.
        task->cancel = true;
        m_app.showStatus(tr("Stopping after the videos being written…"));
    });
    // The worker only counts; the dialog reads the count on the main thread.
    auto *poll = new QTimer(dialog);
    poll->setInterval(100);
    connect(poll, &QTimer::timeout, dialog, [dialog, task, total] {
        const int done = task->done.load();
        dialog->setValue(done);
        dialog->setLabelText(tr("Writing videos: %1 of %2").arg(done).arg(total));
    });
    poll->start();

    QList<std::pair<QString, QString>> before;
    QString photoLine;
    // Read now, while the last result is still that of the photo walk; the text shown at the end
    // is built from these copies.
    if (afterPhotos) {
        photoLine = m_app.walk().lastResultLine();
        before = m_app.walk().lastResultDetails();
    }
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, dialog, task, title, photoLine, before] {
        // Deleted later and not at once, because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        dialog->hide();
        dialog->deleteLater();
        // Allows the next video write. The outcome stays readable below, since this lambda holds
        // the task as well.
        m_videoWrite.reset();
        m_app.walk().setRunning(false);
        const mediawriters::Outcome &o = task->outcome;
        if (!o.written.isEmpty())
            m_app.revealer().revealFiles(o.written);
        // The photo walk's details come first, then the skipped videos with their reasons, then
        // the notes on single files.
        QList<std::pair<QString, QString>> details = before;
        for (const mediawriters::Skip &skip : o.skipped)
            details.append({skip.path, skip.reason});
        details += task->notes;
        const int written = int(o.written.size());
        QStringList parts{written == 1 ? tr("1 file written") : tr("%1 files written").arg(written)};
        if (!o.skipped.isEmpty())
            parts << tr("%1 skipped").arg(o.skipped.size());
        const QString videoPart = parts.join(QStringLiteral(", "));
        QString text;
        // After photos the text reads like "<photo result>; videos: 2 files written, 1 skipped";
        // without them the title takes the place of the photo result.
        if (!photoLine.isEmpty())
            text = photoLine + QStringLiteral("; ") + (task->cancelled ? tr("videos stopped: ") : tr("videos: ")) + videoPart;
        else
            text = (task->cancelled ? tr("%1 stopped: ").arg(title) : title + QStringLiteral(": ")) + videoPart;
        m_app.walk().showResult(text, details, o.creationDatesUnsupported);
        emit m_app.mediaWriteFinished();
    });
    // A plain pointer on purpose: if the worker shared ownership it might drop the last hold
    // itself, and ~VideoWrite() would then wait for the very thread it runs on. The pointer stays
    // valid because that destructor waits for the worker.
    VideoWrite *raw = task.get();
    // The worker's own hold on the track, which keeps it alive if the track list is changed during
    // the write.
    const std::shared_ptr<const tracks::TrackLog> track = m_track;
    task->future = QtConcurrent::run([raw, videos, track, settings, storage] { raw->run(videos, track, settings, storage); });
    // Set only after the finished signal is connected, so that a write which ends very quickly is
    // still reported.
    watcher->setFuture(task->future);
}

// Only hides the window: the fields, the track files and the loaded track remain for the next
// opening, and a video write already started goes on.
void GeotagWindowController::CancelGeotagAction()
{
    if (geotagWindow && geotagWindow->isVisible())
        geotagWindow->hide();
}
