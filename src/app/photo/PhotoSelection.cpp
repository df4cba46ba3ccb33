// The photo browser's data source and what selecting or double-clicking a photo shows: the
// property tree, the file, descriptive, camera and GPS fields, the map, and the remembered texts
// the editor compares against.
#include "app/photo/PhotoPageController.h"

#include "app/AppDelegate.h"
#include "app/walk/PhotoWalkController.h"
#include "app/WidgetNames.h"

#include "photo/EditorSave.h"
#include "photo/PhotoDisplay.h"
#include "photo/PropertyTree.h"
#include "photo/PropertyTreeModel.h"
#include "platform/imageio/ViewPicture.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PhotoBrowserModel.h"

#include <QFutureWatcher>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QMenu>
#include <QPixmap>
#include <QTreeView>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Compared exactly, case included, with an item's fileType. The selection handler stops at such an
// item before any photo facts are read for it.
const QString kMovieKind = QStringLiteral("Movie");

using editorsave::EditorFields;
// The editor's fields in the order of the line edits that show them (photoEditorFields).
constexpr editorsave::Field EditorFields::*kEditorFields[] = {
    &EditorFields::title,      &EditorFields::keywords,  &EditorFields::artist,     &EditorFields::description,
    &EditorFields::copyright,  &EditorFields::cameraMake, &EditorFields::cameraModel, &EditorFields::cameraDate,
    &EditorFields::comments,   &EditorFields::latitude,  &EditorFields::longitude,  &EditorFields::altitude,
    &EditorFields::gpsDate,    &EditorFields::gpsTime,
};
// Marks a field whose editing has begun since it was filled (see the editing hook).
const char *const kEditingBegun = "lumetagEditingBegun";

} // namespace

// Needs the browser and its model in place. Qt gives a view a new selection model whenever
// setModel is called, so this must run after the browser has got its model. A model set later
// would leave the first connection on the old selection model.
void PhotoPageController::wireBrowser()
{
    connect(localImageBrowserView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_app.imageBrowserSelectionDidChange(localImageBrowserView); });
    // A right-click offers the commands that work on the selected photos.
    localImageBrowserView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(localImageBrowserView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // An item view reports the right-click in its viewport's coordinates, not the widget's
        // own, so the viewport does the mapping. Mapping from the view would shift the menu by the
        // frame.
        showContextMenu(localImageBrowserView->viewport()->mapToGlobal(at));
    });
    // The browser lists the photos only; the controller speaks of catalogue indexes.
    connect(localImageBrowserView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        m_app.cellWasDoubleClickedAtIndex(localImageBrowserView, localBrowserModel->catalogueIndexOf(index.row()));
    });
}

void PhotoPageController::showContextMenu(const QPoint &globalPosition)
{
    if (!photoContextMenu) {
        // The menu bar's own items (and submenus), so both stay one command each.
        QWidget *window = m_app.mainWindow();
        LT_NEW(photoContextMenu, QMenu, window);
        // The lookup goes by object name, and a name that matches nothing is skipped without a
        // message. Renaming an action in the menu bar therefore makes its entry vanish from this
        // menu.
        auto item = [&](const char *name) {
            if (QAction *action = window->findChild<QAction *>(QLatin1String(name)))
                photoContextMenu->addAction(action);
        };
        // The menu bar's submenus under their own titles (their title actions are shared).
        auto submenu = [&](const char *name) {
            // Neither addAction nor addMenu takes ownership, so the menu bar's objects stay where
            // they belong and their enabled and checked states show in both places.
            if (auto *menu = window->findChild<QMenu *>(QLatin1String(name)))
                photoContextMenu->addMenu(menu);
        };
        for (const char *name : {"openEditorMenuItem", "changeDateMenuItem", "changeGPSMenuItem", "addGPSMenuItem",
                                 "showMapMenuItem", "fillPlacesMenuItem", "stampDateMenuItem", "copyNameToCommentMenuItem"})
            item(name);
        photoContextMenu->addSeparator();
        submenu("removeExifMenu");
        submenu("extractMetaMenu");
        submenu("importandExportMenu");
        photoContextMenu->addSeparator();
        item("removeSelectedMenuItem");
    }
    // popup returns at once, unlike exec. The chosen action runs later through its own triggered
    // signal.
    photoContextMenu->popup(globalPosition);
}

// Translates the browser's selected rows into catalogue indexes, leaving out rows the model maps
// to a negative index. Before the browser exists the list is empty.
QList<int> PhotoPageController::selectedLocalRows() const
{
    QList<int> rows;
    if (!localImageBrowserView || !localImageBrowserView->selectionModel())
        return rows;
    for (const QModelIndex &index : localImageBrowserView->selectionModel()->selectedIndexes())
        if (const int at = localBrowserModel->catalogueIndexOf(index.row()); at >= 0)
            rows.append(at);
    // Qt gives the selected indexes in no useful order. After sorting, the first entry is the
    // lowest catalogue index, not the photo clicked first, and callers take that entry as the
    // photo to show. Indexes 5, 2, 5 come back as 2, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void PhotoPageController::imageBrowserSelectionDidChange()
{
    // The selection may change while the question about unsaved edits is still open. Handling that
    // here would ask a second time from inside the first.
    if (m_settling)
        return;
    const QList<int> rows = selectedLocalRows();
    // Another photo shown would drop what was typed for this one: ask first.
    const bool otherPhoto = rows.isEmpty() || m_shownRows.isEmpty() || rows.constFirst() != m_shownRows.constFirst();
    if (otherPhoto && hasUnsavedEdits() && !settleUnsavedEdits()) {
        // The browser has already moved on when this signal arrives, so staying means selecting
        // the earlier rows again. That works only because m_shownRows has not been overwritten
        // yet.
        selectRowsQuietly(m_shownRows);
        return;
    }
    m_shownRows = rows;
    if (editView->isVisible())
        updateEditHeader();
    // With nothing selected, the facts of the last photo stay on the page. The next selection then
    // counts as another photo, because m_shownRows is empty.
    if (rows.isEmpty())
        return;
    const IKImageItemPtr item = m_app.localPhotoItemArray.at(rows.constFirst());
    if (!item || item->fileType == kMovieKind)
        return;

    // What the photo holds now: its latest output of this run, when one was written.
    const QString shownPath = m_app.walk().latestPathOf(*item);
    const photo::PhotoDisplay shown = photo::displayPhoto(shownPath, item->fileName);
    if (!shown.shown()) {
        // Nothing of the photo shown before may stay beside this one's name.
        clearShownPhoto();
        // clearShownPhoto leaves nothing current, so the rows and the item are set after it. Set
        // before it, they would be lost, and the name shown would belong to no photo.
        m_shownRows = rows;
        m_shownItem = item;
        m_app.currentChooseFilePath = item->filePath;
        photoNamelab->setText(item->fileName);
        return;
    }
    m_shownItem = item;
    // The catalogue's own path is kept here, even when the facts come from a later output at
    // shownPath.
    m_app.currentChooseFilePath = item->filePath;

    localTreeController->setTree(photo::propTree(shown.properties));
    // Depth 0 opens the top-level groups only; anything nested deeper stays closed until the user
    // opens it.
    localExifDataView->expandToDepth(0);
    if (shown.hasGPS)
        m_app.currentCoords = {shown.coords.latitude, shown.coords.longitude};
    // A photo without GPS leaves the previous photo's coordinates in currentCoords, so this flag
    // tells whether they belong to the current one. showPhotoMap reads currentCoords, which is why
    // they are set before it is called.
    m_app.bMapPreview = shown.hasGPS;
    showPhotoMap(shown.hasGPS);

    m_app.currentExifDictionary = shown.properties;
    m_app.currentFileName = item->fileName;
    showPhotoFields(shown.fields.entries());
    // Must follow showPhotoFields, since it reads the line edits back. Run earlier, it would
    // remember the previous photo's texts, and the new ones would look like unsaved edits.
    rememberShownFields();
    if (editView->isVisible())
        updateEditHeader();
    // The large view follows the selection with a preview decoded off the main thread.
    loadPreview(shownPath, false);
}

// Renews the property tree and the current-photo values on AppDelegate, and asks for the preview
// with wholePhoto set, where the selection handler passes false. The editor fields and their
// remembered texts are not touched.
void PhotoPageController::cellWasDoubleClickedAtIndex(int index)
{
    const IKImageItemPtr item = m_app.localPhotoItemArray.at(index);
    if (!item)
        return;
    m_app.currentChooseFilePath = item->filePath;
    const QString shownPath = m_app.walk().latestPathOf(*item);
    const photo::PhotoDisplay shown = photo::displayPhoto(shownPath, item->fileName);
    if (!shown.shown()) {
        localTreeController->clear();
        // Outdates a decode that is still running. Otherwise it could finish after the clear and
        // put an earlier picture back.
        ++m_previewGeneration;
        localPhotoImageView->clear();
        return;
    }
    localTreeController->setTree(photo::propTree(shown.properties));
    localExifDataView->expandToDepth(0);
    if (shown.hasGPS)
        m_app.currentCoords = {shown.coords.latitude, shown.coords.longitude};
    m_app.bMapPreview = shown.hasGPS;
    m_app.currentExifDictionary = shown.properties;
    loadPreview(shownPath, true);
    m_app.currentFileName = item->fileName;
}

// Each entry pairs a widget's object name with its text, so the names must match those of widgets
// under localphotoView. A name that finds no widget, or one that is neither a label nor a line
// edit, is passed over.
void PhotoPageController::showPhotoFields(const QList<std::pair<QString, QString>> &entries)
{
    for (const auto &[name, text] : entries) {
        QWidget *field = localphotoView->findChild<QWidget *>(name);
        if (auto *label = qobject_cast<QLabel *>(field)) {
            label->setText(text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            edit->setText(text);
            // setText leaves the cursor at the end, which scrolls a long text to its tail.
            // Position 0 shows its beginning.
            edit->setCursorPosition(0);
            edit->setProperty(kEditingBegun, false);
        }
    }
}

void PhotoPageController::rememberShownFields()
{
    // Sets the baseline for editorFieldsChanged: right after this call each field's text equals
    // its shown text, so nothing counts as edited.
    m_shownEditor = photoEditorFields();
    for (editorsave::Field editorsave::EditorFields::*field : kEditorFields)
        (m_shownEditor.*field).shown = (m_shownEditor.*field).text;
}

editorsave::EditorFields PhotoPageController::photoEditorFields() const
{
    // Starting from the remembered snapshot carries the shown texts along, so the result holds
    // both sides of the comparison. Only the text members are replaced below.
    editorsave::EditorFields f = m_shownEditor;
    const QLineEdit *const edits[] = {titlelab,      keywordslab,   artistlab,  imageDescrilab, copyrightlab,
                                      cameraMakelab, cameraModelab, cameraDatelab, commentslab, gpsLatilab,
                                      gpsLongtlab,   gpsAitlab,     gpsDatelab, gpsTimelab};
    // Checks the number of entries, not their order. Position 9, for example, must be latitude in
    // kEditorFields and gpsLatilab here; swapping two entries would compile and mix up their
    // values. The same list stands in two more methods and has to change with this one.
    static_assert(std::size(edits) == std::size(kEditorFields));
    for (size_t i = 0; i < std::size(edits); ++i)
        (f.*kEditorFields[i]).text = edits[i]->text();
    return f;
}

void PhotoPageController::restoreShownFields()
{
    QLineEdit *const edits[] = {titlelab,      keywordslab,   artistlab,     imageDescrilab, copyrightlab,
                                cameraMakelab, cameraModelab, cameraDatelab, commentslab,    gpsLatilab,
                                gpsLongtlab,   gpsAitlab,     gpsDatelab,    gpsTimelab};
    static_assert(std::size(edits) == std::size(kEditorFields));
    for (size_t i = 0; i < std::size(edits); ++i) {
        const QSignalBlocker quiet(edits[i]); // putting a text back is not editing
        edits[i]->setText((m_shownEditor.*kEditorFields[i]).shown);
        edits[i]->setCursorPosition(0);
        edits[i]->setProperty(kEditingBegun, false);
    }
}

// Passes each line edit whose text differs from the remembered one to the hook that normally runs
// when typing begins. If only the latitude differs, the hook is called once, with gpsLatilab.
void PhotoPageController::raiseFlagsOfChangedFields()
{
    QLineEdit *const edits[] = {titlelab,      keywordslab,   artistlab,     imageDescrilab, copyrightlab,
                                cameraMakelab, cameraModelab, cameraDatelab, commentslab,    gpsLatilab,
                                gpsLongtlab,   gpsAitlab,     gpsDatelab,    gpsTimelab};
    static_assert(std::size(edits) == std::size(kEditorFields));
    for (size_t i = 0; i < std::size(edits); ++i)
        if (edits[i]->text() != (m_shownEditor.*kEditorFields[i]).shown)
            m_app.controlTextShouldBeginEditing(edits[i]); // the group its name opens
}

bool PhotoPageController::editorFieldsChanged() const
{
    const editorsave::EditorFields fields = photoEditorFields();
    // Compares the texts exactly. A letter typed and deleted again is no change, while an added
    // trailing space is one.
    for (editorsave::Field editorsave::EditorFields::*field : kEditorFields)
        if ((fields.*field).text != (fields.*field).shown)
            return true;
    return false;
}

void PhotoPageController::showPhotoMap(bool hasGPS)
{
    if (!hasGPS) {
        currentlocalMapView->hide();
        return;
    }
    currentlocalMapView->show();
    currentlocalMapView->setZoomEnabled(true);
    currentlocalMapView->setCenter(m_app.currentCoords.latitude, m_app.currentCoords.longitude, 0.1255, 0.234, true);
    // The map may still hold the pin of a photo shown earlier, also from before it was hidden, so
    // old pins go first.
    currentlocalMapView->removeAllPins();
    currentlocalMapView->setPin(m_app.currentCoords.latitude, m_app.currentCoords.longitude);
}

void PhotoPageController::loadPreview(const QString &path, bool wholePhoto)
{
    // Each request takes the next number, and only the newest may show its picture. If requests 7
    // and 8 overlap and 7 finishes last, 7 no longer equals m_previewGeneration and its image is
    // dropped.
    const quint64 generation = ++m_previewGeneration;
    const qreal ratio = localPhotoImageView->devicePixelRatioF();
    // The box is in device pixels and never smaller than 200 by 150 logical ones. A label of 180
    // by 400 at ratio 2 is widened to 200 by 400 and asks for 400 by 800.
    const QSize box = (localPhotoImageView->contentsRect().size().expandedTo(QSize(200, 150)) * ratio);
    auto *watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture so that a quick decode cannot finish unnoticed. With this object
    // as context, the lambda runs on its thread, where pixmaps and widgets may be used.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, ratio] {
        // Comes before the generation check so that outdated watchers are freed too. It is
        // deferred because the watcher is still emitting its signal.
        watcher->deleteLater();
        if (generation != m_previewGeneration)
            return;
        QImage image = watcher->result();
        if (image.isNull()) {
            localPhotoImageView->clear();
            return;
        }
        // Marks the pixels as dense: 400 of them at ratio 2 take up 200 logical units, so the
        // picture fits the label and stays sharp.
        image.setDevicePixelRatio(ratio);
        localPhotoImageView->setPixmap(QPixmap::fromImage(image));
    });
    // The worker gets copies of its three inputs and touches no widget, since it runs in the
    // thread pool after this method has returned.
    watcher->setFuture(QtConcurrent::run([path, box, wholePhoto] { return imageio::pictureForView(path, box, wholePhoto); }));
}

QString PhotoPageController::shownCreatedDate() const { return photoCreateDatelab->text(); }
