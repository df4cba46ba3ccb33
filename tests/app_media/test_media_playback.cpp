// Playback in the audio panel, against a private null sound sink.
#include "MediaAppFixture.h"

#include "app/media/MediaPlayerView.h"
#include "media/MediaTableModel.h"
#include "support/MediaFixtures.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QWidget>

using namespace appmedia;

TEST_F(MediaAppTest, PlaybackStartsWhenASongIsShownAndStopsWhenAnotherIsShown)
{
    NullSoundServer sound;
    // Without a server the test is skipped, not failed. The server has to be up before the first
    // song is shown, since showing a song starts its playback.
    if (!sound.start())
        GTEST_SKIP() << "no sound server could be started here (" << sound.failure().toStdString()
                     << "), so playback is not tested";
    // Six seconds leave time to check a song while it plays, before it could stop by reaching its
    // end.
    const QString a = makeTaggedMp3(QStringLiteral("play-a.mp3"), {"title=A"}, 6.0);
    const QString b = makeTaggedMp3(QStringLiteral("play-b.mp3"), {"title=B"}, 6.0);
    const QString clip = file(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(testsupport::makeClip(clip));
    dropAndWait({a, b, clip});

    selectRows({0});
    // A QPointer turns null when its object is deleted, so the checks below can tell a stopped
    // player from one that is gone.
    QPointer<QMediaPlayer> first = widget<MediaPlayerView>(*app, "theplayerView")->player();
    ASSERT_TRUE(first);
    EXPECT_EQ(widget<MediaPlayerView>(*app, "theplayerView")->currentFile(), a);
    // The playing state alone is not enough; a position above zero shows that the song really
    // moves on.
    ASSERT_TRUE(waitUntil([&] { return first && first->playbackState() == QMediaPlayer::PlayingState && first->position() > 0; }))
        << "the first song does not play: " << (first ? first->errorString().toStdString() : "player gone");

    selectRows({1});
    // Checked without a wait: the old song must be silent as soon as the selection has changed.
    EXPECT_TRUE(!first || first->playbackState() != QMediaPlayer::PlayingState) << "the song shown before still plays";
    QPointer<QMediaPlayer> second = widget<MediaPlayerView>(*app, "theplayerView")->player();
    ASSERT_TRUE(second);
    EXPECT_NE(second.data(), first.data());
    EXPECT_EQ(widget<MediaPlayerView>(*app, "theplayerView")->currentFile(), b);
    ASSERT_TRUE(waitUntil([&] { return second && second->playbackState() == QMediaPlayer::PlayingState; }));
    // The deletion may need turns of the event loop, so it gets up to two seconds.
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }, 2000)) << "the old player is let go";

    // A video row goes to the video panel, and the song stops as well.
    selectRows({2});
    EXPECT_FALSE(widget<QWidget>(*app, "audioContentView")->isVisible());
    EXPECT_TRUE(widget<QWidget>(*app, "mediaMetaView")->isVisible());
    EXPECT_EQ(widget<MediaPlayerView>(*app, "theplayerView")->player(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return second.isNull(); }, 2000));
}
