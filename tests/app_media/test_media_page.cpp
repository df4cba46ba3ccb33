// The Audio & Video page through its real widgets: drops onto the media table, the import, the
// audio panel and its editing hook, saves through the button, artwork drops, the Media menu.
#include "MediaAppFixture.h"

#include "app/FileChooser.h"
#include "app/media/MediaPlayerView.h"
#include "media/MediaTableModel.h"
#include "support/MediaFixtures.h"
#include "support/SpecialFiles.h"
#include "support/Tools.h"
#include "ui/PRButton.h"
#include "ui/PRDragImageView.h"
#include "ui/PRDragTableView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gmock/gmock.h>

using namespace appmedia;
using ::testing::HasSubstr;

namespace {

// Finds the column by its header text, so the tests do not depend on column order. An unknown
// header gives a marker text that names it, which makes the failed comparison readable.
QString cell(AppDelegate &app, int row, const QString &column)
{
    const QAbstractItemModel *model = widget<PRDragTableView>(app, "dragtableView")->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == column)
            return model->index(row, c).data().toString();
    return QStringLiteral("<no column %1>").arg(column);
}

// Null when the main window has no action of that name.
QAction *menuItem(AppDelegate &app, const char *name)
{
    return app.mainWindow()->findChild<QAction *>(QLatin1String(name));
}

// Hands over its preset paths before choose() returns, so a click on the add button comes back
// with the choice already made and no dialog to drive.
class OneAnswerChooser : public FileChooser
{
public:
    QStringList answer;
    void choose(QWidget *, const Request &, Done done) override { done(1, answer); }
};

} // namespace

// Follows one of two songs from the drop to the saved copy. The second song is there to show that
// an unselected row is not written and that its panel does not inherit the first one's edits.
TEST_F(MediaAppTest, DroppedSongsAreListedShownEditedAndSavedIntoTheStorageFolder)
{
    const QString a = makeTaggedMp3(QStringLiteral("alpha.mp3"), {"title=Morning Song", "artist=Ann Example",
                                                                  "album=First Light", "track=3"});
    const QString b = makeTaggedMp3(QStringLiteral("beta.mp3"), {"title=Evening Song", "artist=Bo Example",
                                                                 "album=Last Light"});
    // Taken before the import, so the comparison after the save covers the reading as well as the
    // writing.
    const QByteArray sourceHash = testsupport::sha256Of(a);
    EXPECT_TRUE(widget<QLabel>(*app, "mediaTableHintlab")->isVisible());
    app->mainWindow()->grab().save(screenshotPath(QStringLiteral("appmedia-empty-table.png")));
    dropAndWait({a, b});

    ASSERT_EQ(widget<PRDragTableView>(*app, "dragtableView")->model()->rowCount(), 2);
    EXPECT_EQ(cell(*app, 0, "Name"), "alpha.mp3");
    EXPECT_EQ(cell(*app, 0, "Artist"), "Ann Example");
    EXPECT_EQ(cell(*app, 0, "Album"), "First Light");
    EXPECT_EQ(cell(*app, 1, "Album"), "Last Light");
    // makeTaggedMp3 defaults to 1.0 seconds, which the table shows as "1s".
    EXPECT_EQ(cell(*app, 0, "Time"), "1s");
    EXPECT_THAT(cell(*app, 0, "Size").toStdString(), HasSubstr("KB"));
    EXPECT_FALSE(widget<QLabel>(*app, "mediaTableHintlab")->isVisible());
    EXPECT_THAT(widget<QStatusBar>(*app, "statusBar")->currentMessage().toStdString(), HasSubstr("2 audio and video files added"));

    // This field belongs to the photo editor. It is filled before a song is shown so that the
    // later checks can tell whether the audio panel reads or overwrites it.
    widget<QLineEdit>(*app, "titlelab")->setText(QStringLiteral("photo title"));
    selectRows({0});
    ASSERT_TRUE(widget<QWidget>(*app, "audioContentView")->isVisible());
    EXPECT_TRUE(widget<PRButton>(*app, "SaveMediaChangesBtn")->isVisible());
    EXPECT_EQ(widget<QLineEdit>(*app, "audioTitlelab")->text(), "Morning Song");
    EXPECT_EQ(widget<QLineEdit>(*app, "audioArtistlab")->text(), "Ann Example");
    EXPECT_EQ(widget<QLineEdit>(*app, "abulmlab")->text(), "First Light");
    // The track number given as track=3 shows up in this field.
    EXPECT_EQ(widget<QLineEdit>(*app, "ablumAristlab")->text(), "3");
    EXPECT_EQ(widget<QLineEdit>(*app, "audioCommentslab")->text(), "");
    EXPECT_EQ(app->shownAudioPanel().album.shown, "First Light");
    EXPECT_EQ(app->photoEditorFields().title.text, "photo title") << "the photo editor's fields stay its own";
    EXPECT_EQ(app->photoEditorFields().title.shown, "");
    EXPECT_EQ(widget<QLabel>(*app, "audioFileNamelab")->text(), "File Name: alpha.mp3");
    EXPECT_EQ(widget<QLabel>(*app, "audioMoidfyDatelab")->text(), "Modified Date:");
    EXPECT_EQ(widget<QLabel>(*app, "audioDurationlab")->text(), "Duration: 1s");
    EXPECT_FALSE(app->audioArtworkShown());
    // Filling the panel from a record must not count as an edit, otherwise selecting a row would
    // already raise the flag.
    EXPECT_FALSE(app->changeFlags.basicInfoChange);
    app->mainWindow()->grab().save(screenshotPath(QStringLiteral("appmedia-audio-placeholder.png")));

    retype(widget<QLineEdit>(*app, "audioTitlelab"), QStringLiteral("Sunrise Take"));
    EXPECT_TRUE(app->changeFlags.basicInfoChange);
    // The title and the comment raise separate flags: the title edit leaves this one down, and
    // typing in the comment field raises it.
    EXPECT_FALSE(app->changeFlags.cameraInfoChange);
    QTest::keyClicks(widget<QLineEdit>(*app, "audioCommentslab"), QStringLiteral("x"));
    EXPECT_TRUE(app->changeFlags.cameraInfoChange);
    // Takes the typed letter out again, so the comment field is empty when the save reads the
    // panel.
    QTest::keyClick(widget<QLineEdit>(*app, "audioCommentslab"), Qt::Key_Backspace);

    QSignalSpy reported(app.get(), &AppDelegate::mediaWriteFinished);
    press(widget<PRButton>(*app, "SaveMediaChangesBtn"));
    // Accepts a report that came during the click as well as one that comes later. An exact count
    // of 1 also fails on a double report.
    ASSERT_TRUE(reported.count() == 1 || reported.wait(20000));

    const QString out = storage() + QStringLiteral("/alpha.mp3");
    ASSERT_TRUE(QFileInfo::exists(out));
    const QJsonObject tags = testsupport::exiftoolTags(out);
    EXPECT_EQ(tagValue(tags, "Title"), "Sunrise Take");
    // The album was not edited, so its old value has to survive the rewrite.
    EXPECT_EQ(tagValue(tags, "Album"), "First Light");
    EXPECT_EQ(testsupport::sha256Of(a), sourceHash) << "the source is never changed";
    EXPECT_FALSE(QFileInfo::exists(storage() + QStringLiteral("/beta.mp3"))) << "only the selected row is written";
    EXPECT_THAT(widget<QLabel>(*app, "walkStatuslab")->text().toStdString(), HasSubstr("1 file written"));
    ASSERT_FALSE(revealer->calls().isEmpty());
    // The last reveal names the written copy in the storage folder and nothing else.
    EXPECT_EQ(revealer->calls().constLast().paths, QStringList{out});

    // Another row shows with its own texts and the flags down again.
    selectRows({1});
    EXPECT_EQ(widget<QLineEdit>(*app, "audioTitlelab")->text(), "Evening Song");
    EXPECT_EQ(app->shownAudioPanel().title.shown, "Evening Song");
    EXPECT_FALSE(app->changeFlags.basicInfoChange);
    EXPECT_FALSE(app->changeFlags.cameraInfoChange);
}

// A named pipe under a song's name would hold the import for ever; it is left out and named in
// the summary with the reason.
TEST_F(MediaAppTest, APipeAmongDroppedSongsIsNamedInTheImportSummary)
{
    const QString song = makeTaggedMp3(QStringLiteral("one.mp3"), {"title=One"});
    const QString pipe = file(QStringLiteral("pipe.mp3"));
    // Opening a pipe for reading blocks while nobody writes to it, so the import has to recognise
    // it before it opens the file.
    ASSERT_TRUE(testsupport::makeFifo(pipe));
    dropAndWait({song, pipe});
    EXPECT_EQ(widget<PRDragTableView>(*app, "dragtableView")->model()->rowCount(), 1);
    const std::string status = widget<QStatusBar>(*app, "statusBar")->currentMessage().toStdString();
    // One file uses the singular wording, unlike "2 audio and video files added" in the test
    // above.
    EXPECT_THAT(status, HasSubstr("1 audio or video file added"));
    EXPECT_THAT(status, HasSubstr("not read: " + pipe.toStdString() + ": not a regular file: a named pipe"));
}

// Saves three rows, one of them unreadable as a song, and checks that the bad one neither stops
// the others nor goes unreported.
TEST_F(MediaAppTest, ASaveOfSeveralRowsRunsInTheBackgroundAndListsWhatItSkipped)
{
    const QString a = makeTaggedMp3(QStringLiteral("one.mp3"), {"title=One", "album=Old"});
    const QString b = makeTaggedMp3(QStringLiteral("two.mp3"), {"title=Two", "album=Old"});
    const QString broken = file(QStringLiteral("broken.mp3"));
    // The name ends in .mp3 but the content is plain text. The import still lists it, so the
    // failure first shows at the save.
    ASSERT_TRUE(testsupport::writeAll(broken, QByteArray("this is not an mp3 file at all")));
    dropAndWait({a, b, broken});
    ASSERT_EQ(widget<PRDragTableView>(*app, "dragtableView")->model()->rowCount(), 3);

    selectRows({0, 1, 2});
    // The panel shows the first of the selected rows, while the edit below applies to every
    // selected row.
    EXPECT_EQ(widget<QLineEdit>(*app, "audioTitlelab")->text(), "One");
    retype(widget<QLineEdit>(*app, "abulmlab"), QStringLiteral("Shared Album"));

    QSignalSpy reported(app.get(), &AppDelegate::mediaWriteFinished);
    press(widget<PRButton>(*app, "SaveMediaChangesBtn"));
    // Checked straight after the click: the handler has returned while the write is still going
    // on.
    EXPECT_TRUE(app->isMediaWriteRunning());
    auto *progress = app->mainWindow()->findChild<QProgressDialog *>(QStringLiteral("mediaWriteProgressDialog"));
    ASSERT_NE(progress, nullptr);
    // The range counts the selected rows, the broken one included.
    EXPECT_EQ(progress->maximum(), 3);
    // A second save while the first runs is refused, not started beside it.
    press(widget<PRButton>(*app, "SaveMediaChangesBtn"));
    // No look at the count is needed first, since the write was just seen running and its report
    // arrives through the event loop.
    ASSERT_TRUE(reported.wait(30000));
    // Two presses but one report, which shows that the second press started nothing.
    EXPECT_EQ(reported.count(), 1);
    EXPECT_FALSE(app->isMediaWriteRunning());

    for (const char *name : {"one.mp3", "two.mp3"})
        EXPECT_EQ(tagValue(testsupport::exiftoolTags(storage() + QLatin1Char('/') + QLatin1String(name)), "Album"),
                  "Shared Album")
            << name;
    EXPECT_FALSE(QFileInfo::exists(storage() + QStringLiteral("/broken.mp3")));
    // The three selected rows split into two written and one skipped, and the details list below
    // holds one entry for the skipped file.
    EXPECT_THAT(widget<QLabel>(*app, "walkStatuslab")->text().toStdString(), HasSubstr("2 files written, 1 skipped"));
    ASSERT_TRUE(widget<QToolButton>(*app, "walkDetailsBtn")->isVisible());
    widget<QToolButton>(*app, "walkDetailsBtn")->click();
    ASSERT_TRUE(widget<QDialog>(*app, "walkDetailsWindow")->isVisible());
    ASSERT_EQ(widget<QTreeWidget>(*app, "walkDetailsList")->topLevelItemCount(), 1);
    EXPECT_EQ(widget<QTreeWidget>(*app, "walkDetailsList")->topLevelItem(0)->text(0), "broken.mp3");
    // The second column carries the reason. The test asks just that there is one, so its wording
    // may change.
    EXPECT_FALSE(widget<QTreeWidget>(*app, "walkDetailsList")->topLevelItem(0)->text(1).isEmpty());
}

// Follows a cover from the drop into the selected records, then out through the artwork export and
// the save. The third song stays unselected throughout as the control.
TEST_F(MediaAppTest, AnArtworkDropGivesEverySelectedRowThePictureAndTheSaveWritesIt)
{
    const QString a = makeTaggedMp3(QStringLiteral("first.mp3"), {"title=First", "artist=Ann", "album=Covers"});
    const QString b = makeTaggedMp3(QStringLiteral("second.mp3"), {"title=Second", "artist=Bo", "album=Covers"});
    const QString c = makeTaggedMp3(QStringLiteral("a rather long file name.mp3"), {"title=Third"});
    const QString cover = file(QStringLiteral("cover.png"));
    ASSERT_TRUE(testsupport::writeAll(cover, testsupport::makePng(64, 64)));
    dropAndWait({a, b, c});
    ASSERT_EQ(mediaModel(*app)->rowCount(), 3);
    // Pointers to the records themselves, so the changes that later drops make can be read here
    // without asking the model again.
    const QList<IKImageItemPtr> items = mediaModel(*app)->items();

    // No row selected: the drop changes nothing.
    ASSERT_TRUE(dropFiles(widget<PRDragImageView>(*app, "audioArtImageView"), {cover}));
    for (const IKImageItemPtr &item : items)
        EXPECT_TRUE(item->fileImage.isNull());

    // The order matters: row 1 comes first and becomes the current one, so the next check expects
    // items.at(1), while the drop must reach both rows.
    selectRows({1, 0});
    EXPECT_EQ(app->currentAudioItem(), items.at(1));
    EXPECT_FALSE(app->audioArtworkShown());
    ASSERT_TRUE(dropFiles(widget<PRDragImageView>(*app, "audioArtImageView"), {cover}));
    for (int row : {0, 1}) {
        EXPECT_FALSE(items.at(row)->fileImage.isNull()) << row;
        // The record keeps the path of the picture along with the image, and both must be set for
        // each selected row.
        EXPECT_EQ(items.at(row)->fileImagePath, cover) << row;
    }
    EXPECT_TRUE(items.at(2)->fileImage.isNull());
    EXPECT_TRUE(app->audioArtworkShown());

    // A dropped file that is no picture leaves the artwork as it was.
    const QString clip = file(QStringLiteral("clip.mov"));
    ASSERT_TRUE(testsupport::writeAll(clip, QByteArray("not a movie")));
    // A pixmap's cache key changes when other content takes its place, so an equal key after the
    // drop means the same picture is still shown.
    const qint64 shownKey = widget<PRDragImageView>(*app, "audioArtImageView")->pixmap().cacheKey();
    // The view accepts the drop as such; whether the file is a picture is decided afterwards, so
    // true is expected here too.
    ASSERT_TRUE(dropFiles(widget<PRDragImageView>(*app, "audioArtImageView"), {clip}));
    EXPECT_EQ(widget<PRDragImageView>(*app, "audioArtImageView")->pixmap().cacheKey(), shownKey);
    EXPECT_EQ(items.at(0)->fileImagePath, cover);

    app->mainWindow()->grab().save(screenshotPath(QStringLiteral("appmedia-audio-panel.png")));

    // Artwork lives in the records until a save; the artwork export writes it out for the rows.
    menuItem(*app, "exportSelectedArtworkMenuItem")->trigger();
    // Read directly after the trigger, so the export must be finished when trigger() returns. The
    // name is the song's full name plus .jpg, as in first.mp3.jpg, although the cover was a PNG.
    // QImage is null for a missing file and for an unreadable one.
    for (const char *name : {"first.mp3.jpg", "second.mp3.jpg"})
        EXPECT_FALSE(QImage(storage() + QLatin1Char('/') + QLatin1String(name)).isNull()) << name;
    EXPECT_FALSE(QFileInfo::exists(storage() + QStringLiteral("/a rather long file name.mp3.jpg")));

    QSignalSpy reported(app.get(), &AppDelegate::mediaWriteFinished);
    press(widget<PRButton>(*app, "SaveMediaChangesBtn"));
    ASSERT_TRUE(reported.wait(30000));
    for (const char *name : {"first.mp3", "second.mp3"}) {
        const QJsonObject tags = testsupport::exiftoolTags(storage() + QLatin1Char('/') + QLatin1String(name));
        // tagValue gives an empty string when there is no such tag, so text here means that a
        // picture was embedded.
        EXPECT_FALSE(tagValue(tags, "Picture").isEmpty()) << name;
    }
}

// Runs the menu commands on one selected song of two, then takes the rows off the list, and checks
// along the way that the source files and the unselected song are left alone.
TEST_F(MediaAppTest, MenuCommandsWriteStrippedCopiesAndMetadataAndRowsLeaveTheList)
{
    const QString a = makeTaggedMp3(QStringLiteral("keep.mp3"), {"title=Keep Me", "artist=Ann"});
    const QString b = makeTaggedMp3(QStringLiteral("drop.mp3"), {"title=Drop Me", "artist=Bo"});
    dropAndWait({a, b});
    selectRows({0});

    QSignalSpy reported(app.get(), &AppDelegate::mediaWriteFinished);
    ASSERT_NE(menuItem(*app, "removeSelectedMediaMetadataMenuItem"), nullptr);
    menuItem(*app, "removeSelectedMediaMetadataMenuItem")->trigger();
    // There is no wait here: the command for one row must have reported by the time trigger()
    // returns, unlike the button save, which goes on in the background.
    ASSERT_EQ(reported.count(), 1);
    // The stripped copy takes the song's own name in the storage folder, so the two title checks
    // compare this copy with the untouched source.
    const QString stripped = storage() + QStringLiteral("/keep.mp3");
    ASSERT_TRUE(QFileInfo::exists(stripped));
    EXPECT_EQ(tagValue(testsupport::exiftoolTags(stripped), "Title"), "");
    EXPECT_EQ(tagValue(testsupport::exiftoolTags(a), "Title"), "Keep Me");

    menuItem(*app, "exportSelectedMetadataMenuItem")->trigger();
    const QByteArray plist = testsupport::readAll(storage() + QStringLiteral("/metadata.plist"));
    EXPECT_TRUE(plist.contains("keep.mp3"));
    // The stripped copy has no title any more, so this text can come just from the listed song and
    // not from the file written above.
    EXPECT_TRUE(plist.contains("Keep Me"));
    EXPECT_FALSE(plist.contains("Drop Me"));

    // Taking the shown row off the list hides its panel and stops its playback; the file stays.
    auto *remove = widget<QWidget>(*app, "mediaTableBar")->findChild<QToolButton *>(QStringLiteral("mediaRemoveBtn"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    // The controller's array and the table model are separate lists that must shrink together,
    // from two entries to one.
    EXPECT_EQ(app->localPhotoItemArray.count(), 1);
    ASSERT_EQ(mediaModel(*app)->rowCount(), 1);
    EXPECT_EQ(mediaModel(*app)->itemAt(0)->fileName, "drop.mp3");
    EXPECT_FALSE(widget<QWidget>(*app, "audioContentView")->isVisible());
    EXPECT_EQ(panelPlayer("audioContentView")->player(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(a));

    // Clearing the whole list empties the table too.
    selectRows({0});
    // After the removal drop.mp3 has moved up to row 0. Seeing the panel visible first gives the
    // hidden check after the clearing its meaning.
    EXPECT_TRUE(widget<QWidget>(*app, "audioContentView")->isVisible());
    menuItem(*app, "removeAllMenuItem")->trigger();
    EXPECT_EQ(mediaModel(*app)->rowCount(), 0);
    EXPECT_FALSE(widget<QWidget>(*app, "audioContentView")->isVisible());
    EXPECT_TRUE(widget<QLabel>(*app, "mediaTableHintlab")->isVisible());
}

// Imports the same folder twice, once stopped early and once to the end, to show that a stop keeps
// what was read and leaves the command usable.
TEST_F(MediaAppTest, TheAddCommandImportsAFolderWithProgressAndCanBeStopped)
{
    const QString folder = file(QStringLiteral("many"));
    QDir().mkpath(folder);
    const QString one = makeTaggedMp3(QStringLiteral("many/track00.mp3"), {"title=Track"});
    // track00 and the copies track01 to track59 make 60 files; arg pads the number to two digits
    // with zeros. Copying one tone avoids encoding sixty.
    for (int i = 1; i < 60; ++i)
        ASSERT_TRUE(QFile::copy(one, folder + QStringLiteral("/track%1.mp3").arg(i, 2, 10, QLatin1Char('0'))));
    auto chooser = std::make_shared<OneAnswerChooser>();
    chooser->answer = {folder};
    app->setFileChooser(chooser);

    QSignalSpy ended(app.get(), &AppDelegate::mediaImportEnded);
    auto *add = widget<QWidget>(*app, "mediaTableBar")->findChild<QToolButton *>(QStringLiteral("mediaAddBtn"));
    ASSERT_NE(add, nullptr);
    // The chooser answers inside the click, so the import is already under way when click()
    // returns and the status label and the stop button can be checked at once.
    add->click();
    EXPECT_TRUE(widget<QLabel>(*app, "mediaImportStatuslab")->isVisible());
    ASSERT_TRUE(widget<QToolButton>(*app, "mediaImportCancelBtn")->isVisible());
    // Pressed before the test waits on the event loop, so that the stop comes while files are
    // still left to read.
    widget<QToolButton>(*app, "mediaImportCancelBtn")->click();
    ASSERT_TRUE(ended.wait(20000));
    QCoreApplication::processEvents();

    EXPECT_FALSE(widget<QToolButton>(*app, "mediaImportCancelBtn")->isVisible());
    EXPECT_THAT(widget<QStatusBar>(*app, "statusBar")->currentMessage().toStdString(), HasSubstr("Import stopped"));
    const qsizetype imported = app->localPhotoItemArray.count();
    // How many files got through depends on timing, so the test asks just for fewer than 60 and
    // reuses the actual number below.
    EXPECT_LT(imported, 60);
    EXPECT_EQ(mediaModel(*app)->rowCount(), imported) << "the table shows what was read before the stop";

    // The same command without a stop reads every file.
    QSignalSpy again(app.get(), &AppDelegate::mediaImportEnded);
    add->click();
    ASSERT_TRUE(again.wait(30000));
    QCoreApplication::processEvents();
    // Files that are already listed are added again. If 7 were read before the stop, the table now
    // has 67 rows, while the status message counts this import alone and says 60.
    EXPECT_EQ(mediaModel(*app)->rowCount(), imported + 60);
    EXPECT_THAT(widget<QStatusBar>(*app, "statusBar")->currentMessage().toStdString(), HasSubstr("60 audio and video files added"));
}

// The real chooser behind "Add…": it lists the audio and video files and takes an MP3; its own
// button takes a folder.
TEST_F(MediaAppTest, TheAddChooserOffersAudioAndVideoFilesAndTakesFolders)
{
    // Two separate folders, so that the file picked in one and the song found through the other
    // cannot be mixed up.
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("pick"))) && QDir().mkpath(file(QStringLiteral("folder"))));
    const QString song = makeTaggedMp3(QStringLiteral("pick/song.mp3"), {"title=Picked"});
    ASSERT_TRUE(QFileInfo::exists(song)); // a missing file would make the dialog ask, modally
    makeTaggedMp3(QStringLiteral("folder/other.mp3"), {"title=Other"});
    // Puts the real dialog in place, which the test then has to find and drive itself.
    app->setFileChooser(std::make_shared<QtFileChooser>());
    auto *add = widget<QWidget>(*app, "mediaTableBar")->findChild<QToolButton *>(QStringLiteral("mediaAddBtn"));
    ASSERT_NE(add, nullptr);

    // Clicks the add button and waits until the dialog is on screen. The click returns while the
    // dialog is open, and the lookup is repeated in each round because the dialog may not exist
    // yet in the first. The callers check the result for null, as ASSERT cannot be used in a
    // lambda that returns a pointer.
    auto openDialog = [&]() -> QFileDialog * {
        add->click();
        QFileDialog *dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = app->mainWindow()->findChild<QFileDialog *>(QStringLiteral("fileChooserDialog"));
            return dialog && dialog->isVisible();
        }));
        return dialog;
    };
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // This mode lets the user pick several existing files at once, and folders go through the
    // separate button used below.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_THAT(dialog->selectedNameFilter().toStdString(), HasSubstr("*.mp3"));
    EXPECT_THAT(dialog->selectedNameFilter().toStdString(), HasSubstr("*.mov"));
    dialog->setDirectory(QFileInfo(song).absolutePath());
    dialog->selectFile(QFileInfo(song).fileName());
    // Created before the dialog is accepted, because the import may end before the test gets to
    // wait.
    QSignalSpy ended(app.get(), &AppDelegate::mediaImportEnded);
    // QFileDialog declares accept() protected while QDialog has it public. The cast makes the call
    // compile, and as accept() is virtual it still runs the file dialog's version.
    static_cast<QDialog *>(dialog)->accept(); // the dialog's own accept, as its Open button calls it
    ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
    QCoreApplication::processEvents();
    ASSERT_EQ(mediaModel(*app)->rowCount(), 1);
    EXPECT_EQ(cell(*app, 0, "Name"), "song.mp3");

    // A folder through the chooser's folder button: the one shown when nothing is selected.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(file(QStringLiteral("folder")));
    auto *folderButton = dialog->findChild<QPushButton *>(QStringLiteral("chooseFolderBtn"));
    ASSERT_NE(folderButton, nullptr);
    // A fresh spy is needed, because the first one already holds the signal of the earlier import.
    QSignalSpy again(app.get(), &AppDelegate::mediaImportEnded);
    folderButton->click();
    ASSERT_TRUE(again.wait(20000));
    QCoreApplication::processEvents();
    // The second import adds to the table instead of replacing it: one row from the file plus one
    // from the folder, with the new song last at row 1.
    ASSERT_EQ(mediaModel(*app)->rowCount(), 2);
    EXPECT_EQ(cell(*app, 1, "Name"), "other.mp3");
}
