// The about window, and the frame of the camera window with the controls the shell sets up at
// wake-up (its module fills it).
#include "app/AppDelegate.h"
#include "app/WidgetNames.h"

#include "ui/Pictures.h"
#include "ui/PhotoBrowserModel.h"
#include "ui/PRButton.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QAction>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds two dark dialogs in code and stores their widgets in the delegate's members, so other
// code can fill and drive them later. Both take their colours from this one style sheet, which Qt
// applies to the dialog and its children. The camera window is a one-column grid of three rows:
// buttons on top, the photo browser in the middle, progress bars at the bottom. Several widgets
// share a grid cell on purpose, so picture labels can lie in the same place as the controls.
const char *const kDarkDialog =
    "QDialog { background: #2c3e50; } QLabel { color: #ecf0f1; }"
    "QPushButton { background: #34495e; color: #ecf0f1; border: 1px solid #3d566e; border-radius: 4px;"
    " padding: 4px 14px; } QToolButton { color: #ecf0f1; border: none; padding: 4px; }"
    "QToolButton:hover { background: rgba(255,255,255,0.1); border-radius: 4px; }"
    "QToolButton:disabled { color: #7f8c8d; }";
}

void AppDelegate::buildAboutWindow()
{
    LT_NEW(aboutWindow, QDialog);
    aboutWindow->setWindowTitle(tr("About Lumetag"));
    aboutWindow->setStyleSheet(QLatin1String(kDarkDialog));
    auto *layout = new QVBoxLayout(aboutWindow);
    layout->setContentsMargins(36, 24, 36, 24);
    auto *icon = new QLabel(aboutWindow);
    icon->setPixmap(Pictures::art(QStringLiteral("lumetag"), QSize(96, 96)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *name = new QLabel(QStringLiteral("<span style='font-size:20px; font-weight:600;'>Lumetag</span>"), aboutWindow);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    // The version is read once, while the window is built, so it has to be set on the application
    // before this runs.
    auto *version = new QLabel(tr("Version %1").arg(QCoreApplication::applicationVersion()), aboutWindow);
    version->setObjectName(QStringLiteral("aboutVersionlab"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    auto *blurb = new QLabel(tr("Metadata editor for photos, audio and video."), aboutWindow);
    blurb->setAlignment(Qt::AlignCenter);
    // A widget's own style sheet wins over its parent's, so this line turns grey while the other
    // labels keep the dialog's light text.
    blurb->setStyleSheet(QStringLiteral("color: #95a5a6;"));
    layout->addWidget(blurb);
}

void AppDelegate::buildCameraWindow()
{
    LT_NEW(cameraWindow, QDialog);
    cameraWindow->setWindowTitle(tr("Camera and Phone"));
    cameraWindow->setStyleSheet(QLatin1String(kDarkDialog));
    cameraWindow->resize(860, 560);
    auto *grid = new QGridLayout(cameraWindow);
    grid->setContentsMargins(0, 0, 0, 0);
    LT_NEW(deviceWindowImageView, QLabel, cameraWindow);
    // Spans all three rows as a backdrop. It is created first, and later siblings stack above it,
    // so moving it down would put it over the controls.
    grid->addWidget(deviceWindowImageView, 0, 0, 3, 1);

    auto *top = new QWidget(cameraWindow);
    auto *bar = new QHBoxLayout(top);
    LT_NEW(deviceNamelab, QLabel, top);
    bar->addWidget(deviceNamelab);
    bar->addStretch(1);
    // Each entry holds the address of a member pointer, so the loop can create the button and
    // store it in that member. The text is translated when the table is built, and the object name
    // stays untranslated for lookups.
    const std::tuple<PRButton **, const char *, QString, QString> buttons[] = {
        {&opendeviceBtn, "opendeviceBtn", tr("Open"), QStringLiteral("opendevicenom.png")},
        {&downloadPhotoBtn, "downloadPhotoBtn", tr("Download"), QStringLiteral("downloadphotonom.png")},
        {&importEditPhotoBtn, "importEditPhotoBtn", tr("Download to Edit"), QStringLiteral("importphototoeditnom.png")},
        {&viewExifBtn, "viewExifBtn", tr("Edit"), QStringLiteral("editexifnom.png")},
        {&removeExifBtn, "removeExifBtn", tr("Remove"), QStringLiteral("deletemetadatanom.png")},
        {&deletePhotoBtn, "deletePhotoBtn", tr("Delete"), QStringLiteral("deletenom.png")},
    };
    for (const auto &[member, name, text, picture] : buttons) {
        *member = new PRButton(top);
        (*member)->setObjectName(QLatin1String(name));
        (*member)->setText(text);
        (*member)->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        (*member)->setIconSize(QSize(22, 22));
        Pictures::setOn(*member, picture);
        bar->addWidget(*member);
    }
    grid->addWidget(top, 0, 0);

    LT_NEW(hasDeviceImageView, QLabel, cameraWindow);
    // Shares row 1 with the browser added below, which is created later and therefore lies on top.
    grid->addWidget(hasDeviceImageView, 1, 0);
    LT_NEW(imageBrowserView, QListView, cameraWindow);
    imageBrowserView->setViewMode(QListView::IconMode);
    imageBrowserView->setResizeMode(QListView::Adjust);
    // Lets the view measure one item and reuse that size for the rest, which holds only while all
    // items are equally large.
    imageBrowserView->setUniformItemSizes(true);
    // The model receives the address of the delegate's own list, so the list must outlive it; the
    // delegate is its parent.
    cameraBrowserModel = new PhotoBrowserModel(&cameItemArray, this);
    imageBrowserView->setModel(cameraBrowserModel);
    grid->addWidget(imageBrowserView, 1, 0);

    auto *bottom = new QWidget(cameraWindow);
    auto *progress = new QHBoxLayout(bottom);
    LT_NEW(devicebottomWindowImageView, QLabel, cameraWindow);
    grid->addWidget(devicebottomWindowImageView, 2, 0);
    // The loop sees only addresses of members, so the object names are set one by one afterwards.
    // At 6 pixels high a bar has no room for text.
    for (QProgressBar **bar : {&taskProgressor, &previewProgressor, &camerataskProgressor, &nextProgressor}) {
        *bar = new QProgressBar(bottom);
        (*bar)->setTextVisible(false);
        (*bar)->setMaximumHeight(6);
        progress->addWidget(*bar);
    }
    taskProgressor->setObjectName(QStringLiteral("taskProgressor"));
    previewProgressor->setObjectName(QStringLiteral("previewProgressor"));
    camerataskProgressor->setObjectName(QStringLiteral("camerataskProgressor"));
    nextProgressor->setObjectName(QStringLiteral("nextProgressor"));
    grid->addWidget(bottom, 2, 0);
    // Only the middle row stretches, so extra window height goes to the photos.
    grid->setRowStretch(1, 1);
}

// The batch date window is built by its module (BatchDateWindow.cpp).
