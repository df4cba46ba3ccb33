// Playback in the audio panel, against a private null sound sink.
#include "MediaAppFixture.h"

#include "app/media/MediaPlayerView.h"
#include "media/MediaTableModel.h"
#include "support/MediaFixtures.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWidget>

using namespace appmedia;

// Showing a song does not play it; its play button does, and showing another song stops it.
TEST_F(MediaAppTest, PlaybackStartsOnThePlayButtonAndStopsWhenAnotherSongIsShown)
{
    NullSoundServer sound;
    // Without a sound server the test is skipped, not failed, so a machine that can't start one
    // reports no false playback error.
    if (!sound.start())
        GTEST_SKIP() << "no sound server could be started here (" << sound.failure().toStdString()
                     << "), so playback is not tested";
    const QString a = makeTaggedMp3(QStringLiteral("play-a.mp3"), {"title=A"}, 6.0);
    const QString b = makeTaggedMp3(QStringLiteral("play-b.mp3"), {"title=B"}, 6.0);
    const QString clip = file(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(testsupport::makeClip(clip));
    // The rows are picked by number below and follow this order: 0 is a, 1 is b and 2 is the clip.
    dropAndWait({a, b, clip});

    MediaPlayerView *view = panelPlayer("audioContentView");
    // This one button is clicked for both songs, so the view has to keep it when the song changes.
    auto *play = view->findChild<QToolButton *>(QStringLiteral("playerPlayBtn"));
    ASSERT_NE(play, nullptr);
    selectRows({0});
    // A QPointer turns null when its player is deleted, so the later checks can test it where a
    // raw pointer would dangle.
    QPointer<QMediaPlayer> first = view->player();
    ASSERT_TRUE(first);
    EXPECT_EQ(view->currentFile(), a);
    // Loaded and ready, and still not playing: only play() starts a player.
    ASSERT_TRUE(waitUntil([&] {
        return first && (first->mediaStatus() == QMediaPlayer::LoadedMedia || first->mediaStatus() == QMediaPlayer::BufferedMedia);
    }))
        << (first ? first->errorString().toStdString() : "player gone");
    // Checked only after loading has ended; earlier, a player still loading would pass even if it
    // were about to start.
    EXPECT_NE(first->playbackState(), QMediaPlayer::PlayingState) << "selecting a row started playing";
    EXPECT_TRUE(play->isEnabled());

    QTest::mouseClick(play, Qt::LeftButton);
    // A position above 0 shows that playback moves on, not just that the state was set.
    ASSERT_TRUE(waitUntil([&] { return first && first->playbackState() == QMediaPlayer::PlayingState && first->position() > 0; }))
        << "the first song does not play: " << (first ? first->errorString().toStdString() : "player gone");

    selectRows({1});
    // The old player may already be deleted or may linger for a while, but it must not be playing;
    // its deletion is awaited further down.
    EXPECT_TRUE(!first || first->playbackState() != QMediaPlayer::PlayingState) << "the song shown before still plays";
    QPointer<QMediaPlayer> second = view->player();
    ASSERT_TRUE(second);
    EXPECT_NE(second.data(), first.data());
    EXPECT_EQ(view->currentFile(), b);
    EXPECT_NE(second->playbackState(), QMediaPlayer::PlayingState);
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return second && second->playbackState() == QMediaPlayer::PlayingState; }));
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }, 2000)) << "the old player is let go";

    // A video row goes to the video panel, and the song stops as well.
    selectRows({2});
    EXPECT_FALSE(widget<QWidget>(*app, "audioContentView")->isVisible());
    EXPECT_TRUE(widget<QWidget>(*app, "mediaMetaView")->isVisible());
    EXPECT_EQ(panelPlayer("audioContentView")->player(), nullptr);
    // The second song was playing when the video row was selected, so a null pointer here means
    // its player was deleted, not merely paused.
    EXPECT_TRUE(waitUntil([&] { return second.isNull(); }, 2000));
}
