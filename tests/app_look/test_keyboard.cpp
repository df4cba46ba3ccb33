// The window worked from the keyboard alone: where the focus goes when a panel opens and closes,
// where Tab leads, and which command a shortcut reaches.
#include "support/AppFixture.h"
#include "support/TextContrast.h"
#include "support/Tools.h"

#include "MediaAppFixture.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>

namespace {

// The widgets Tab reaches from the one with the focus, in order.
QStringList tabChain(int presses)
{
    QStringList chain;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("<none>"));
    }
    return chain;
}

// What taking the focus changes on a button's pixels: the changed pixels' contrast against what
// was there before (a focus ring needs 3:1, as any part of a control that must be seen).
testsupport::TextContrast focusRing(QWidget *button, QWidget *elsewhere)
{
    QWidget *window = button->window();
    elsewhere->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage before = window->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage after = window->grab().toImage();
    const QRect area = QRect(button->mapTo(window, QPoint(0, 0)), button->size()).adjusted(-3, -3, 3, 3);
    testsupport::TextContrast ring = testsupport::textContrast(after, before, area);
    ring.where = button->objectName();
    return ring;
}

} // namespace

class KeyboardTest : public PhotoWindowTest
{
protected:
    void expectVisibleFocus(AppDelegate &app, QWidget *window, std::initializer_list<const char *> buttons,
                            const char *elsewhere)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        for (const char *name : buttons) {
            auto *button = widget<QWidget>(app, name);
            ASSERT_TRUE(button->isVisible()) << name;
            const testsupport::TextContrast ring = focusRing(button, widget<QWidget>(app, elsewhere));
            EXPECT_TRUE(button->hasFocus()) << name;
            EXPECT_GT(ring.pixels, 20) << name << ": the focus shows nowhere";
            EXPECT_GE(ring.ratio, 3.0) << name;
        }
    }
};

// A button reached with Tab shows that it has the focus, in the main window and in the dialogs.
TEST_F(KeyboardTest, AButtonWithTheFocusShowsIt)
{
    auto app = launchWith({gpsPhoto(QStringLiteral("harbour.jpg")), gpsPhoto(QStringLiteral("quay.jpg"))});
    select(*app, {0});
    expectVisibleFocus(*app, app->mainWindow(), {"importPhotobtn", "starteditBtn"}, "localImageBrowserView");
    app->StartEditViewAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QWidget>(*app, "editView")->x() == 500; }, 3000));
    expectVisibleFocus(*app, app->mainWindow(), {"editBackBtn", "editTemplateBtn", "editApplyBtn"}, "titlelab");
    app->HideEditViewAction();

    trigger(*app, "changeDateMenuItem");
    expectVisibleFocus(*app, widget<QWidget>(*app, "changeDateWindow"), {"dateCancelBtn", "changePhotoDateBtn"},
                       "orignalDatelab");
    widget<QWidget>(*app, "changeDateWindow")->hide();
    trigger(*app, "changeGPSMenuItem");
    expectVisibleFocus(*app, widget<QWidget>(*app, "changeGPSWindow"), {"gpsCancelBtn", "gpsSaveBtn", "gpsPreviewBtn"},
                       "latitudelab");
    widget<QWidget>(*app, "changeGPSWindow")->hide();
    app->ShowPreferenceSetting();
    expectVisibleFocus(*app, widget<QWidget>(*app, "preferenceWindow"), {"savePreferenceBtn", "cancelPreferenceBtn"},
                       "postionBtn");
    widget<QWidget>(*app, "preferenceWindow")->hide();
    select(*app, {0, 1});
    trigger(*app, "changeDateMenuItem");
    expectVisibleFocus(*app, widget<QWidget>(*app, "changeMutiDateWindow"),
                       {"dateChoosePhotoBtn", "AddTimeBtn", "RemoveTimeBtn", "mutiDateCancelBtn", "changeMutiPhotoDateBtn"},
                       "hourVaulab");
}

// In the batch date window Return in an offset field leaves the chosen direction as it is (it
// used to press Add Time, the window's first button, and so turn a subtraction into an addition).
TEST_F(KeyboardTest, ReturnInAnOffsetFieldKeepsTheChosenDirection)
{
    auto app = launchWith({gpsPhoto(QStringLiteral("harbour.jpg")), gpsPhoto(QStringLiteral("quay.jpg"))});
    select(*app, {0, 1});
    trigger(*app, "changeDateMenuItem");
    auto *window = widget<QWidget>(*app, "changeMutiDateWindow");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(widget<QPushButton>(*app, "RemoveTimeBtn"), Qt::LeftButton);
    auto *hours = widget<QLineEdit>(*app, "hourVaulab");
    retype(hours, QStringLiteral("2"));
    QTest::keyClick(hours, Qt::Key_Return);
    settle();
    EXPECT_TRUE(widget<QPushButton>(*app, "RemoveTimeBtn")->isChecked());
    EXPECT_FALSE(widget<QPushButton>(*app, "AddTimeBtn")->isChecked());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(widget<QLabel>(*app, "mutiDateModelab")->text().contains(QStringLiteral("subtracts")))
        << widget<QLabel>(*app, "mutiDateModelab")->text().toStdString();
}

// Ctrl+E puts the typing into the editor's first field; Tab stays among the editor's fields and
// never reaches the facts it covers; Ctrl+S applies; Esc closes it and the arrows move on
// through the photos again.
TEST_F(KeyboardTest, TheEditorTakesTheKeyboardAndGivesItBackToThePhotos)
{
    auto app = launchWith({taggedPhoto(QStringLiteral("harbour.jpg")), gpsPhoto(QStringLiteral("quay.jpg"))});
    app->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->mainWindow()));
    select(*app, {0});
    ASSERT_EQ(QApplication::focusWidget(), widget<QWidget>(*app, "localImageBrowserView"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    settle();
    auto *title = widget<QLineEdit>(*app, "titlelab");
    ASSERT_EQ(QApplication::focusWidget(), title);
    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(title, QStringLiteral("Quay at night"));

    const QStringList chain = tabChain(13);
    EXPECT_EQ(chain, (QStringList{"artistlab", "imageDescrilab", "copyrightlab", "commentslab", "keywordslab",
                                  "cameraMakelab", "cameraModelab", "cameraDatelab", "gpsDatelab", "gpsTimelab",
                                  "gpsAitlab", "gpsLatilab", "gpsLongtlab"}));
    for (const QString &covered : tabChain(30))
        for (const char *name : {"localExifDataView", "currentlocalMapView", "localPhotoScroll", "editFieldsScroll"})
            EXPECT_NE(covered, QLatin1String(name));

    widget<QLineEdit>(*app, "gpsLongtlab")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_EQ(testsupport::exiftoolTags(storage + QStringLiteral("/harbour.jpg")).value("IPTC:ObjectName").toString(),
              QStringLiteral("Quay at night"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(widget<QWidget>(*app, "editView")->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), widget<QWidget>(*app, "localImageBrowserView"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    settle();
    EXPECT_EQ(app->currentFileName, QStringLiteral("quay.jpg"));
    // The facts are back in the Tab order once the editor has gone.
    EXPECT_TRUE(tabChain(3).contains(QStringLiteral("localExifDataView")));
}

namespace appmedia {

class MediaKeyboardTest : public MediaAppTest
{
protected:
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
};

// Tab leaves the media table for the panel beside it and reaches Save Changes after the panel's
// last field; Ctrl+S saves the media rows only while their page is in front.
TEST_F(MediaKeyboardTest, TabLeavesTheTableAndCtrlSSavesThePageInFront)
{
    const QString song = makeTaggedMp3(QStringLiteral("harbour-lights.mp3"), {"title=Harbour Lights", "artist=Ann"});
    dropAndWait({song});
    app->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->mainWindow()));
    selectRows({0});
    auto *table = widget<QWidget>(*app, "dragtableView");
    table->setFocus();

    const QStringList chain = tabChain(20);
    const qsizetype titleAt = chain.indexOf(QStringLiteral("audioTitlelab"));
    const qsizetype lyricsAt = chain.indexOf(QStringLiteral("lyricslab"));
    const qsizetype saveAt = chain.indexOf(QStringLiteral("SaveMediaChangesBtn"));
    ASSERT_GE(titleAt, 0) << chain.join(' ').toStdString();
    EXPECT_LE(titleAt, 2) << "the panel follows the table: " << chain.join(' ').toStdString();
    EXPECT_GT(lyricsAt, titleAt);
    EXPECT_EQ(saveAt, lyricsAt + 1) << chain.join(' ').toStdString();

    auto *title = widget<QLineEdit>(*app, "audioTitlelab");
    title->setFocus();
    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(title, QStringLiteral("Harbour Nights"));

    // On the Photos page Ctrl+S does not write the song out of sight.
    auto *pages = widget<QTabWidget>(*app, "mainTabView");
    pages->setCurrentIndex(0);
    settle();
    QSignalSpy reported(app.get(), &AppDelegate::mediaWriteFinished);
    QTest::keyClick(app->mainWindow(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_EQ(reported.count(), 0);
    const QString out = storage() + QStringLiteral("/harbour-lights.mp3");
    EXPECT_FALSE(QFileInfo::exists(out));

    pages->setCurrentIndex(1);
    settle();
    title->setFocus();
    QTest::keyClick(title, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(reported.count() == 1 || reported.wait(20000));
    EXPECT_EQ(tagValue(testsupport::exiftoolTags(out), "Title"), "Harbour Nights");
}

} // namespace appmedia

// Esc or Back over typed changes asks as showing another photo does: stay keeps the panel and
// the text, discard closes it with the photo's own values back, apply writes first. Ctrl+E while
// the panel is open keeps what was typed.
TEST_F(KeyboardTest, LeavingTheEditorWithTypedChangesAsksFirst)
{
    auto app = launchWith({taggedPhoto(QStringLiteral("harbour.jpg"))});
    app->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->mainWindow()));
    select(*app, {0});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    settle();
    auto *title = widget<QLineEdit>(*app, "titlelab");
    auto *editor = widget<QWidget>(*app, "editView");
    retype(title, QStringLiteral("Quay at night"));

    // Ctrl+E again over the typed changes keeps them, asks nothing, and they still count; the
    // open panel stays where it is.
    int asked = 0;
    answerUnsavedQuestion(QStringLiteral("Discard"), &asked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->x() == 500; }, 2000));
    QTest::keyClick(title, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(editor->x(), 500);
    settle();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(title->text(), QStringLiteral("Quay at night"));

    answerUnsavedQuestion(QStringLiteral("Stay"), &asked);
    QTest::keyClick(title, Qt::Key_Escape);
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Quay at night"));

    answerUnsavedQuestion(QStringLiteral("Discard"), &asked);
    QTest::keyClick(title, Qt::Key_Escape);
    settle();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Harbour at dusk"));
    EXPECT_TRUE(filesIn(storage).isEmpty());

    // Reopened, the panel shows the photo's values and closing it untouched asks nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    settle();
    EXPECT_EQ(title->text(), QStringLiteral("Harbour at dusk"));
    retype(title, QStringLiteral("Quay at night"));
    answerUnsavedQuestion(QStringLiteral("Apply"), &asked);
    QTest::mouseClick(widget<PRButton>(*app, "editBackBtn"), Qt::LeftButton);
    settle();
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(testsupport::exiftoolTags(storage + QStringLiteral("/harbour.jpg")).value("IPTC:ObjectName").toString(),
              QStringLiteral("Quay at night"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(editor->isVisible());
}
