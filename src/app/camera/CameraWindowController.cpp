/*
 * Runs the camera window, from finding devices to listing, downloading and deleting their items.
 * launch() starts a DeviceBrowser; each camera it reports becomes a CameraDevice, whose items
 * become records in the app's cameItemArray, indexed by item in m_records and shown through
 * CameraBrowserModel. Commands turn the selected rows into requests to each item's own device, and
 * the answers come back as signals: downloads are counted per batch, deletes in one shared count.
 * updateProgress() works out the bars from those counts. build() has to run before awake() and
 * before a device is reported, since both use its widgets.
 */
#include "app/camera/CameraWindowController.h"

#include "app/AppDelegate.h"
#include "app/ConfirmQuestion.h"
#include "app/WidgetNames.h"
#include "app/camera/CameraBrowserModel.h"
#include "app/main/MainWindowController.h"
#include "app/photo/PhotoPageController.h"
#include "devices/CameraDevice.h"
#include "devices/ItemNames.h"
#include "devices/ThumbnailFolder.h"
#include "devices/Thumbnails.h"
#include "platform/reveal/Revealer.h"
#include "ui/ApplicationLook.h"
#include "ui/PRCustomeWindow.h"
#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

const char *const kDarkDialog = "QToolButton { border: none; padding: 4px; }"
                                "QToolButton:hover { background: rgba(255,255,255,0.1); border-radius: 4px; }";

// Takes null, so a failure can still be worded without an item.
QString itemName(const CameraItemRef *item) { return item ? item->plainName : QStringLiteral("?"); }

// "1 photo", "3 photos".
QString items(qsizetype count, const QString &one, const QString &many)
{
    // Only a count of exactly 1 takes the singular, so none reads "0 photos".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace

CameraWindowController::CameraWindowController(AppDelegate &app)
    : m_app(app)
{
}

CameraWindowController::~CameraWindowController()
{
    // The devices' threads end before their items and the window go; the thumbnail folder is
    // removed with the last holder.
    m_browser.reset();
    // The browser is gone by now, so it announces no further device. Records go before the cameras
    // because each holds a plain pointer to an item of its device.
    m_app.currentDevice.reset();
    m_app.cameItemArray.clear();
    m_app.mCameras.clear();
    // The window was made without a parent, so it is deleted here and takes its child widgets with
    // it.
    delete cameraWindow;
}

// Empty until launch() has made the folder.
QString CameraWindowController::thumbnailFolder() const { return m_thumbnails ? m_thumbnails->path() : QString(); }

// Creates the widgets and their layout; pictures, cell sizes and starting states follow in
// awake(). The grid has one column and four rows: buttons, item browser, status text and progress
// bars.
void CameraWindowController::build()
{
    LT_NEW(cameraWindow, QDialog);
    cameraWindow->setWindowTitle(tr("Camera and Phone"));
    cameraWindow->setStyleSheet(look::dialogSheet() + QLatin1String(kDarkDialog));
    if (QScreen *screen = cameraWindow->screen()) {
        // Both sizes are cut to the free screen area: with 1366 x 520 free, the window opens at
        // 860 x 520 and keeps its 600 x 400 minimum.
        const QSize free = screen->availableGeometry().size();
        cameraWindow->setMinimumSize(QSize(600, 400).boundedTo(free));
        cameraWindow->resize(QSize(860, 560).boundedTo(free));
    }
    auto *grid = new QGridLayout(cameraWindow);
    grid->setContentsMargins(0, 0, 0, 0);
    // Spans all four rows and is created before the button row and the browser, because later
    // siblings are drawn over earlier ones.
    LT_NEW(deviceWindowImageView, QLabel, cameraWindow);
    grid->addWidget(deviceWindowImageView, 0, 0, 4, 1);

    auto *top = new QWidget(cameraWindow);
    auto *bar = new QHBoxLayout(top);
    LT_NEW(deviceNamelab, QLabel, top);
    deviceNamelab->setTextFormat(Qt::PlainText); // a device's own name, never markup
    bar->addWidget(deviceNamelab);
    bar->addStretch(1);
    // Each entry holds the address of a member pointer, so the loop can create the button and also
    // fill the member that press() compares with.
    const std::tuple<PRButton **, const char *, QString, QString, QString> buttons[] = {
        {&opendeviceBtn, "opendeviceBtn", tr("Open"), QStringLiteral("opendevicenom.png"), tr("Open the device and list its photos and movies")},
        {&downloadPhotoBtn, "downloadPhotoBtn", tr("Download"), QStringLiteral("downloadphotonom.png"), tr("Download the selected items into the storage folder")},
        {&importEditPhotoBtn, "importEditPhotoBtn", tr("Download to Edit"), QStringLiteral("importphototoeditnom.png"), tr("Download the selected items and add them to the photo list")},
        {&viewExifBtn, "viewExifBtn", tr("Edit"), QStringLiteral("editexifnom.png"), tr("Change dates and GPS")},
        {&removeExifBtn, "removeExifBtn", tr("Remove"), QStringLiteral("deletemetadatanom.png"), tr("Remove metadata")},
        {&deletePhotoBtn, "deletePhotoBtn", tr("Delete"), QStringLiteral("deletenom.png"), tr("Delete the selected items on the device")},
    };
    for (const auto &[member, name, text, picture, tip] : buttons) {
        *member = new PRButton(top);
        (*member)->setObjectName(QLatin1String(name));
        (*member)->setText(text);
        (*member)->setToolTip(tip);
        (*member)->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        (*member)->setIconSize(QSize(22, 22));
        Pictures::setOn(*member, picture);
        bar->addWidget(*member);
    }
    grid->addWidget(top, 0, 0);

    LT_NEW(hasDeviceImageView, QLabel, cameraWindow);
    grid->addWidget(hasDeviceImageView, 1, 0);
    LT_NEW(imageBrowserView, QListView, cameraWindow);
    imageBrowserView->setViewMode(QListView::IconMode);
    imageBrowserView->setResizeMode(QListView::Adjust);
    imageBrowserView->setMovement(QListView::Static);
    imageBrowserView->setUniformItemSizes(true);
    imageBrowserView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    imageBrowserView->setLayoutMode(QListView::Batched); // thousands of cells lay out without a pause
    // The controller is the parent, so deleting the window takes the view but leaves the model to
    // the controller.
    cameraBrowserModel = new CameraBrowserModel(&m_app.cameItemArray, this);
    imageBrowserView->setModel(cameraBrowserModel);
    grid->addWidget(imageBrowserView, 1, 0);

    LT_NEW(cameraStatuslab, QLabel, cameraWindow);
    cameraStatuslab->setWordWrap(true);
    cameraStatuslab->setTextFormat(Qt::PlainText); // it quotes names that devices give
    cameraStatuslab->setContentsMargins(10, 2, 10, 2);
    grid->addWidget(cameraStatuslab, 2, 0);

    auto *bottom = new QWidget(cameraWindow);
    auto *progress = new QHBoxLayout(bottom);
    LT_NEW(devicebottomWindowImageView, QLabel, cameraWindow);
    grid->addWidget(devicebottomWindowImageView, 3, 0);
    for (QProgressBar **p : {&taskProgressor, &previewProgressor, &camerataskProgressor, &nextProgressor}) {
        *p = new QProgressBar(bottom);
        (*p)->setTextVisible(false);
        (*p)->setMaximumHeight(6);
        progress->addWidget(*p);
    }
    taskProgressor->setObjectName(QStringLiteral("taskProgressor"));
    previewProgressor->setObjectName(QStringLiteral("previewProgressor"));
    camerataskProgressor->setObjectName(QStringLiteral("camerataskProgressor"));
    nextProgressor->setObjectName(QStringLiteral("nextProgressor"));
    grid->addWidget(bottom, 3, 0);
    // Spare height goes to the browser row alone; the other rows keep the height they ask for.
    grid->setRowStretch(1, 1);
    buildMenu();
}

// The same commands from the window's menu, with shortcuts while the camera window is active.
void CameraWindowController::buildMenu()
{
    auto *menuBar = new QMenuBar(cameraWindow);
    // Keeps the menu inside this window on platforms that would otherwise move it to a system-wide
    // menu bar.
    menuBar->setNativeMenuBar(false);
    QMenu *menu = menuBar->addMenu(tr("&Camera"));
    menu->setObjectName(QStringLiteral("cameraMenu"));
    // This local array hides the items() helper for the rest of the function.
    const std::tuple<const char *, QString, QKeySequence, void (CameraWindowController::*)()> items[] = {
        {"openDeviceMenuItem", tr("Open Device"), QKeySequence(Qt::CTRL | Qt::Key_O), &CameraWindowController::OpenDeviceAction},
        {"downloadPhotoMenuItem", tr("Download"), QKeySequence(Qt::CTRL | Qt::Key_D), &CameraWindowController::DownloadPhotoAction},
        {"importEditPhotoMenuItem", tr("Download to Edit"), QKeySequence(Qt::CTRL | Qt::Key_E), &CameraWindowController::DownloadImportEditePhotoAction},
        {"viewExifDataMenuItem", tr("Download Photos to Inspect"), QKeySequence(Qt::CTRL | Qt::Key_I), &CameraWindowController::ViewExifData},
        {"deletePhotoMenuItem", tr("Delete from Device…"), QKeySequence(QKeySequence::Delete), &CameraWindowController::DeletePhotoAction},
    };
    for (const auto &[name, text, shortcut, action] : items) {
        QAction *item = menu->addAction(text);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(shortcut);
        item->setShortcutContext(Qt::WindowShortcut);
        connect(item, &QAction::triggered, this, action);
    }
    menu->addSeparator();
    QAction *all = menu->addAction(tr("Select All"));
    all->setObjectName(QStringLiteral("selectAllCameraItemsMenuItem"));
    all->setShortcut(QKeySequence::SelectAll);
    connect(all, &QAction::triggered, imageBrowserView, &QListView::selectAll);
    // Given to the layout, the menu bar gets its own room above the grid's rows instead of
    // covering the buttons.
    cameraWindow->layout()->setMenuBar(menuBar);
}

void CameraWindowController::awake()
{
    const std::pair<QLabel *, const char *> backgrounds[] = {
        {deviceWindowImageView, "mainwindow.png"},
        {devicebottomWindowImageView, "bottomwindow.png"},
        {hasDeviceImageView, "bgroud.png"},
    };
    for (const auto &[view, picture] : backgrounds) {
        // Backgrounds fill what the controls leave; their pictures claim no room of their own.
        view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        view->setScaledContents(true);
        // A 256 x 256 picture is enough here, as the label stretches it to whatever size the
        // layout gives.
        view->setPixmap(Pictures::pixmap(QLatin1String(picture), QSize(256, 256)));
    }
    // Cells wide enough for a camera's 8.3 names ("MVI_0002.MOV") under the thumbnail.
    const QFontMetrics names = imageBrowserView->fontMetrics();
    // The room is the larger of 85 and what the name needs. A sample name 80 wide in a font 16
    // high gives 80 + 24 = 104 by 72 + 16 + 8 = 96.
    const QSize cell(std::max(85, names.horizontalAdvance(QStringLiteral("MVI_0000.MOV")) + 24),
                     std::max(85, 72 + names.height() + 8));
    imageBrowserView->setGridSize(cell);
    // Items are a little smaller than the grid step, which leaves a gap between neighbours: a 104
    // x 96 step gives 98 x 92 items.
    cameraBrowserModel->setCellSize(cell - QSize(6, 4));
    imageBrowserView->setIconSize(QSize(72, 72));
    QPalette pal = imageBrowserView->palette();
    pal.setColor(QPalette::Base, QColor(63, 58, 57));
    imageBrowserView->setPalette(pal);

    // Off until the Open button is pressed; press() then turns the same four on.
    for (PRButton *button : {deletePhotoBtn, downloadPhotoBtn, viewExifBtn, removeExifBtn})
        button->setEnabled(false);
    taskProgressor->setValue(0);
    for (QProgressBar *p : {taskProgressor, previewProgressor, camerataskProgressor, nextProgressor})
        p->hide();
}

void CameraWindowController::launch()
{
    // Cleared on every call, while the rest of the method runs only once: a second call finds
    // m_browser set and returns.
    m_app.bDownloadandimportToEdit = false;
    if (m_browser)
        return;
    // Made before the browser starts, because each camera is handed this folder when it is added.
    m_thumbnails = std::make_shared<devices::ThumbnailFolder>();
    m_browser = std::make_unique<devices::DeviceBrowser>(m_source);
    m_browser->setEventSource(m_events);
    m_browser->setPollInterval(m_pollMs);
    m_browser->setSettleInterval(m_settleMs);
    connect(m_browser.get(), &devices::DeviceBrowser::didAddDevice, this, &CameraWindowController::deviceBrowserDidAddDevice);
    connect(m_browser.get(), &devices::DeviceBrowser::didRemoveDevice, this, &CameraWindowController::deviceBrowserDidRemoveDevice);
    // Started last, with its settings and both connections in place, so devices found at once are
    // reported too.
    m_browser->start();
}

// Finds the command by comparing the sender with the button members. The result tells the caller
// whether the object was one of these buttons; for any other object nothing is done.
bool CameraWindowController::press(QObject *s)
{
    auto picture = [](PRButton *button, const char *name) { Pictures::setOn(button, QLatin1String(name)); };
    MainWindowController &main = m_app.mainWindowController();
    if (s == opendeviceBtn) {
        picture(opendeviceBtn, "opendevice.png");
        OpenDeviceAction();
        picture(opendeviceBtn, "opendevice.png");
        // The camera buttons are enabled whether or not the device opened.
        for (PRButton *b : {deletePhotoBtn, downloadPhotoBtn, viewExifBtn, removeExifBtn})
            b->setEnabled(true);
    } else if (s == deletePhotoBtn) {
        picture(deletePhotoBtn, "delete.png");
        DeletePhotoAction();
        picture(deletePhotoBtn, "delete.png");
    } else if (s == downloadPhotoBtn) {
        picture(downloadPhotoBtn, "downloadphoto.png");
        DownloadPhotoAction();
        picture(downloadPhotoBtn, "downloadphoto.png");
    } else if (s == importEditPhotoBtn) {
        picture(importEditPhotoBtn, "importphototoedit.png");
        DownloadImportEditePhotoAction();
        picture(importEditPhotoBtn, "importphototoedit.png");
    } else if (s == viewExifBtn) {
        picture(viewExifBtn, "editphotometa.png");
        // This button and the remove button run no command themselves: they open the main window's
        // menus, so both windows offer the same entries.
        m_app.popUpMenu(main.editMenu(), viewExifBtn, true);
    } else if (s == removeExifBtn) {
        picture(removeExifBtn, "deletemetadata.png");
        m_app.popUpMenu(main.removeMenu(), removeExifBtn, true);
    } else {
        return false;
    }
    return true;
}

void CameraWindowController::showWindow()
{
    showAboveMainWindow(cameraWindow, m_app.mainWindow());
}

// --- Devices coming and going ------------------------------------------------------------------

void CameraWindowController::deviceBrowserDidAddDevice(const devices::DeviceInfo &info, bool)
{
    // A device that is not a camera gets no further than its name in the label and the enabled
    // menu item; no CameraDevice is made for it.
    deviceNamelab->setText(info.name);
    if (info.isCamera) {
        auto device = std::make_shared<CameraDevice>(info, m_thumbnails);
        // Connected before the device is put on the list, so no signal is missed once other code
        // can reach it.
        connectDevice(device.get());
        m_app.mCameras.append(device);
        // The newest camera becomes the one that Open acts on, even when another was current.
        m_app.currentDevice = device;
        emit m_app.camerasChanged();
    }
    m_app.mainWindowController().cameraModeMenuItem()->setEnabled(true);
}

void CameraWindowController::deviceBrowserDidRemoveDevice(const devices::DeviceInfo &info, bool)
{
    const auto it = std::find_if(m_app.mCameras.begin(), m_app.mCameras.end(), [&](const std::shared_ptr<CameraDevice> &d) {
        // The notice carries a description and not the CameraDevice, so the camera is looked up by
        // port and model together. No match means it was not a camera on the list, and nothing is
        // left to undo.
        return d->info().port == info.port && d->info().model == info.model;
    });
    if (it == m_app.mCameras.end())
        return;
    // Keeps the device alive after erase(): the records and the batches below refer to it by plain
    // pointer until this method has cleared them.
    const std::shared_ptr<CameraDevice> gone = *it;
    m_app.mCameras.erase(it);
    emit m_app.camerasChanged();
    // A download that was written before the device went is answered as written: the call under
    // way ends, and the answers already made are taken in before the device goes.
    gone->stop();
    // Delivers the calls queued for the device now, while its batches still count them. Left for
    // later, a finished download would be written off as failed in the loop below.
    QCoreApplication::sendPostedEvents(gone.get(), QEvent::MetaCall);
    // Its records point at its items, which go with it.
    removeRecordsOf(gone.get());
    // Without any camera the list is emptied and the window closes. Otherwise a lost current
    // device is replaced by the camera added last.
    if (m_app.mCameras.isEmpty()) {
        m_app.currentDevice.reset();
        m_app.cameItemArray.clear();
        m_records.clear();
        reloadBrowser();
        cameraWindow->hide();
        deviceNamelab->clear();
    } else if (m_app.currentDevice == gone) {
        m_app.currentDevice = m_app.mCameras.last();
        showCurrentDeviceName();
    }
    if (gone->pendingDownloads() > 0 || gone->isListing())
        showStatus(tr("\"%1\" was disconnected; its downloads in progress did not finish.").arg(gone->name()));
    // Downloads still waiting for this device will not be answered: they failed.
    for (const int id : m_batches.keys()) {
        // The loop runs over a copy of the ids, because finishBatch() takes the entry out of
        // m_batches. The reference is dead after that call.
        Batch &batch = m_batches[id];
        // take() gives 0 for a batch that waits for nothing from this device. A batch of 5 with 3
        // answered and 2 waiting here gets two failures, reaches 5 answered and is finished.
        const int missing = batch.outstanding.take(gone.get());
        for (int i = 0; i < missing; ++i)
            batch.failures << tr("%1: the device was disconnected").arg(gone->name());
        batch.answered += missing;
        if (missing > 0 && batch.answered >= batch.requested)
            finishBatch(id);
    }
    updateProgress();
}

void CameraWindowController::connectDevice(CameraDevice *device)
{
    // The lambdas add the sending device, which these signals do not carry. They capture it as a
    // plain pointer, since a shared one held by the device's own connections would keep it alive.
    connect(device, &CameraDevice::didOpenSessionWithError, this,
            [this, device](const QString &error, bool held) { didOpenSession(device, error, held); });
    connect(device, &CameraDevice::didAddItem, this, [this, device](CameraItemRef *item) { cameraDeviceDidAddItem(device, item); });
    connect(device, &CameraDevice::deviceDidBecomeReady, this,
            [this, device](const QString &error) { deviceDidBecomeReady(device, error); });
    connect(device, &CameraDevice::didReceiveThumbnailForItem, this,
            [this, device](CameraItemRef *item, const QImage &picture) { cameraDeviceDidReceiveThumbnailForItem(device, item, picture); });
    connect(device, &CameraDevice::didDownloadFile, this,
            [this, device](CameraItemRef *item, const QString &path, const QString &error, int batch) {
                didDownloadFile(device, item, path, error, batch);
            });
    connect(device, &CameraDevice::didDeleteItem, this, &CameraWindowController::didDeleteItem);
}

// Compares addresses without reading the device, so it also answers for one that has just left the
// list.
bool CameraWindowController::isConnected(const CameraDevice *device) const
{
    for (const std::shared_ptr<CameraDevice> &d : m_app.mCameras)
        if (d.get() == device)
            return true;
    return false;
}

void CameraWindowController::showCurrentDeviceName()
{
    deviceNamelab->setText(m_app.currentDevice ? m_app.currentDevice->name() : QString());
}

void CameraWindowController::removeRecordsOf(CameraDevice *device)
{
    QList<IKImageItemPtr> records;
    // Collected from a snapshot first and removed in one go, so the list does not change under the
    // loop.
    for (const IKImageItemPtr &record : m_app.cameItemArray.snapshot())
        if (record->cameraItem && record->cameraItem->device == device)
            records << record;
    if (records.isEmpty())
        return;
    // m_records and the app's list have to lose the same records, or a late thumbnail would be
    // given to a record that is no longer shown.
    for (const IKImageItemPtr &record : records)
        m_records.remove(record->cameraItem);
    m_app.cameItemArray.remove(records);
    // At once and not through scheduleReload(): the model still holds these records, and their
    // items may go as soon as the caller is done.
    reloadBrowser();
}

// --- The session and its items -----------------------------------------------------------------

void CameraWindowController::OpenDeviceAction()
{
    // Starts opening the current device. The rest arrives by signal: didOpenSession(), then
    // cameraDeviceDidAddItem() for the items and deviceDidBecomeReady() at the end of the listing.
    const std::shared_ptr<CameraDevice> device = m_app.currentDevice;
    if (!device) {
        showStatus(tr("No camera or phone is connected."));
        return;
    }
    QDir().mkpath(m_app.storagelocation);
    // The browser shows the items of the device opened last.
    for (const std::shared_ptr<CameraDevice> &other : m_app.mCameras)
        if (other != device)
            removeRecordsOf(other.get());
    showCurrentDeviceName();
    startProgreess();
    device->requestOpenSession();
    // Settles the busy bar just started: it stays only while a listing or a delete is under way,
    // and gives way to the counted bar if downloads are running.
    updateProgress();
}

void CameraWindowController::didOpenSession(CameraDevice *device, const QString &error, bool heldElsewhere)
{
    if (error.isEmpty()) {
        showStatus(tr("Reading the photos and movies of \"%1\"…").arg(device->name()));
        // The bar is left as it is; deviceDidBecomeReady() settles it when the listing ends.
        return;
    }
    showStatus(heldElsewhere ? tr("\"%1\" cannot be opened: %2").arg(device->name(), error)
                             : tr("\"%1\" could not be opened: %2").arg(device->name(), error));
    updateProgress();
}

void CameraWindowController::deviceDidBecomeReady(CameraDevice *device, const QString &error)
{
    // An error on a device that is not open is not shown here, so it cannot replace the message
    // that didOpenSession() gave.
    if (!error.isEmpty() && device->isOpen())
        showStatus(tr("Reading \"%1\" stopped: %2").arg(device->name(), error));
    else if (error.isEmpty())
        showStatus(tr("%1 on \"%2\".").arg(items(device->items().size(), tr("photo or movie"), tr("photos and movies")), device->name()));
    updateProgress();
}

void CameraWindowController::cameraDeviceDidAddItem(CameraDevice *device, CameraItemRef *item)
{
    // The second test matters while a device is being removed: it is already off the list when its
    // queued calls are delivered, and a record made then would point at an item about to go.
    if (!devices::isListedType(item->typeIdentifier) || !isConnected(device))
        return;
    auto record = std::make_shared<IKImageItem>();
    // Until its thumbnail comes, a sign of its kind: every photo and movie is listed.
    static const QImage photoSign = devices::placeholderThumbnail(devices::ImageType);
    // Both signs are made once and shared: QImage copies share their pixels, so thousands of
    // waiting records cost two pictures.
    static const QImage movieSign = devices::placeholderThumbnail(devices::MovieType);
    record->fileImage = item->typeIdentifier == devices::MovieType ? movieSign : photoSign;
    record->fileName = item->plainName;
    record->filePath = item->thumbnailPath;
    record->fileType = item->fileType;
    // A plain pointer into the device's items, valid only while the device lives;
    // removeRecordsOf() takes the record away before that ends.
    record->cameraItem = item;
    m_app.cameItemArray.append(record);
    // Entered together with the list, so the item's thumbnail can find its record even before the
    // browser shows it.
    m_records.insert(item, record);
    scheduleReload();
}

void CameraWindowController::cameraDeviceDidReceiveThumbnailForItem(CameraDevice *, CameraItemRef *item, const QImage &thumbnail)
{
    // Thousands of these arrive while the user works: the record is found by its item, not by a
    // walk over the list.
    const IKImageItemPtr record = m_records.value(item);
    // No record is found for an item whose type is not listed or whose record was removed when
    // another device was opened. The late picture is then dropped.
    if (!record || record->cameraItem != item)
        return;
    record->fileImage = thumbnail;
    cameraBrowserModel->refresh(record);
}

void CameraWindowController::scheduleReload()
{
    // Items come in bursts: the browser takes them in once per turn of the event loop.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    // If 500 items arrive in one turn, the first sets this timer and the other 499 return above,
    // so the list is compared once. The flag is cleared before the reload, so an item that comes
    // later starts a new round.
    QTimer::singleShot(0, this, [this] {
        m_reloadPending = false;
        reloadBrowser();
    });
}

void CameraWindowController::reloadBrowser()
{
    cameraBrowserModel->reloadData();
    imageBrowserView->viewport()->update();
}

// --- Downloads ---------------------------------------------------------------------------------

QList<int> CameraWindowController::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : imageBrowserView->selectionModel()->selectedIndexes())
        rows << index.row();
    // The selection model promises no order. List order decides which downloads are asked for
    // first and where ViewExifData() stops.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool CameraWindowController::checkSelection()
{
    // Explains an empty selection to the user itself, so callers simply return on false.
    if (!selectedRows().isEmpty())
        return true;
    m_app.showAlert(cameraWindow, QStringLiteral("selectionAlert"), tr("No Item has been selected"),
                    tr("Select the photos and movies to work on in the camera window."));
    return false;
}

void CameraWindowController::DownloadPhotoAction()
{
    if (checkSelection())
        download(Purpose::Store, selectedRows());
}

void CameraWindowController::DownloadImportEditePhotoAction()
{
    if (!checkSelection())
        return;
    // The photo list is brought up before the request, so it is on view while didDownloadFile()
    // adds the photos to it.
    m_app.photoPage().showLeftPane(PhotoPageController::LeftPane::Photos);
    m_app.mainWindowController().showLocalModeLook();
    download(Purpose::Catalogue, selectedRows());
}

void CameraWindowController::ViewExifData()
{
    if (!checkSelection())
        return;
    // Photos only, up to the first movie of the selection.
    QList<int> rows;
    // The loop stops at a movie and does not skip it: photos in rows 2 and 3, a movie in 4 and a
    // photo in 5 give rows 2 and 3. A selection that starts with a movie downloads nothing.
    for (int row : selectedRows()) {
        const IKImageItemPtr record = cameraBrowserModel->itemAt(row);
        if (!record || record->fileType == QLatin1String("Movie") || record->fileName.endsWith(QLatin1String("MOV"))
            || record->fileName.endsWith(QLatin1String("mov")))
            break;
        rows << row;
    }
    if (rows.isEmpty())
        return;
    // An empty range makes the bar a busy animation. updateProgress() hides it when no view batch
    // has answers left to come.
    previewProgressor->setRange(0, 0);
    previewProgressor->show();
    download(Purpose::View, rows);
}

void CameraWindowController::download(Purpose purpose, const QList<int> &rows)
{
    // The id goes out with each request and comes back in didDownloadFile(), which is how answers
    // to overlapping batches are told apart.
    const int id = m_nextBatch++;
    Batch &batch = m_batches[id];
    batch.purpose = purpose;
    if (purpose != Purpose::View)
        startProgreess();
    for (int row : rows) {
        const IKImageItemPtr record = cameraBrowserModel->itemAt(row);
        CameraItemRef *item = record ? record->cameraItem : nullptr;
        // A row whose record or device is gone is passed over and not counted, since no answer
        // would come for it.
        if (!item || !item->device)
            continue;
        QDir().mkpath(m_app.storagelocation);
        // Set only when there is an item to fetch, and left alone by a view download.
        if (purpose != Purpose::View)
            m_app.bDownloadandimportToEdit = purpose == Purpose::Catalogue;
        // Each item goes to the device it came from, which need not be the current one.
        item->device->requestDownloadFile(item, m_app.storagelocation, item->file.displayName(), id);
        // The two counts move together: the sum over outstanding equals requested minus answered.
        // They are raised after the request, so its answer has to arrive after this loop; an
        // earlier one would finish the batch too soon.
        ++batch.requested;
        ++batch.outstanding[item->device];
    }
    // With nothing requested no answer will ever close the batch, so it is taken out here.
    if (batch.requested == 0)
        finishBatch(id);
    updateProgress();
}

void CameraWindowController::didDownloadFile(CameraDevice *device, CameraItemRef *item, const QString &path,
                                             const QString &error, int id)
{
    // An answer whose batch is already finished is ignored.
    const auto it = m_batches.find(id);
    if (it == m_batches.end())
        return;
    Batch &batch = *it;
    ++batch.answered;
    // A device leaves the map with its last answer, so the map names only devices that still owe
    // one.
    if (--batch.outstanding[device] <= 0)
        batch.outstanding.remove(device);
    if (!error.isEmpty()) {
        // A failure counts as an answer, so one bad file does not keep the batch open.
        batch.failures << tr("%1: %2").arg(itemName(item), error);
    } else {
        batch.written << path;
        if (batch.purpose == Purpose::Catalogue) {
            // The edit list gets a new record made from the written file; the camera record stays
            // in the browser.
            m_app.localPhotoItemArray.append(IKImageItem::fromPath(path));
            m_app.reloadLocalBrowser();
        } else if (batch.purpose == Purpose::View) {
            // With several files, the last one answered leaves its name here.
            m_app.currentFileName = QFileInfo(path).fileName();
        }
    }
    if (batch.answered >= batch.requested)
        finishBatch(id);
    // Called after finishBatch(), so the batch's closing message stays unless other downloads are
    // still running; their count then replaces it.
    updateProgress();
}

void CameraWindowController::finishBatch(int id)
{
    // Taken out first, so updateProgress() no longer counts it; the copy serves the rest of the
    // method.
    const Batch batch = m_batches.take(id);
    // One file-manager window for the batch, showing the files under the names written.
    if (batch.written.size() == 1)
        m_app.revealer().revealFile(batch.written.constFirst());
    else if (!batch.written.isEmpty())
        m_app.revealer().revealFiles(batch.written);
    // A batch that asked for nothing has nothing to report.
    if (batch.requested == 0)
        return;
    const QString where = batch.purpose == Purpose::Catalogue ? tr("into the photo list") : tr("to %1").arg(m_app.storagelocation);
    if (batch.failures.isEmpty()) {
        showStatus(tr("Downloaded %1 %2.").arg(items(batch.written.size(), tr("item"), tr("items")), where));
        return;
    }
    // With 5 requested and 2 failed this reads "Downloaded 3 of 5 items", then the first failure
    // and "(and 1 more)". Folder and failure go in by one arg() call, so a "%4" inside the
    // folder's name is not taken for a placeholder.
    QString text = tr("Downloaded %1 of %2 items %3. Not downloaded: %4")
                       .arg(batch.written.size())
                       .arg(batch.requested)
                       .arg(where, batch.failures.constFirst());
    if (batch.failures.size() > 1)
        text += tr(" (and %1 more)").arg(batch.failures.size() - 1);
    showStatus(text);
}

// --- Deleting ----------------------------------------------------------------------------------

void CameraWindowController::DeletePhotoAction()
{
    if (!checkSelection())
        return;
    if (!confirmAction(cameraWindow, QStringLiteral("deleteAlert"), tr("Are you sure you want to delete the selected photo ?"),
                       tr(" Delete "), QMessageBox::DestructiveRole))
        return;

    QHash<CameraDevice *, QList<CameraItemRef *>> byDevice;
    QList<CameraDevice *> order;
    // The selection is read again after the question, because devices can go while it is open and
    // earlier row numbers could then mean other records.
    for (int row : selectedRows()) {
        const IKImageItemPtr record = cameraBrowserModel->itemAt(row);
        if (!record || !record->cameraItem || !record->cameraItem->device)
            continue;
        CameraDevice *device = record->cameraItem->device;
        // The hash has no order of its own, so the devices are noted as they first appear. Rows
        // from A, B and A give one request to A with two items, then one to B.
        if (!byDevice.contains(device))
            order << device;
        byDevice[device] << record->cameraItem;
    }
    m_deleteFailures.clear();
    for (CameraDevice *device : order) {
        // Added to and not set, since earlier deletes may still be running, and raised before the
        // request, so an answer that comes at once finds itself counted.
        m_deletesPending += int(byDevice.value(device).size());
        device->requestDeleteItems(byDevice.value(device));
    }
    updateProgress();
}

void CameraWindowController::didDeleteItem(CameraItemRef *item, const QString &error)
{
    // Success and failure both count down, so the total reaches 0 with the last answer.
    --m_deletesPending;
    if (error.isEmpty()) {
        // A record goes when the device says its item went, not before.
        QList<IKImageItemPtr> records;
        for (const IKImageItemPtr &record : m_app.cameItemArray.snapshot())
            if (record->cameraItem == item)
                records << record;
        // The item's entry goes with its record. On success the item is only compared by address
        // and never read; its name is needed for a failure alone.
        m_records.remove(item);
        m_app.cameItemArray.remove(records);
        reloadBrowser();
    } else {
        m_deleteFailures << tr("%1: %2").arg(itemName(item), error);
    }
    // Failures are told once, after the last answer: 4 deletes with 2 failures name the first and
    // add "(and 1 more)". When all succeed, the rows disappearing is the only sign.
    if (m_deletesPending == 0 && !m_deleteFailures.isEmpty()) {
        QString text = tr("Not deleted: %1").arg(m_deleteFailures.constFirst());
        if (m_deleteFailures.size() > 1)
            text += tr(" (and %1 more)").arg(m_deleteFailures.size() - 1);
        showStatus(text);
    }
    updateProgress();
}

// --- Progress and status -----------------------------------------------------------------------

void CameraWindowController::startProgreess()
{
    camerataskProgressor->setRange(0, 0); // busy animation
    camerataskProgressor->show();
}

void CameraWindowController::endProgress() { camerataskProgressor->hide(); }

// Works everything out afresh from the devices, the batches and the delete count, so it can be
// called after any change. Counted downloads come before the busy animation, and with neither the
// bar is hidden.
void CameraWindowController::updateProgress()
{
    bool listing = false;
    for (const std::shared_ptr<CameraDevice> &device : m_app.mCameras)
        listing = listing || device->isListing();
    int requested = 0, answered = 0, viewing = 0;
    for (const Batch &batch : std::as_const(m_batches)) {
        if (batch.purpose == Purpose::View) {
            // View downloads have a bar of their own and stay out of the counted total.
            viewing += batch.requested - batch.answered;
            continue;
        }
        requested += batch.requested;
        answered += batch.answered;
    }
    if (viewing == 0)
        previewProgressor->hide();
    // Batches are added up: 3 of 5 answered and 0 of 2 show as "Downloading 4 of 7". A finished
    // batch drops out, and the other then reads "1 of 2". As answered is below requested here, the
    // number shown cannot pass the total.
    if (requested > answered) {
        camerataskProgressor->setRange(0, requested);
        camerataskProgressor->setValue(answered);
        camerataskProgressor->show();
        // The bar is a thin line: the words say how far the downloads are.
        showStatus(tr("Downloading %1 of %2…").arg(answered + 1).arg(requested));
    } else if (listing || m_deletesPending > 0) {
        startProgreess();
    } else {
        endProgress();
    }
}

void CameraWindowController::showStatus(const QString &text)
{
    // The same text goes to the camera window's label and to the app's own status.
    cameraStatuslab->setText(text);
    m_app.showStatus(text);
}
