// The single-photo date window: opening it with the photo's current dates (or the batch window
// when several photos are selected), saving its dates into the EXIF dates or as file dates, and
// cancelling.
#include "app/dates/DateWindowController.h"

#include "app/AppDelegate.h"
#include "app/dates/BatchDateWindowController.h"
#include "app/WidgetNames.h"

#include "photo/DateOperations.h"
#include "platform/dates/DateText.h"
#include "ui/ApplicationLook.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/Pictures.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <variant>

namespace {

// Added to the dialogs' shared sheet (ui/ApplicationLook).
const char *const kDateDialogStyle =
    "QLabel#dateHintlab { color: @muted; font-size: 11px; }"
    "QLineEdit { font-family: monospace; }"
    "QToolButton { color: @onFill; background: @fill; border: none; border-radius: 4px; padding: 4px 12px; }"
    "QToolButton:hover { background: @fillHover; }";

} // namespace

// Builds the whole window at once, so the fields and buttons exist before an action is called; the
// other methods use these pointers without testing them.
DateWindowController::DateWindowController(AppDelegate &app)
    : m_app(app)
{
    build();
}

// The dialog is made without a parent, so it is deleted here; its fields, buttons and menu are its
// children and go with it.
DateWindowController::~DateWindowController() { delete changeDateWindow; }

void DateWindowController::build()
{
    LT_NEW(changeDateWindow, QDialog);
    changeDateWindow->setWindowTitle(tr("Change Photo Dates"));
    // The shared sheet comes first: of two style rules that are equally specific the later one
    // wins, so this window's own rules must follow it.
    changeDateWindow->setStyleSheet(look::dialogSheet() + look::sheet(QLatin1String(kDateDialogStyle)));
    changeDateWindow->setMinimumWidth(420);
    auto *layout = new QVBoxLayout(changeDateWindow);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(10);
    auto *heading = new QLabel(tr("<b>Capture dates of the selected photo</b>"), changeDateWindow);
    layout->addWidget(heading);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    LT_NEW(orignalDatelab, QLineEdit, changeDateWindow);
    LT_NEW(diginalDatelab, QLineEdit, changeDateWindow);
    for (QLineEdit *field : {orignalDatelab, diginalDatelab})
        field->setPlaceholderText(QStringLiteral("YYYY:MM:DD HH:MM:SS"));
    form->addRow(tr("Original:"), orignalDatelab);
    form->addRow(tr("Digitized:"), diginalDatelab);
    layout->addLayout(form);
    auto *hint = new QLabel(tr("Type YYYY:MM:DD HH:MM:SS or YYYY-MM-DD HH:MM:SS. Saving to the capture dates "
                               "writes both dates into the photo and gives the new file the original date; saving "
                               "as file dates copies the photo and only sets its file dates."),
                            changeDateWindow);
    hint->setObjectName(QStringLiteral("dateHintlab"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    LT_NEW(dateCancelBtn, QPushButton, changeDateWindow);
    dateCancelBtn->setText(tr("Cancel"));
    // Push buttons in a QDialog are auto-default; without this, Return in a date field would press
    // Cancel.
    dateCancelBtn->setAutoDefault(false);
    // The button passes itself as the sender, which makes the handler close this window without
    // looking at the selection.
    connect(dateCancelBtn, &QPushButton::clicked, this, [this] { ClickDateChangedCancelAction(dateCancelBtn); });
    buttons->addWidget(dateCancelBtn);
    LT_NEW(changePhotoDateBtn, PRButton, changeDateWindow);
    changePhotoDateBtn->setText(tr("Save ▾"));
    changePhotoDateBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    changePhotoDateBtn->setIconSize(QSize(16, 16));
    Pictures::setOn(changePhotoDateBtn, QStringLiteral("savechanges.png"));
    buttons->addWidget(changePhotoDateBtn);
    layout->addLayout(buttons);

    // The menu is a child of the dialog but is not attached to the save button; pressSaveButton()
    // pops it up.
    LT_NEW(changePhotoDateMenu, QMenu, changeDateWindow);
    QAction *exif = changePhotoDateMenu->addAction(tr("Save to Capture Dates"));
    exif->setObjectName(QStringLiteral("saveExifDatesMenuItem"));
    connect(exif, &QAction::triggered, this, [this] { ClickDateChangedSaveAction(); });
    QAction *file = changePhotoDateMenu->addAction(tr("Save as File Dates"));
    file->setObjectName(QStringLiteral("saveFileDatesMenuItem"));
    connect(file, &QAction::triggered, this, [this] { ClickCreatedDateChangedSaveAction(); });
    // The window has no menu bar: the save that is used most also answers Ctrl+Return.
    exif->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    // A shortcut works through the widgets its action was added to, and the menu is closed most of
    // the time, so the dialog has to hold the action too.
    changeDateWindow->addAction(exif);
}

// The fields are filled from the current photo on each opening, which replaces text left from an
// earlier one. Exactly one selected row shows this window; with three, for example, the batch
// window opens instead, given the date shown for the current photo.
void DateWindowController::ChangeDateExifFromPhoto()
{
    if (!m_app.checkPhotoSelection())
        return;
    const dateops::CurrentDates current = dateops::currentDatesOf(m_app.currentChooseFilePath);
    orignalDatelab->setText(current.original);
    diginalDatelab->setText(current.digitized);

    if (m_app.selectedLocalRows().size() == 1) {
        showAboveMainWindow(changeDateWindow, m_app.mainWindow());
        return;
    }
    m_app.batchDateWindow().open(m_app.shownCreatedDate());
}

void DateWindowController::ClickDateChangedSaveAction()
{
    // Both texts go on as typed; dateops answers with a refusal or a prepared save, and runSave()
    // handles either.
    runSave(tr("Save capture dates"), dateops::saveAsExifDates(orignalDatelab->text(), diginalDatelab->text()));
}

void DateWindowController::ClickCreatedDateChangedSaveAction()
{
    // Only the original date counts here; the digitized field is not read.
    runSave(tr("Save file dates"), dateops::saveAsFileDates(orignalDatelab->text()));
}

void DateWindowController::runSave(const QString &title, const dateops::PrepareResult &prepared)
{
    if (const auto *refusal = std::get_if<dateops::Refusal>(&prepared)) {
        // The refusal's texts are only known at run time, so tr() looks them up in this class's
        // context; a text without a translation there appears unchanged. The window stays open
        // with what was typed, ready for correction.
        m_app.showAlert(changeDateWindow, QStringLiteral("invalidDateAlert"),
                  tr(refusal->message.toUtf8().constData()),
                  tr(refusal->information.toUtf8().constData()));
        return;
    }
    const auto &save = std::get<dateops::Prepared>(prepared);
    // Hiding is left to the callback handed to the walk, so starting the save does not itself
    // close the window.
    m_app.runPhotoWalk(title, save.choices, save.operation, [this] { changeDateWindow->hide(); });
}

// Saves nothing itself: the entry chosen in the menu triggers one of the two save actions
// connected in build().
void DateWindowController::pressSaveButton()
{
    Pictures::setOn(changePhotoDateBtn, QStringLiteral("savechanges.png"));
    m_app.popUpMenu(changePhotoDateMenu, changePhotoDateBtn, false);
    Pictures::setOn(changePhotoDateBtn, QStringLiteral("savechanges.png"));
}

void DateWindowController::ClickDateChangedCancelAction(QObject *sender)
{
    // The window's own Cancel button closes the window it is in, whatever the selection became
    // while it was open.
    if (sender && sender == dateCancelBtn) {
        changeDateWindow->hide();
        return;
    }
    // Without the Cancel button as sender, the selection decides which window is meant: one row
    // hides this one, two or more hide the batch window, and none leaves both as they are.
    const qsizetype selected = m_app.selectedLocalRows().size();
    if (selected == 1)
        changeDateWindow->hide();
    else if (selected >= 2)
        m_app.batchDateWindow().window()->hide();
}
