/*
 * Plays one media file at a time behind a small bar of controls. The constructor builds only the
 * controls, disabled; openFile creates the QMediaPlayer and its audio output, and stop releases
 * both and puts the controls back to their idle state. After that the player's signals drive the
 * display: state changes set the button's icon and are passed on as playingChanged, while duration
 * and position changes move the slider and rewrite the time. m_player is null whenever no file is
 * open, so code outside openFile has to check it.
 */
#include "app/media/MediaPlayerView.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

// Whole seconds, rounded down, with hours only from 3600 s on: 65000 ms gives 1:05, 3599999 ms
// gives 59:59 and 3725000 ms gives 1:02:05.
QString clock(qint64 ms)
{
    const qint64 s = ms / 1000;
    return s >= 3600 ? QStringLiteral("%1:%2:%3")
                           .arg(s / 3600)
                           .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
                           .arg(s % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

MediaPlayerView::MediaPlayerView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_video = new QVideoWidget(this);
    m_video->setObjectName(QStringLiteral("playerVideoView"));
    m_video->setMinimumHeight(90);
    m_video->hide(); // shown only for files with pictures
    layout->addWidget(m_video, 1);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    m_playBtn = new QToolButton(this);
    m_playBtn->setObjectName(QStringLiteral("playerPlayBtn"));
    m_playBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playBtn->setToolTip(tr("Play or pause"));
    m_playBtn->setEnabled(false);
    m_playBtn->setAutoRaise(true);
    connect(m_playBtn, &QToolButton::clicked, this, &MediaPlayerView::togglePlay);
    bar->addWidget(m_playBtn);
    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("playerPositionSlider"));
    m_position->setEnabled(false);
    // While the handle is held, m_seeking keeps positionChanged from pulling it back to the
    // playing position. The seek happens once, on release, not during the drag.
    connect(m_position, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    connect(m_position, &QSlider::sliderReleased, this, [this] {
        m_seeking = false;
        if (m_player)
            m_player->setPosition(m_position->value());
    });
    bar->addWidget(m_position, 1);
    m_time = new QLabel(QStringLiteral("0:00 / 0:00"), this);
    m_time->setObjectName(QStringLiteral("playerTimelab"));
    m_time->setMinimumWidth(90);
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(m_time);
    layout->addLayout(bar);
}

// The child widgets that stop resets still exist here; the QWidget base destructor deletes them
// afterwards.
MediaPlayerView::~MediaPlayerView() { stop(); }

bool MediaPlayerView::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void MediaPlayerView::stop()
{
    if (m_player) {
        QMediaPlayer *old = m_player;
        old->pause();
        // From here on the old player's late signals no longer reach this view, where they would
        // be taken for the next file's.
        old->disconnect(this);
        old->setVideoOutput(nullptr);
        old->setAudioOutput(nullptr);
        // Deletion waits for the event loop, so stop may also run from within one of this player's
        // own signals.
        old->deleteLater();
        // Cleared before the signal goes out, so a listener that asks isPlaying gets false. The
        // signal is sent even if the player was only paused.
        m_player = nullptr;
        emit playingChanged(false);
    }
    if (m_audio) {
        m_audio->deleteLater();
        m_audio = nullptr;
    }
    m_file.clear();
    m_video->hide();
    m_playBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playBtn->setEnabled(false);
    m_position->setEnabled(false);
    m_position->setValue(0);
    m_time->setText(QStringLiteral("0:00 / 0:00"));
    m_time->setToolTip(QString());
}

void MediaPlayerView::playFile(const QString &path)
{
    openFile(path);
    m_player->play();
}

void MediaPlayerView::openFile(const QString &path)
{
    // Has to come before m_file and the controls are set, since it clears them.
    stop();
    m_file = path;
    m_player = new QMediaPlayer(this);
    m_player->setObjectName(QStringLiteral("audioPlayer"));
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    QMediaPlayer *player = m_player;
    connect(player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        const bool playing = state == QMediaPlayer::PlayingState;
        m_playBtn->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        emit playingChanged(playing);
    });
    connect(player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        // The slider counts milliseconds in an int, so values are capped at INT_MAX, about 24.8
        // days.
        m_position->setRange(0, int(qMin<qint64>(duration, INT_MAX)));
        m_position->setEnabled(duration > 0);
        updateTime();
    });
    connect(player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!m_seeking)
            m_position->setValue(int(qMin<qint64>(position, INT_MAX)));
        updateTime();
    });
    connect(player, &QMediaPlayer::hasVideoChanged, m_video, &QWidget::setVisible);
    connect(player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) { showError(message); });
    // Enabled before the source is set, so that an error raised while loading can disable the
    // button and have it stay disabled.
    m_playBtn->setEnabled(true);
    player->setSource(QUrl::fromLocalFile(path));
    // Paused at the start, so a video shows its first picture without sound.
    player->pause();
    update();
}

void MediaPlayerView::togglePlay()
{
    if (!m_player)
        return;
    if (isPlaying())
        m_player->pause();
    else
        m_player->play();
}

void MediaPlayerView::updateTime()
{
    if (!m_player)
        return;
    // Reads the player and not the slider, so the time keeps following playback while the handle
    // is dragged.
    m_time->setText(QStringLiteral("%1 / %2").arg(clock(m_player->position()), clock(m_player->duration())));
}

void MediaPlayerView::showError(const QString &message)
{
    // The metadata stays editable; only playback is unavailable (no sound device, unknown codec).
    m_time->setText(tr("Cannot play"));
    m_time->setToolTip(message);
    m_playBtn->setEnabled(false);
}
