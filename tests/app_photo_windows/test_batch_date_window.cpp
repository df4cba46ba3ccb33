// The batch date window through the real widgets: opened by the date command for several photos,
// an offset added, a reference photo chosen, a refused date, and what save and cancel leave.
#include "support/AppFixture.h"

#include "platform/files/FileDates.h"
#include "ui/PRButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QWindow>

namespace {

// Takes the batch date dialog from the menu command to the files it writes. Photos with known
// dates are created, selected and changed through the dialog's fields, and the copies saved to the
// storage folder are read back with exiftool, apart from the application's own reading code. One
// application object lives through a test, so the dialog's widgets keep their state between
// openings, and the tests check what save and cancel leave behind. The lookup here searches below
// the dialog and gives null for an unknown name; settle follows an action before its results are
// read.
QAction *batchItem(AppDelegate &app, const char *name)
{
    return widget<QDialog>(app, "changeMutiDateWindow")->findChild<QAction *>(QLatin1String(name));
}

} // namespace

// The hour is chosen to cross midnight: 2020:01:01 23:30:00 plus 1 hour is 2020:01:02 00:30:00, so
// the day has to carry over as well as the time.
TEST_F(PhotoWindowTest, TheBatchWindowAddsAnOffsetToTheDatesOfEverySelectedPhoto)
{
    QStringList photos;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        photos << datedPhoto(QLatin1String(name), "2020:01:01 23:30:00");
    auto app = launchWith(photos);
    // Several selected photos make the date command open the batch window; the check below
    // confirms that the window for a single photo stays closed.
    select(*app, {0, 1, 2});
    trigger(*app, "changeDateMenuItem");
    ASSERT_TRUE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    // A widget has a window handle only once its native window exists, so this comparison comes
    // after the dialog is known to be visible.
    EXPECT_EQ(widget<QDialog>(*app, "changeMutiDateWindow")->windowHandle()->transientParent(),
              app->mainWindow()->windowHandle())
        << "kept in front of the main window";
    EXPECT_FALSE(widget<QDialog>(*app, "changeDateWindow")->isVisible());
    // The button and the picture take turns in the dialog: the picture stays hidden until a
    // reference photo has been chosen.
    EXPECT_TRUE(widget<QPushButton>(*app, "dateChoosePhotoBtn")->isVisible());
    EXPECT_FALSE(widget<QLabel>(*app, "dateImageview")->isVisible());

    replaceText(widget<QLineEdit>(*app, "hourVaulab"), QStringLiteral("1"));
    // Remove is pressed first so that the click on Add has something to release. Pressing Add
    // alone would not show that the two buttons exclude each other.
    QTest::mouseClick(widget<QPushButton>(*app, "RemoveTimeBtn"), Qt::LeftButton);
    QTest::mouseClick(widget<QPushButton>(*app, "AddTimeBtn"), Qt::LeftButton);
    EXPECT_TRUE(widget<QPushButton>(*app, "AddTimeBtn")->isChecked());
    EXPECT_FALSE(widget<QPushButton>(*app, "RemoveTimeBtn")->isChecked()); // the pair: at most one on
    EXPECT_TRUE(widget<QLabel>(*app, "mutiDateModelab")->text().contains(QStringLiteral("adds")));
    settle();
    // The screenshot is kept for viewing; whether it could be saved does not affect the test.
    widget<QDialog>(*app, "changeMutiDateWindow")->grab().save(screenshotPath(QStringLiteral("appwin4-batch-window.png")));

    // The save button pops up the two saves.
    QTest::mouseClick(widget<PRButton>(*app, "changeMutiPhotoDateBtn"), Qt::LeftButton);
    EXPECT_TRUE(widget<QMenu>(*app, "changeMutiPhotoDateMenu")->isVisible());
    QAction *save = batchItem(*app, "saveMutiExifDatesMenuItem");
    // The lookup gives null for an unknown name, and the following lines dereference the action.
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    // The action was triggered in code and not clicked in the menu, so the popup is still open and
    // has to be closed by hand.
    widget<QMenu>(*app, "changeMutiPhotoDateMenu")->hide();
    settle();

    // The copies keep the names of their sources, and nothing else may have been put into the
    // storage folder.
    EXPECT_EQ(filesIn(storage), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    for (const QString &name : filesIn(storage)) {
        const QJsonObject tags = testsupport::exiftoolTags(storage + QLatin1Char('/') + name);
        // The offset applies to the three date tags alike, including the modify date outside the
        // Exif block.
        for (const char *key : {"ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate", "IFD0:ModifyDate"})
            EXPECT_EQ(tags.value(QLatin1String(key)).toString(), QStringLiteral("2020:01:02 00:30:00")) << name.toStdString() << key;
    }
    // The sources are untouched.
    EXPECT_EQ(testsupport::exiftoolTags(photos.first()).value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(),
              QStringLiteral("2020:01:01 23:30:00"));
    // A save empties the fields and closes the window; the pair keeps its state.
    EXPECT_FALSE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    EXPECT_TRUE(widget<QLineEdit>(*app, "hourVaulab")->text().isEmpty());
    EXPECT_TRUE(widget<QPushButton>(*app, "AddTimeBtn")->isChecked());
    // The status line counts the files written, one for each selected photo.
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("3 files written")))
        << widget<QLabel>(*app, "walkStatuslab")->text().toStdString();
}

// A photo that has DateTimeOriginal but no DateTimeDigitized is dated by its original date: the
// batch shift moves it and the stamp draws it.
TEST_F(PhotoWindowTest, APhotoWithoutDigitizedDateIsShiftedAndStampedByItsOriginalDate)
{
    const QString photo = file(QStringLiteral("original.jpg"));
    ASSERT_TRUE(testsupport::makeImage(photo, "jpg", QSize(400, 300)));
    // Sets the original date and the camera make and no digitized date, which is the case under
    // test.
    ASSERT_TRUE(testsupport::exiftoolSet(photo, {"-EXIF:DateTimeOriginal=2020:01:01 23:30:00", "-IFD0:Make=Quillcam"}));
    // A second photo is needed because the batch window is for several; with one selected photo
    // this path would not be reached.
    const QString other = datedPhoto(QStringLiteral("other.jpg"), "2020:01:01 23:30:00");
    auto app = launchWith({photo, other});
    select(*app, {0, 1});
    trigger(*app, "changeDateMenuItem");
    ASSERT_TRUE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    replaceText(widget<QLineEdit>(*app, "hourVaulab"), QStringLiteral("1"));
    QTest::mouseClick(widget<QPushButton>(*app, "AddTimeBtn"), Qt::LeftButton);
    QTest::mouseClick(widget<PRButton>(*app, "changeMutiPhotoDateBtn"), Qt::LeftButton);
    batchItem(*app, "saveMutiExifDatesMenuItem")->trigger();
    widget<QMenu>(*app, "changeMutiPhotoDateMenu")->hide();
    settle();
    const QJsonObject shifted = testsupport::exiftoolTags(storage + QStringLiteral("/original.jpg"));
    EXPECT_EQ(shifted.value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(), QStringLiteral("2020:01:02 00:30:00"));
    // A date the photo did not have is not invented: the shift moves the existing tag and leaves
    // the missing one missing.
    EXPECT_FALSE(shifted.contains(QStringLiteral("ExifIFD:CreateDate")));

    // The stamp of the source draws 2020-01-01 23:30 and keeps the photo's metadata.
    select(*app, {0});
    // The format is set before the command, which takes no input of its own here.
    widget<QComboBox>(*app, "dateFormatBtn")->setCurrentText(QStringLiteral("YYYY/MM/DD HH:MM"));
    trigger(*app, "stampDateMenuItem");
    const QString stamped = storage + QStringLiteral("/original_date.jpg");
    ASSERT_TRUE(QFileInfo::exists(stamped));
    const QJsonObject tags = testsupport::exiftoolTags(stamped);
    // The stamp is made from the source and not from the shifted copy, so the date is still 23:30
    // on the first.
    EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(), QStringLiteral("2020:01:01 23:30:00"));
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Make")).toString(), QStringLiteral("Quillcam"));
    const auto dates = files::FileDates::read(stamped);
    ASSERT_TRUE(dates);
    // The stamped file's own modification time follows the date of the photo and not the moment of
    // writing. QDateTime without a zone means local time.
    EXPECT_EQ(dates->modification, QDateTime(QDate(2020, 1, 1), QTime(23, 30)));
}

// The shift is worked out for each date tag by itself, as the after field minus the before field
// of the reference: 10:00 to 12:00 adds two hours to the original date, 10:00 to 11:00 adds one to
// the digitized date.
TEST_F(PhotoWindowTest, TheBatchWindowShiftsByAReferencePhotoAndRefusesAnInvalidDate)
{
    QStringList photos;
    for (const char *name : {"a.jpg", "b.jpg"})
        photos << datedPhoto(QLatin1String(name), "2020:03:01 08:00:00");
    // The reference is not among the photos launched with, so it reaches the window through the
    // chooser and must get no copy of its own.
    const QString reference = datedPhoto(QStringLiteral("reference.jpg"), "2020:01:01 10:00:00");
    auto app = launchWith(photos);
    select(*app, {0, 1});
    trigger(*app, "changeDateMenuItem");
    ASSERT_TRUE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    replaceText(widget<QLineEdit>(*app, "mutSetDatelab"), QStringLiteral("2021-05-06 07:08:09")); // kept, but the reference decides

    // The answer has to be in place before the click, because the click is what asks the chooser.
    chooser->answerCode = 1;
    chooser->answerPaths = {reference};
    QTest::mouseClick(widget<QPushButton>(*app, "dateChoosePhotoBtn"), Qt::LeftButton);
    settle();
    ASSERT_EQ(chooser->requests.size(), 1);
    EXPECT_EQ(chooser->requests.constFirst().message, QStringLiteral("Please select one photo to change the date."));
    // The chooser belongs to the dialog and not to the main window, as the dialog is what it was
    // opened from.
    EXPECT_EQ(chooser->parents.constFirst(), widget<QDialog>(*app, "changeMutiDateWindow"));
    EXPECT_TRUE(widget<QLabel>(*app, "dateImageview")->isVisible());
    EXPECT_FALSE(widget<QPushButton>(*app, "dateChoosePhotoBtn")->isVisible());
    EXPECT_FALSE(widget<QLabel>(*app, "dateImageview")->pixmap().isNull());
    // Both before fields are filled from the reference's own tags, so the user types just the
    // corrected times.
    EXPECT_EQ(widget<QLineEdit>(*app, "beforeorignalDatelab")->text(), QStringLiteral("2020:01:01 10:00:00"));
    EXPECT_EQ(widget<QLineEdit>(*app, "beforediginalDatelab")->text(), QStringLiteral("2020:01:01 10:00:00"));
    EXPECT_EQ(app->currentChooseFilePath, reference);
    EXPECT_TRUE(widget<QLabel>(*app, "mutiDateModelab")->text().contains(QStringLiteral("reference")));

    replaceText(widget<QLineEdit>(*app, "afterorignalDatelab"), QStringLiteral("2020:01:01 12:00:00"));
    // Hour 25 does not exist and the seconds are missing, so this text cannot be read as a date.
    replaceText(widget<QLineEdit>(*app, "afterdiginalDatelab"), QStringLiteral("2020:01:01 25:00"));
    settle();
    widget<QDialog>(*app, "changeMutiDateWindow")->grab().save(screenshotPath(QStringLiteral("appwin4-batch-window-reference.png")));
    batchItem(*app, "saveMutiExifDatesMenuItem")->trigger();
    settle();
    QMessageBox *alert = openAlert(widget<QDialog>(*app, "changeMutiDateWindow"), "invalidDateAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Invalid date format"));
    dismiss(alert);
    // One bad field stops the whole save: no file is written although the other after field holds
    // a valid date.
    EXPECT_TRUE(filesIn(storage).isEmpty());
    // The window stays open with the text as typed, so it can be corrected without starting again.
    EXPECT_TRUE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    EXPECT_EQ(widget<QLineEdit>(*app, "afterdiginalDatelab")->text(), QStringLiteral("2020:01:01 25:00"));

    // Corrects the one bad field; the reference and the other texts are still in place from before
    // the refusal.
    replaceText(widget<QLineEdit>(*app, "afterdiginalDatelab"), QStringLiteral("2020:01:01 11:00:00"));
    batchItem(*app, "saveMutiExifDatesMenuItem")->trigger();
    settle();
    ASSERT_EQ(filesIn(storage), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    for (const QString &name : filesIn(storage)) {
        const QJsonObject tags = testsupport::exiftoolTags(storage + QLatin1Char('/') + name);
        // 08:00 plus the two hours of the original pair is 10:00, and 08:00 plus the one hour of
        // the digitized pair is 09:00 below. Equal results would mean one shift had been used for
        // both tags.
        EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(), QStringLiteral("2020:03:01 10:00:00"));
        EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:CreateDate")).toString(), QStringLiteral("2020:03:01 09:00:00"));
    }
    // The save discards the reference photo with the texts: the next opening starts clean.
    EXPECT_FALSE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    // The dialog is closed, so isVisible would be false for all its children. isVisibleTo asks
    // whether the widget would show if the dialog did.
    EXPECT_TRUE(widget<QPushButton>(*app, "dateChoosePhotoBtn")->isVisibleTo(widget<QDialog>(*app, "changeMutiDateWindow")));
    EXPECT_FALSE(widget<QLabel>(*app, "dateImageview")->isVisibleTo(widget<QDialog>(*app, "changeMutiDateWindow")));
    for (QLineEdit *field : {widget<QLineEdit>(*app, "beforeorignalDatelab"), widget<QLineEdit>(*app, "afterorignalDatelab"), widget<QLineEdit>(*app, "mutSetDatelab")})
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();

    // Cancel empties what was typed and writes nothing.
    trigger(*app, "changeDateMenuItem");
    replaceText(widget<QLineEdit>(*app, "dayVaulab"), QStringLiteral("3"));
    QTest::mouseClick(widget<QPushButton>(*app, "mutiDateCancelBtn"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    EXPECT_TRUE(widget<QLineEdit>(*app, "dayVaulab")->text().isEmpty());
    // The two files are those of the earlier save; the cancel added none.
    EXPECT_EQ(filesIn(storage).size(), 2);
}

// A trip photographed with the camera still on home time: the window suggests the zone of the
// photos' position, and the save moves every date into it with its offsets.
TEST_F(PhotoWindowTest, TheBatchWindowShiftsPhotosIntoTheZoneTheyWereTakenIn)
{
    QStringList photos;
    for (const char *name : {"a.jpg", "b.jpg"}) {
        photos << datedPhoto(QLatin1String(name), "2024:07:15 18:00:00");
        // The longitude is written as a positive number, and the reference W puts it west of
        // Greenwich. With E the position would suggest another zone.
        ASSERT_TRUE(testsupport::exiftoolSet(photos.last(), {"-GPSLatitude=40.71", "-GPSLatitudeRef=N", "-GPSLongitude=74.0",
                                                             "-GPSLongitudeRef=W"}));
    }
    auto app = launchWith(photos);
    select(*app, {0, 1});
    trigger(*app, "changeDateMenuItem");
    ASSERT_TRUE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    EXPECT_EQ(widget<QComboBox>(*app, "clockZoneBox")->currentText(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(widget<QComboBox>(*app, "targetZoneBox")->currentText(), QStringLiteral("America/New_York"));
    // The click goes near the left edge, onto the box itself. A check box reacts within its box
    // and label, and the centre of a wide one may lie beyond both.
    QTest::mouseClick(widget<QCheckBox>(*app, "shiftZoneCheck"), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(widget<QCheckBox>(*app, "shiftZoneCheck")->isChecked());
    EXPECT_TRUE(widget<QLabel>(*app, "mutiDateModelab")->text().contains(QStringLiteral("writes the offsets")))
        << widget<QLabel>(*app, "mutiDateModelab")->text().toStdString();

    QTest::mouseClick(widget<PRButton>(*app, "changeMutiPhotoDateBtn"), Qt::LeftButton);
    batchItem(*app, "saveMutiExifDatesMenuItem")->trigger();
    widget<QMenu>(*app, "changeMutiPhotoDateMenu")->hide();
    settle();
    for (const char *name : {"a.jpg", "b.jpg"}) {
        const QJsonObject tags = testsupport::exiftoolTags(storage + QLatin1Char('/') + QLatin1String(name));
        EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(), QStringLiteral("2024:07:15 12:00:00"));
        // The offset is written along with the time; without it the new local time would not say
        // which zone it belongs to.
        EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:OffsetTimeOriginal")).toString(), QStringLiteral("-04:00"));
    }
    // The shift never lingers into the next opening.
    EXPECT_FALSE(widget<QCheckBox>(*app, "shiftZoneCheck")->isChecked());
}

// With no zone to take the photos into, the window asks for one and the save writes nothing: an
// empty box is no zone (not the system's own).
TEST_F(PhotoWindowTest, TheBatchWindowWithoutAZoneToShiftIntoAsksForOneAndWritesNothing)
{
    // The photos are created with a date and no position is set on them, so there is nothing to
    // derive a target zone from.
    auto app = launchWith({datedPhoto(QStringLiteral("a.jpg"), "2024:07:15 18:00:00"),
                           datedPhoto(QStringLiteral("b.jpg"), "2024:07:15 18:05:00")});
    select(*app, {0, 1});
    trigger(*app, "changeDateMenuItem");
    ASSERT_TRUE(widget<QDialog>(*app, "changeMutiDateWindow")->isVisible());
    // The rest of the test depends on the box being empty, so a suggestion here ends it at once.
    ASSERT_EQ(widget<QComboBox>(*app, "targetZoneBox")->currentText(), QString()) << "no position to suggest one";
    QTest::mouseClick(widget<QCheckBox>(*app, "shiftZoneCheck"), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(widget<QCheckBox>(*app, "shiftZoneCheck")->isChecked());
    EXPECT_TRUE(widget<QLabel>(*app, "mutiDateModelab")->text().startsWith(QStringLiteral("Choose the zone")))
        << widget<QLabel>(*app, "mutiDateModelab")->text().toStdString();

    QTest::mouseClick(widget<PRButton>(*app, "changeMutiPhotoDateBtn"), Qt::LeftButton);
    // Triggering a disabled action does nothing, so the check below holds whether the item is
    // disabled or the save itself declines; what counts is that no file appears.
    batchItem(*app, "saveMutiExifDatesMenuItem")->trigger();
    widget<QMenu>(*app, "changeMutiPhotoDateMenu")->hide();
    settle();
    EXPECT_TRUE(filesIn(storage).isEmpty());
}
