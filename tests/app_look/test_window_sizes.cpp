// The window at a small and a large size and on a screen scaled to 150 %: texts are whole or
// shortened with their whole text as tooltip, the property table keeps its rows, the photo grid
// reflows beside the editor, and the window opens inside the screen. Screenshots go to
// build/screenshots/ for people to look at.
#include "support/AppFixture.h"
#include "support/MediaFixtures.h"
#include "support/QtPrinters.h"

#include "MediaAppFixture.h"

#include "media/MediaTableModel.h"
#include "ui/ElidedLabel.h"

#include <QHeaderView>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>

namespace {

// The sizes the page tests run through, in logical pixels, small one first.
const QSize kSizes[] = {QSize(1000, 700), QSize(1600, 1000)};

// Used in trace messages and screenshot names, for example "1000x700".
QString sizeName(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// A text that is cut must say what it is: shortened, with the whole text as tooltip.
void expectWholeOrTipped(QLabel *label)
{
    // This ends only the helper, so the caller goes on with its next label.
    ASSERT_NE(label, nullptr);
    // The cast gives null for a plain QLabel, which then has to fit its text into its contents. An
    // ElidedLabel that says it is not shortened is measured the same way, so a wrong answer from
    // isElided() is caught as well.
    auto *elided = qobject_cast<ElidedLabel *>(label);
    if (elided && elided->isElided())
        EXPECT_EQ(label->toolTip(), label->text()) << label->objectName().toStdString();
    else
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->objectName().toStdString() << " is cut: " << label->text().toStdString();
}

// Layout requests and resizes are posted: deliver them (the photo fixture's settle does the same).
void deliverQueuedEvents()
{
    // Delivering one event can post another: a resize asks for a new layout, and the layout
    // resizes the children. A single round could stop halfway, so several are made.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A plain QLabel or a null pointer counts as not shortened. The tests therefore run
// expectWholeOrTipped, which does refuse null, on the same labels first.
bool isShortened(QLabel *label)
{
    auto *elided = qobject_cast<ElidedLabel *>(label);
    return elided && elided->isElided();
}

// Counts the whole rows that fit, taking the first row's height for all of them: a viewport of 200
// pixels with rows of 24 gives 8, and the part of a ninth is not counted. sizeHintForRow() is not
// positive when there is no such row, and the result is then 0 instead of a division by it.
int visibleRows(QTreeView *tree)
{
    const int row = tree->sizeHintForRow(0);
    return row > 0 ? tree->viewport()->height() / row : 0;
}

} // namespace

TEST(ElidedLabelBehaviour, ShortensWithTheWholeTextAsTooltipAndOnlyThen)
{
    ElidedLabel label;
    label.setText(QStringLiteral("harbour-at-dusk-from-the-north-quay.jpg"));
    // The text's full width in the label's own font. The sizes below are taken from it, so the
    // test does not depend on which font is installed.
    const int whole = label.fontMetrics().horizontalAdvance(label.text());
    EXPECT_LT(label.minimumSizeHint().width(), whole / 2); // a layout may make it narrow
    label.resize(whole / 3, 20);
    label.show();
    // The label is asked for its state only after it is on the screen at its narrow size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.toolTip(), label.text());
    EXPECT_EQ(label.text(), QStringLiteral("harbour-at-dusk-from-the-north-quay.jpg")); // text() stays whole

    // The 20 pixels to spare make sure that the text fits with room left over.
    label.resize(whole + 20, 20);
    QCoreApplication::processEvents();
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.toolTip(), QString()); // the tooltip was only there for the cut text

    // A tooltip of its own stays, cut or not.
    label.setToolTip(QStringLiteral("The photo's file name"));
    label.resize(whole / 3, 20);
    // Paints at once instead of waiting for the event loop, so the label has dealt with its new
    // width before the tooltip is read.
    label.repaint();
    EXPECT_EQ(label.toolTip(), QStringLiteral("The photo's file name"));
}

// Adds nothing to the photo fixture; the separate name groups the size tests and lets them be
// filtered.
class WindowSizeTest : public PhotoWindowTest
{
};

TEST_F(WindowSizeTest, PhotoPageAndEditorAtASmallAndALargeWindow)
{
    // The first photo has a long name, so that its label has a reason to be shortened. The loop
    // adds IMG_4100 to IMG_4110, twelve photos in all, to give the grid something to reflow.
    QStringList photos{taggedPhoto(QStringLiteral("harbour-at-dusk-from-the-north-quay-with-boats.jpg"))};
    for (int i = 0; i < 11; ++i)
        photos.append(gpsPhoto(QStringLiteral("IMG_%1.jpg").arg(4100 + i)));
    auto app = launchWith(photos);
    select(*app, {0});
    photoModel(*app)->thumbnails()->waitForDecodes();
    auto *browser = widget<NSDragImageBrowserView>(*app, "localImageBrowserView");
    auto *tree = widget<QTreeView>(*app, "localExifDataView");
    for (const QSize size : kSizes) {
        SCOPED_TRACE(sizeName(size).toStdString());
        // The pass before leaves the editor open. Closing it first makes the photo page below be
        // measured at its full width at the second size too.
        app->HideEditViewAction();
        app->mainWindow()->resize(size);
        settle();
        // Qt does not let a window go below its minimum size, so this fails if some content forces
        // the window to be larger than the size asked for.
        EXPECT_EQ(app->mainWindow()->size(), size);
        app->mainWindow()->grab().save(screenshotPath(QStringLiteral("size-%1-photos.png").arg(sizeName(size))));

        for (const char *fact : {"photoNamelab", "photoCreateDatelab", "photoFileSizelab", "photoImageSizelab",
                                 "photoDPIlab", "photoModDatelab"})
            expectWholeOrTipped(widget<QLabel>(*app, fact));
        // The facts a user reads first are whole at either size; only a long name may be shortened.
        for (const char *fact : {"photoCreateDatelab", "photoFileSizelab", "photoImageSizelab"})
            EXPECT_FALSE(isShortened(widget<QLabel>(*app, fact))) << fact;
        EXPECT_TRUE(widget<mapview::MapView>(*app, "currentlocalMapView")->isVisible());
        // Rows are counted as whole ones, so a table squeezed by its neighbours fails here even
        // though it is still visible.
        EXPECT_GE(visibleRows(tree), 8);

        app->StartEditViewAction();
        // The panel needs time to reach its place at x 500; the grid is compared with that same
        // edge below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QWidget>(*app, "editView")->x() == 500; }, 3000));
        settle();
        app->mainWindow()->grab().save(screenshotPath(QStringLiteral("size-%1-editor.png").arg(sizeName(size))));
        // The grid ends where the panel begins and every cell lies in the part still in view.
        auto *page = widget<QWidget>(*app, "localphotoView");
        // The right edge of the grid's viewport is converted to the page's coordinates before it
        // is compared with the panel's edge at 500.
        EXPECT_LE(browser->viewport()->mapTo(page, QPoint(browser->viewport()->width(), 0)).x(), 500);
        // Only the right edges are checked, since rows further down are reached by scrolling.
        for (int row = 0; row < photoModel(*app)->rowCount(); ++row)
            EXPECT_LE(browser->visualRect(photoModel(*app)->index(row)).right(), browser->viewport()->width()) << row;
        // Every field of the panel can be reached: the last one scrolls into view.
        auto *scroll = widget<QScrollArea>(*app, "editFieldsScroll");
        auto *last = widget<QLineEdit>(*app, "gpsLongtlab");
        // The field may start out of view, so it is scrolled to before its place is checked.
        scroll->ensureWidgetVisible(last);
        settle();
        // The field's lower right corner is converted to the viewport's coordinates; scrolled only
        // partly into view, it would fall outside the rectangle.
        EXPECT_TRUE(scroll->viewport()->rect().contains(last->mapTo(scroll->viewport(), last->rect().bottomRight())));
        auto *apply = widget<PRButton>(*app, "editApplyBtn");
        // Unlike the fields, the button has to lie inside the window as it is, without being
        // scrolled to.
        EXPECT_TRUE(app->mainWindow()->rect().contains(apply->mapTo(app->mainWindow(), apply->rect().bottomRight())));
    }

    // Leaving the editor gives the grid its width back.
    const int narrowed = browser->width();
    app->HideEditViewAction();
    settle();
    EXPECT_GT(browser->width(), narrowed);
}

namespace appmedia {

TEST_F(MediaAppTest, MediaPageAtASmallAndALargeWindow)
{
    const QString song = makeTaggedMp3(QStringLiteral("harbour-lights-at-the-north-quay.mp3"),
                                       {"title=Harbour Lights", "artist=Ann Example", "album=Quay Songs"});
    dropAndWait({song});
    selectRows({0});
    auto *table = widget<PRDragTableView>(*app, "dragtableView");
    // The panel is filled some time after the row is selected; a label that is not yet shown would
    // be measured without its final text and width.
    ASSERT_TRUE(waitUntil([&] { return widget<QLabel>(*app, "audioSamRatelab")->isVisible(); }));
    for (const QSize size : kSizes) {
        SCOPED_TRACE(sizeName(size).toStdString());
        app->mainWindow()->resize(size);
        deliverQueuedEvents();
        app->mainWindow()->grab().save(screenshotPath(QStringLiteral("size-%1-media.png").arg(sizeName(size))));
        // The name column holds the whole shortened name ("harbour-lig...y.mp3") beside its icon.
        const QString shown = table->model()->index(0, media::MediaTableModel::Name).data().toString();
        // The room the cell needs: the icon, the text as the model shortened it, and 16 pixels for
        // the gaps around them.
        const int needed = table->iconSize().width() + table->fontMetrics().horizontalAdvance(shown) + 16;
        EXPECT_GE(table->horizontalHeader()->sectionSize(media::MediaTableModel::Name), needed) << shown.toStdString();
        for (const char *fact : {"audioFileKindlab", "audioDurationlab", "audioFileSizelab", "audioChannelCountlab",
                                 "audioBitratelab", "audioSamRatelab", "audioCreateDatelab", "audioMoidfyDatelab"})
            expectWholeOrTipped(widget<QLabel>(*app, fact));
        // expectWholeOrTipped would also accept a shortened text with a tooltip. The sample rate
        // has to be readable without one, at both sizes.
        EXPECT_FALSE(isShortened(widget<QLabel>(*app, "audioSamRatelab")));
        EXPECT_EQ(widget<QLabel>(*app, "audioSamRatelab")->text(), QStringLiteral("Sample Rate: 44100 Hz"));
        auto *save = widget<PRButton>(*app, "SaveMediaChangesBtn");
        // The lower right corner of the save button has to stay within the window, also at a
        // height of 700.
        EXPECT_TRUE(app->mainWindow()->rect().contains(save->mapTo(app->mainWindow(), save->rect().bottomRight())));
    }
}

TEST_F(MediaAppTest, VideoPanelAtASmallAndALargeWindow)
{
    const QString clip = file(QStringLiteral("harbour-at-dusk.mov"));
    // The clip is made during the test, so the test stops here if that fails instead of waiting
    // for a panel that cannot fill.
    ASSERT_TRUE(testsupport::makeClip(clip, {"-metadata", "title=Harbour"}));
    dropAndWait({clip});
    selectRows({0});
    // The dimension label is the sign that the panel for a video is shown.
    ASSERT_TRUE(waitUntil([&] { return widget<QLabel>(*app, "mediaFileDimensionlab")->isVisible(); }));
    for (const QSize size : kSizes) {
        SCOPED_TRACE(sizeName(size).toStdString());
        app->mainWindow()->resize(size);
        deliverQueuedEvents();
        app->mainWindow()->grab().save(screenshotPath(QStringLiteral("size-%1-video.png").arg(sizeName(size))));
        for (const char *fact : {"mediaFileKindlab", "mediaDurationlab", "mediaFileDimensionlab", "mediaFileSizelab",
                                 "mediaBitratelab", "mediaSamRatelab", "mediaChannelCountlab", "mediaCreateDatelab",
                                 "mediaMoidfyDatelab"})
            expectWholeOrTipped(widget<QLabel>(*app, fact));
        // A stricter check on three of the labels above: a tooltip is no excuse for shortening
        // these.
        for (const char *fact : {"mediaFileDimensionlab", "mediaSamRatelab", "mediaCreateDatelab"})
            EXPECT_FALSE(isShortened(widget<QLabel>(*app, fact))) << fact;
    }
}

} // namespace appmedia

// On a 1600 × 1000 screen scaled to 150 % (1066 × 666 logical pixels) the window opens inside
// the screen's free area, and can be made no smaller than still fits it. The scale is read when
// the application starts, so the test runs itself again in a process of its own.
TEST(WindowScale, OpensInsideAScreenScaledTo150Percent)
{
    // The variable tells the two processes apart. The outer one starts the inner one and returns;
    // the inner one finds it set and goes on below. Without it each process would start another.
    if (qEnvironmentVariable("LUMETAG_SCALED_RUN") != QLatin1String("1")) {
        // The folder is deleted at the end of this block, after the inner process has finished
        // with the screen description in it.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QFile config(dir.filePath(QStringLiteral("screen.json")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The described screen has a ratio of 1 and an ordinary 96 dpi, so the whole scaling comes
        // from QT_SCALE_FACTOR and is not applied twice.
        config.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600, "height": 1000,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closing writes out what is still buffered, so the inner process reads a complete file.
        config.close();
        // Starts from a copy of the present environment, so the inner process keeps the settings
        // the tests already run with and differs only in the three values below.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMETAG_SCALED_RUN"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WindowScale.*")});
        ASSERT_TRUE(run.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        // Exit code 0 alone is not enough, because a run whose filter matches no test also ends
        // with it. The line with "1 test" shows that the inner test really ran and passed.
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    // Declared before the application, so the application starts inside this home and is destroyed
    // before it.
    testsupport::IsolatedHome home;
    ASSERT_TRUE(home.isValid());
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), 1.5);
    const QRect free = screen->availableGeometry();
    EXPECT_EQ(free.size(), QSize(1067, 667)); // 1600 × 1000 physical pixels at 1.5, rounded up

    AppDelegate app;
    // The hooks are replaced before start-up, so nothing the application does can end the test
    // process or open an address outside it.
    app.terminateApplication = [](int) {};
    app.openUrl = [](const QUrl &) { return true; };
    // No fixture launches the application here, so the test makes the start-up calls itself, in
    // this order, and shows the window last.
    app.awakeFromNib();
    app.applicationDidFinishLaunching();
    app.mainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.mainWindow()));
    QCoreApplication::processEvents();
    // The frame geometry counts the title bar and borders too; the contents alone could fit while
    // the frame sticks out.
    EXPECT_TRUE(free.contains(app.mainWindow()->frameGeometry()))
        << app.mainWindow()->frameGeometry().width() << "x" << app.mainWindow()->frameGeometry().height();
    // A minimum size larger than the free area would leave the user no way to shrink the window
    // onto the screen.
    EXPECT_LE(app.mainWindow()->minimumWidth(), free.width());
    EXPECT_LE(app.mainWindow()->minimumHeight(), free.height());
    app.mainWindow()->grab().save(testsupport::screenshotPath(QStringLiteral("scale-150-main-window.png")));

    // The dialogs fit the scaled screen too.
    QStringList photos;
    for (const char *name : {"harbour.jpg", "quay.jpg"}) {
        photos.append(home.filePath(QLatin1String(name)));
        // The image has to exist before the position can be written into it, so a failure of
        // either step ends the test.
        ASSERT_TRUE(testsupport::makeImage(photos.constLast(), "jpg"));
        ASSERT_TRUE(testsupport::exiftoolSet(photos.constLast(), {"-GPSLatitude=33.5", "-GPSLatitudeRef=S",
                                                                  "-GPSLongitude=151.25", "-GPSLongitudeRef=W"}));
    }
    // Hands over the photos as the open panel would, without showing a file dialog.
    app.openPanelDidEnd(1, photos);
    deliverQueuedEvents();
    auto *browser = widget<NSDragImageBrowserView>(app, "localImageBrowserView");
    // Selects the first count rows, at least one: a count of 2 selects rows 0 and 1. The current
    // item is then set with NoUpdate, which moves it to the first row without touching the
    // selection.
    const auto selectRows = [&](int count) {
        QItemSelection rows(browser->model()->index(0, 0), browser->model()->index(count - 1, 0));
        browser->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
        browser->selectionModel()->setCurrentIndex(browser->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        deliverQueuedEvents();
    };
    // Selects the rows first, since the selection decides which dialog an action opens, then opens
    // the dialog and checks its whole frame. A null action stands for the preferences, which are
    // opened by a direct call.
    const auto expectInside = [&](const char *action, const char *dialogName, int rows) {
        selectRows(rows);
        if (action)
            app.mainWindow()->findChild<QAction *>(QLatin1String(action))->trigger();
        else
            app.ShowPreferenceSetting();
        deliverQueuedEvents();
        auto *dialog = widget<QDialog>(app, dialogName);
        ASSERT_NE(dialog, nullptr) << dialogName;
        ASSERT_TRUE(dialog->isVisible()) << dialogName;
        EXPECT_TRUE(free.contains(dialog->frameGeometry()))
            << dialogName << " " << dialog->width() << "x" << dialog->height() << " at " << dialog->frameGeometry().x() << ","
            << dialog->frameGeometry().y() << " frame " << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height() << " free " << free.x() << "," << free.y() << " " << free.width() << "x" << free.height();
        dialog->grab().save(testsupport::screenshotPath(QStringLiteral("scale-150-%1.png").arg(QLatin1String(dialogName))));
        // Hidden again so that the next dialog is opened and placed without this one in the way.
        dialog->hide();
        deliverQueuedEvents();
    };
    // The photo's panes: what does not fit the low window is reached by scrolling.
    selectRows(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget<mapview::MapView>(app, "currentlocalMapView")->isVisible(); }, 3000));
    deliverQueuedEvents();
    app.mainWindow()->grab().save(testsupport::screenshotPath(QStringLiteral("scale-150-photo.png")));
    auto *pane = widget<QScrollArea>(app, "localPhotoScroll");
    for (const char *name : {"localExifDataView", "currentlocalMapView"}) {
        auto *part = widget<QWidget>(app, name);
        // Margins of 0 scroll just far enough for the part itself. The default of 50 pixels would
        // ask for room around it that the low window may not have.
        pane->ensureWidgetVisible(part, 0, 0);
        deliverQueuedEvents();
        EXPECT_TRUE(pane->viewport()->rect().contains(part->mapTo(pane->viewport(), part->rect().bottomRight())))
            << name;
    }
    EXPECT_GE(visibleRows(widget<QTreeView>(app, "localExifDataView")), 8);

    expectInside("changeDateMenuItem", "changeDateWindow", 1);
    expectInside("changeGPSMenuItem", "changeGPSWindow", 1);
    // The same action as two lines above, but with two rows selected it leads to the dialog for
    // several photos.
    expectInside("changeDateMenuItem", "changeMutiDateWindow", 2);
    expectInside(nullptr, "preferenceWindow", 1);
    expectInside("geotagMenuItem", "geotagWindow", 2);
    expectInside("backupCheckMenuItem", "backupCheckWindow", 1);
}
