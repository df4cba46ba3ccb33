// The main window's layout: header strip with the title-bar buttons and the menu, the banner with
// the toolbar buttons, the photo page (browser left, facts right, editor panel over them) and the
// media page.
#include "app/AppDelegate.h"
#include "app/WidgetNames.h"
#include "app/media/AudioVideoPageController.h"
#include "app/photo/PhotoPageController.h"
#include "app/walk/PhotoWalkController.h"

#include "photo/PropertyTreeModel.h"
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

// Rules are tied to object names and to dynamic properties such as picture and dropTarget, so
// renaming a widget makes it lose its look without any error. The tint of the two source buttons
// matches only while their picture property holds the "down" name; it stands after the hover rule
// with equal weight, so it wins while the mouse is over the button. Qt does not re-evaluate such
// property rules by itself: a changed property shows once the widget is polished again.
const char *const kWindowStyle = R"(
QMainWindow, QWidget#centralView { background: rgb(44,62,80); }
QWidget { color: #ecf0f1; }
QMenuBar { background: transparent; color: #dfe6e9; font-size: 12px; }
QMenuBar::item { padding: 3px 9px; background: transparent; border-radius: 3px; }
QMenuBar::item:selected { background: rgba(255,255,255,0.14); }
QMenu { background: #2c3e50; color: #ecf0f1; border: 1px solid #1b2631; padding: 4px; }
QMenu::item { padding: 5px 26px 5px 20px; border-radius: 3px; }
QMenu::item:selected { background: #3c7fb1; }
QMenu::item:disabled { color: #7f8c8d; }
QMenu::separator { height: 1px; background: #3d566e; margin: 4px 8px; }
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
QTabBar::tab { background: transparent; color: #95a5a6; padding: 6px 18px; border: none;
  border-bottom: 2px solid transparent; font-size: 12px; }
QTabBar::tab:selected { color: #ecf0f1; border-bottom: 2px solid #5dade2; }
QTabBar::tab:hover { color: #ecf0f1; }
QWidget#leftContentView { background: rgb(63,58,57); }
QLabel#leftTipView, QLabel#leftTipCameraImageView { background: rgb(63,58,57); color: #bdc3c7; font-size: 13px; }
QLabel#leftTipView[dropTarget="true"] { background: rgb(75,70,69); }
QWidget#localPhotoViewImageView { background: #22313f; }
QLabel#localPhotoImageView { background: #1b2631; border-radius: 6px; color: #7f8c8d; }
QLabel.sectionTitle { color: #5dade2; font-size: 11px; font-weight: 700; letter-spacing: 1px; }
QLabel.factName { color: #95a5a6; font-size: 11px; }
QLabel.factValue { color: #ecf0f1; font-size: 11px; }
QTreeView { background: #1b2631; alternate-background-color: #1f2d3a; color: white; border: none;
  border-radius: 6px; font-size: 11px; }
QTreeView::item { color: white; padding: 2px 0; }
QTreeView::item:selected { background: #3c7fb1; }
QHeaderView::section { background: #2c3e50; color: #bdc3c7; border: none; padding: 4px 8px; font-size: 11px; }
QWidget#editView { background: #2c3e50; border-left: 1px solid #1b2631; }
QLineEdit { background: #1b2631; color: #ecf0f1; border: 1px solid #34495e; border-radius: 4px; padding: 3px 6px;
  selection-background-color: #3c7fb1; }
QLineEdit:focus { border-color: #5dade2; }
QTableView { background: rgb(63,58,57); color: #ecf0f1; gridline-color: #4a4544; border: none;
  selection-background-color: #3c7fb1; }
QStatusBar { background: #1b2631; color: #95a5a6; font-size: 11px; }
QStatusBar QLabel { color: #95a5a6; padding: 0 8px; }
QSplitter::handle { background: #1b2631; }
)";

// Gives a banner button its common shape and returns the same pointer, so creating, dressing and
// adding it to the layout fit in one expression. The picture goes through Pictures::setOn, the
// call that also swaps the pictures of the source buttons when the mode changes.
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

// Builds the window from the outside in, and the order matters. The window comes first because the
// header strip is taken from it, the header creates the menu bar before the menus are built, and
// the status bar must exist before the photo walk receives it. The pages are laid out early but
// wired last, when the menus, the status bar and the walk are there.
void AppDelegate::buildMainWindow()
{
    LT_NEW(m_mainWindow, PRCustomeWindow);
    m_mainWindow->setWindowTitle(QStringLiteral("Lumetag"));
    m_mainWindow->setWindowIcon(QIcon(Pictures::art(QStringLiteral("lumetag"), QSize(128, 128))));
    m_mainWindow->setStyleSheet(QLatin1String(kWindowStyle));
    m_mainWindow->resize(1200, 760);
    m_mainWindow->setMinimumSize(900, 560);
    // The controller sees the window's events in its eventFilter before the window handles them
    // itself.
    m_mainWindow->installEventFilter(this);

    auto *top = new QWidget;
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(buildHeader());
    topLayout->addWidget(buildBanner());
    // A main window has one slot for a menu widget, so header and banner share this container,
    // which the window then owns. Add menus to mainMenuBar and not through QMainWindow::menuBar():
    // that call finds no QMenuBar in the slot, creates an empty one and puts it in place of the
    // whole strip.
    m_mainWindow->setMenuWidget(top);

    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("centralView"));
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    LT_NEW(mainTabView, QTabWidget, central);
    mainTabView->setDocumentMode(true);
    m_photoPage = std::make_unique<PhotoPageController>(*this);
    // The first tab added becomes the current one, so the window opens on the photo page.
    mainTabView->addTab(m_photoPage->buildPage(), tr("Photos"));
    m_mediaPage = std::make_unique<AudioVideoPageController>(*this);
    // A single ampersand would mark a keyboard mnemonic and vanish from the label; the doubled one
    // shows as one.
    mainTabView->addTab(m_mediaPage->buildPage(), tr("Audio && Video"));
    centralLayout->addWidget(mainTabView);
    m_mainWindow->setCentralWidget(central);

    LT_NEW(statusBar, QStatusBar, m_mainWindow);
    LT_NEW(catalogueCountlab, QLabel, statusBar);
    // A permanent widget sits at the right end and is not covered by temporary status messages, so
    // the count stays readable while they are shown.
    statusBar->addPermanentWidget(catalogueCountlab);
    statusBar->setSizeGripEnabled(true);
    m_mainWindow->setStatusBar(statusBar);
    // The walk is handed the status bar created just above, so this line cannot move before it.
    m_walk = std::make_unique<PhotoWalkController>(*this, statusBar);

    buildMenus();
    m_photoPage->wire();
    m_mediaPage->buildSide(); // Audio & Video page: media table, audio panel, Media menu
}

// Fills the header strip that the window already owns and returns it for the caller to place. It
// may run only once for a window, since Qt refuses a second layout on a widget that has one.
QWidget *AppDelegate::buildHeader()
{
    QMHeaderView *header = m_mainWindow->headerView;
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(9, 0, 8, 0);
    layout->setSpacing(7);
    LT_NEW(closedButton, PRClosedButton, header);
    LT_NEW(minButton, QToolButton, header);
    LT_NEW(maxButton, QToolButton, header);
    // Minimise and zoom are plain window commands, not part of the notifying press dispatch.
    connect(minButton, &QToolButton::clicked, m_mainWindow, &QWidget::showMinimized);
    // One button serves both directions: a maximised window goes back to its normal size, and one
    // in any other state is maximised.
    connect(maxButton, &QToolButton::clicked, m_mainWindow,
            [this] { m_mainWindow->isMaximized() ? m_mainWindow->showNormal() : m_mainWindow->showMaximized(); });
    closedButton->setToolTip(tr("Close"));
    minButton->setToolTip(tr("Minimize"));
    maxButton->setToolTip(tr("Zoom"));
    // The casts give the braced list one pointer type, which the loop needs because closedButton
    // is a PRClosedButton. The order of the list is the order on screen, from the left.
    for (QToolButton *b : {static_cast<QToolButton *>(closedButton), static_cast<QToolButton *>(minButton),
                           static_cast<QToolButton *>(maxButton)}) {
        b->setFixedSize(14, 14);
        b->setIconSize(QSize(13, 13));
        // Border and padding must be zero for the 13 pixel icon to fit the 14 pixel button.
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        layout->addWidget(b);
    }
    layout->addSpacing(10);
    LT_NEW(mainMenuBar, QMenuBar, header);
    // On platforms with a global menu bar, a native one would leave the window and this place in
    // the header would stay empty.
    mainMenuBar->setNativeMenuBar(false);
    layout->addWidget(mainMenuBar);
    // This stretch and the equal one after the title share the free width, so the title stays
    // midway between the menus and the spacing at the right end.
    layout->addStretch(1);
    LT_NEW(windowTitlelab, QLabel, header);
    windowTitlelab->setText(QStringLiteral("Lumetag"));
    layout->addWidget(windowTitlelab);
    layout->addStretch(1);
    layout->addSpacing(mainMenuBar->sizeHint().width() / 2);
    return header;
}

// Lays out six command buttons at the left and the two photo source buttons at the right. Nothing
// is connected here: this method only creates the buttons and sets their looks, and their names
// are what the style sheet matches.
QWidget *AppDelegate::buildBanner()
{
    LT_NEW(bannerView, PWindowView);
    // The fixed height leaves 62 - 4 - 4 = 54 pixels for a button. Its style takes 3 above and 3
    // below and the icon 24, so 24 remain for the caption; a larger icon or font needs a taller
    // banner.
    bannerView->setFixedHeight(62);
    auto *layout = new QHBoxLayout(bannerView);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(4);
    // LT_NEW is used as an expression here: it yields the new button, which toolbarButton dresses
    // and passes on to the layout.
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
    // Takes up the spare width, which pushes the source buttons to the right end when the window
    // grows.
    layout->addStretch(1);
    // The computer button starts with its "down" picture and the camera button with its normal
    // one, so local photos are marked as the source from the start. Change the two together, as
    // the camera command in Modes.cpp does, or both could look chosen.
    layout->addWidget(toolbarButton(LT_NEW(localphotoBtn, PRButton, bannerView), tr("Computer"),
                                    QStringLiteral("localphotodown.png"), tr("Photos from this computer")));
    layout->addWidget(toolbarButton(LT_NEW(cameraphotoBtn, PRButton, bannerView), tr("Camera"),
                                    QStringLiteral("cameraphotonom.png"), tr("Photos on a camera or phone")));
    return bannerView;
}




