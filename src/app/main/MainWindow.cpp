// The main window's layout: header strip with the title-bar buttons and the menu, the banner with
// the toolbar buttons, the tabs of the two pages and the status bar; the about window and the frame
// of the camera window.
#include "app/main/MainWindowController.h"

#include "app/AppDelegate.h"
#include "app/WidgetNames.h"

#include "photo/PropertyTreeModel.h"
#include "ui/ApplicationLook.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/Pictures.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRButton.h"
#include "ui/PRClosedButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PRDragImageView.h"
#include "ui/PRDragTableView.h"
#include "ui/PWindowView.h"
#include "ui/QMHeaderView.h"
#include "ui/QMScroller.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The colours are the application palette's (ui/ApplicationLook); this sheet keeps the shapes, the
// fixed dark strips (header, banner, browser) and the accents.
const char *const kWindowStyle = R"(
QMenuBar { background: transparent; color: #dfe6e9; font-size: 12px; }
QMenuBar::item { padding: 3px 9px; background: transparent; border-radius: 3px; }
QMenuBar::item:selected { background: rgba(255,255,255,0.14); }
QLabel#windowTitlelab { color: #bdc3c7; font-size: 12px; font-weight: 600; }
QToolButton#importPhotobtn, QToolButton#remoMetaDataLocalBtn, QToolButton#extractMetaBtn,
QToolButton#editMetaDataLocalBtn, QToolButton#importandExportBtn, QToolButton#starteditBtn,
QToolButton#cameraphotoBtn, QToolButton#localphotoBtn {
  color: #ecf0f1; font-size: 11px; border: none; border-radius: 6px; padding: 3px 8px;
  background: transparent; }
QToolButton#importPhotobtn:hover, QToolButton#remoMetaDataLocalBtn:hover, QToolButton#extractMetaBtn:hover,
QToolButton#editMetaDataLocalBtn:hover, QToolButton#importandExportBtn:hover, QToolButton#starteditBtn:hover,
QToolButton#cameraphotoBtn:hover, QToolButton#localphotoBtn:hover { background: rgba(255,255,255,0.10); }
QToolButton#localphotoBtn[picture="localphotodown.png"], QToolButton#cameraphotoBtn[picture="cameraphotodown.png"] {
  background: rgba(93,173,226,0.22); }
QTabWidget::pane { border: none; }
QTabBar::tab { background: transparent; color: @muted; padding: 6px 18px; border: none;
  border-bottom: 2px solid transparent; font-size: 12px; }
QTabBar::tab:selected { color: palette(window-text); border-bottom: 2px solid @accent; }
QTabBar::tab:hover { color: palette(window-text); }
QWidget#leftContentView { background: rgb(63,58,57); }
QLabel#leftTipView, QLabel#leftTipCameraImageView { background: rgb(63,58,57); color: #bdc3c7; font-size: 13px; }
QLabel#leftTipView[dropTarget="true"] { background: rgb(75,70,69); }
QWidget#localPhotoViewImageView, QScrollArea#localPhotoScroll { background: @panel; }
QLabel#localPhotoImageView { background: palette(base); border-radius: 6px; color: @muted; }
QLabel.sectionTitle { color: @accent; font-size: 11px; font-weight: 700; letter-spacing: 1px; }
QLabel.factName { color: @muted; font-size: 11px; }
QLabel.factValue { font-size: 11px; }
QTreeView { color: palette(text); border: none; border-radius: 6px; font-size: 11px; }
QTreeView::item { padding: 2px 0; color: palette(text); }
QTreeView::item:selected { color: palette(highlighted-text); }
QHeaderView::section { background: palette(window); color: @muted; border: none; padding: 4px 8px; font-size: 11px; }
QWidget#editView { background: palette(window); border-left: 1px solid palette(base); }
QScrollArea#editFieldsScroll, QWidget#editFieldsView { background: transparent; }
QLineEdit { border: 1px solid palette(midlight); border-radius: 4px; padding: 3px 6px; }
QLineEdit:focus { border-color: @accent; }
QStatusBar { background: palette(base); color: @muted; font-size: 11px; }
QStatusBar QLabel { color: @muted; padding: 0 8px; }
QSplitter::handle { background: palette(base); }
)";

// The first size and the least size of a window, each no larger than the screen's free area
// (a scaled screen has fewer logical pixels), and the window centred in that area.
void fitOnScreen(QWidget *window, QSize preferred, QSize least)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->setMinimumSize(least);
        window->resize(preferred);
        return;
    }
    const QRect free = screen->availableGeometry();
    window->setMinimumSize(least.boundedTo(free.size()));
    window->resize(preferred.boundedTo(free.size()));
    QRect frame(QPoint(0, 0), window->size());
    frame.moveCenter(free.center());
    window->move(frame.topLeft());
}

// Gives a banner button its common look and returns it, so creating, dressing and adding to the
// layout fit in one expression.
PRButton *toolbarButton(PRButton *button, const QString &text, const QString &picture, const QString &tip)
{
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(24, 24));
    button->setMinimumWidth(64);
    Pictures::setOn(button, picture);
    return button;
}

} // namespace

// Creates no widgets. build() has to come first, since awake() and launch() use the widgets it
// makes without testing for them.
MainWindowController::MainWindowController(AppDelegate &app)
    : m_app(app)
{
}

MainWindowController::~MainWindowController()
{
    // The windows have no parent; the controller owns them.
    delete aboutWindow;
    delete mainWindow;
}

void MainWindowController::build(QWidget *photoPage, QWidget *mediaPage)
{
    LT_NEW(mainWindow, PRCustomeWindow);
    mainWindow->setWindowTitle(QStringLiteral("Lumetag"));
    mainWindow->setWindowIcon(QIcon(Pictures::art(QStringLiteral("lumetag"), QSize(128, 128))));
    mainWindow->setStyleSheet(look::sheet(QLatin1String(kWindowStyle)));
    fitOnScreen(mainWindow, QSize(1200, 760), QSize(900, 560));
    mainWindow->installEventFilter(this);

    auto *top = new QWidget;
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(buildHeader());
    topLayout->addWidget(buildBanner());
    mainWindow->setMenuWidget(top);

    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("centralView"));
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    LT_NEW(mainTabView, QTabWidget, central);
    mainTabView->setDocumentMode(true);
    mainTabView->addTab(photoPage, tr("Photos"));
    mainTabView->addTab(mediaPage, tr("Audio && Video"));
    centralLayout->addWidget(mainTabView);
    mainWindow->setCentralWidget(central);

    m_statusBar = new QStatusBar(mainWindow);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    LT_NEW(catalogueCountlab, QLabel, m_statusBar);
    m_statusBar->addPermanentWidget(catalogueCountlab);
    m_statusBar->setSizeGripEnabled(true);
    mainWindow->setStatusBar(m_statusBar);
    buildMenus();
    buildAboutWindow();
}

// Fills the header that the main window already owns and returns it for the layout in build().
// From left to right come the three window buttons, the menu bar and the title between two
// stretches.
QWidget *MainWindowController::buildHeader()
{
    QMHeaderView *header = mainWindow->headerView;
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(9, 0, 8, 0);
    layout->setSpacing(7);
    LT_NEW(closedButton, PRClosedButton, header);
    LT_NEW(minButton, QToolButton, header);
    LT_NEW(maxButton, QToolButton, header);
    // Minimise and zoom are plain window commands, not part of the notifying press dispatch.
    connect(minButton, &QToolButton::clicked, mainWindow, &QWidget::showMinimized);
    connect(maxButton, &QToolButton::clicked, mainWindow,
            [this] { mainWindow->isMaximized() ? mainWindow->showNormal() : mainWindow->showMaximized(); });
    closedButton->setToolTip(tr("Close"));
    minButton->setToolTip(tr("Minimize"));
    maxButton->setToolTip(tr("Zoom"));
    // The close button has a class of its own, so the casts give the list one element type. All
    // three are sized and styled alike; their pictures follow in applyTitleBarPictures().
    for (QToolButton *b : {static_cast<QToolButton *>(closedButton), static_cast<QToolButton *>(minButton),
                           static_cast<QToolButton *>(maxButton)}) {
        b->setFixedSize(14, 14);
        b->setIconSize(QSize(13, 13));
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        layout->addWidget(b);
    }
    layout->addSpacing(10);
    LT_NEW(mainMenuBar, QMenuBar, header);
    // Keeps the menu bar inside the header on platforms that would otherwise move it to a global
    // menu bar.
    mainMenuBar->setNativeMenuBar(false);
    layout->addWidget(mainMenuBar);
    layout->addStretch(1);
    LT_NEW(windowTitlelab, QLabel, header);
    windowTitlelab->setText(QStringLiteral("Lumetag"));
    layout->addWidget(windowTitlelab);
    layout->addStretch(1);
    layout->addSpacing(mainMenuBar->sizeHint().width() / 2);
    return header;
}

// The banner is created without a parent and gets one when build() adds it to its layout. The
// stretch divides the buttons: commands on the left, the choice of photo source on the right.
QWidget *MainWindowController::buildBanner()
{
    LT_NEW(bannerView, PWindowView);
    bannerView->setFixedHeight(62);
    auto *layout = new QHBoxLayout(bannerView);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(4);
    layout->addWidget(toolbarButton(LT_NEW(importPhotobtn, PRButton, bannerView), tr("Import"),
                                    QStringLiteral("importphotonom.png"), tr("Import photos, audio and video")));
    layout->addWidget(toolbarButton(LT_NEW(editMetaDataLocalBtn, PRButton, bannerView), tr("Dates && GPS"),
                                    QStringLiteral("editexifnom.png"), tr("Change dates and GPS of the selected photos")));
    layout->addWidget(toolbarButton(LT_NEW(remoMetaDataLocalBtn, PRButton, bannerView), tr("Remove"),
                                    QStringLiteral("quickactnom.png"), tr("Remove metadata from the selected photos")));
    layout->addWidget(toolbarButton(LT_NEW(extractMetaBtn, PRButton, bannerView), tr("Export"),
                                    QStringLiteral("extractmetanom.png"), tr("Export metadata to property lists")));
    layout->addWidget(toolbarButton(LT_NEW(importandExportBtn, PRButton, bannerView), tr("Templates"),
                                    QStringLiteral("importexportnom.png"), tr("Apply templates and property lists")));
    layout->addWidget(toolbarButton(LT_NEW(starteditBtn, PRButton, bannerView), tr("Edit"),
                                    QStringLiteral("editnom.png"), tr("Open the metadata editor")));
    layout->addStretch(1);
    // Starts with the pressed picture while the camera button starts with the normal one, so the
    // computer is shown as the chosen source until press() swaps them.
    layout->addWidget(toolbarButton(LT_NEW(localphotoBtn, PRButton, bannerView), tr("Computer"),
                                    QStringLiteral("localphotodown.png"), tr("Photos from this computer")));
    layout->addWidget(toolbarButton(LT_NEW(cameraphotoBtn, PRButton, bannerView), tr("Camera"),
                                    QStringLiteral("cameraphotonom.png"), tr("Photos on a camera or phone")));
    return bannerView;
}

// The about window and the frame of the camera window.
namespace {
const char *const kDarkDialog =
    "QToolButton { border: none; padding: 4px; }"
    "QToolButton:hover { background: rgba(255,255,255,0.1); border-radius: 4px; }";
}

void MainWindowController::buildAboutWindow()
{
    LT_NEW(aboutWindow, QDialog);
    aboutWindow->setWindowTitle(tr("About Lumetag"));
    aboutWindow->setStyleSheet(look::dialogSheet() + QLatin1String(kDarkDialog));
    auto *layout = new QVBoxLayout(aboutWindow);
    layout->setContentsMargins(36, 24, 36, 24);
    auto *icon = new QLabel(aboutWindow);
    icon->setPixmap(Pictures::art(QStringLiteral("lumetag"), QSize(96, 96)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *name = new QLabel(QStringLiteral("<span style='font-size:20px; font-weight:600;'>Lumetag</span>"), aboutWindow);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    auto *version = new QLabel(tr("Version %1").arg(QCoreApplication::applicationVersion()), aboutWindow);
    version->setObjectName(QStringLiteral("aboutVersionlab"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    auto *blurb = new QLabel(tr("Metadata editor for photos, audio and video."), aboutWindow);
    blurb->setAlignment(Qt::AlignCenter);
    blurb->setProperty("class", QStringLiteral("hint"));
    layout->addWidget(blurb);
}



void MainWindowController::awake()
{
    changtoiOSmodemenu->setEnabled(false); // until a device is added
}

void MainWindowController::launch()
{
    applyTitleBarPictures();
    if (mainWindow->isVisible()) {
        mainWindow->raise();
        mainWindow->activateWindow();
    }
}

// Chooses one of two picture sets for the three window buttons.
void MainWindowController::applyTitleBarPictures()
{
    // Only the second number of the version decides the look.
    const bool flat = m_app.macOsVer > 9;
    // With 10 this is Close_Nom.png, with 9 titlebarred.png. pressClose() puts back the same names
    // after a press, so both places have to agree.
    Pictures::setOn(closedButton, flat ? QStringLiteral("Close_Nom.png") : QStringLiteral("titlebarred.png"));
    Pictures::setOn(minButton, flat ? QStringLiteral("Min_Nom.png") : QStringLiteral("titlebaryellow.png"));
    Pictures::setOn(maxButton, flat ? QStringLiteral("Resize_Nom.png") : QStringLiteral("titlebargreen.png"));
}

void MainWindowController::showCatalogueCount(qsizetype photos, qsizetype media)
{
    // Counted as the two views list them, so the number matches what each page shows.
    QStringList parts;
    if (photos > 0)
        parts << (photos == 1 ? tr("1 photo") : tr("%1 photos").arg(photos));
    if (media > 0)
        parts << (media == 1 ? tr("1 audio or video file") : tr("%1 audio and video files").arg(media));
    catalogueCountlab->setText(parts.isEmpty() ? tr("No files") : parts.join(QStringLiteral(", ")));
}

// Handles nothing but the main window's close event, and lets windowShouldClose() decide. Qt reads
// the event's accepted state after delivery: accepted closes the window, ignored leaves it open.
// Every other event goes on to the base class untouched.
bool MainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mainWindow && event->type() == QEvent::Close) {
        if (m_app.windowShouldClose(mainWindow))
            event->accept();
        else
            event->ignore();
        // Returning true ends delivery here, so the window's own close handler never runs and
        // cannot overturn the decision.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
