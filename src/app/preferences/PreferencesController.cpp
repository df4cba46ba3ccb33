// The preferences window and the preferences in the per-user store: storage folder, date-stamp
// font, colour, corner and date layout.
#include "app/preferences/PreferencesController.h"

#include "app/AppDelegate.h"
#include "app/FileChooser.h"
#include "app/WidgetNames.h"

#include "ui/ApplicationLook.h"
#include "ui/ColorWell.h"
#include "ui/ElidedLabel.h"
#include "ui/PRCustomeWindow.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// These strings are the keys in the user's store, so their spelling, "Postion" included, has to
// stay. With a changed key, contains() would find nothing at the next launch and the default would
// replace the user's choice.
const QString kStoragePath = QStringLiteral("storagePath");
const QString kFontName = QStringLiteral("fontName");
const QString kFontSize = QStringLiteral("fontsize");
const QString kPostion = QStringLiteral("Postion");
const QString kDateformat = QStringLiteral("Dateformat");

// Folder creation reports nothing: a folder that cannot be made shows up as failed writes later.
void createFolder(const QString &path)
{
    // mkpath also makes missing parent folders and accepts a folder that already exists, so
    // calling it again at each launch and save does no harm.
    if (!path.isEmpty())
        QDir().mkpath(path);
}

// Selects the item with this title; a title matching none leaves the current selection.
void selectTitle(QComboBox *box, const QString &title)
{
    // findText matches the whole title, case included, and gives -1 when there is none.
    const int index = box->findText(title);
    if (index >= 0)
        box->setCurrentIndex(index);
}
} // namespace

// The widgets are built here because awake and loadPreferences both use them. awake has to come
// before loadPreferences: a stored title can only be selected once the pop-ups have their items.
PreferencesController::PreferencesController(AppDelegate &app)
    : m_app(app)
{
    build();
}

// Both windows are made without a parent, so no other object deletes them. The font panel is still
// null if it was never opened, which delete accepts. The remaining widgets go with the preferences
// window as its children.
PreferencesController::~PreferencesController()
{
    delete fontPanel;
    delete preferenceWindow;
}

void PreferencesController::build()
{
    LT_NEW(preferenceWindow, QDialog);
    preferenceWindow->setWindowTitle(tr("Preferences"));
    // Not modal, so the main window stays usable while the preferences are open.
    preferenceWindow->setModal(false);
    preferenceWindow->setMinimumWidth(640);
    // The first rule finds the two labels by object name; renaming one of them would cost it its
    // frame and padding.
    preferenceWindow->setStyleSheet(look::dialogSheet() + look::sheet(QLatin1String(
        "QLabel#storePathlab, QLabel#showFontlab { background: palette(base); border: 1px solid palette(midlight);"
        " border-radius: 4px; padding: 4px 8px; }"
        "QPushButton:default { background: @fill; color: @onFill; border-color: @fill; }"
        "QPushButton:default:hover { background: @fillHover; }"
        "QPushButton:default:focus { border-color: @onFill; }")));

    auto *layout = new QVBoxLayout(preferenceWindow);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);

    auto *storageRow = new QHBoxLayout;
    // A long path is shortened in its middle, whole in the tooltip, so the window fits the screen.
    auto *path = new ElidedLabel(preferenceWindow);
    path->setElideMode(Qt::ElideMiddle);
    path->setObjectName(QStringLiteral("storePathlab"));
    storePathlab = path;
    storePathlab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    storePathlab->setMinimumWidth(380);
    auto *change = new QPushButton(tr("Change…"), preferenceWindow);
    change->setObjectName(QStringLiteral("changeStoreLocationBtn"));
    // Push buttons in a dialog are auto-default and take over the Enter key while they have the
    // focus. Switching that off here and on the font button leaves Enter to Save.
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, [this] { ChangeStoreLocation(); });
    storageRow->addWidget(storePathlab, 1);
    storageRow->addWidget(change);
    form->addRow(tr("Save files to:"), storageRow);

    auto *fontRow = new QHBoxLayout;
    LT_NEW(showFontlab, QLabel, preferenceWindow);
    auto *chooseFont = new QPushButton(tr("Choose…"), preferenceWindow);
    chooseFont->setObjectName(QStringLiteral("showFontPanelBtn"));
    chooseFont->setAutoDefault(false);
    connect(chooseFont, &QPushButton::clicked, this, [this] { ShowFontPanelAction(); });
    LT_NEW(colorwell, ColorWell, preferenceWindow);
    colorwell->setToolTip(tr("Colour of the date stamp"));
    fontRow->addWidget(showFontlab, 1);
    fontRow->addWidget(chooseFont);
    fontRow->addWidget(colorwell);
    form->addRow(tr("Date stamp font:"), fontRow);

    LT_NEW(postionBtn, QComboBox, preferenceWindow);
    form->addRow(tr("Date stamp position:"), postionBtn);
    LT_NEW(dateFormatBtn, QComboBox, preferenceWindow);
    form->addRow(tr("Date stamp layout:"), dateFormatBtn);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(preferenceWindow);
    QPushButton *save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("savePreferenceBtn"));
    save->setDefault(true);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelPreferenceBtn"));
    // The two buttons are connected one by one, and the box's own accepted and rejected signals
    // stay unconnected. Closing is thus left to the two methods, which hide the window themselves.
    connect(save, &QPushButton::clicked, this, [this] { ResetPreferenceSetting(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelPreferenceSetting(); });
    layout->addWidget(buttons);
    // Escape and the window's close box are the cancel command: they hide and revert nothing.
    connect(preferenceWindow, &QDialog::rejected, this, [this] { CancelPreferenceSetting(); });
}

// Handles each preference the same way: a stored value is taken over, a missing one gets its
// default, which is written back at once. From the first launch on, the store holds every key read
// here.
void PreferencesController::loadPreferences()
{
    QSettings settings;
    if (settings.contains(kStoragePath)) {
        m_app.storagelocation = settings.value(kStoragePath).toString();
    } else {
        m_app.storagelocation = AppDelegate::defaultStoragePath();
        settings.setValue(kStoragePath, m_app.storagelocation);
    }
    storePathlab->setText(m_app.storagelocation);
    // Runs at every launch, so a storage folder removed in the meantime is made again.
    createFolder(m_app.storagelocation);

    // The name alone decides whether a font is stored. A name without a size gives size 0, which
    // ShowFontPanelAction allows for.
    if (settings.contains(kFontName)) {
        m_app.currentFontname = settings.value(kFontName).toString();
        m_app.currentFontSize = settings.value(kFontSize).toInt(); // not a number: 0
    } else {
        m_app.currentFontname = QStringLiteral("Lucida Grande");
        m_app.currentFontSize = 14;
        settings.setValue(kFontName, m_app.currentFontname);
        settings.setValue(kFontSize, m_app.currentFontSize);
    }
    showFontlab->setText(QStringLiteral("%1 %2").arg(m_app.currentFontname).arg(m_app.currentFontSize));

    m_app.currentFontColor = Qt::white;
    colorwell->setColor(Qt::white);

    if (settings.contains(kPostion)) {
        // A stored title that matches no item leaves the default chosen by awake selected. The
        // store keeps the unmatched title until the next save.
        selectTitle(postionBtn, settings.value(kPostion).toString());
    } else {
        settings.setValue(kPostion, QStringLiteral("Lower left corner"));
        selectTitle(postionBtn, QStringLiteral("Lower left corner"));
    }
    if (settings.contains(kDateformat)) {
        selectTitle(dateFormatBtn, settings.value(kDateformat).toString());
    } else {
        settings.setValue(kDateformat, QStringLiteral("MM/DD/YYYY HH:MM"));
        selectTitle(dateFormatBtn, QStringLiteral("MM/DD/YYYY HH:MM"));
    }
    settings.sync();
}

// Nothing is read from the store again: the window opens with whatever its widgets last held.
void PreferencesController::ShowPreferenceSetting()
{
    showAboveMainWindow(preferenceWindow, m_app.mainWindow(), false);
}

void PreferencesController::ChangeStoreLocation()
{
    FileChooser::Request request;
    request.mode = FileChooser::Mode::Folder;
    request.message = tr("Choose the folder for saved files");
    // Nothing is stored yet: the chosen folder only shows until the window's save command.
    m_app.fileChooser().choose(preferenceWindow, request, [this](int returnCode, const QStringList &paths) {
        // The answer arrives through this callback. With any code but 1, or without a path, the
        // label keeps the folder it showed.
        if (returnCode == 1 && !paths.isEmpty())
            storePathlab->setText(paths.constFirst());
    });
}

void PreferencesController::ResetPreferenceSetting()
{
    // The font panel is a window of its own and would stay open after the preferences are gone.
    if (fontPanel && fontPanel->isVisible())
        fontPanel->hide();
    // The colour takes effect only here, on saving, whereas changeFont passes a new font on at
    // once.
    m_app.currentFontColor = colorwell->color();

    QSettings settings;
    settings.setValue(kFontName, m_app.currentFontname);
    settings.setValue(kFontSize, m_app.currentFontSize);
    settings.setValue(kPostion, postionBtn->currentText());
    settings.setValue(kDateformat, dateFormatBtn->currentText());
    // Until this point a newly chosen folder exists only as the label's text. Now it becomes the
    // folder in use and is stored, and it is created below if missing.
    m_app.storagelocation = storePathlab->text();
    settings.setValue(kStoragePath, m_app.storagelocation);
    settings.sync();
    createFolder(m_app.storagelocation);
    // hide emits neither accepted nor rejected, so saving does not run the cancel handler.
    preferenceWindow->hide();
}

void PreferencesController::CancelPreferenceSetting()
{
    // After Escape or the close box, the dialog has already hidden itself when its rejected signal
    // leads here; only the Cancel button finds it still visible.
    if (preferenceWindow->isVisible())
        preferenceWindow->hide();
}

void PreferencesController::ShowFontPanelAction()
{
    if (!fontPanel) {
        // Made at first use and kept afterwards. A stored size that is not a number was read as 0,
        // which is no usable font size, so the panel opens at 14 instead. The starting font is set
        // before the signal is connected and so does not count as a change.
        fontPanel = new QFontDialog(QFont(m_app.currentFontname, m_app.currentFontSize > 0 ? m_app.currentFontSize : 14));
        fontPanel->setObjectName(QStringLiteral("fontPanel"));
        fontPanel->setOption(QFontDialog::NoButtons, true);
        fontPanel->setWindowTitle(tr("Fonts"));
        // The stamp reads the font at once, so every change in the panel counts, not only OK.
        connect(fontPanel, &QFontDialog::currentFontChanged, this, &PreferencesController::changeFont);
    }
    fontPanel->show();
    // Brings the panel to the front when it is already open behind another window.
    fontPanel->raise();
}

void PreferencesController::changeFont(const QFont &font)
{
    m_app.currentFontname = font.family();
    // A font measured in pixels reports a point size of -1. The size in use is then kept: with 18
    // set, such a font changes the family and stays at 18.
    if (font.pointSize() > 0)
        m_app.currentFontSize = font.pointSize();
    showFontlab->setText(QStringLiteral("%1 %2").arg(m_app.currentFontname).arg(m_app.currentFontSize));
}

QString PreferencesController::cornerTitle() const { return postionBtn->currentText(); }

QString PreferencesController::layoutTitle() const { return dateFormatBtn->currentText(); }

void PreferencesController::awake()
{
    // Emptied first so that a second call does not list every title twice.
    postionBtn->clear();
    // These titles are data as well as labels: they are stored as text and matched again at
    // launch. They are left out of tr() so that a stored title still matches after a change of
    // language. Rewording one would orphan the choice of users who had saved it.
    postionBtn->addItems({QStringLiteral("Upper left corner"), QStringLiteral("Upper right corner"),
                          QStringLiteral("Lower left corner"), QStringLiteral("Lower right corner")});
    postionBtn->setCurrentText(QStringLiteral("Lower left corner"));
    dateFormatBtn->clear();
    dateFormatBtn->addItems({QStringLiteral("MM/DD/YYYY HH:MM"), QStringLiteral("DD/MM/YYYY HH:MM"),
                             QStringLiteral("YYYY/MM/DD HH:MM")});
    // The same default that loadPreferences stores at first launch; the two have to be changed
    // together.
    dateFormatBtn->setCurrentText(QStringLiteral("MM/DD/YYYY HH:MM"));
}
