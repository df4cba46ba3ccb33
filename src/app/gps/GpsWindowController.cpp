// The GPS window (opened for editing the current photo's position or for adding one, with a
// preview map, saving one complete GPS set into every selected photo) and the map window that
// shows where the photo selected in the browser was taken.
#include "app/gps/GpsWindowController.h"

#include "app/AppDelegate.h"
#include "app/WidgetNames.h"

#include "photo/GpsEdit.h"
#include "ui/ApplicationLook.h"
#include "ui/map/MapTileLoader.h"
#include "ui/ApplicationLook.h"
#include "ui/map/MapView.h"
#include "ui/PRCustomeWindow.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Added to the dialogs' shared sheet (ui/ApplicationLook).
const char *const kGpsDialogStyle =
    "QLineEdit { font-family: monospace; }"
    "QPushButton { padding: 5px 16px; }"
    "QPushButton#gpsSaveBtn { background: @fill; color: @onFill; border-color: @fill; }"
    "QPushButton#gpsSaveBtn:hover { background: @fillHover; }"
    "QPushButton#gpsSaveBtn:focus { border-color: @onFill; }";

// The dialogs' light text colour must not reach the maps' light zoom buttons.
const char *const kMapButtonStyle =
    "QToolButton { color: #2c3e50; background: rgba(255,255,255,0.92); border: 1px solid #95a5a6;"
    " border-radius: 3px; font-weight: bold; } QToolButton:hover { background: white; }";

// Sets the dynamic property "class", which style sheet selectors can match, and hands the same
// label back so that the call can sit inside an addRow() or a constructor call. Set it before the
// label is first shown: Qt doesn't re-evaluate a sheet by itself when a property changes later.
QLabel *styled(QLabel *label, const char *cls)
{
    label->setProperty("class", QLatin1String(cls));
    return label;
}

// Moves the window so that its frame is centred on the reference's frame, or on the free area of
// the reference's screen while the reference is hidden. With no reference or no screen the window
// stays where it is. For a frame of 760 by 420 and a centre at (960, 540), the corner lands near
// (580, 330).
void centreOver(QWidget *window, QWidget *reference)
{
    QScreen *screen = reference ? reference->screen() : nullptr;
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(reference->isVisible() ? reference->frameGeometry().center() : screen->availableGeometry().center());
    // move() places the corner of the frame, title bar included, which is why the frame's
    // rectangle is centred and not the content's.
    window->move(frame.topLeft());
}

// Shared by the preview map and the photo location map, so both show a position with the same span
// around it and a pin at its centre.
void showPosition(mapview::MapView *map, double latitude, double longitude)
{
    map->setZoomEnabled(true);
    map->setCenter(latitude, longitude, gpsedit::MapSpanLatitude, gpsedit::MapSpanLongitude, true);
    // One pin per map: the new position replaces the last one.
    map->setPin(latitude, longitude);
    map->update();
}

// The letter carries the sign, so the number is printed without it: -33.8688 with N and S gives
// "33.86880° S". Zero counts as positive and gets the first letter.
QString degreesText(double value, QChar positive, QChar negative)
{
    return QStringLiteral("%1° %2").arg(std::fabs(value), 0, 'f', 5).arg(value < 0 ? negative : positive);
}

} // namespace

// Both windows are built up front and stay hidden, so the commands can use their widgets without
// testing for null.
GpsWindowController::GpsWindowController(AppDelegate &app)
    : m_app(app)
{
    buildGpsWindow();
    buildMapWindow();
}

// Runs once. The dialog is only hidden afterwards, never rebuilt here, so the fields keep their
// text from one opening to the next, and openGpsWindow() passes that text on.
void GpsWindowController::buildGpsWindow()
{
    LT_NEW(changeGPSWindow, QDialog, m_app.mainWindow());
    changeGPSWindow->setWindowTitle(tr("GPS Position"));
    // The window's own rules come after the shared ones, so they win where both match with equal
    // specificity.
    changeGPSWindow->setStyleSheet(look::dialogSheet() + look::sheet(QLatin1String(kGpsDialogStyle)));
    changeGPSWindow->setModal(true); // runs application-modal from opening to save or cancel
    changeGPSWindow->resize(760, 420);

    auto *layout = new QVBoxLayout(changeGPSWindow);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(12);
    layout->addWidget(new QLabel(tr("<b>Position, altitude and GPS time of the selected photos</b>"), changeGPSWindow));

    auto *body = new QHBoxLayout;
    body->setSpacing(18);
    auto *left = new QVBoxLayout;
    left->setSpacing(8);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setVerticalSpacing(8);
    form->setHorizontalSpacing(10);
    // A row given one widget and no label spans both columns, which makes it a heading for the
    // rows below.
    form->addRow(styled(new QLabel(tr("POSITION")), "sectionTitle"));
    LT_NEW(latitudelab, QLineEdit, changeGPSWindow);
    latitudelab->setPlaceholderText(tr("e.g. -33.8688"));
    latitudelab->setToolTip(tr("Degrees north of the equator; south is negative (-90 to 90)"));
    form->addRow(tr("Latitude:"), latitudelab);
    LT_NEW(longtitudelab, QLineEdit, changeGPSWindow);
    longtitudelab->setPlaceholderText(tr("e.g. 151.2093"));
    longtitudelab->setToolTip(tr("Degrees east of Greenwich; west is negative (-180 to 180)"));
    form->addRow(tr("Longitude:"), longtitudelab);
    LT_NEW(altitudelab, QLineEdit, changeGPSWindow);
    altitudelab->setPlaceholderText(tr("metres, e.g. 12"));
    altitudelab->setToolTip(tr("Metres above sea level; below is negative"));
    form->addRow(tr("Altitude:"), altitudelab);
    form->addRow(styled(new QLabel(tr("GPS TIME (UTC)")), "sectionTitle"));
    LT_NEW(dateStamplab, QLineEdit, changeGPSWindow);
    dateStamplab->setPlaceholderText(QStringLiteral("YYYY:MM:DD"));
    form->addRow(tr("Date:"), dateStamplab);
    LT_NEW(timeStamplab, QLineEdit, changeGPSWindow);
    timeStamplab->setPlaceholderText(QStringLiteral("HH:MM:SS"));
    form->addRow(tr("Time:"), timeStamplab);
    left->addLayout(form);

    auto *hint = styled(new QLabel(tr("Signed decimal degrees: south and west are negative; or click the map. Every "
                                      "field needs a value. The new files get the GPS date and time as their file dates."),
                                   changeGPSWindow),
                        "hint");
    // Unwrapped, this long text would set the width of the whole left column and squeeze the map.
    hint->setWordWrap(true);
    left->addWidget(hint);
    left->addStretch(1);
    LT_NEW(gpsPreviewBtn, QPushButton, changeGPSWindow);
    gpsPreviewBtn->setText(tr("Show on Map"));
    gpsPreviewBtn->setToolTip(tr("Move the map to the latitude and longitude typed above"));
    connect(gpsPreviewBtn, &QPushButton::clicked, this, [this] { PreviewCurrentGPSInMap(); });
    left->addWidget(gpsPreviewBtn, 0, Qt::AlignLeft);
    body->addLayout(left, 0);

    LT_NEW(previewMapView, mapview::MapView, changeGPSWindow);
    previewMapView->setMinimumSize(420, 300);
    // A sheet set on the widget itself takes precedence over what it inherits from the dialog.
    previewMapView->setStyleSheet(QLatin1String(kMapButtonStyle));
    // A click or a drag of the pin on the map is the position: the fields follow it.
    previewMapView->setPositionPicking(true);
    previewMapView->setToolTip(tr("Click the map or drag the pin to set the position"));
    // Only latitude and longitude follow the map; altitude, date and time stay as typed. Nothing
    // listens for text changes in the fields, so filling them doesn't move the map in turn. Six
    // decimals resolve about 0.1 m, and QString::number() writes a decimal point whatever the
    // locale.
    connect(previewMapView, &mapview::MapView::positionPicked, this, [this](double latitude, double longitude) {
        latitudelab->setText(QString::number(latitude, 'f', 6));
        longtitudelab->setText(QString::number(longitude, 'f', 6));
    });
    // With stretch 1 against the left column's 0, the map takes the extra width when the window
    // grows.
    body->addWidget(previewMapView, 1);
    layout->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    LT_NEW(gpsCancelBtn, QPushButton, changeGPSWindow);
    gpsCancelBtn->setText(tr("Cancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return would then
    // press the one holding the focus. With this off here and on Save, Return is left to the
    // default button set below.
    gpsCancelBtn->setAutoDefault(false);
    connect(gpsCancelBtn, &QPushButton::clicked, this, [this] { ClickCancleSaveGPSAction(); });
    buttons->addWidget(gpsCancelBtn);
    LT_NEW(gpsSaveBtn, QPushButton, changeGPSWindow);
    gpsSaveBtn->setText(tr("Save"));
    gpsSaveBtn->setAutoDefault(false);
    connect(gpsSaveBtn, &QPushButton::clicked, this, [this] { ClickSaveChangeGPSAction(); });
    buttons->addWidget(gpsSaveBtn);
    layout->addLayout(buttons);
    // Return in a field moves the map there; saving writes files and so takes a click.
    gpsPreviewBtn->setDefault(true);
    // Escape and the close box are the cancel command.
    connect(changeGPSWindow, &QDialog::rejected, this, [this] { ClickCancleSaveGPSAction(); });
}

// Unlike the GPS window this one isn't modal and doesn't turn position picking on: it can stay
// open beside the main window and only displays a position.
void GpsWindowController::buildMapWindow()
{
    LT_NEW(mapWindow, QDialog, m_app.mainWindow());
    mapWindow->setWindowTitle(tr("Photo Location"));
    mapWindow->setStyleSheet(look::dialogSheet() + look::sheet(QLatin1String(kGpsDialogStyle)));
    mapWindow->resize(640, 480);
    auto *layout = new QVBoxLayout(mapWindow);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);
    LT_NEW(currentMapView, mapview::MapView, mapWindow);
    currentMapView->setStyleSheet(QLatin1String(kMapButtonStyle));
    layout->addWidget(currentMapView, 1);
    LT_NEW(mapPositionlab, QLabel, mapWindow);
    mapPositionlab->setAlignment(Qt::AlignCenter);
    // Lets the user select the coordinates and copy them.
    mapPositionlab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(mapPositionlab);
}

// Common path of both commands. The flag only chooses which gpsedit function reads the current
// photo; both return the same Opening, which then fills the fields, the placeholders and the map.
void GpsWindowController::openGpsWindow(bool forEditing)
{
    if (!m_app.checkPhotoSelection())
        return;
    // The five texts are matched to the members by position: date, time, altitude, latitude,
    // longitude. Keep this order here and in the preview and save methods, since swapped strings
    // would still compile.
    const gpsedit::GpsFields current{dateStamplab->text(), timeStamplab->text(), altitudelab->text(),
                                     latitudelab->text(), longtitudelab->text()};
    const gpsedit::Opening opening = forEditing ? gpsedit::openForEditing(m_app.currentChooseFilePath, current)
                                                : gpsedit::openForAdding(m_app.currentChooseFilePath, current);
    if (opening.outcome == gpsedit::Opening::Outcome::NoGpsData) {
        // The alert belongs to the main window because the GPS window isn't open yet. Returning
        // here leaves the fields and the map untouched.
        m_app.showAlert(m_app.mainWindow(), QStringLiteral("noGpsDataAlert"), tr(opening.alert.message.toUtf8().constData()),
                  tr(opening.alert.information.toUtf8().constData()));
        return;
    }
    dateStamplab->setText(opening.fields.dateStamp);
    timeStamplab->setText(opening.fields.timeStamp);
    altitudelab->setText(opening.fields.altitude);
    latitudelab->setText(opening.fields.latitude);
    longtitudelab->setText(opening.fields.longitude);
    // The placeholders are set at every opening, falling back to the plain pattern, so that one
    // given for an earlier photo doesn't linger.
    dateStamplab->setPlaceholderText(opening.dateStampPlaceholder.isEmpty() ? QStringLiteral("YYYY:MM:DD")
                                                                           : opening.dateStampPlaceholder);
    timeStamplab->setPlaceholderText(opening.timeStampPlaceholder.isEmpty() ? QStringLiteral("HH:MM:SS")
                                                                           : opening.timeStampPlaceholder);
    if (opening.preview)
        showPosition(previewMapView, opening.preview->latitude, opening.preview->longitude);
    else
        previewMapView->removeAllPins(); // a pin left from another photo would mislead

    m_app.bAddGPS = true;
    centreOver(changeGPSWindow, m_app.mainWindow());
    // show() returns at once even for a modal dialog; the outcome arrives later through the Save
    // and Cancel handlers.
    changeGPSWindow->show();
    changeGPSWindow->raise();
    changeGPSWindow->activateWindow();
    latitudelab->setFocus();
}

void GpsWindowController::EditeGPSExifDataPhoto() { openGpsWindow(true); }

void GpsWindowController::AddGPSExifDataPhoto() { openGpsWindow(false); }

// Moves the map to the typed position and writes no file. When the fields give no usable position,
// the map stays as it was and the status line says why.
void GpsWindowController::PreviewCurrentGPSInMap()
{
    const gpsedit::GpsFields fields{dateStamplab->text(), timeStamplab->text(), altitudelab->text(),
                                    latitudelab->text(), longtitudelab->text()};
    if (const auto position = gpsedit::previewPosition(fields)) {
        showPosition(previewMapView, position->latitude, position->longitude);
        return;
    }
    m_app.showStatus(tr("The position is outside the map: latitude -90 to 90, longitude -180 to 180."));
}

// Reached from the Cancel button and from the dialog's rejected signal; in the second case the
// dialog has already hidden itself, hence the test. The typed text isn't cleared.
void GpsWindowController::ClickCancleSaveGPSAction()
{
    if (changeGPSWindow->isVisible())
        changeGPSWindow->hide();
}

// Checks the fields first and touches no photo until they pass: a refusal ends the method,
// otherwise the prepared choices and operation go to the photo walk.
void GpsWindowController::ClickSaveChangeGPSAction()
{
    const gpsedit::GpsFields fields{dateStamplab->text(), timeStamplab->text(), altitudelab->text(),
                                    latitudelab->text(), longtitudelab->text()};
    const gpsedit::PrepareResult prepared = gpsedit::saveChangeGPS(fields);
    if (const auto *refusal = std::get_if<gpsedit::Refusal>(&prepared)) {
        // Shown on the GPS window, which stays open, so the typed values can be corrected.
        m_app.showAlert(changeGPSWindow, QStringLiteral("gpsValueAlert"), tr(refusal->message.toUtf8().constData()),
                  tr(refusal->information.toUtf8().constData()));
        return;
    }
    // Hidden before the walk starts, because an application-modal window would block input to the
    // others.
    changeGPSWindow->hide();
    // The refusal was ruled out above, so this get can't throw. The reference points into the
    // local result and ends with this method.
    const auto &save = std::get<gpsedit::Prepared>(prepared);
    m_app.runPhotoWalk(tr("Save GPS position"), save.choices, save.operation);
}

// Shows the position AppDelegate holds for the current photo, so its map flag, coordinates and
// file name must be up to date before the call.
void GpsWindowController::ShowMapAction()
{
    if (!m_app.bMapPreview) {
        const gpsedit::Refusal alert = gpsedit::mapWithoutGpsAlert();
        m_app.showAlert(m_app.mainWindow(), QStringLiteral("noGpsMapAlert"), tr(alert.message.toUtf8().constData()),
                  tr(alert.information.toUtf8().constData()));
        return;
    }
    // Centred only when it was hidden: a window already open stays where the user put it while its
    // contents change.
    if (!mapWindow->isVisible()) {
        centreOver(mapWindow, m_app.mainWindow());
        mapWindow->show();
    }
    mapWindow->setWindowTitle(m_app.currentFileName.isEmpty() ? tr("Photo Location") : tr("%1 — Location").arg(m_app.currentFileName));
    showPosition(currentMapView, m_app.currentCoords.latitude, m_app.currentCoords.longitude);
    // For -33.8688 and 151.2093 the label reads "33.86880° S,  151.20930° E".
    mapPositionlab->setText(tr("%1,  %2")
                                .arg(degreesText(m_app.currentCoords.latitude, QLatin1Char('N'), QLatin1Char('S')),
                                     degreesText(m_app.currentCoords.longitude, QLatin1Char('E'), QLatin1Char('W'))));
    mapWindow->raise();
    mapWindow->activateWindow();
}
