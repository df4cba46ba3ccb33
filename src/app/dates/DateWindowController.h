#pragma once

#include "photo/DateOperations.h"

#include <QObject>

class AppDelegate;
class PRButton;
class QDialog;
class QLineEdit;
class QMenu;
class QPushButton;

// The single-photo date window: opened with the photo's current dates (or the batch window when
// several photos are selected), saving its dates into the EXIF dates or as file dates, cancelling.
class DateWindowController : public QObject
{
    Q_OBJECT
public:
    explicit DateWindowController(AppDelegate &app);
    ~DateWindowController() override;

    void ChangeDateExifFromPhoto();
    void ClickDateChangedSaveAction();
    void ClickCreatedDateChangedSaveAction();
    void ClickDateChangedCancelAction(QObject *sender);
    // The save button's press: its picture and the menu of the two saves.
    void pressSaveButton();

    QDialog *window() const { return changeDateWindow; }

private:
    void build();
    // A refused date is said in the window's alert; a prepared save runs over the selection and
    // closes the window once it is done.
    void runSave(const QString &title, const dateops::PrepareResult &prepared);

    AppDelegate &m_app;
    QDialog *changeDateWindow = nullptr;
    QLineEdit *orignalDatelab = nullptr;
    QLineEdit *diginalDatelab = nullptr;
    PRButton *changePhotoDateBtn = nullptr;
    QPushButton *dateCancelBtn = nullptr;
    QMenu *changePhotoDateMenu = nullptr;
};
