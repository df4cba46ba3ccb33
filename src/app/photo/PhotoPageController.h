#pragma once

#include "catalogue/IKImageItem.h"
#include "photo/EditorSave.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <utility>

class AppDelegate;
class NSDragImageBrowserView;
class PhotoBrowserModel;
class PRButton;
class PRDragImageView;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QSplitter;
class QTreeView;
class QWidget;
namespace mapview {
class MapView;
}
namespace photo {
class PropertyTreeModel;
}

// The photo page: the browser over the catalogue with its drop hint, what selecting a photo shows
// (property tree, file facts, map, large preview) and the metadata editor panel over the page,
// with the texts its fields showed kept as an EditorFields snapshot.
class PhotoPageController : public QObject
{
    Q_OBJECT
public:
    enum class LeftPane { Photos, Hint, CameraHint };

    explicit PhotoPageController(AppDelegate &app);

    QWidget *buildPage();
    // The browser's selection and double-click, the editor's hooks and shortcuts.
    void wire();
    void awake();
    void launch();

    void showLeftPane(LeftPane pane);
    // The browser reads the catalogue again; a shown photo no longer in it is cleared away.
    void reload();
    int photoCount() const; // the photos the browser lists
    // A drop onto the photo browser, or onto the hint that stands in for it while it is empty:
    // its photos join the catalogue, its audio and video go to the media import.
    void photoDropped(NSDragImageBrowserView *browser);
    void hintDropped(PRDragImageView *hint);
    // Empties the file facts and the editor fields (the catalogue was cleared).
    void clearShownFields();
    // Shows no photo: facts, fields, tree, preview and map empty, nothing current.
    void clearShownPhoto();

    void imageBrowserSelectionDidChange();
    void cellWasDoubleClickedAtIndex(int index);
    void StartEditViewAction();
    void HideEditViewAction();
    void ClickApplyChangeAction();
    // Edits typed in the open editor and not applied yet.
    bool hasUnsavedEdits() const;
    // Asks what becomes of unsaved edits: applied (to the photos they were typed for), discarded,
    // or kept by staying. True when the caller may go on; without unsaved edits at once.
    bool settleUnsavedEdits();

    QList<int> selectedLocalRows() const;
    QList<IKImageItemPtr> selectedLocalItems() const;
    editorsave::EditorFields photoEditorFields() const;
    QString shownCreatedDate() const;
    NSDragImageBrowserView *browser() const { return localImageBrowserView; }
    PhotoBrowserModel *browserModel() const { return localBrowserModel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void importDropped(const QList<QUrl> &urls);
    QWidget *buildRightPane();
    void wireBrowser();
    void showContextMenu(const QPoint &globalPosition);
    QWidget *buildEditView(QWidget *parent);
    void updateEditHeader();
    void showPhotoFields(const QList<std::pair<QString, QString>> &entries);
    void rememberShownFields();
    // Puts back into the editor's fields what they showed for the photo.
    void restoreShownFields();
    bool editorFieldsChanged() const; // a field's text differs from what it showed
    void raiseFlagsOfChangedFields(); // the change flag of every such field's group
    void showPhotoMap(bool hasGPS);
    void loadPreview(const QString &path, bool wholePhoto);
    void selectRowsQuietly(const QList<int> &rows);
    void beginEditingRound();
    void keepBrowserBesideEditor();

    AppDelegate &m_app;
    quint64 m_previewGeneration = 0;         // newer selections drop older previews
    QList<int> m_shownRows;                  // the selection whose first photo's fields are shown
    IKImageItemPtr m_shownItem;              // the photo whose facts are shown
    bool m_settling = false;                 // the unsaved-edit question is being answered
    editorsave::EditorFields m_shownEditor; // the .shown texts of the editor fields
    QSplitter *m_pageSplitter = nullptr;     // browser | right pane
    QList<int> m_sizesBeforeEditor;          // the splitter's sizes before the editor narrowed the browser

    QWidget *localphotoView = nullptr;
    QWidget *leftContentView = nullptr;
    QWidget *leftphotoScrView = nullptr;
    NSDragImageBrowserView *localImageBrowserView = nullptr;
    PhotoBrowserModel *localBrowserModel = nullptr;
    PRDragImageView *leftTipView = nullptr;
    QLabel *leftTipCameraImageView = nullptr;
    QWidget *localPhotoViewImageView = nullptr;
    QLabel *localPhotoImageView = nullptr;
    QMenu *photoContextMenu = nullptr; // made at the first right-click, from the menu bar's items
    QTreeView *localExifDataView = nullptr;
    photo::PropertyTreeModel *localTreeController = nullptr;
    mapview::MapView *currentlocalMapView = nullptr;

    QLabel *photoNamelab = nullptr;
    QLabel *photoCreateDatelab = nullptr;
    QLabel *photoFileSizelab = nullptr;
    QLabel *photoImageSizelab = nullptr;
    QLabel *photoDPIlab = nullptr;
    QLabel *photoModDatelab = nullptr;

    QWidget *editView = nullptr;
    QLabel *editImageView = nullptr;
    QLabel *editHeaderlab = nullptr; // which photos an apply writes to
    QLineEdit *titlelab = nullptr;
    QLineEdit *artistlab = nullptr;
    QLineEdit *imageDescrilab = nullptr;
    QLineEdit *copyrightlab = nullptr;
    QLineEdit *commentslab = nullptr;
    QLineEdit *keywordslab = nullptr;
    QLineEdit *cameraMakelab = nullptr;
    QLineEdit *cameraModelab = nullptr;
    QLineEdit *cameraDatelab = nullptr;
    QLineEdit *gpsDatelab = nullptr;
    QLineEdit *gpsTimelab = nullptr;
    QLineEdit *gpsAitlab = nullptr;
    QLineEdit *gpsLatilab = nullptr;
    QLineEdit *gpsLongtlab = nullptr;
    PRButton *editBackBtn = nullptr;
    PRButton *editTemplateBtn = nullptr;
    PRButton *editApplyBtn = nullptr;
};
