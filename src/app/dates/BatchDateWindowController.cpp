// The batch date window: the dates of all selected photos changed at once by the difference
// shown on a reference photo, to one date, or by an offset; saved into the EXIF dates or as file
// dates only. The window's texts are its batchdates::WindowState.
#include "app/dates/BatchDateWindowController.h"

#include "app/AppDelegate.h"
#include "app/FileChooser.h"
#include "app/WidgetNames.h"

#include "photo/ZoneOffsets.h"
#include "platform/dates/DateText.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/ViewPicture.h"
#include "ui/Pictures.h"
#include "ui/PRCustomeWindow.h"
#include "ui/ApplicationLook.h"
#include "ui/PRButton.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QTimeZone>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Added to the dialogs' shared sheet (ui/ApplicationLook).
const char *const kBatchDialogStyle =
    "QLabel#mutiDateModelab { color: @warning; }"
    "QWidget#dateCustomView { background: palette(base); border: 1px dashed palette(light); border-radius: 6px; }"
    "QLineEdit { font-family: monospace; }"
    "QPushButton#dateChoosePhotoBtn { background: transparent; border: 1px solid transparent; color: @accent; }"
    "QPushButton#dateClearPhotoBtn { background: transparent; border: 1px solid transparent; color: @muted; padding: 0; }"
    "QPushButton#dateChoosePhotoBtn:focus, QPushButton#dateClearPhotoBtn:focus { border-color: @accent; }"
    "QPushButton#dateClearPhotoBtn:hover { color: palette(window-text); }"
    "QToolButton { color: @onFill; background: @fill; border: none; border-radius: 4px; padding: 4px 12px; }"
    "QToolButton:hover { background: @fillHover; }";

// Tags a label with the dynamic property "class", which style sheet selectors can match, and hands
// it back so the call can sit inside addWidget(). The tag has to be set before the label is first
// polished; changed later, it would not restyle the label by itself.
QLabel *styled(QLabel *label, const char *cls)
{
    label->setProperty("class", QLatin1String(cls));
    return label;
}

// The zone a box names; none for an empty box (Qt reads an empty name as the system's zone).
QTimeZone zoneNamed(const QString &text)
{
    // Trimmed because the boxes are editable, so a typed or pasted name can carry spaces that
    // would keep it from matching a zone id.
    const QByteArray id = text.trimmed().toUtf8();
    // A name Qt does not know also gives an invalid zone, so callers need just one test,
    // isValid(), for empty, half-typed and misspelt names.
    return id.isEmpty() ? QTimeZone() : QTimeZone(id);
}

} // namespace

// Builds the whole window at once, so its widgets exist before any other method can touch them.
// awake() has to follow: until it makes the two direction buttons checkable, they cannot hold a
// choice.
BatchDateWindowController::BatchDateWindowController(AppDelegate &app)
    : m_app(app)
{
    build();
}

// The dialog is created without a parent, so no Qt object owns it and it is deleted here. The
// widgets, layouts and menu below it go with it.
BatchDateWindowController::~BatchDateWindowController() { delete changeMutiDateWindow; }

// Lays out the four ways of changing dates from top to bottom, then the mode line and the buttons.
// The order of the connections matters: updateBatchDateMode() writes to mutiDateModelab, so the
// fields that trigger it are filled before they are connected, and the label exists before
// anything can fire.
void BatchDateWindowController::build()
{
    LT_NEW(changeMutiDateWindow, QDialog);
    changeMutiDateWindow->setWindowTitle(tr("Change Dates of Several Photos"));
    // The batch rules use @ colour names, which Qt's style sheet parser does not know, so they
    // pass through look::sheet() before being appended to the dialogs' shared sheet.
    changeMutiDateWindow->setStyleSheet(look::dialogSheet() + look::sheet(QLatin1String(kBatchDialogStyle)));
    changeMutiDateWindow->setMinimumWidth(600);
    auto *layout = new QVBoxLayout(changeMutiDateWindow);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(tr("<b>Change the capture dates of every selected photo</b>"), changeMutiDateWindow));

    // 1. By the difference shown on a reference photo.
    layout->addWidget(styled(new QLabel(tr("SHIFT BY A REFERENCE PHOTO")), "sectionTitle"));
    auto *reference = new QHBoxLayout;
    reference->setSpacing(14);
    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->setSpacing(2);
    LT_NEW(dateCustomView, QWidget, changeMutiDateWindow);
    dateCustomView->setAttribute(Qt::WA_StyledBackground);
    // openPanelDidEnd3() derives the picture size from this fixed size: 150 by 104 less 8 each way
    // is 142 by 96, which fits inside the 144 by 98 left by the 3 pixel margins. A change here
    // carries over to the picture, but larger margins would need a larger allowance there.
    dateCustomView->setFixedSize(150, 104);
    auto *custom = new QGridLayout(dateCustomView);
    custom->setContentsMargins(3, 3, 3, 3);
    LT_NEW(dateChoosePhotoBtn, QPushButton, dateCustomView);
    dateChoosePhotoBtn->setText(tr("Choose Photo…"));
    // A push button in a dialog is an auto-default button unless told otherwise, so Return in one
    // of the date fields could press it and open the file chooser.
    dateChoosePhotoBtn->setAutoDefault(false);
    dateChoosePhotoBtn->setCursor(Qt::PointingHandCursor);
    connect(dateChoosePhotoBtn, &QPushButton::clicked, this, [this] { ChoosePhotosAction(); });
    LT_NEW(dateImageview, QLabel, dateCustomView);
    dateImageview->setAlignment(Qt::AlignCenter);
    // The button and the picture share one grid cell; showBatchDateFields() keeps exactly one of
    // them visible, depending on whether there is a reference photo.
    custom->addWidget(dateChoosePhotoBtn, 0, 0, Qt::AlignCenter);
    custom->addWidget(dateImageview, 0, 0);
    pictureColumn->addWidget(dateCustomView);
    LT_NEW(dateClearPhotoBtn, QPushButton, changeMutiDateWindow);
    dateClearPhotoBtn->setText(tr("Remove reference photo"));
    dateClearPhotoBtn->setAutoDefault(false);
    dateClearPhotoBtn->setCursor(Qt::PointingHandCursor);
    connect(dateClearPhotoBtn, &QPushButton::clicked, this, [this] {
        // Everything on screen is about to be rewritten from the state, so the typed text is
        // stored first; otherwise removing the photo would also wipe the other sections. The
        // "before" dates go with the photo, while the "should be" dates stay.
        readBatchDateFields();
        mutiDateState.referencePhoto.clear();
        mutiDateState.beforeOriginal.clear();
        mutiDateState.beforeDigitized.clear();
        showBatchDateFields();
    });
    pictureColumn->addWidget(dateClearPhotoBtn, 0, Qt::AlignHCenter);
    pictureColumn->addStretch(1);
    reference->addLayout(pictureColumn);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->addWidget(styled(new QLabel(tr("Its dates now")), "caption"), 0, 1);
    grid->addWidget(styled(new QLabel(tr("Should be")), "caption"), 0, 2);
    grid->addWidget(new QLabel(tr("Original:")), 1, 0, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("Digitized:")), 2, 0, Qt::AlignRight);
    LT_NEW(beforeorignalDatelab, QLineEdit, changeMutiDateWindow);
    LT_NEW(beforediginalDatelab, QLineEdit, changeMutiDateWindow);
    LT_NEW(afterorignalDatelab, QLineEdit, changeMutiDateWindow);
    LT_NEW(afterdiginalDatelab, QLineEdit, changeMutiDateWindow);
    for (QLineEdit *field : {beforeorignalDatelab, beforediginalDatelab, afterorignalDatelab, afterdiginalDatelab}) {
        field->setPlaceholderText(QStringLiteral("YYYY:MM:DD HH:MM:SS"));
        field->setMinimumWidth(170);
    }
    grid->addWidget(beforeorignalDatelab, 1, 1);
    grid->addWidget(afterorignalDatelab, 1, 2);
    grid->addWidget(beforediginalDatelab, 2, 1);
    grid->addWidget(afterdiginalDatelab, 2, 2);
    auto *referenceHint = styled(new QLabel(tr("Every photo moves by the difference between the two columns.")),
                                 "caption");
    referenceHint->setWordWrap(true);
    grid->addWidget(referenceHint, 3, 1, 1, 2);
    grid->setRowStretch(4, 1);
    reference->addLayout(grid, 1);
    layout->addLayout(reference);

    // 2. One date for all.
    layout->addWidget(styled(new QLabel(tr("SET ONE DATE")), "sectionTitle"));
    auto *setRow = new QHBoxLayout;
    setRow->addWidget(new QLabel(tr("Set every photo to:"), changeMutiDateWindow));
    LT_NEW(mutSetDatelab, QLineEdit, changeMutiDateWindow);
    mutSetDatelab->setPlaceholderText(QStringLiteral("YYYY:MM:DD HH:MM:SS"));
    setRow->addWidget(mutSetDatelab, 1);
    layout->addLayout(setRow);

    // 3. An offset.
    layout->addWidget(styled(new QLabel(tr("SHIFT BY AN OFFSET")), "sectionTitle"));
    auto *offset = new QGridLayout;
    offset->setHorizontalSpacing(8);
    offset->setVerticalSpacing(2);
    // Each entry holds the address of a member pointer, so the loop can create the field, store it
    // in the member and name it in one pass. The order of the entries is the order of the columns.
    const std::tuple<QLineEdit **, const char *, QString> fields[] = {
        {&yearVaulab, "yearVaulab", tr("Years")},   {&monthVaulab, "monthVaulab", tr("Months")},
        {&dayVaulab, "dayVaulab", tr("Days")},      {&hourVaulab, "hourVaulab", tr("Hours")},
        {&minuVaulab, "minuVaulab", tr("Minutes")}, {&secVaulab, "secVaulab", tr("Seconds")},
    };
    int column = 0;
    for (const auto &[member, name, caption] : fields) {
        *member = new QLineEdit(changeMutiDateWindow);
        (*member)->setObjectName(QLatin1String(name));
        (*member)->setPlaceholderText(QStringLiteral("0"));
        (*member)->setAlignment(Qt::AlignRight);
        (*member)->setMaximumWidth(84);
        offset->addWidget(styled(new QLabel(caption), "caption"), 0, column, Qt::AlignHCenter);
        offset->addWidget(*member, 1, column);
        ++column;
    }
    // After six fields the column counter stands at 6, so the direction buttons land to the right
    // of the seconds and their column takes up the spare width.
    auto *pair = new QHBoxLayout;
    pair->setSpacing(4);
    LT_NEW(AddTimeBtn, QPushButton, changeMutiDateWindow);
    LT_NEW(RemoveTimeBtn, QPushButton, changeMutiDateWindow);
    // The click has already toggled the button by the time this runs; the handler then releases
    // the other one. Clicking a checked button releases it too, leaving neither checked, and that
    // counts as subtracting because only AddTimeBtn is ever read.
    connect(AddTimeBtn, &QPushButton::clicked, this, [this] {
        ClickAddTimeAction();
        updateBatchDateMode();
    });
    connect(RemoveTimeBtn, &QPushButton::clicked, this, [this] {
        ClickRemoveTimeAction();
        updateBatchDateMode();
    });
    pair->addWidget(AddTimeBtn);
    pair->addWidget(RemoveTimeBtn);
    offset->addLayout(pair, 1, column);
    offset->setColumnStretch(column, 1);
    layout->addLayout(offset);
    auto *offsetHint = styled(new QLabel(tr("A year counts 365 days and a month 30 days.")), "caption");
    layout->addWidget(offsetHint);

    // 4. Into a time zone: a trip photographed with the camera still on home time.
    layout->addWidget(styled(new QLabel(tr("SHIFT INTO A TIME ZONE")), "sectionTitle"));
    auto *zoneRow = new QHBoxLayout;
    LT_NEW(shiftZoneCheck, QCheckBox, changeMutiDateWindow);
    shiftZoneCheck->setText(tr("Shift into time zone"));
    zoneRow->addWidget(shiftZoneCheck);
    zoneRow->addSpacing(8);
    LT_NEW(clockZoneBox, QComboBox, changeMutiDateWindow);
    LT_NEW(targetZoneBox, QComboBox, changeMutiDateWindow);
    QStringList zones;
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds())
        zones << QString::fromUtf8(id);
    for (QComboBox *box : {clockZoneBox, targetZoneBox}) {
        // Has to come before the completer calls below: a combo box has a completer only while it
        // is editable.
        box->setEditable(true);
        box->addItems(zones);
        // Text typed by the user stays in the edit line and is not added to the list of zones.
        box->setInsertPolicy(QComboBox::NoInsert);
        // Matching anywhere in the name lets a city be typed without its region: "tokyo" finds
        // "Asia/Tokyo".
        box->completer()->setFilterMode(Qt::MatchContains);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        box->setMinimumContentsLength(18);
    }
    // The computer's own zone is the starting guess for the camera's clock, which suits a camera
    // still on home time.
    clockZoneBox->setCurrentText(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    // Adding items to an empty box selects the first one. Index -1 undoes that, so the target
    // starts out empty and reads as an invalid zone instead of silently naming the first zone in
    // the list.
    targetZoneBox->setCurrentIndex(-1);
    zoneRow->addWidget(new QLabel(tr("Camera clock on:"), changeMutiDateWindow));
    zoneRow->addWidget(clockZoneBox, 1);
    zoneRow->addWidget(new QLabel(tr("Taken in:"), changeMutiDateWindow));
    zoneRow->addWidget(targetZoneBox, 1);
    layout->addLayout(zoneRow);
    auto *zoneHint = styled(new QLabel(tr("Each date is read on the camera's clock (or the photo's own offset) and "
                                          "written as the same moment in the zone it was taken in, with that zone's offset.")),
                            "caption");
    zoneHint->setWordWrap(true);
    layout->addWidget(zoneHint);
    // Connected only after both boxes have their starting texts, so filling them does not call
    // updateBatchDateMode() while the mode label is still missing.
    connect(shiftZoneCheck, &QCheckBox::toggled, this, [this] { updateBatchDateMode(); });
    connect(clockZoneBox, &QComboBox::currentTextChanged, this, [this] { updateBatchDateMode(); });
    connect(targetZoneBox, &QComboBox::currentTextChanged, this, [this] { updateBatchDateMode(); });

    LT_NEW(mutiDateModelab, QLabel, changeMutiDateWindow);
    mutiDateModelab->setWordWrap(true);
    mutiDateModelab->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(mutiDateModelab);
    connect(mutSetDatelab, &QLineEdit::textChanged, this, [this] { updateBatchDateMode(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    LT_NEW(mutiDateCancelBtn, QPushButton, changeMutiDateWindow);
    mutiDateCancelBtn->setText(tr("Cancel"));
    mutiDateCancelBtn->setAutoDefault(false);
    connect(mutiDateCancelBtn, &QPushButton::clicked, this, [this] { ClickMutiDateChangedCancelAction(); });
    buttons->addWidget(mutiDateCancelBtn);
    LT_NEW(changeMutiPhotoDateBtn, PRButton, changeMutiDateWindow);
    changeMutiPhotoDateBtn->setText(tr("Save ▾"));
    changeMutiPhotoDateBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    changeMutiPhotoDateBtn->setIconSize(QSize(16, 16));
    Pictures::setOn(changeMutiPhotoDateBtn, QStringLiteral("savechanges.png"));
    buttons->addWidget(changeMutiPhotoDateBtn);
    layout->addLayout(buttons);

    LT_NEW(changeMutiPhotoDateMenu, QMenu, changeMutiDateWindow);
    QAction *exif = changeMutiPhotoDateMenu->addAction(tr("Save to Capture Dates"));
    exif->setObjectName(QStringLiteral("saveMutiExifDatesMenuItem"));
    connect(exif, &QAction::triggered, this, [this] { ClickMutiDateChangedSaveAction(); });
    QAction *file = changeMutiPhotoDateMenu->addAction(tr("Save as File Dates"));
    file->setObjectName(QStringLiteral("saveMutiFileDatesMenuItem"));
    connect(file, &QAction::triggered, this, [this] { ClickMutiCreatedDateChangedSaveAction(); });
    exif->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    // The shortcut of an action that is only in a popup menu depends on that menu; adding the
    // action to the dialog as well makes Ctrl+Return save from anywhere in the window.
    changeMutiDateWindow->addAction(exif);

    // Comes last because it touches the widgets of every section, including the mode line.
    showBatchDateFields();
}

// Copies the widgets into mutiDateState. Whoever is about to change the state and call
// showBatchDateFields() calls this first, or text typed since the last read is lost. The reference
// photo's path is not read, as it lives only in the state.
void BatchDateWindowController::readBatchDateFields()
{
    batchdates::WindowState &s = mutiDateState;
    s.beforeOriginal = beforeorignalDatelab->text();
    s.beforeDigitized = beforediginalDatelab->text();
    s.afterOriginal = afterorignalDatelab->text();
    s.afterDigitized = afterdiginalDatelab->text();
    s.setDate = mutSetDatelab->text();
    // Filled by position, so the texts must stay in the order years, months, days, hours, minutes,
    // seconds.
    s.offset = {yearVaulab->text(), monthVaulab->text(), dayVaulab->text(),
                hourVaulab->text(), minuVaulab->text(), secVaulab->text()};
    // One flag carries the direction: anything but a checked Add Time button means subtract.
    s.addTime = AddTimeBtn->isChecked();
    s.shiftIntoZone = shiftZoneCheck->isChecked();
    // An empty or unknown name is stored as an invalid zone; nothing is refused at this point.
    s.clockZone = zoneNamed(clockZoneBox->currentText());
    s.targetZone = zoneNamed(targetZoneBox->currentText());
}

// The reverse of readBatchDateFields(), but not a full mirror: the direction buttons and the two
// zone boxes are left alone, so those choices outlast a save or a cancel. It also picks between
// the choose button and the picture, and refreshes the mode line.
void BatchDateWindowController::showBatchDateFields()
{
    const batchdates::WindowState &s = mutiDateState;
    beforeorignalDatelab->setText(s.beforeOriginal);
    beforediginalDatelab->setText(s.beforeDigitized);
    afterorignalDatelab->setText(s.afterOriginal);
    afterdiginalDatelab->setText(s.afterDigitized);
    mutSetDatelab->setText(s.setDate);
    const std::pair<QLineEdit *, QString> offsets[] = {
        {yearVaulab, s.offset.years}, {monthVaulab, s.offset.months},   {dayVaulab, s.offset.days},
        {hourVaulab, s.offset.hours}, {minuVaulab, s.offset.minutes}, {secVaulab, s.offset.seconds},
    };
    for (const auto &[field, text] : offsets)
        field->setText(text);

    shiftZoneCheck->setChecked(s.shiftIntoZone);
    const bool hasReference = !s.referencePhoto.isEmpty();
    // Only the removal of a picture happens here. With a reference photo set, the label keeps the
    // pixmap openPanelDidEnd3() gave it.
    if (!hasReference)
        dateImageview->clear();
    dateImageview->setVisible(hasReference);
    dateChoosePhotoBtn->setVisible(!hasReference);
    dateClearPhotoBtn->setVisible(hasReference);
    dateCustomView->setToolTip(s.referencePhoto);
    updateBatchDateMode();
}

// Explains what Save would do right now. It works on a copy of the state with the typed date and
// the zone check box laid over it, so each keystroke can update the text without storing anything.
// The other inputs to mode() are as they were last stored.
void BatchDateWindowController::updateBatchDateMode()
{
    batchdates::WindowState probe = mutiDateState;
    probe.setDate = mutSetDatelab->text();
    probe.shiftIntoZone = shiftZoneCheck->isChecked();
    QString text;
    switch (probe.mode()) {
    case batchdates::Mode::Zone: {
        const QTimeZone clock = zoneNamed(clockZoneBox->currentText());
        const QTimeZone target = zoneNamed(targetZoneBox->currentText());
        // While a name is being typed the zone is usually invalid, and an invalid zone has no
        // usable offset, so the line asks for both zones until both are known.
        if (!clock.isValid() || !target.isValid()) {
            text = tr("Choose the zone the camera's clock was on and the zone the photos were taken in.");
            break;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Offsets are in seconds east of UTC. From a clock at UTC+1 to a place at UTC+9 this is
        // (32400 - 3600) / 60 = 480 minutes, shown as +8:00. It holds for this moment only: where
        // daylight saving differs, photos from another season can move by another amount, hence
        // "today" in the text.
        const int minutes = (target.offsetFromUtc(now) - clock.offsetFromUtc(now)) / 60;
        // The sign is set apart from the digits because the hours alone can lose it: -30 minutes
        // divides to 0 hours, yet must read -0:30. The minutes are padded to two digits, so 485
        // gives +8:05.
        text = tr("Saving moves every photo from %1 to %2 time (%3%4:%5 h today) and writes the offsets.")
                   .arg(clock.displayName(now, QTimeZone::OffsetName), target.displayName(now, QTimeZone::OffsetName))
                   .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                   .arg(std::abs(minutes) / 60)
                   .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0'));
        break;
    }
    case batchdates::Mode::Reference:
        text = tr("Saving shifts every photo by the difference shown on the reference photo.");
        break;
    case batchdates::Mode::Set:
        text = tr("Saving gives every photo the date typed above.");
        break;
    case batchdates::Mode::Offset:
        // Before either button is pressed neither is checked, so the text says subtract and names
        // the button that changes this. It has to agree with the addTime flag that
        // readBatchDateFields() stores.
        text = AddTimeBtn->isChecked() ? tr("Saving adds the offset to every photo's dates.")
                                       : tr("Saving subtracts the offset from every photo's dates (choose Add Time to add it).");
        break;
    }
    mutiDateModelab->setText(text);
}

void BatchDateWindowController::ChoosePhotosAction()
{
    FileChooser::Request request;
    request.mode = FileChooser::Mode::Files;
    request.message = tr("Please select one photo to change the date.");
    // The answer arrives through the callback, so code placed after this call cannot count on a
    // photo having been chosen.
    m_app.fileChooser().choose(changeMutiDateWindow, request,
                          [this](int returnCode, const QStringList &paths) { openPanelDidEnd3(returnCode, paths); });
}

void BatchDateWindowController::openPanelDidEnd3(int returnCode, const QStringList &paths)
{
    // Any code but 1 is taken as no choice. The previous reference photo and all typed text then
    // stay as they are.
    if (returnCode != 1 || paths.isEmpty())
        return;
    // Only one photo can serve as the reference, so further paths are ignored.
    const QString path = paths.constFirst();
    readBatchDateFields(); // keep what was typed in the other fields
    m_app.currentChooseFilePath = path;
    // Must come after readBatchDateFields(), which would otherwise put the old field texts over
    // the dates of the newly chosen photo.
    const bool isImage = mutiDateState.chooseReference(path);
    showBatchDateFields();
    // The fields have already been redrawn from the state at this point, so a file that cannot be
    // read leaves the window consistent, only without a picture.
    if (!isImage) {
        m_app.showStatus(tr("%1 cannot be read as a photo; choose another reference photo.").arg(path));
        return;
    }
    const QImage image = imageio::pictureForView(path, dateCustomView->size() - QSize(8, 8));
    // A photo may be accepted as the reference although no picture can be made from it; its file
    // name then stands in the frame so that the choice is still visible.
    if (!image.isNull())
        dateImageview->setPixmap(QPixmap::fromImage(image));
    else
        dateImageview->setText(QFileInfo(path).fileName());
}

// The common path of both save commands. The state is first turned into either a refusal or a
// prepared operation, so bad input is reported before the walk over the photos begins, and the
// window stays open with the text as typed.
void BatchDateWindowController::runBatchDateSave(bool exifDates)
{
    readBatchDateFields();
    const batchdates::PrepareResult prepared =
        exifDates ? batchdates::saveAsExifDates(mutiDateState) : batchdates::saveAsFileDates(mutiDateState);
    if (const auto *refusal = std::get_if<batchdates::Refusal>(&prepared)) {
        // The refusal's texts are known only at run time, so they are looked up for translation
        // here, under this class's context.
        m_app.showAlert(changeMutiDateWindow, QStringLiteral("invalidDateAlert"), tr(refusal->message.toUtf8().constData()),
                  tr(refusal->information.toUtf8().constData()));
        return;
    }
    const auto &save = std::get<batchdates::Prepared>(prepared);
    // The closing steps are handed over as a callback rather than run after the call, so the state
    // is not finished before the walk reports back. The callback captures only this object,
    // because the prepared result ends with this function.
    m_app.runPhotoWalk(exifDates ? tr("Save capture dates") : tr("Save file dates"), save.choices, save.operation, [this] {
        mutiDateState.finish();
        showBatchDateFields();
        changeMutiDateWindow->hide();
    });
}

void BatchDateWindowController::ClickMutiDateChangedSaveAction() { runBatchDateSave(true); }

void BatchDateWindowController::ClickMutiCreatedDateChangedSaveAction() { runBatchDateSave(false); }

// Closes without touching a photo. The fields are read first so that finish() starts from what is
// on screen, as it does on the save path.
void BatchDateWindowController::ClickMutiDateChangedCancelAction()
{
    readBatchDateFields();
    mutiDateState.finish();
    showBatchDateFields();
    changeMutiDateWindow->hide();
}

// setChecked() does not emit clicked, so the other button's handler does not run in turn and the
// two cannot release each other in a loop. For the same reason the caller refreshes the mode line
// itself.
void BatchDateWindowController::ClickAddTimeAction() { RemoveTimeBtn->setChecked(false); }

void BatchDateWindowController::ClickRemoveTimeAction() { AddTimeBtn->setChecked(false); }

// The button writes nothing on its own; it opens the menu where the user picks capture dates or
// file dates.
void BatchDateWindowController::pressSaveButton()
{
    Pictures::setOn(changeMutiPhotoDateBtn, QStringLiteral("savechanges.png"));
    m_app.popUpMenu(changeMutiPhotoDateMenu, changeMutiPhotoDateBtn, false);
    Pictures::setOn(changeMutiPhotoDateBtn, QStringLiteral("savechanges.png"));
}

// The zone of the first selected photo that has a position: where the trip was, most likely.
// Without one, the zone chosen last stays.
void BatchDateWindowController::suggestTargetZone()
{
    const QList<int> rows = m_app.selectedLocalRows();
    // Every row examined may open a file, so the search gives up after 50 rows. With a large
    // selection without positions, the window would otherwise be slow to open.
    for (int i = 0; i < rows.size() && i < 50; ++i) {
        const IKImageItemPtr item = m_app.localPhotoItemArray.at(rows[i]);
        if (!item)
            continue;
        // A file that cannot be opened is passed over, and the next photo gets its chance.
        const auto source = imageio::ImageSource::createWithPath(item->filePath);
        if (!source)
            continue;
        if (const std::optional<QTimeZone> zone = zoneoffsets::zoneOfPhoto(source->propertiesAtIndex(0))) {
            // Replaces the zone chosen earlier. The change of text also refreshes the mode line
            // through the box's signal, and the zone takes effect only if the check box is on.
            targetZoneBox->setCurrentText(QString::fromUtf8(zone->id()));
            return;
        }
    }
}

// The date passed in becomes only the grey placeholder of the single-date field. The field itself
// stays as it was, so opening the window does not select the single-date mode. An empty date
// leaves the earlier placeholder.
void BatchDateWindowController::open(const QString &shownCreatedDate)
{
    suggestTargetZone();
    if (!shownCreatedDate.isEmpty())
        mutSetDatelab->setPlaceholderText(dates::cutToFirstTwoParts(shownCreatedDate));
    showAboveMainWindow(changeMutiDateWindow, m_app.mainWindow());
}

// Finishes what build() left open, chiefly the direction buttons. It needs the widgets to exist,
// so it can run only after the constructor.
void BatchDateWindowController::awake()
{
    dateChoosePhotoBtn->show();
    dateImageview->hide();
    for (QPushButton *button : {AddTimeBtn, RemoveTimeBtn}) {
        QFont font = button->font();
        font.setPointSize(12);
        font.setUnderline(true);
        button->setFont(font);
        // Without this, setChecked() has no effect and isChecked() stays false, so every offset
        // would be subtracted.
        button->setCheckable(true);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // A choice of direction, not a command: Return in an offset field must not flip it.
        button->setAutoDefault(false);
        // The buttons are flat and look like links, so the accent colour of the checked state is
        // what shows the chosen direction.
        button->setStyleSheet(look::sheet(QLatin1String(
            "QPushButton { color: palette(window-text); border: 1px solid transparent; border-radius: 4px;"
            " background: transparent; } QPushButton:checked { color: @accent; }"
            " QPushButton:focus { border-color: @accent; }")));
    }
    // The mode line's hint names this button by its text, so the two wordings have to change
    // together.
    AddTimeBtn->setText(tr("Add Time"));
    RemoveTimeBtn->setText(tr("Subtract Time"));
}
