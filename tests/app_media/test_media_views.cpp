// The one catalogue seen through its two views, and what the audio panel asks before typed edits
// would be lost: through the real widgets.
#include "MediaAppFixture.h"

#include "support/ImageFixtures.h"
#include "support/Tools.h"
#include "ui/NSDragImageBrowserView.h"
#include "ui/PRButton.h"
#include "ui/PRDragTableView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace appmedia;

namespace {

QStringList namesIn(const QAbstractItemModel *model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data(Qt::ToolTipRole).toString();
    return names;
}

} // namespace

// A photo and a song in the one catalogue: the photo browser lists the photo, the media table the
// song; each view's selection and removal work on its own items, and taking the shown item off
// the list clears its panel.
TEST_F(MediaAppTest, EachViewListsItsOwnKindAndTakingTheShownItemOffClearsItsPanel)
{
    const QString photo = file(QStringLiteral("harbour.jpg"));
    ASSERT_TRUE(testsupport::makeImage(photo, "jpg"));
    const QString song = makeTaggedMp3(QStringLiteral("song.mp3"), {"title=Song"});
    app->openPanelDidEnd(1, {photo});
    dropAndWait({song});
    ASSERT_EQ(app->localPhotoItemArray.count(), 2);

    auto *browser = widget<NSDragImageBrowserView>(*app, "localImageBrowserView");
    auto *table = widget<PRDragTableView>(*app, "dragtableView");
    EXPECT_EQ(namesIn(browser->model()), QStringList{photo});
    EXPECT_EQ(namesIn(table->model()), QStringList{QStringLiteral("song.mp3")});
    // The status line counts as the views list.
    EXPECT_EQ(widget<QLabel>(*app, "catalogueCountlab")->text(), QStringLiteral("1 photo, 1 audio or video file"));

    // With this page in front, "Remove Selected from List" (and its Delete key) takes its rows:
    // none are selected, so nothing goes, not even the photo selected out of sight.
    browser->selectionModel()->select(browser->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    app->mainWindow()->findChild<QAction *>(QStringLiteral("removeSelectedMenuItem"))->trigger();
    EXPECT_EQ(app->localPhotoItemArray.count(), 2);

    // The song's row is the table's only row, whatever its place in the catalogue.
    selectRows({0});
    EXPECT_EQ(app->currentAudioItem()->filePath, song);
    EXPECT_TRUE(widget<QWidget>(*app, "audioContentView")->isVisible());
    // Taken off through the table's right-click menu, which holds the commands on selected rows.
    const QPoint at = table->visualRect(table->model()->index(0, 0)).center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(table->viewport(), &request);
    auto *menu = widget<QMenu>(*app, "mediaContextMenu");
    ASSERT_TRUE(menu && menu->isVisible());
    QStringList names;
    for (QAction *action : menu->actions())
        names << (action->menu() ? action->menu()->objectName() : action->objectName());
    EXPECT_EQ(names, (QStringList{"saveMediaChangesMenuItem", "removeMediaMetadataMenu", "exportMediaMenu", "",
                                  "removeMediaRowsMenuItem"}));
    menu->actions().constLast()->trigger();
    menu->hide();
    EXPECT_EQ(table->model()->rowCount(), 0);
    EXPECT_EQ(widget<QLabel>(*app, "catalogueCountlab")->text(), QStringLiteral("1 photo"));
    EXPECT_FALSE(widget<QWidget>(*app, "audioContentView")->isVisible());
    EXPECT_TRUE(widget<QLabel>(*app, "mediaPanelHintlab")->isVisible());
    EXPECT_EQ(namesIn(browser->model()), QStringList{photo}) << "the photo stays in its view";

    // The photo page: its row shows its facts; taking it off the list clears them.
    widget<QTabWidget>(*app, "mainTabView")->setCurrentWidget(widget<QWidget>(*app, "localphotoView"));
    const QRect cell = browser->visualRect(browser->model()->index(0, 0));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(app->selectedLocalRows(), QList<int>{0});
    EXPECT_EQ(widget<QLabel>(*app, "photoNamelab")->text(), QStringLiteral("harbour.jpg"));
    EXPECT_EQ(widget<QLabel>(*app, "photoImageSizelab")->text(), QStringLiteral("64 x 48"));
    app->mainWindow()->findChild<QAction *>(QStringLiteral("removeSelectedMenuItem"))->trigger();
    EXPECT_EQ(app->localPhotoItemArray.count(), 0);
    EXPECT_TRUE(widget<QLabel>(*app, "photoNamelab")->text().isEmpty());
    EXPECT_TRUE(widget<QLabel>(*app, "photoImageSizelab")->text().isEmpty());
    EXPECT_TRUE(app->currentChooseFilePath.isEmpty());
}

// A song dropped on the photo grid is not refused: the media import lists it under Audio & Video,
// the grid stays with the photos, and the status line says where the song went.
TEST_F(MediaAppTest, ASongDroppedOnThePhotoGridIsListedUnderAudioAndVideo)
{
    const QString song = makeTaggedMp3(QStringLiteral("song.mp3"), {"title=Song"});
    auto *pages = widget<QTabWidget>(*app, "mainTabView");
    pages->setCurrentWidget(widget<QWidget>(*app, "localphotoView"));
    auto *browser = widget<NSDragImageBrowserView>(*app, "localImageBrowserView");
    QSignalSpy ended(app.get(), &AppDelegate::mediaImportEnded);
    ASSERT_TRUE(dropFiles(browser->viewport(), {song}));
    ASSERT_TRUE(ended.count() > 0 || ended.wait(20000)) << "the import did not end";
    QCoreApplication::processEvents();

    EXPECT_EQ(namesIn(widget<PRDragTableView>(*app, "dragtableView")->model()), QStringList{QStringLiteral("song.mp3")});
    EXPECT_EQ(browser->model()->rowCount(), 0);
    EXPECT_EQ(pages->currentWidget(), widget<QWidget>(*app, "localphotoView"));
    EXPECT_EQ(widget<QStatusBar>(*app, "statusBar")->currentMessage(), QStringLiteral("1 audio or video file added to Audio & Video"));
}

// Typed into the audio panel and not saved: showing another row asks first — stay keeps the row
// and the text, discard puts the shown texts back, save writes into the row they were typed for.
// Closing the window asks too.
TEST_F(MediaAppTest, UnsavedAudioEditsAreSavedDiscardedOrKeptBeforeAnotherRowIsShown)
{
    const QString a = makeTaggedMp3(QStringLiteral("first.mp3"), {"title=First"});
    const QString b = makeTaggedMp3(QStringLiteral("second.mp3"), {"title=Second"});
    dropAndWait({a, b});
    auto *title = widget<QLineEdit>(*app, "audioTitlelab");
    auto rows = [&] { return app->selectedMediaRows(); };
    int asked = 0;

    selectRows({0});
    retype(title, QStringLiteral("Typed for the first"));
    answerUnsavedQuestion(QStringLiteral("Stay"), &asked);
    selectRows({1});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rows(), QList<int>{0});
    EXPECT_EQ(app->currentAudioItem()->filePath, a);
    EXPECT_EQ(title->text(), QStringLiteral("Typed for the first"));
    EXPECT_TRUE(QDir(storage()).isEmpty());

    answerUnsavedQuestion(QStringLiteral("Discard"), &asked);
    selectRows({1});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rows(), QList<int>{1});
    EXPECT_EQ(title->text(), QStringLiteral("Second"));
    EXPECT_TRUE(QDir(storage()).isEmpty());

    // Back to the first song: nothing unsaved, no question; then an edit applied on the way.
    selectRows({0});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(title->text(), QStringLiteral("First")) << "discarded text is not kept anywhere";
    retype(title, QStringLiteral("Applied on the way"));
    QSignalSpy written(app.get(), &AppDelegate::mediaWriteFinished);
    answerUnsavedQuestion(QStringLiteral("Save"), &asked);
    selectRows({1});
    EXPECT_EQ(asked, 3);
    ASSERT_TRUE(written.count() == 1 || written.wait(20000));
    EXPECT_EQ(rows(), QList<int>{1});
    EXPECT_EQ(title->text(), QStringLiteral("Second"));
    EXPECT_EQ(QDir(storage()).entryList(QDir::Files), QStringList{QStringLiteral("first.mp3")});
    EXPECT_EQ(tagValue(testsupport::exiftoolTags(storage() + QStringLiteral("/first.mp3")), QStringLiteral("Title")),
              QStringLiteral("Applied on the way"));

    // A save leaves nothing unsaved: another row shows without a question.
    retype(title, QStringLiteral("Saved by the button"));
    QTest::mouseClick(widget<PRButton>(*app, "SaveMediaChangesBtn"), Qt::LeftButton);
    ASSERT_TRUE(written.count() == 2 || written.wait(20000));
    selectRows({0});
    EXPECT_EQ(asked, 3);

    // Closing the window with unsaved edits asks; staying keeps it open, discarding closes it.
    int terminated = 0;
    app->terminateApplication = [&](int) { ++terminated; };
    retype(title, QStringLiteral("Typed before closing"));
    answerUnsavedQuestion(QStringLiteral("Stay"), &asked);
    app->mainWindow()->close();
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(terminated, 0);
    answerUnsavedQuestion(QStringLiteral("Discard"), &asked);
    app->CloseTheMainWindow();
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(QDir(storage()).entryList(QDir::Files), (QStringList{QStringLiteral("first.mp3"), QStringLiteral("second.mp3")}));
}

// The photo editor and the audio panel share their change flags, and showing a song lowers them:
// a title typed into the editor before is still written by its Apply.
TEST_F(MediaAppTest, ShowingASongKeepsWhatWasTypedIntoThePhotoEditor)
{
    const QString photo = file(QStringLiteral("harbour.jpg"));
    ASSERT_TRUE(testsupport::makeImage(photo, "jpg"));
    const QString song = makeTaggedMp3(QStringLiteral("song.mp3"), {"title=Song"});
    app->openPanelDidEnd(1, {photo});
    dropAndWait({song});

    auto *pages = widget<QTabWidget>(*app, "mainTabView");
    pages->setCurrentWidget(widget<QWidget>(*app, "localphotoView"));
    auto *browser = widget<NSDragImageBrowserView>(*app, "localImageBrowserView");
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->visualRect(browser->model()->index(0, 0)).center());
    QTest::mouseClick(widget<PRButton>(*app, "starteditBtn"), Qt::LeftButton);
    retype(widget<QLineEdit>(*app, "titlelab"), QStringLiteral("Typed before the song"));

    pages->setCurrentWidget(widget<QWidget>(*app, "mediaPageView"));
    selectRows({0});
    ASSERT_EQ(app->currentAudioItem()->filePath, song);

    pages->setCurrentWidget(widget<QWidget>(*app, "localphotoView"));
    QSignalSpy walked(app.get(), &AppDelegate::walkFinished);
    QTest::mouseClick(widget<PRButton>(*app, "editApplyBtn"), Qt::LeftButton);
    ASSERT_TRUE(walked.count() > 0 || walked.wait(20000));
    EXPECT_EQ(testsupport::exiftoolTags(storage() + QStringLiteral("/harbour.jpg")).value(QStringLiteral("IPTC:ObjectName")).toString(),
              QStringLiteral("Typed before the song"));
}
