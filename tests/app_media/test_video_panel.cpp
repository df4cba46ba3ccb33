// The video panel through its real widgets: a folder of generated videos dropped on the media
// table, their facts, fields, player and map, the position fields moving the pin, the question
// before typed edits are dropped, and the video date commands of the Media menu.
#include "MediaAppFixture.h"

#include "app/media/MediaPlayerView.h"
#include "media/MediaFileStep.h"
#include "media/MediaTableModel.h"
#include "media/VideoReader.h"
#include "support/MediaFixtures.h"
#include "support/PinnedTimeZone.h"
#include "support/TextContrast.h"
#include "support/Tools.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gmock/gmock.h>

using namespace appmedia;
using ::testing::HasSubstr;

namespace {

class VideoPanelTest : public MediaAppTest
{
protected:
    void SetUp() override
    {
        MediaAppTest::SetUp();
        // Tiles from nowhere: the map draws its offline base map and never goes out to the net.
        mapview::MapTileLoader::shared()->setUrlTemplate(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
    }

    QString folder() const { return file(QStringLiteral("videos")); }

    // harbour.mp4 with a title and a 3GPP location (loci), paris.mov located by the user data text
    // phones write (©xyz), plain.mp4 without a position; all three dropped as one folder.
    void importVideos()
    {
        QDir().mkpath(folder());
        ASSERT_TRUE(testsupport::makeClip(folder() + "/harbour.mp4",
                                          {"-metadata", "title=Harbour", "-metadata", "artist=Ana",
                                           "-metadata", "location=+37.3349-122.0090+030.000/"}));
        ASSERT_TRUE(testsupport::makeClip(folder() + "/paris.mov",
                                          {"-metadata", "location=+48.8566+002.3522+035.000/"}));
        ASSERT_TRUE(testsupport::makeClip(folder() + "/plain.mp4"));
        dropAndWait({folder()});
        ASSERT_EQ(mediaModel(*app)->rowCount(), 3);
    }

    int rowOf(const QString &name)
    {
        const QList<IKImageItemPtr> items = mediaModel(*app)->items();
        for (int row = 0; row < items.size(); ++row)
            if (items[row]->fileName == name)
                return row;
        ADD_FAILURE() << "no row " << name.toStdString();
        return 0;
    }
    void show(const QString &name) { selectRows({rowOf(name)}); }

    QString text(const char *field) { return widget<QLineEdit>(*app, field)->text(); }
    mapview::MapView *map() { return widget<mapview::MapView>(*app, "mediaMapView"); }
};

bool near(double a, double b) { return std::abs(a - b) < 1e-4; }

TEST_F(VideoPanelTest, AVideoShowsItsFactsFieldsAndPositionAndTheNextOneReplacesItsPin)
{
    importVideos();
    app->changeFlags.gpsInfoChange = true; // showing a video leaves this one as it was

    show("harbour.mp4");
    EXPECT_TRUE(widget<QWidget>(*app, "mediaMetaView")->isVisible());
    EXPECT_FALSE(widget<QWidget>(*app, "audioContentView")->isVisible());
    EXPECT_EQ(widget<QLabel>(*app, "mediaFileNamelab")->text(), "File Name: harbour.mp4");
    EXPECT_EQ(widget<QLabel>(*app, "mediaFileDimensionlab")->text(), "File Dimensions: 64 x 48");
    EXPECT_EQ(widget<QLabel>(*app, "mediaLocationlab")->text(), "Location: " + folder() + "/harbour.mp4");
    EXPECT_EQ(widget<QLabel>(*app, "mediaMoidfyDatelab")->text(), "Record Date:");
    EXPECT_EQ(text("mediaTitle"), "Harbour");
    EXPECT_EQ(text("mediaArtist"), "Ana");
    EXPECT_EQ(text("mediaLatitude"), "37.334900");
    EXPECT_EQ(text("mediaLongtitude"), "-122.009000");
    EXPECT_EQ(text("mediaAatitude"), "30.000000");
    EXPECT_FALSE(app->changeFlags.basicInfoChange || app->changeFlags.cameraInfoChange);
    EXPECT_TRUE(app->changeFlags.gpsInfoChange);
    ASSERT_TRUE(map()->isVisible());
    ASSERT_TRUE(map()->hasPin());
    EXPECT_TRUE(waitUntil([&] { return near(map()->center().latitude, 37.3349) && near(map()->center().longitude, -122.009); }));
    EXPECT_TRUE(near(app->currentCoords.longitude, -122.009));
    // Every text of the panel reads on its background.
    const QList<testsupport::TextContrast> texts = testsupport::textContrasts(app->mainWindow());
    EXPECT_EQ(testsupport::belowThreshold(texts, 4.5), QString());
    for (const char *name : {"mediaFileNamelab", "mediaDurationlab", "mediaTitle", "mediaArtist"})
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [name](const testsupport::TextContrast &t) {
            return t.pixels > 0 && t.where.contains(QStringLiteral("\"%1\"").arg(QLatin1String(name)));
        })) << name << " was not measured";
    app->mainWindow()->grab().save(screenshotPath(QStringLiteral("video-panel-located.png")));

    // The video waits on its play button: selecting a row starts no sound.
    MediaPlayerView *player = panelPlayer("mediaMetaView");
    QPointer<QMediaPlayer> first = player->player();
    ASSERT_TRUE(first);
    EXPECT_EQ(player->currentFile(), folder() + "/harbour.mp4");
    EXPECT_NE(first->playbackState(), QMediaPlayer::PlayingState);

    show("paris.mov");
    EXPECT_EQ(text("mediaTitle"), "");
    EXPECT_EQ(text("mediaLongtitude"), "2.352200");
    EXPECT_TRUE(waitUntil([&] { return near(map()->center().latitude, 48.8566); }));
    // One pin, at the new position (the map's centre).
    ASSERT_TRUE(map()->pinPosition());
    const QPointF middle(map()->width() / 2.0, map()->height() / 2.0);
    EXPECT_LT(QLineF(*map()->pinPosition(), middle).length(), 3.0);
    EXPECT_EQ(player->currentFile(), folder() + "/paris.mov");
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }, 2000)) << "the first video's player is let go";

    show("plain.mp4");
    EXPECT_EQ(text("mediaTitle"), "");
    EXPECT_EQ(text("mediaLatitude"), "");
    EXPECT_FALSE(map()->isVisible());

    // Typing a position shows the map there and raises the GPS flag; a zero longitude hides it.
    app->changeFlags.gpsInfoChange = false;
    retype(widget<QLineEdit>(*app, "mediaLatitude"), "-33.8568");
    retype(widget<QLineEdit>(*app, "mediaLongtitude"), "151.2153");
    EXPECT_TRUE(app->changeFlags.gpsInfoChange);
    ASSERT_TRUE(map()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return near(map()->center().latitude, -33.8568) && near(map()->center().longitude, 151.2153); }));
    retype(widget<QLineEdit>(*app, "mediaLongtitude"), "0");
    EXPECT_FALSE(map()->isVisible());
}

// Typed but not saved: showing another row or closing the window asks first — stay keeps the
// video and the text, discard drops it.
TEST_F(VideoPanelTest, UnsavedVideoEditsAreAskedAboutBeforeAnotherRowIsShown)
{
    importVideos();
    show("harbour.mp4");
    retype(widget<QLineEdit>(*app, "mediaTitle"), "Typed");
    EXPECT_TRUE(app->changeFlags.basicInfoChange);

    int asked = 0;
    answerUnsavedQuestion("Stay", &asked);
    show("paris.mov");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(text("mediaTitle"), "Typed");
    EXPECT_EQ(app->currentVideoItem()->fileName, "harbour.mp4");
    EXPECT_EQ(app->selectedMediaRows().size(), 1);
    EXPECT_EQ(mediaModel(*app)->itemAt(app->selectedMediaRows().constFirst())->fileName, "harbour.mp4");

    answerUnsavedQuestion("Discard", &asked);
    show("paris.mov");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(text("mediaTitle"), "");
    EXPECT_EQ(text("mediaLatitude"), "48.856600");

    // Widening the selection around the shown video keeps the typing and asks nothing.
    retype(widget<QLineEdit>(*app, "mediaTitle"), "Again");
    selectRows({rowOf("paris.mov"), rowOf("plain.mp4")});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(text("mediaTitle"), "Again");

    // Closing the window asks too: staying keeps it open, discarding closes it.
    bool terminated = false;
    app->terminateApplication = [&](int) { terminated = true; };
    answerUnsavedQuestion("Stay", &asked);
    app->CloseTheMainWindow();
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(terminated);
    answerUnsavedQuestion("Discard", &asked);
    app->CloseTheMainWindow();
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(terminated);
}

// Edits typed into the panel reach a copy in the storage folder through the Save Changes button,
// read back by exiftool and by our reader; the source and its streams stay as they were. Edits
// typed and then left by selecting another row are saved when the question is answered so.
TEST_F(VideoPanelTest, EditedTitleAndPositionAreSavedIntoACopy)
{
    importVideos();
    const QString source = folder() + "/harbour.mp4";
    const QByteArray before = testsupport::sha256Of(source);
    show("harbour.mp4");
    retype(widget<QLineEdit>(*app, "mediaTitle"), "Harbour at Dusk");
    retype(widget<QLineEdit>(*app, "mediaLatitude"), "-33.856800");
    retype(widget<QLineEdit>(*app, "mediaLongtitude"), "151.215300");

    QSignalSpy reported(app.get(), &AppDelegate::mediaWriteFinished);
    press(widget<QWidget>(*app, "SaveMediaChangesBtn"));
    ASSERT_TRUE(reported.count() > 0 || reported.wait(20000));
    EXPECT_THAT(widget<QLabel>(*app, "walkStatuslab")->text().toStdString(), HasSubstr("1 file written"));

    const QString out = storage() + "/harbour.mp4";
    const QJsonObject tags = testsupport::exiftoolTags(out, {"-n"});
    EXPECT_EQ(tagValue(tags, "Title"), "Harbour at Dusk");
    EXPECT_EQ(tagValue(tags, "Artist"), "Ana") << "what was not edited is carried over";
    EXPECT_NEAR(tags.value("Composite:GPSLatitude").toDouble(), -33.8568, 1e-4);
    EXPECT_NEAR(tags.value("Composite:GPSLongitude").toDouble(), 151.2153, 1e-4);
    EXPECT_EQ(testsupport::streamHash(out), testsupport::streamHash(source));
    EXPECT_EQ(testsupport::sha256Of(source), before);
    EXPECT_EQ(app->currentVideoItem()->filePath, source) << "the row still shows the source";
    EXPECT_EQ(text("mediaTitle"), "Harbour at Dusk") << "a save leaves the panel as it is";

    // Saved: another row is shown without a question. Then typed and left: saved on the answer.
    int asked = 0;
    show("paris.mov");
    EXPECT_EQ(asked, 0);
    retype(widget<QLineEdit>(*app, "mediaTitle"), "Paris by Night");
    answerUnsavedQuestion("Save", &asked);
    show("plain.mp4");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tagValue(testsupport::exiftoolTags(storage() + "/paris.mov"), "Title"), "Paris by Night");
    EXPECT_EQ(text("mediaTitle"), "") << "the row chosen is shown after the save";
}

// A movie the rewrite refuses (a fragmented one) still reaches the storage folder as an unchanged
// copy: the summary counts it as that, not as written and skipped, and the details say why.
TEST_F(VideoPanelTest, ARefusedVideoIsReportedAsCopiedUnchanged)
{
    const QString source = file("fragmented.mp4");
    ASSERT_TRUE(testsupport::makeClip(source, {"-movflags", "frag_keyframe+empty_moov", "-metadata", "title=Before"}));
    dropAndWait({source});
    show("fragmented.mp4");
    retype(widget<QLineEdit>(*app, "mediaTitle"), "After");

    QSignalSpy reported(app.get(), &AppDelegate::mediaWriteFinished);
    press(widget<QWidget>(*app, "SaveMediaChangesBtn"));
    ASSERT_TRUE(reported.count() > 0 || reported.wait(20000));
    const std::string status = widget<QLabel>(*app, "walkStatuslab")->text().toStdString();
    EXPECT_THAT(status, HasSubstr("Save media changes: 0 files written, 1 copied unchanged"));
    EXPECT_THAT(status, ::testing::Not(HasSubstr("skipped")));
    EXPECT_EQ(testsupport::sha256Of(storage() + "/fragmented.mp4"), testsupport::sha256Of(source));

    ASSERT_TRUE(widget<QToolButton>(*app, "walkDetailsBtn")->isVisible());
    widget<QToolButton>(*app, "walkDetailsBtn")->click();
    auto *details = widget<QTreeWidget>(*app, "walkDetailsList");
    ASSERT_EQ(details->topLevelItemCount(), 1);
    EXPECT_EQ(details->topLevelItem(0)->text(0), "fragmented.mp4");
    EXPECT_THAT(details->topLevelItem(0)->text(1).toStdString(), HasSubstr("copied unchanged: a fragmented movie"));
}

// The video panel's Remove Metadata button writes copies of the selected videos without their
// items; a song among the rows is passed over with the reason. The button goes with the panel.
TEST_F(VideoPanelTest, RemoveMetadataWritesCopiesOfTheSelectedVideosWithoutTheirItems)
{
    importVideos();
    const QString song = makeTaggedMp3("song.mp3", {"title=Song"});
    dropAndWait({song});
    const QString source = folder() + "/harbour.mp4";
    const QByteArray before = testsupport::sha256Of(source);
    auto *remove = widget<QWidget>(*app, "RemoveVideoMetadataBtn");
    EXPECT_FALSE(remove->isVisible());

    selectRows({rowOf("harbour.mp4"), rowOf("song.mp3")});
    ASSERT_TRUE(remove->isVisible());
    EXPECT_TRUE(widget<QWidget>(*app, "SaveMediaChangesBtn")->isVisible());
    QSignalSpy reported(app.get(), &AppDelegate::mediaWriteFinished);
    press(remove);
    ASSERT_TRUE(reported.count() > 0 || reported.wait(20000));
    EXPECT_THAT(widget<QLabel>(*app, "walkStatuslab")->text().toStdString(), HasSubstr("1 file written, 1 skipped"));

    const QString out = storage() + "/harbour.mp4";
    const QJsonObject tags = testsupport::exiftoolTags(out);
    EXPECT_EQ(tagValue(tags, "Title"), "");
    EXPECT_EQ(tagValue(tags, "Artist"), "");
    EXPECT_FALSE(tags.contains("Composite:GPSLatitude"));
    EXPECT_FALSE(QFileInfo::exists(storage() + "/song.mp3"));
    const IKImageItemPtr again = media::readMediaFile(out, media::ImportOrigin::Chosen, *media::defaultVideoReader()).value_or(nullptr);
    EXPECT_EQ(again->fileTitle, "");
    EXPECT_EQ(again->filelongtitude, 0);
    EXPECT_EQ(testsupport::streamHash(out), testsupport::streamHash(source));
    EXPECT_EQ(testsupport::sha256Of(source), before);
    EXPECT_EQ(text("mediaTitle"), "Harbour") << "the panel still shows the source";

    selectRows({rowOf("song.mp3")});
    EXPECT_FALSE(remove->isVisible()) << "the audio panel has no video removal";
}

// The video date commands run on the selected video rows from the Media menu and say what they
// wrote; a song among the rows is passed over with the reason.
TEST_F(VideoPanelTest, TheVideoDateCommandsWriteTheSelectedVideosAndReport)
{
    testsupport::pinTimeZone();
    const QString dated = file("VID_20210704_183015.mp4");
    ASSERT_TRUE(testsupport::makeClip(dated));
    const QString song = makeTaggedMp3("song.mp3", {"title=Song"});
    dropAndWait({dated, song});
    const QByteArray before = testsupport::sha256Of(dated);

    selectRows({0, 1});
    QSignalSpy reported(app.get(), &AppDelegate::mediaWriteFinished);
    app->mainWindow()->findChild<QAction *>("videoDateFromNameMenuItem")->trigger();
    ASSERT_TRUE(reported.count() > 0 || reported.wait(20000));

    const QString out = storage() + "/VID_20210704_183015.mp4";
    EXPECT_EQ(testsupport::exiftoolTags(out).value("UserData:DateTimeOriginal").toString(), "2021:07:04 18:30:15");
    EXPECT_EQ(QFileInfo(out).lastModified(), QDateTime(QDate(2021, 7, 4), QTime(18, 30, 15)));
    EXPECT_EQ(testsupport::streamHash(out), testsupport::streamHash(dated));
    EXPECT_EQ(testsupport::sha256Of(dated), before);
    EXPECT_FALSE(QFileInfo::exists(storage() + "/song.mp3"));
    EXPECT_THAT(widget<QLabel>(*app, "walkStatuslab")->text().toStdString(), HasSubstr("1 file written, 1 skipped"));
    bool shown = false;
    for (const reveal::RecordingRevealer::Call &call : revealer->calls())
        shown = shown || call.paths.contains(out);
    EXPECT_TRUE(shown) << "the output is shown in the storage folder";
}

} // namespace
