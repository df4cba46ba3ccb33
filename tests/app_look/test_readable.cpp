// Every text of the window and of the dialogs it opens reads against its own background: the
// rendered pixels of each text are measured against the pixels under it (at least 4.5:1).
#include "support/AppFixture.h"
#include "support/QtPrinters.h"
#include "support/Rerun.h"
#include "support/TextContrast.h"

#include "MediaAppFixture.h"

#include "app/FileChooser.h"
#include "app/WalkProgress.h"
#include "ui/ApplicationLook.h"

#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QStyle>

#include <gmock/gmock.h>

using testsupport::belowThreshold;
using testsupport::TextContrast;
using testsupport::textContrasts;

namespace {

// The limit handed to the belowThreshold calls in these tests. Their result is compared with an
// empty string, so a failed expectation prints whatever text came back.
constexpr double kReadable = 4.5;

// The measurements whose widget is named so (the text the test must have seen).
QList<TextContrast> of(const QList<TextContrast> &found, const QString &name)
{
    // The name is searched together with its double quotes, so "titlelab" is not found inside
    // "subtitlelab". Measurements with zero pixels are dropped, since they show no drawn text.
    QList<TextContrast> out;
    for (const TextContrast &t : found)
        if (t.where.contains(QStringLiteral("\"%1\"").arg(name)) && t.pixels > 0)
            out.append(t);
    return out;
}

// The names among these that no measured text belongs to, as one text ("" when every one was seen).
QString namesWithoutText(const QList<TextContrast> &found, const QStringList &names)
{
    // A text that was not measured cannot turn up as too faint, so the tests pair belowThreshold
    // with this list. A renamed or hidden widget then fails by name instead of going unnoticed.
    QStringList missing;
    for (const QString &name : names)
        if (of(found, name).isEmpty())
            missing.append(name);
    return missing.join(QLatin1Char(' '));
}

// Gives the first visible top-level widget that is of the named class or derives from it, or null
// when there is none. The name is compared as text by inherits(), so the caller still has to cast
// the result.
QWidget *shownDialog(const char *className)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->inherits(className))
            return top;
    return nullptr;
}

// Screenshots of the system's look are kept beside those of ours.
QString shot(const QString &name)
{
    // The + binds tighter than the ?:, so the prefix goes only to the system look's name: "a.png"
    // becomes "system-a.png" there and stays "a.png" in our look. Neither run overwrites the
    // other's pictures.
    return screenshotPath(look::systemLookKept() ? QStringLiteral("system-") + name : name);
}

// Moves the pointer to the middle of the button, given in the coordinates of its window, because
// the move is sent to the window and not to the button. Processing events lets the enter event
// arrive, and callers then assert underMouse() before they measure.
void hover(QWidget *button)
{
    QTest::mouseMove(button->window(), button->mapTo(button->window(), button->rect().center()));
    QCoreApplication::processEvents();
}

} // namespace

TEST(TextContrastMeasure, FindsTheTextOnItsOwnBackground)
{
    // Grey text on white, and the same text on a white strip inside a black picture: only the
    // text's own background counts.
    const struct
    {
        // The bounds bracket the known ratios against white: black gives 21, #777777 about 4.48
        // (just under the limit of 4.5) and #eeeeee about 1.16.
        QColor text, paper;
        double low, high;
    } cases[] = {{Qt::black, Qt::white, 20.9, 21.1},
                 {QColor(0x77, 0x77, 0x77), Qt::white, 4.4, 4.6},
                 {QColor(0xee, 0xee, 0xee), Qt::white, 1.0, 1.2}};
    for (const auto &c : cases) {
        // The paper strip leaves a black margin of 10 pixels at the sides and 5 above and below.
        // The whole picture is measured later, so a measurement that took the margin for
        // background would miss the expected bounds.
        QImage without(120, 40, QImage::Format_RGB32);
        without.fill(Qt::black);
        // The temporary painter is gone at the end of this statement, so painting on the image has
        // ended before it is copied. The copy shares its pixels only until it is painted on, which
        // leaves this one without text.
        QPainter(&without).fillRect(QRect(10, 5, 100, 30), c.paper);
        QImage with = without;
        QPainter painter(&with);
        QFont font;
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(c.text);
        painter.drawText(QRect(10, 5, 100, 30), Qt::AlignCenter, QStringLiteral("Harbour"));
        // Painting has to end before the pixels are read for the measurement.
        painter.end();
        const TextContrast found = testsupport::textContrast(with, without, with.rect());
        // A ratio taken from a few stray pixels would prove little, so the word must have left
        // more than 30 of them.
        EXPECT_GT(found.pixels, 30);
        EXPECT_GE(found.ratio, c.low) << c.text.name().toStdString();
        EXPECT_LE(found.ratio, c.high) << c.text.name().toStdString();
    }
    // Two pictures of different sizes cannot be compared pixel by pixel, and the result must then
    // be zero pixels. Neither picture is filled, so only their sizes may decide this.
    EXPECT_EQ(testsupport::textContrast(QImage(10, 10, QImage::Format_RGB32), QImage(5, 5, QImage::Format_RGB32),
                                        QRect(0, 0, 10, 10))
                  .pixels,
              0);
}

// Adds a check to the photo window's set-up that matters when these tests are run again in the
// system's look by ReadableSystemLook below.
class ReadableWindowTest : public PhotoWindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the look is applied and checked on top of it.
        PhotoWindowTest::SetUp();
        if (look::systemLookKept()) {
            // The system look's run really renders another, light look.
            look::applyApplicationLook();
            // Our own window colour #2c3e50 has a lightness of 62, so a value above 200 shows that
            // the other palette is in force. A fatal failure here keeps the test body from
            // running, and our own look cannot be measured twice under the system's name.
            ASSERT_GT(QApplication::palette().color(QPalette::Window).lightness(), 200);
            ASSERT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        }
    }
};

TEST_F(ReadableWindowTest, MainWindowAndEditorWithTheApplyButtonUnderThePointer)
{
    auto app = launchWith({taggedPhoto(QStringLiteral("harbour.jpg")), gpsPhoto(QStringLiteral("quay.jpg"))});
    select(*app, {0});
    // Thumbnails are decoded apart from the window's events. Waiting for them and then settling
    // keeps the measurement and the screenshot from catching a half-filled grid.
    photoModel(*app)->thumbnails()->waitForDecodes();
    settle();
    const QList<TextContrast> window = textContrasts(app->mainWindow());
    app->mainWindow()->grab().save(shot(QStringLiteral("readable-main-window.png")));
    EXPECT_EQ(belowThreshold(window, kReadable), QString());
    EXPECT_EQ(namesWithoutText(window, {"photoNamelab", "photoCreateDatelab", "localExifDataView", "catalogueCountlab",
                                        "mainMenuBar", "qt_tabwidget_tabbar", "importPhotobtn"}),
              QString());

    app->StartEditViewAction();
    // The panel is in place once its x is 500. Measuring sooner could catch it on its way, with
    // its texts partly out of view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QWidget>(*app, "editView")->x() == 500; }, 3000));
    auto *apply = widget<PRButton>(*app, "editApplyBtn");
    hover(apply);
    // Without this check the test could pass on the button's normal colours and say nothing about
    // the hovered ones.
    ASSERT_TRUE(apply->underMouse());
    const QList<TextContrast> editor = textContrasts(app->mainWindow());
    EXPECT_EQ(belowThreshold(editor, kReadable), QString());
    EXPECT_EQ(namesWithoutText(editor, {"editApplyBtn", "editBackBtn", "titlelab", "editHeaderlab"}), QString());
    app->mainWindow()->grab().save(shot(QStringLiteral("readable-editor-apply-hovered.png")));
}

TEST_F(ReadableWindowTest, QtFileDialogProgressDialogAndMessageBox)
{
    auto app = launchWith({taggedPhoto(QStringLiteral("harbour.jpg"))});
    QtFileChooser chooser;
    // The call returns while the dialog is still open, so the dialog can be looked up among the
    // top-level widgets and measured. No callback is passed, because the choice itself plays no
    // part here.
    chooser.choose(app->mainWindow(), {FileChooser::Mode::FilesAndFolders, QStringLiteral("Add audio and video"),
                                       {QStringLiteral("Audio and video (*.mp3 *.mov)")}},
                   nullptr);
    auto *files = qobject_cast<QFileDialog *>(shownDialog("QFileDialog"));
    ASSERT_NE(files, nullptr);
    files->setDirectory(home.path());
    files->resize(760, 480);
    // An empty field would have no text to measure, so a name is typed into it.
    files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("harbour.jpg"));
    // The folder's entries arrive from the file system model's own thread.
    auto *list = files->findChild<QListView *>(QStringLiteral("listView"));
    // The rows are counted under the list's root index, the folder on show. Without that argument
    // rowCount() would count the model's top level, which says nothing about the folder's entries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 5000));
    settle();
    const QList<TextContrast> dialog = textContrasts(files);
    EXPECT_EQ(belowThreshold(dialog, kReadable), QString());
    EXPECT_EQ(namesWithoutText(dialog, {"fileNameEdit", "lookInCombo", "sidebar", "treeView", "fileNameLabel",
                                        "chooseFolderBtn"}),
              QString());
    files->grab().save(shot(QStringLiteral("readable-file-dialog.png")));
    files->reject();
    settle();

    QProgressDialog *progress =
        showWalkProgressDialog(app->mainWindow(), QStringLiteral("readableProgress"), QStringLiteral("Apply changes"),
                               QStringLiteral("Writing 10 photos…"), 10);
    // A value short of the maximum gives the bar a percentage to draw. At its maximum a
    // QProgressDialog resets itself by default.
    progress->setValue(4);
    settle();
    const QList<TextContrast> steps = textContrasts(progress);
    EXPECT_EQ(belowThreshold(steps, kReadable), QString());
    // These texts are counted instead of looked up by name, so a missing one fails the test just
    // as an extra one does.
    EXPECT_EQ(steps.size(), 3) << "label, percentage and Cancel";
    progress->grab().save(shot(QStringLiteral("readable-progress.png")));
    // Deleted at once, so the dialog is gone before the message box is opened and measured.
    delete progress;

    // The box lives on the stack although it has a parent. It is declared after app and so
    // destroyed first, which takes it off the parent's list of children before the parent could
    // delete it.
    QMessageBox alert(QMessageBox::Question, QStringLiteral("Lumetag"), QStringLiteral("The editor has changes."),
                      QMessageBox::NoButton, app->mainWindow());
    alert.setInformativeText(QStringLiteral("Apply them, discard them, or stay?"));
    alert.addButton(QStringLiteral("Apply"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Stay"), QMessageBox::RejectRole);
    // open() returns at once; exec() would wait here for a button that nobody presses.
    alert.open();
    settle();
    const QList<TextContrast> question = textContrasts(&alert);
    EXPECT_EQ(belowThreshold(question, kReadable), QString());
    EXPECT_EQ(namesWithoutText(question, {"qt_msgbox_label", "qt_msgbox_informativelabel"}), QString());
    alert.grab().save(shot(QStringLiteral("readable-message-box.png")));
}

TEST_F(ReadableWindowTest, MenusWithTheirActiveItem)
{
    auto app = launchWith({taggedPhoto(QStringLiteral("harbour.jpg"))});
    select(*app, {0});
    QTest::keyClick(app->mainWindow(), Qt::Key_D, Qt::ControlModifier);
    settle();
    for (const char *name : {"editExifMenu", "removeExifMenu", "changePhotoDateMenu"}) {
        auto *menu = widget<QMenu>(*app, name);
        ASSERT_NE(menu, nullptr) << name;
        menu->popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // Takes the first entry that can be highlighted, since a separator or a disabled entry
        // would not show the active colours. Once it is set, later entries leave it alone.
        QAction *first = nullptr;
        for (QAction *action : menu->actions())
            if (!first && action->isEnabled() && !action->isSeparator())
                first = action;
        ASSERT_NE(first, nullptr) << name;
        menu->setActiveAction(first);
        const QList<TextContrast> items = textContrasts(menu);
        EXPECT_EQ(belowThreshold(items, kReadable), QString()) << name;
        // Menu entries are not looked up by name, so the count stands in for namesWithoutText and
        // keeps an empty measurement from passing.
        EXPECT_GE(items.size(), 2) << name;
        menu->grab().save(shot(QStringLiteral("readable-%1.png").arg(QLatin1String(name))));
        menu->hide();
    }
}

TEST_F(ReadableWindowTest, TheWindowsOwnDialogs)
{
    auto app = launchWith({gpsPhoto(QStringLiteral("harbour.jpg")), gpsPhoto(QStringLiteral("quay.jpg"))});
    select(*app, {0});
    // An ASSERT inside the lambda returns from the lambda alone, so the dialogs after a failed one
    // are still measured. The dialog is hidden at the end so that the next one does not open on
    // top of it.
    const auto measureDialog = [&](const char *name) {
        auto *dialog = widget<QDialog>(*app, name);
        ASSERT_NE(dialog, nullptr) << name;
        ASSERT_TRUE(dialog->isVisible()) << name;
        settle();
        const QList<TextContrast> found = textContrasts(dialog);
        EXPECT_EQ(belowThreshold(found, kReadable), QString()) << name;
        EXPECT_GE(found.size(), 2) << name;
        dialog->grab().save(shot(QStringLiteral("readable-%1.png").arg(QLatin1String(name))));
        dialog->hide();
        settle();
    };
    trigger(*app, "changeDateMenuItem");
    measureDialog("changeDateWindow");
    trigger(*app, "changeGPSMenuItem");
    measureDialog("changeGPSWindow");
    app->ShowPreferenceSetting();
    measureDialog("preferenceWindow");
    app->ClickAbout();
    measureDialog("aboutWindow");
    // With two photos selected, the menu item that opened changeDateWindow above opens
    // changeMutiDateWindow.
    select(*app, {0, 1});
    trigger(*app, "changeDateMenuItem");
    QTest::mouseClick(widget<QPushButton>(*app, "AddTimeBtn"), Qt::LeftButton);
    measureDialog("changeMutiDateWindow");
}

// A style the user set for the system keeps its own palette, and the sheets' words take their
// colours from it.
TEST(ApplicationLook, AStyleChosenForTheSystemKeepsItsPalette)
{
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::PlaceholderText, QColor(0x55, 0x55, 0x55));
    light.setColor(QPalette::Link, QColor(0x00, 0x44, 0x99));
    // Set before the look is applied, so there is a palette to keep. The colours are picked to be
    // recognised again in the sheet's text below.
    QApplication::setPalette(light);
    qputenv("QT_STYLE_OVERRIDE", "fusion");
    look::applyApplicationLook();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
    // The word @muted becomes the PlaceholderText colour and @accent the Link colour, written as
    // #rrggbb.
    EXPECT_EQ(look::sheet(QLatin1String("color: @muted; border-color: @accent;")),
              QStringLiteral("color: #555555; border-color: #004499;"));
    // With the variable gone, applying the look again must replace the light palette with ours. It
    // also keeps the light palette from leaking into tests that run later in the same process.
    qunsetenv("QT_STYLE_OVERRIDE");
    look::applyApplicationLook();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x2c, 0x3e, 0x50));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(look::sheet(QLatin1String("color: @muted;")), QStringLiteral("color: #a9b7b8;"));
}

// A colour that does not read on its background is moved in lightness, in its own hue, until it
// does; one that reads stays as it is.
TEST(ApplicationLook, ReadableOnKeepsTheHueAndReachesTheRatio)
{
    const struct
    {
        // The last column says whether the colour has to move to reach 6.0. The first case starts
        // at about 3.7 and must change; pure blue on white already has about 8.6 and must come
        // back untouched.
        QColor colour, background;
        bool changed;
    } cases[] = {{QColor(0x30, 0x8c, 0xc6), Qt::white, true},  // a light blue highlight under white text
                 {QColor(0xf5, 0xcb, 0xa7), QColor(0xef, 0xef, 0xef), true}, // light orange on light grey
                 {QColor(0x22, 0x44, 0x66), QColor(0x1b, 0x26, 0x31), true}, // dark blue on a dark base
                 {QColor(0x00, 0x00, 0xff), Qt::white, false}};
    for (const auto &c : cases) {
        const QColor readable = look::readableOn(c.colour, c.background, 6.0);
        EXPECT_GE(look::contrast(readable, c.background), 6.0) << c.colour.name().toStdString();
        EXPECT_EQ(readable != c.colour, c.changed) << c.colour.name().toStdString();
        // A grey has no hue (hslHue() gives -1), so a result without saturation is not compared.
        // The 3 degrees leave room for rounding.
        if (c.changed && readable.hslSaturation() > 0)
            EXPECT_NEAR(readable.hslHue(), c.colour.hslHue(), 3) << c.colour.name().toStdString();
    }
    // By the usual formula black on white is (1 + 0.05) / (0 + 0.05) = 21, the highest ratio there
    // is.
    EXPECT_NEAR(look::contrast(Qt::black, Qt::white), 21.0, 0.01);
}

// The same windows, dialogs and menus in the look of a user who chose the system's style (here
// Fusion with its own light palette): our sheets and fixed strips must read there too.
TEST(ReadableSystemLook, TheWindowDialogsAndMenusReadInTheSystemsLook)
{
    // When the run is already in the system's look, a second process would only measure the same
    // look again.
    if (look::systemLookKept()) {
        GTEST_SKIP() << "runs the look's tests from our own look";
    }
    // The style is passed in the environment of a new process, so the look is chosen there from
    // the start and this process keeps its own.
    const testsupport::RerunResult run =
        testsupport::rerunTests(QStringLiteral("ReadableWindowTest.*:MediaAppTest.MediaTableAndPanelWithSaveChangesUnderThePointer:"
                                               "KeyboardTest.AButtonWithTheFocusShowsIt"),
                                {{QStringLiteral("QT_STYLE_OVERRIDE"), QStringLiteral("fusion")}});
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    // Four tests of ReadableWindowTest and the two named ones. A filter that matches nothing is no
    // failure by itself, so a renamed test is noticed only by this count; it has to change when a
    // ReadableWindowTest is added or removed.
    EXPECT_EQ(run.passedTests, 6) << run.output.toStdString();
}

namespace appmedia {

TEST_F(MediaAppTest, MediaTableAndPanelWithSaveChangesUnderThePointer)
{
    const QString song = makeTaggedMp3(QStringLiteral("harbour-lights.mp3"),
                                       {"title=Harbour Lights", "artist=Ann Example", "album=Quay"});
    dropAndWait({song});
    selectRows({0});
    auto *save = widget<PRButton>(*app, "SaveMediaChangesBtn");
    // The button appears only some time after the row is selected, and a hidden button cannot have
    // the pointer over it.
    ASSERT_TRUE(waitUntil([&] { return save->isVisible(); }));
    hover(save);
    ASSERT_TRUE(save->underMouse());
    const QList<TextContrast> page = textContrasts(app->mainWindow());
    EXPECT_EQ(belowThreshold(page, kReadable), QString());
    EXPECT_EQ(namesWithoutText(page, {"dragtableView", "SaveMediaChangesBtn", "audioFileNamelab", "audioSamRatelab",
                                      "mediaAddBtn"}),
              QString());
    app->mainWindow()->grab().save(shot(QStringLiteral("readable-media-save-hovered.png")));
}

} // namespace appmedia
