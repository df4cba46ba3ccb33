#pragma once

#include <QMediaPlayer>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QSlider;
class QToolButton;
class QVideoWidget;

// The audio panel's player: a fresh player for every file shown (the one before is paused and
// let go, so only the item on display plays), a picture area for files with video, and a
// play/pause button, a position slider and the time.
class MediaPlayerView : public QWidget
{
    Q_OBJECT
public:
    explicit MediaPlayerView(QWidget *parent = nullptr);
    ~MediaPlayerView() override;

    // Pauses and lets go of the current player, then plays this file from the start.
    void playFile(const QString &path);
    // As playFile, but the new player waits on its play button (a video shows its first picture).
    void openFile(const QString &path);
    // Pauses and lets go of the current player; the view shows nothing playing.
    void stop();

    QMediaPlayer *player() const { return m_player; }
    bool isPlaying() const;
    QString currentFile() const { return m_file; }

signals:
    void playingChanged(bool playing);

private:
    void togglePlay();
    void updateTime();
    void showError(const QString &message);

    QPointer<QMediaPlayer> m_player;
    QAudioOutput *m_audio = nullptr;
    QVideoWidget *m_video = nullptr;
    QToolButton *m_playBtn = nullptr;
    QSlider *m_position = nullptr;
    QLabel *m_time = nullptr;
    QString m_file;
    bool m_seeking = false;
};
