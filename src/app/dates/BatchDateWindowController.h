#pragma once

#include "photo/BatchDates.h"

#include <QObject>
#include <QStringList>

class AppDelegate;
class PRButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

// The batch date window: the dates of all selected photos changed at once by the difference
// shown on a reference photo, to one date, or by an offset; saved into the EXIF dates or as file
// dates only. The window's texts are its batchdates::WindowState.
class BatchDateWindowController : public QObject
{
    Q_OBJECT
public:
    explicit BatchDateWindowController(AppDelegate &app);
    ~BatchDateWindowController() override;

    // The wake-up's part: the photo chooser shown, the time buttons titled and styled.
    void awake();
    // Shows the window; the set-date field suggests the date shown for the current photo.
    void open(const QString &shownCreatedDate);
    void ChoosePhotosAction();
    void openPanelDidEnd3(int returnCode, const QStringList &paths);
    void ClickMutiDateChangedSaveAction();
    void ClickMutiCreatedDateChangedSaveAction();
    void ClickMutiDateChangedCancelAction();
    void ClickAddTimeAction();
    void ClickRemoveTimeAction();
    void pressSaveButton();

    QDialog *window() const { return changeMutiDateWindow; }
    const batchdates::WindowState &state() const { return mutiDateState; }

private:
    void build();
    void readBatchDateFields();
    void showBatchDateFields();
    void updateBatchDateMode();
    void suggestTargetZone();
    void runBatchDateSave(bool exifDates);

    AppDelegate &m_app;
    batchdates::WindowState mutiDateState;
    QDialog *changeMutiDateWindow = nullptr;
    QLineEdit *mutSetDatelab = nullptr;
    PRButton *changeMutiPhotoDateBtn = nullptr;
    QMenu *changeMutiPhotoDateMenu = nullptr;
    QWidget *dateCustomView = nullptr;
    QPushButton *dateChoosePhotoBtn = nullptr;
    QLabel *dateImageview = nullptr;
    QPushButton *AddTimeBtn = nullptr;
    QPushButton *RemoveTimeBtn = nullptr;
    QLineEdit *beforeorignalDatelab = nullptr;
    QLineEdit *beforediginalDatelab = nullptr;
    QLineEdit *afterorignalDatelab = nullptr;
    QLineEdit *afterdiginalDatelab = nullptr;
    QLineEdit *yearVaulab = nullptr;
    QLineEdit *monthVaulab = nullptr;
    QLineEdit *dayVaulab = nullptr;
    QLineEdit *hourVaulab = nullptr;
    QLineEdit *minuVaulab = nullptr;
    QLineEdit *secVaulab = nullptr;
    QPushButton *mutiDateCancelBtn = nullptr;
    QPushButton *dateClearPhotoBtn = nullptr; // drops the reference photo
    QLabel *mutiDateModelab = nullptr;        // which of the ways a save takes
    QCheckBox *shiftZoneCheck = nullptr;      // "Shift into time zone"
    QComboBox *clockZoneBox = nullptr;        // the zone the camera's clock was on
    QComboBox *targetZoneBox = nullptr;       // the zone the photos were taken in
};
