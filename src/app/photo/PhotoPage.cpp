// The photo page's layout: the browser with its drop and camera hints on the left, the preview,
// file facts, property tree and map on the right, and the editor panel floating over them.
#include "app/photo/PhotoPageController.h"

#include "app/AppDelegate.h"
#include "app/WidgetNames.h"

#include "photo/PropertyTreeModel.h"
#include "ui/ElidedLabel.h"
#include "ui/FactGrid.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/Pictures.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRButton.h"
#include "ui/PRDragImageView.h"
#include "ui/QMScroller.h"

#include <QBuffer>
#include <QEvent>
#include <QItemSelectionModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The class name goes into a dynamic property that style sheet selectors can match. It is set
// before the label is first shown, so no repolish is needed, and the label is returned so that the
// call can sit inside addWidget or addRow.
QLabel *withClass(QLabel *label, const char *cls)
{
    label->setProperty("class", QLatin1String(cls));
    return label;
}

} // namespace

// Only the reference is stored, so the AppDelegate must outlive this controller. The widget
// pointers stay null until buildPage has run; awake, launch and the methods that fill the page use
// them unchecked and have to come later.
PhotoPageController::PhotoPageController(AppDelegate &app)
    : m_app(app)
{
}

QWidget *PhotoPageController::buildPage()
{
    LT_NEW(localphotoView, QWidget);
    auto *layout = new QHBoxLayout(localphotoView);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, localphotoView);
    m_pageSplitter = splitter;
    splitter->setHandleWidth(1);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    LT_NEW(leftContentView, QWidget, splitter);
    auto *left = new QVBoxLayout(leftContentView);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);

    LT_NEW(leftphotoScrView, QWidget, leftContentView);
    auto *scr = new QVBoxLayout(leftphotoScrView);
    scr->setContentsMargins(6, 6, 0, 0);
    LT_NEW(localImageBrowserView, NSDragImageBrowserView, leftphotoScrView);
    localBrowserModel = new PhotoBrowserModel(&m_app.localPhotoItemArray, this);
    // One catalogue, two views: audio and video are listed on their own page.
    localBrowserModel->setFilter([](const IKImageItem &item) { return !isAudioOrVideoItem(item); });
    localImageBrowserView->setModel(localBrowserModel);
    scr->addWidget(localImageBrowserView);
    left->addWidget(leftphotoScrView);

    LT_NEW(leftTipView, PRDragImageView, leftContentView);
    leftTipView->setAlignment(Qt::AlignCenter);
    leftTipView->setWordWrap(true);
    leftTipView->setTextFormat(Qt::RichText);
    {
        // The hint carries its picture inline so that picture and text stay centred together.
        QByteArray png;
        QBuffer buffer(&png);
        Pictures::art(QStringLiteral("drophint"), QSize(120, 120)).save(&buffer, "PNG");
        leftTipView->setText(
            QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"120\" height=\"120\"><br><br>"
                           "<span style=\"font-size:15px; color:#ecf0f1;\">%2</span><br>"
                           "<span style=\"font-size:12px; color:#bdc3c7;\">%3</span>")
                .arg(QString::fromLatin1(png.toBase64()), tr("Drop photos here or choose Import"),
                     tr("JPEG, HEIC, PNG, TIFF and RAW; audio and video are listed under Audio &amp; Video")));
    }
    // The hint stands where the browser will be: it takes what the browser takes.
    leftTipView->setDropTables(DropRules::Tables::PhotosAudioAndVideos);
    left->addWidget(leftTipView);

    LT_NEW(leftTipCameraImageView, QLabel, leftContentView);
    leftTipCameraImageView->setAlignment(Qt::AlignCenter);
    leftTipCameraImageView->setTextFormat(Qt::RichText);
    {
        QByteArray png;
        QBuffer buffer(&png);
        Pictures::art(QStringLiteral("camerahint"), QSize(110, 110)).save(&buffer, "PNG");
        leftTipCameraImageView->setText(
            QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"110\" height=\"110\"><br><br>"
                           "<span style=\"font-size:15px; color:#ecf0f1;\">%2</span><br>"
                           "<span style=\"font-size:12px; color:#bdc3c7;\">%3</span>")
                .arg(QString::fromLatin1(png.toBase64()), tr("No camera or phone connected"),
                     tr("Connect a camera or phone with a USB cable and unlock it")));
    }
    left->addWidget(leftTipCameraImageView);

    splitter->addWidget(leftContentView);
    // The right pane scrolls when the window is lower than its least heights (a small screen at a
    // large scale); the scroll bar's width is kept free beside the pane's own least width.
    auto *rightScroll = new QScrollArea(splitter);
    rightScroll->setObjectName(QStringLiteral("localPhotoScroll"));
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setFocusPolicy(Qt::NoFocus); // Tab goes to its tree and map, which it scrolls into view
    rightScroll->setWidgetResizable(true);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightScroll->setVerticalScrollBar(new QMScroller(Qt::Vertical, rightScroll));
    rightScroll->setWidget(buildRightPane());
    rightScroll->setMinimumWidth(localPhotoViewImageView->minimumWidth() + 10);
    splitter->addWidget(rightScroll);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({700, 480});

    buildEditView(localphotoView);
    return localphotoView;
}

QWidget *PhotoPageController::buildRightPane()
{
    LT_NEW(localPhotoViewImageView, QWidget);
    localPhotoViewImageView->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(localPhotoViewImageView);
    layout->setContentsMargins(14, 12, 14, 10);
    layout->setSpacing(8);

    LT_NEW(localPhotoImageView, QLabel, localPhotoViewImageView);
    localPhotoImageView->setAlignment(Qt::AlignCenter);
    // The preview and the map give way first when the window is low; the property table keeps
    // most of the height.
    localPhotoImageView->setMinimumHeight(72);
    localPhotoImageView->setMaximumHeight(170);
    localPhotoImageView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    localPhotoImageView->setText(tr("No photo selected"));
    layout->addWidget(localPhotoImageView, 1);

    layout->addWidget(withClass(new QLabel(tr("FILE")), "sectionTitle"));
    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    facts->setVerticalSpacing(3);
    const std::pair<QLabel **, QString> rows[] = {
        {&photoNamelab, tr("Name")},      {&photoCreateDatelab, tr("Created")}, {&photoFileSizelab, tr("Size")},
        {&photoImageSizelab, tr("Pixels")}, {&photoDPIlab, tr("Camera")},       {&photoModDatelab, tr("Digitized")},
    };
    static const char *const names[] = {"photoNamelab",      "photoCreateDatelab", "photoFileSizelab",
                                        "photoImageSizelab", "photoDPIlab",        "photoModDatelab"};
    // Two pairs a row where the pane has room for a date beside a name.
    auto *grid = new FactGrid(facts, localPhotoViewImageView, 560);
    int row = 0;
    for (const auto &[member, caption] : rows) {
        *member = withClass(new ElidedLabel(localPhotoViewImageView), "factValue");
        (*member)->setObjectName(QLatin1String(names[row]));
        (*member)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->add(withClass(new QLabel(caption, localPhotoViewImageView), "factName"), *member);
        ++row;
    }
    layout->addLayout(facts);

    layout->addWidget(withClass(new QLabel(tr("PROPERTIES")), "sectionTitle"));
    LT_NEW(localExifDataView, QTreeView, localPhotoViewImageView);
    LT_NEW(localTreeController, photo::PropertyTreeModel, this);
    localExifDataView->setModel(localTreeController);
    localExifDataView->setAlternatingRowColors(true);
    localExifDataView->setUniformRowHeights(true);
    localExifDataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    localExifDataView->header()->setStretchLastSection(true);
    localExifDataView->header()->resizeSection(0, 170);
    localExifDataView->setVerticalScrollBar(new QMScroller(Qt::Vertical, localExifDataView));
    localExifDataView->setHorizontalScrollBar(new QMScroller(Qt::Horizontal, localExifDataView));
    // Eight rows at the least, however low the window.
    localExifDataView->setMinimumHeight(localExifDataView->fontMetrics().height() * 8 + 40);
    layout->addWidget(localExifDataView, 4);

    LT_NEW(currentlocalMapView, mapview::MapView, localPhotoViewImageView);
    currentlocalMapView->setMinimumHeight(100);
    currentlocalMapView->setMaximumHeight(180);
    currentlocalMapView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // The window's light text colour must not reach the map's light zoom buttons.
    currentlocalMapView->setStyleSheet(QStringLiteral(
        "QToolButton { color: #2c3e50; background: rgba(255,255,255,0.92); border: 1px solid #95a5a6;"
        " border-radius: 3px; font-weight: bold; }"
        "QToolButton:hover { background: white; }"));
    layout->addWidget(currentlocalMapView, 1);
    return localPhotoViewImageView;
}

QWidget *PhotoPageController::buildEditView(QWidget *parent)
{
    // The editor panel floats over the photo page; it is placed and animated when opened.
    LT_NEW(editView, QWidget, parent);
    editView->setAttribute(Qt::WA_StyledBackground);
    editView->resize(420, 640);
    auto *layout = new QVBoxLayout(editView);
    layout->setContentsMargins(16, 10, 16, 12);
    LT_NEW(editImageView, QLabel, editView);
    editImageView->setFixedHeight(4);
    layout->addWidget(editImageView);

    auto *bar = new QHBoxLayout;
    LT_NEW(editBackBtn, PRButton, editView);
    LT_NEW(editTemplateBtn, PRButton, editView);
    LT_NEW(editApplyBtn, PRButton, editView);
    const std::tuple<PRButton *, QString, QString> buttons[] = {
        {editBackBtn, tr("Back"), QStringLiteral("backnom.png")},
        {editTemplateBtn, tr("Save as Template"), QStringLiteral("templatenom.png")},
        {editApplyBtn, tr("Apply"), QStringLiteral("applynom.png")},
    };
    for (const auto &[button, text, picture] : buttons) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(18, 18));
        Pictures::setOn(button, picture);
    }
    bar->addWidget(editBackBtn);
    bar->addStretch(1);
    bar->addWidget(editTemplateBtn);
    bar->addWidget(editApplyBtn);
    layout->addLayout(bar);
    LT_NEW(editHeaderlab, QLabel, editView);
    editHeaderlab->setTextFormat(Qt::RichText);
    editHeaderlab->setContentsMargins(0, 4, 0, 6);
    layout->addWidget(editHeaderlab);

    // The fields scroll when the window is too low for all of them; the buttons stay in view.
    auto *scroll = new QScrollArea(editView);
    scroll->setObjectName(QStringLiteral("editFieldsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from field to field, each scrolled into view
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new QMScroller(Qt::Vertical, scroll));
    auto *fieldsView = new QWidget(scroll);
    fieldsView->setObjectName(QStringLiteral("editFieldsView"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(fieldsView);
    layout->addWidget(scroll, 1);

    // One form for all groups, so that the captions of every group line up.
    auto *form = new QFormLayout(fieldsView);
    form->setContentsMargins(0, 0, 4, 0);
    form->setLabelAlignment(Qt::AlignRight);
    form->setVerticalSpacing(5);
    auto section = [&](const QString &title, std::initializer_list<std::tuple<QLineEdit **, const char *, QString>> fields) {
        form->addRow(withClass(new QLabel(title), "sectionTitle"));
        for (const auto &[member, name, caption] : fields) {
            *member = new QLineEdit(fieldsView);
            (*member)->setObjectName(QLatin1String(name));
            form->addRow(withClass(new QLabel(caption), "factName"), *member);
        }
    };
    section(tr("DESCRIPTION"), {{&titlelab, "titlelab", tr("Title")},
                                {&artistlab, "artistlab", tr("Artist")},
                                {&imageDescrilab, "imageDescrilab", tr("Description")},
                                {&copyrightlab, "copyrightlab", tr("Copyright")},
                                {&commentslab, "commentslab", tr("Comments")},
                                {&keywordslab, "keywordslab", tr("Keywords")}});
    section(tr("CAMERA"), {{&cameraMakelab, "cameraMakelab", tr("Make")},
                           {&cameraModelab, "cameraModelab", tr("Model")},
                           {&cameraDatelab, "cameraDatelab", tr("Date")}});
    section(tr("GPS"), {{&gpsDatelab, "gpsDatelab", tr("Date")},
                        {&gpsTimelab, "gpsTimelab", tr("Time")},
                        {&gpsAitlab, "gpsAitlab", tr("Altitude")},
                        {&gpsLatilab, "gpsLatilab", tr("Latitude")},
                        {&gpsLongtlab, "gpsLongtlab", tr("Longitude")}});
    editView->hide();
    return editView;
}

// Sets the looks that depend on finished widgets, so it needs buildPage first.
void PhotoPageController::awake()
{
    editImageView->setScaledContents(true);
    editImageView->setPixmap(Pictures::pixmap(QStringLiteral("editimageview.png"), QSize(256, 256)));
    localImageBrowserView->setGridSize(QSize(85, 85));
    // The palette is copied, changed and set back, which leaves its other colours as they were.
    // The same colour also goes to setBackgroundColor, so change both together.
    QPalette pal = localImageBrowserView->palette();
    pal.setColor(QPalette::Base, QColor(63, 58, 57));
    localImageBrowserView->setPalette(pal);
    localImageBrowserView->setBackgroundColor(QColor(63, 58, 57));
}

// Puts the page into its starting state: the drop hint alone on the left, editor and map hidden.
// The map comes back through showPhotoMap once a photo with GPS data is selected.
void PhotoPageController::launch()
{
    localphotoView->move(0, 0);
    leftphotoScrView->hide();
    leftTipCameraImageView->hide();
    leftTipView->show();
    editView->hide();
    currentlocalMapView->hide();
}

// The three tests compare with the same value, so at most one widget is visible; CameraHint, for
// example, hides the browser and the drop hint.
void PhotoPageController::showLeftPane(LeftPane pane)
{
    leftphotoScrView->setVisible(pane == LeftPane::Photos);
    leftTipView->setVisible(pane == LeftPane::Hint);
    leftTipCameraImageView->setVisible(pane == LeftPane::CameraHint);
}

void PhotoPageController::reload()
{
    localBrowserModel->reloadData();
    // A photo taken off the list leaves its facts with it.
    if (m_shownItem && !m_app.localPhotoItemArray.snapshot().contains(m_shownItem))
        clearShownPhoto();
}

int PhotoPageController::photoCount() const { return localBrowserModel->rowCount(); }

void PhotoPageController::clearShownPhoto()
{
    m_shownItem.reset();
    m_shownRows.clear();
    clearShownFields();
    localTreeController->clear();
    ++m_previewGeneration; // a preview still decoding must not appear over the empty view
    localPhotoImageView->clear();
    localPhotoImageView->setText(tr("No photo selected"));
    currentlocalMapView->removeAllPins();
    currentlocalMapView->hide();
    m_app.bMapPreview = false;
    m_app.currentChooseFilePath.clear();
    m_app.currentFileName.clear();
    m_app.currentExifDictionary = {};
    rememberShownFields();
    beginEditingRound(); // edits typed for a photo that is gone have nowhere to go
}

void PhotoPageController::photoDropped(NSDragImageBrowserView *browser)
{
    if (browser && browser == localImageBrowserView)
        importDropped(browser->geturlArray());
}

void PhotoPageController::hintDropped(PRDragImageView *hint)
{
    if (hint && hint == leftTipView)
        importDropped(hint->geturlArray());
}

void PhotoPageController::importDropped(const QList<QUrl> &urls)
{
    m_app.blocalMode = true;
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    m_app.importChosenFiles(paths);
    m_app.updateLeftPane();
    // The first item of the whole catalogue, not the first dropped one, becomes the selection.
    const QModelIndex first = localBrowserModel->index(0);
    if (first.isValid())
        localImageBrowserView->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
}

// The items follow ascending row order. Null entries are left out, so the result can be shorter
// than selectedLocalRows and must not be matched with it by index.
QList<IKImageItemPtr> PhotoPageController::selectedLocalItems() const
{
    QList<IKImageItemPtr> items;
    for (int row : selectedLocalRows())
        if (IKImageItemPtr item = m_app.localPhotoItemArray.at(row))
            items.append(item);
    return items;
}

// Empties texts only; the property tree, the preview and the map keep what they show.
void PhotoPageController::clearShownFields()
{
    for (QLabel *field : {photoNamelab, photoCreateDatelab, photoFileSizelab, photoImageSizelab, photoDPIlab,
                          photoModDatelab})
        field->setText(QString());
    for (QLineEdit *field : {titlelab, artistlab, imageDescrilab, copyrightlab, cameraMakelab, cameraModelab,
                             cameraDatelab, commentslab, keywordslab, gpsDatelab, gpsTimelab, gpsAitlab, gpsLatilab,
                             gpsLongtlab})
        field->setText(QString());
}

bool PhotoPageController::eventFilter(QObject *watched, QEvent *event)
{
    // The editor panel keeps reaching the page's right edge when the window is resized.
    if (editView && watched == editView->parentWidget() && event->type() == QEvent::Resize && editView->isVisible()
        && editView->x() == 500) {
        editView->setGeometry(500, 0, qMax(320, editView->parentWidget()->width() - 500),
                              editView->parentWidget()->height());
        keepBrowserBesideEditor();
    }
    return QObject::eventFilter(watched, event);
}
