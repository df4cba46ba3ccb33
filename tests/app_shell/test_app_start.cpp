// Start-up, preferences, modes and the exit question.
#include "app/camera/CameraWindowController.h"
#include "support/AppFixture.h"

#include "ui/ColorWell.h"
#include "ui/NotificationCenter.h"
#include "ui/Pictures.h"
#include "ui/PRButton.h"
#include "ui/PRClosedButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PRDragImageView.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QProgressBar>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QWindow>

TEST_F(AppTest, FirstLaunchStoresEveryDefaultAndCreatesTheStorageFolder)
{
    auto app = launch();
    // The path is built from the fixture's own home folder, so the comparison does not depend on
    // the account that runs the tests.
    const QString expected = home.path() + QStringLiteral("/Videos/com.Quillmar.corvexadata");
    EXPECT_EQ(AppDelegate::defaultStoragePath(), expected);

    QSettings settings;
    // A key that was never written reads back as an empty string, or as 0 for the size, so these
    // comparisons also prove that the launch stored the values and did not merely use them.
    EXPECT_EQ(settings.value("storagePath").toString(), expected);
    EXPECT_EQ(settings.value("fontName").toString(), "Lucida Grande");
    EXPECT_EQ(settings.value("fontsize").toInt(), 14);
    EXPECT_EQ(settings.value("Postion").toString(), "Lower left corner");
    EXPECT_EQ(settings.value("Dateformat").toString(), "MM/DD/YYYY HH:MM");

    // isDir is true only for a directory that exists, so the launch must have made the folder and
    // not just recorded its path.
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(app->storagelocation, expected);
    EXPECT_EQ(widget<QLabel>(*app, "storePathlab")->text(), expected);
    EXPECT_EQ(widget<QLabel>(*app, "showFontlab")->text(), "Lucida Grande 14");
    EXPECT_EQ(app->currentFontname, "Lucida Grande");
    EXPECT_EQ(app->currentFontSize, 14);
    EXPECT_EQ(app->currentFontColor, QColor(Qt::white));
    EXPECT_EQ(widget<QComboBox>(*app, "postionBtn")->currentText(), "Lower left corner");
    EXPECT_EQ(widget<QComboBox>(*app, "dateFormatBtn")->currentText(), "MM/DD/YYYY HH:MM");
}

TEST_F(AppTest, LaterLaunchesTakeTheStoredValues)
{
    // The returned app is dropped at the end of this statement. What the next launch can still see
    // of it is the stored settings.
    launch();
    {
        // The braces end this instance before the settings are changed below, so it cannot take
        // part in what the third launch reads.
        auto second = launch();
        EXPECT_EQ(widget<QLabel>(*second, "showFontlab")->text(), "Lucida Grande 14");
        EXPECT_EQ(widget<QComboBox>(*second, "postionBtn")->currentText(), "Lower left corner");
        EXPECT_EQ(widget<QComboBox>(*second, "dateFormatBtn")->currentText(), "MM/DD/YYYY HH:MM");
    }
    QSettings settings;
    settings.setValue("storagePath", file("elsewhere/out"));
    settings.setValue("fontName", "DejaVu Sans");
    settings.setValue("fontsize", 22);
    settings.setValue("Postion", "Upper right corner");
    settings.setValue("Dateformat", "YYYY/MM/DD HH:MM");
    // sync writes the pending changes out before the next launch reads the settings.
    settings.sync();
    auto third = launch();
    EXPECT_EQ(third->storagelocation, file("elsewhere/out"));
    // A folder named in the settings has to exist on disk after the launch, just like the default
    // one.
    EXPECT_TRUE(QFileInfo(file("elsewhere/out")).isDir());
    EXPECT_EQ(widget<QLabel>(*third, "showFontlab")->text(), "DejaVu Sans 22");
    EXPECT_EQ(widget<QComboBox>(*third, "postionBtn")->currentText(), "Upper right corner");
    EXPECT_EQ(widget<QComboBox>(*third, "dateFormatBtn")->currentText(), "YYYY/MM/DD HH:MM");
}

TEST_F(AppTest, StoredValuesThatFitNothingKeepTheDefaultsOnScreen)
{
    QSettings settings;
    settings.setValue("fontName", "Serif");
    // The text "big" converts to the integer 0. The size is taken as it was read, so the label
    // becomes "Serif 0" and the default of 14 does not step in.
    settings.setValue("fontsize", "big");
    // "Middle" is none of the entries of postionBtn, so the pop-up stays on "Lower left corner".
    settings.setValue("Postion", "Middle");
    settings.sync();
    auto app = launch();
    EXPECT_EQ(app->currentFontSize, 0);
    EXPECT_EQ(widget<QLabel>(*app, "showFontlab")->text(), "Serif 0");
    EXPECT_EQ(widget<QComboBox>(*app, "postionBtn")->currentText(), "Lower left corner");
}

TEST_F(AppTest, ChosenFolderShowsAtOnceButIsStoredOnlyBySave)
{
    auto app = launch();
    const QString before = app->storagelocation;
    // The fixture's chooser answers by itself: code 1 accepts and hands back answerPaths, while
    // code 0, used in the next test, cancels.
    chooser->answerCode = 1;
    chooser->answerPaths = {file("chosen/folder")};

    app->ShowPreferenceSetting();
    app->ChangeStoreLocation();
    ASSERT_EQ(chooser->requests.size(), 1);
    EXPECT_EQ(chooser->requests.first().mode, FileChooser::Mode::Folder);
    // The request has to come with the preference dialog as its parent, which ties the chooser to
    // the dialog it was opened from and not to the main window.
    EXPECT_EQ(chooser->parents.first(), widget<QDialog>(*app, "preferenceWindow"));
    EXPECT_EQ(widget<QLabel>(*app, "storePathlab")->text(), file("chosen/folder"));

    // Cancel closes the dialog and leaves storagelocation and the stored path alone, but it does
    // not roll the label back. The label still shows the chosen folder afterwards, and that
    // matters for the save below.
    app->CancelPreferenceSetting();
    EXPECT_FALSE(widget<QDialog>(*app, "preferenceWindow")->isVisible());
    EXPECT_EQ(app->storagelocation, before);
    EXPECT_EQ(QSettings().value("storagePath").toString(), before);
    EXPECT_EQ(widget<QLabel>(*app, "storePathlab")->text(), file("chosen/folder"));

    app->ShowPreferenceSetting();
    // ResetPreferenceSetting is what saves. No folder is chosen again after the cancel, so the one
    // stored here is the choice that was still on the label.
    app->ResetPreferenceSetting();
    EXPECT_FALSE(widget<QDialog>(*app, "preferenceWindow")->isVisible());
    EXPECT_EQ(app->storagelocation, file("chosen/folder"));
    EXPECT_EQ(QSettings().value("storagePath").toString(), file("chosen/folder"));
    EXPECT_TRUE(QFileInfo(file("chosen/folder")).isDir());
}

TEST_F(AppTest, CancelledFolderChooserChangesNothing)
{
    auto app = launch();
    chooser->answerCode = 0;
    // A path is supplied together with the cancel code, so the test fails if ChangeStoreLocation
    // looks at the paths without checking the answer first.
    chooser->answerPaths = {file("ignored")};
    app->ChangeStoreLocation();
    EXPECT_EQ(widget<QLabel>(*app, "storePathlab")->text(), app->storagelocation);
}

TEST_F(AppTest, FontCountsAtOnceColourOnlyAfterSaveAndNeitherIsStoredWithoutSave)
{
    auto app = launch();
    app->changeFont(QFont(QStringLiteral("DejaVu Serif"), 30));
    EXPECT_EQ(app->currentFontname, "DejaVu Serif");
    EXPECT_EQ(app->currentFontSize, 30);
    EXPECT_EQ(widget<QLabel>(*app, "showFontlab")->text(), "DejaVu Serif 30");
    // Setting the well changes nothing in currentFontColor yet. The colour is taken over in
    // ResetPreferenceSetting, unlike the font, which changeFont applies straight away.
    widget<ColorWell>(*app, "colorwell")->setColor(Qt::red);
    EXPECT_EQ(app->currentFontColor, QColor(Qt::white));
    app->CancelPreferenceSetting();
    // The running program already uses DejaVu Serif at this point, while the settings still hold
    // the name from the first launch.
    EXPECT_EQ(QSettings().value("fontName").toString(), "Lucida Grande");

    widget<QComboBox>(*app, "postionBtn")->setCurrentText("Upper left corner");
    // One save takes over three things at once: the font set earlier, the colour waiting in the
    // well and the corner chosen in the pop-up.
    app->ResetPreferenceSetting();
    EXPECT_EQ(app->currentFontColor, QColor(Qt::red));
    QSettings settings;
    EXPECT_EQ(settings.value("fontName").toString(), "DejaVu Serif");
    EXPECT_EQ(settings.value("fontsize").toInt(), 30);
    EXPECT_EQ(settings.value("Postion").toString(), "Upper left corner");
    // The colour belongs to the running instance alone. With no key for it in the settings, the
    // next launch starts from white again although red was saved, while the corner comes back as
    // chosen.
    EXPECT_FALSE(settings.contains("fontColor"));

    auto again = launch();
    EXPECT_EQ(again->currentFontColor, QColor(Qt::white));
    EXPECT_EQ(widget<QComboBox>(*again, "postionBtn")->currentText(), "Upper left corner");
}

TEST(SystemVersion, ParsesOnlyTextsWithThreeDotParts)
{
    struct Case
    {
        const char *text;
        int major, minor;
    };
    // A text without three parts separated by dots gives 10, 10: "11.2" has two parts, so its own
    // numbers are not used. Dots in the build text must not disturb the result, as 12.0.0 with
    // build 6.1.0 shows, and "04" reads as 4.
    const Case cases[] = {
        {"Version 11.2.3 (Build 20D91)", 11, 2},
        {"Version 10.15.7 (Build 19H2)", 10, 15},
        {"Version 11.2 (Build 20D64)", 10, 10},
        {"Version 12.0.0 (Build 6.1.0-18-amd64)", 12, 0},
        {"Version 22.04.0 (Build 6.5.0)", 22, 4},
        {"Version 12 (Build 6-1-0)", 10, 10},
        {"Version x.y.z (Build 1)", 0, 0}, // three parts without digits read as 0, as a numeric scan does
        {"Version unknown", 10, 10},
        {"", 10, 10},
    };
    for (const Case &c : cases) {
        const SystemVersion v = parseSystemVersionText(QString::fromLatin1(c.text));
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
    }
}

TEST(SystemVersion, RunningSystemTextKeepsItsNumbers)
{
    const QString text = runningSystemVersionText();
    EXPECT_TRUE(text.startsWith("Version ")) << qPrintable(text);
    bool ok = false;
    // The system's own product version serves as the reference. If it is "22.04", major is 22
    // here, and the parser can only agree if runningSystemVersionText supplies three dot parts;
    // with two it would answer 10.
    const int major = QSysInfo::productVersion().section('.', 0, 0).toInt(&ok);
    // A product version need not begin with a number. toInt then sets ok to false and there is
    // nothing to compare with.
    if (ok)
        EXPECT_EQ(parseSystemVersionText(text).major, major) << qPrintable(text);
}

TEST_F(AppTest, ObserversAreRegisteredInTheFixedOrder)
{
    // Constructed directly and not through launch(), so the values checked below are the ones the
    // constructor leaves, before any start-up step.
    AppDelegate app;
    // List equality goes position by position, so a changed order of registration fails just as a
    // missing name does.
    EXPECT_EQ(NotificationCenter::defaultCenter().namesObservedBy(&app),
              QStringList({"MyClosebuttonMouseDown", "MybuttonMouseDown", "PRbuttonMouseEntered", "PRbuttonMouseExited",
                           "NSDragOperationImageNote", "NSDragOperationMediaNote", "NSDragOperationImageViewNote"}));
    EXPECT_TRUE(app.blocalMode);
    // isNull is stricter than isEmpty: a path set to "" would fail, so this asks for a path that
    // was never set.
    EXPECT_TRUE(app.currentChooseFilePath.isNull());
    EXPECT_TRUE(app.currentExifDictionary.isEmpty());
    EXPECT_EQ(app.macOSmajor, 10);
    EXPECT_EQ(app.macOsVer, 10);
}

TEST_F(AppTest, WakeUpDisablesCameraControlsAndFillsThePopUps)
{
    auto app = launch();
    // These four stay disabled until opendeviceBtn is pressed; the press dispatch test below
    // checks the other half.
    for (PRButton *b : {widget<PRButton>(*app, "deletePhotoBtn"), widget<PRButton>(*app, "downloadPhotoBtn"), widget<PRButton>(*app, "viewExifBtn"), widget<PRButton>(*app, "removeExifBtn")})
        EXPECT_FALSE(b->isEnabled()) << qPrintable(b->objectName());
    EXPECT_FALSE(widget<QAction>(*app, "changtoiOSmodemenu")->isEnabled());
    EXPECT_EQ(widget<QPushButton>(*app, "AddTimeBtn")->text(), "Add Time");
    EXPECT_EQ(widget<QPushButton>(*app, "RemoveTimeBtn")->text(), "Subtract Time");
    QStringList corners, layouts;
    for (int i = 0; i < widget<QComboBox>(*app, "postionBtn")->count(); ++i)
        corners << widget<QComboBox>(*app, "postionBtn")->itemText(i);
    for (int i = 0; i < widget<QComboBox>(*app, "dateFormatBtn")->count(); ++i)
        layouts << widget<QComboBox>(*app, "dateFormatBtn")->itemText(i);
    // The order counts, and so does the exact wording: these entry texts are what the settings
    // store under Postion and Dateformat. After a rename, a value stored earlier would match no
    // entry and the pop-up would show its default.
    EXPECT_EQ(corners, QStringList({"Upper left corner", "Upper right corner", "Lower left corner", "Lower right corner"}));
    EXPECT_EQ(layouts, QStringList({"MM/DD/YYYY HH:MM", "DD/MM/YYYY HH:MM", "YYYY/MM/DD HH:MM"}));

    // The picture depends on macOsVer, which after a launch may reflect the system the test runs
    // on, so either picture can be right. With the constructor's 10 it is Close_Nom.png.
    const bool flat = app->macOsVer > 9;
    EXPECT_EQ(Pictures::shownOn(widget<PRClosedButton>(*app, "closedButton")), flat ? "Close_Nom.png" : "titlebarred.png");
}

TEST_F(AppTest, AddAndSubtractTimeAreAPairWithAtMostOneOn)
{
    auto app = launch();
    // setChecked changes the state without a click, so the click on the partner has to switch off
    // a button that was not itself turned on by clicking.
    widget<QPushButton>(*app, "AddTimeBtn")->setChecked(true);
    widget<QPushButton>(*app, "RemoveTimeBtn")->click();
    EXPECT_TRUE(widget<QPushButton>(*app, "RemoveTimeBtn")->isChecked());
    EXPECT_FALSE(widget<QPushButton>(*app, "AddTimeBtn")->isChecked());
    widget<QPushButton>(*app, "AddTimeBtn")->click();
    EXPECT_TRUE(widget<QPushButton>(*app, "AddTimeBtn")->isChecked());
    EXPECT_FALSE(widget<QPushButton>(*app, "RemoveTimeBtn")->isChecked());
}

TEST_F(AppTest, CameraModeWithoutACameraShowsOnlyTheCameraHint)
{
    auto app = launch();
    // A child widget counts as visible only while its window is shown, so without this the
    // positive isVisible checks below could not pass.
    app->mainWindow()->show();
    QTest::mouseClick(widget<PRButton>(*app, "cameraphotoBtn"), Qt::LeftButton);
    EXPECT_TRUE(widget<QLabel>(*app, "leftTipCameraImageView")->isVisible());
    EXPECT_FALSE(widget<PRDragImageView>(*app, "leftTipView")->isVisible());
    EXPECT_FALSE(widget<QWidget>(*app, "leftphotoScrView")->isVisible());
    EXPECT_FALSE(widget<QDialog>(*app, "cameraWindow")->isVisible());
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "cameraphotoBtn")), "cameraphotodown.png");
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "localphotoBtn")), "localphotonom.png");

    QTest::mouseClick(widget<PRButton>(*app, "localphotoBtn"), Qt::LeftButton);
    EXPECT_FALSE(widget<QLabel>(*app, "leftTipCameraImageView")->isVisible());
    EXPECT_TRUE(widget<PRDragImageView>(*app, "leftTipView")->isVisible());
    // The return click has to bring back the mode flag as well as the views; a window that only
    // looked local would still be treated as being in camera mode.
    EXPECT_TRUE(app->blocalMode);
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "localphotoBtn")), "localphotodown.png");
}

// The highlight behind the mode buttons follows the mode: the rendered banner, not only the picture.
TEST_F(AppTest, TheModeButtonsHighlightTheModeShown)
{
    auto app = launch();
    app->mainWindow()->show();
    // Pixels are read below, so the window must be on screen before the first grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    auto *banner = widget<QWidget>(*app, "bannerView");
    // Returns the blue part of one pixel, 6 pixels in from the button's left edge and half way
    // down, as painted in the banner. mapTo turns the button's coordinates into the banner's.
    // Callers compare two buttons with each other, so no exact shade is fixed here.
    const auto blueBehind = [&](const char *name) {
        auto *button = widget<PRButton>(*app, name);
        QTest::mouseMove(app->mainWindow(), QPoint(2, app->mainWindow()->height() - 2)); // not hovered
        // The mouse move is only queued until events are processed; grabbing earlier could still
        // catch the hover look.
        QCoreApplication::processEvents();
        const QImage shot = banner->grab().toImage();
        return qBlue(shot.pixel(button->mapTo(banner, QPoint(6, button->height() / 2))));
    };
    EXPECT_GT(blueBehind("localphotoBtn"), blueBehind("cameraphotoBtn"));
    QTest::mouseClick(widget<PRButton>(*app, "cameraphotoBtn"), Qt::LeftButton);
    EXPECT_GT(blueBehind("cameraphotoBtn"), blueBehind("localphotoBtn"));
    QTest::mouseClick(widget<PRButton>(*app, "localphotoBtn"), Qt::LeftButton);
    EXPECT_GT(blueBehind("localphotoBtn"), blueBehind("cameraphotoBtn"));
}

TEST_F(AppTest, HoverPicturesFollowThePointerOnlyOnListedButtons)
{
    auto app = launch();
    auto &center = NotificationCenter::defaultCenter();
    // The notes are posted directly, so the result does not hang on where the real pointer happens
    // to be.
    center.post(Notes::PRbuttonMouseEntered, widget<PRButton>(*app, "starteditBtn"));
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "starteditBtn")), "editdown.png");
    center.post(Notes::PRbuttonMouseExited, widget<PRButton>(*app, "starteditBtn"));
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "starteditBtn")), "editnom.png");
    // The picture of localphotoBtn tells which mode is on. Hovering must leave it alone, or the
    // banner would misstate the mode.
    const QString before = Pictures::shownOn(widget<PRButton>(*app, "localphotoBtn"));
    center.post(Notes::PRbuttonMouseEntered, widget<PRButton>(*app, "localphotoBtn"));
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "localphotoBtn")), before);
}

TEST_F(AppTest, PressDispatchSetsPicturesAndEnablesTheCameraButtons)
{
    auto app = launch();
    // Remembered now so that the press on removeExifBtn further down can be shown to leave its
    // neighbour's picture unchanged.
    const QString viewBefore = Pictures::shownOn(widget<PRButton>(*app, "viewExifBtn"));
    QTest::mouseClick(widget<PRButton>(*app, "opendeviceBtn"), Qt::LeftButton);
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "opendeviceBtn")), "opendevice.png");
    for (PRButton *b : {widget<PRButton>(*app, "deletePhotoBtn"), widget<PRButton>(*app, "downloadPhotoBtn"), widget<PRButton>(*app, "viewExifBtn"), widget<PRButton>(*app, "removeExifBtn")})
        EXPECT_TRUE(b->isEnabled());

    // Posting the note reaches the dispatcher without a real click, so this part depends on the
    // observer and not on mouse handling.
    NotificationCenter::defaultCenter().post(Notes::MybuttonMouseDown, widget<PRButton>(*app, "removeExifBtn"));
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "removeExifBtn")), "deletemetadata.png");
    EXPECT_EQ(Pictures::shownOn(widget<PRButton>(*app, "viewExifBtn")), viewBefore);
    // Closes the menu that belongs to removeExifBtn, so no open popup remains during the steps
    // that follow.
    widget<QMenu>(*app, "removeExifMenu")->hide();

    // A notifying button the dispatcher does not list does nothing.
    PRButton stray;
    // The button starts without a picture, so any picture the dispatcher gave it would show up as
    // a name that is not empty.
    stray.setObjectName("strayBtn");
    NotificationCenter::defaultCenter().post(Notes::MybuttonMouseDown, &stray);
    EXPECT_TRUE(Pictures::shownOn(&stray).isEmpty());
}

namespace {
// Answers the next modal message box by clicking the button with this text.
void answerNextAlert(const QString &buttonText, QString *seenText, QStringList *seenButtons)
{
    // A modal box runs its own event loop until it is answered, so the answer has to be queued
    // before the box opens. The zero timer fires once that loop runs. The lambda copies the
    // pointers, not the strings, so the caller's variables must outlive the answer.
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Without a box nothing is recorded, and the caller's comparison with the expected text
        // fails, instead of a null pointer ending the run.
        if (!box)
            return;
        *seenText = box->text();
        // The texts are gathered in a pass of their own before any click closes the box, so the
        // caller gets the full list in the box's order.
        for (QAbstractButton *b : box->buttons())
            seenButtons->append(b->text());
        for (QAbstractButton *b : box->buttons())
            if (b->text() == buttonText)
                b->click();
    });
}
} // namespace

TEST_F(AppTest, ExitQuestionCancelKeepsRunningAndExitEnds)
{
    auto app = launch();
    app->mainWindow()->show();
    QString text;
    QStringList buttons;
    answerNextAlert("Cancel", &text, &buttons);
    // The click returns only after the queued answer has closed the box, so text and buttons are
    // already filled in on the next line.
    QTest::mouseClick(widget<PRClosedButton>(*app, "closedButton"), Qt::LeftButton);
    EXPECT_EQ(text, "Are you sure you want to Exit ?");
    EXPECT_EQ(buttons, QStringList({" Exit ", "Cancel"}));
    EXPECT_TRUE(terminations.isEmpty());
    // After Cancel the close button must be back to its normal picture and not remain as pressed.
    EXPECT_EQ(Pictures::shownOn(widget<PRClosedButton>(*app, "closedButton")), app->macOsVer > 9 ? "Close_Nom.png" : "titlebarred.png");

    // answerNextAlert appends to the list, so it is emptied before it is used again.
    buttons.clear();
    // The spaces belong to the button's text. The comparison is exact, so "Exit" alone would click
    // nothing.
    answerNextAlert(" Exit ", &text, &buttons);
    app->CloseTheMainWindow();
    // The fixture records the exit code here in place of ending the test process; 0 is an ordinary
    // exit.
    EXPECT_EQ(terminations, QList<int>({0}));
}

TEST_F(AppTest, ClosingTheMainWindowEndsWithoutAQuestion)
{
    auto app = launch();
    app->mainWindow()->show();
    // No answer is queued this time, so a question box would leave the test waiting in that box's
    // event loop.
    app->mainWindow()->close();
    EXPECT_EQ(terminations, QList<int>({0}));
}

TEST_F(AppTest, GuideAndSupportOpenPagesOfTheConfiguredHost)
{
    auto app = launch();
    app->CLICkProductGuide();
    app->CLICkSupport();
    // The app is already running when the setting changes, so the host has to be read at each call
    // and not once at launch. Only the host changes; the scheme and the page's path stay.
    QSettings().setValue("webHost", "docs.example.org");
    app->CLICkSupport();
    // With /, ? and @ in it this is no bare host name, and the page comes from the default host
    // again.
    QSettings().setValue("webHost", "evil.example/x?@");
    app->CLICkSupport();
    // The entries are read by index below, so a wrong count must stop the test here.
    ASSERT_EQ(openedUrls.size(), 4);
    EXPECT_EQ(openedUrls[0].toString(), "https://www.lumetag.app/guide/how-to-use-lumetag.html");
    EXPECT_EQ(openedUrls[1].toString(), "https://www.lumetag.app/support.html");
    EXPECT_EQ(openedUrls[2].toString(), "https://docs.example.org/support.html");
    EXPECT_EQ(openedUrls[3].toString(), "https://www.lumetag.app/support.html");
}

TEST_F(AppTest, WithoutABrowserTheStatusLineGivesThePagesAddress)
{
    auto app = launch();
    // A function that returns false plays the part of a desktop where no browser could be started.
    // The address must then reach the user through the status line.
    app->openUrl = [](const QUrl &) { return false; };
    auto *status = app->mainWindow()->findChild<QStatusBar *>();
    ASSERT_NE(status, nullptr);
    app->CLICkProductGuide();
    EXPECT_EQ(status->currentMessage(), "No web browser could be opened here; the page is "
                                        "https://www.lumetag.app/guide/how-to-use-lumetag.html");
    app->CLICkSupport();
    EXPECT_EQ(status->currentMessage(),
              "No web browser could be opened here; the page is https://www.lumetag.app/support.html");
}

TEST_F(AppTest, AboutShowsItsWindowAndProgressShowsAndHides)
{
    auto app = launch();
    app->ClickAbout();
    EXPECT_TRUE(widget<QDialog>(*app, "aboutWindow")->isVisible());
    app->startProgreess();
    // isHidden looks at the bar's own state, so the result holds whether or not the main window is
    // shown; isVisible would depend on both.
    EXPECT_FALSE(widget<QProgressBar>(*app, "camerataskProgressor")->isHidden());
    app->endProgress();
    EXPECT_TRUE(widget<QProgressBar>(*app, "camerataskProgressor")->isHidden());
}

// The program's own windows are transient for the main window, so the window manager keeps them
// in front of it: a window without one falls behind the main window at its first click.
TEST_F(AppTest, ItsWindowsStayInFrontOfTheMainWindow)
{
    auto app = launch();
    app->ClickAbout();
    app->ShowPreferenceSetting();
    app->cameraWindow().showWindow();
    for (const char *name : {"aboutWindow", "preferenceWindow", "cameraWindow"}) {
        auto *window = widget<QDialog>(*app, name);
        EXPECT_TRUE(window->isVisible()) << name;
        // A widget gets its window handle only when its native window is created, so a missing one
        // has to stop the test before transientParent is called on it.
        ASSERT_NE(window->windowHandle(), nullptr) << name;
        EXPECT_EQ(window->windowHandle()->transientParent(), app->mainWindow()->windowHandle()) << name;
    }
}
