#pragma once

#include "app/AppDelegate.h"
#include "support/AppWidgets.h"
#include "support/IsolatedHome.h"
#include "ui/PRCustomeWindow.h"

#include "platform/reveal/RecordingRevealer.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class MediaPlayerView;
class QWidget;

namespace appmedia {

// A drag over a widget and the drop, as the window system delivers them.
bool dropFiles(QWidget *target, const QStringList &paths);

// The first value of a tag whatever its group (exiftool -G1 keys are "Group:Name").
QString tagValue(const QJsonObject &tags, const QString &name);

// A private PulseAudio server with a null sink, reachable only by this process; stopped (by its
// process id) when the object goes.
class NullSoundServer
{
public:
    ~NullSoundServer();
    // False when no server could be started here (no pulseaudio, refused to run).
    bool start();
    QString failure() const { return m_failure; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_failure;
};

// A launched controller with its own home, preferences, storage folder and recording revealer,
// and the real media importer (no fake seam).
class MediaAppTest : public ::testing::Test
{
protected:
    testsupport::IsolatedHome home;
    std::shared_ptr<reveal::RecordingRevealer> revealer = std::make_shared<reveal::RecordingRevealer>();
    std::unique_ptr<AppDelegate> app;

    void SetUp() override;
    void TearDown() override;

    QString file(const QString &name) const { return home.filePath(name); }
    QString storage() const { return home.filePath(QStringLiteral("storage")); }

    // A one-second tone with these ID3 tags (ffmpeg -metadata key=value).
    QString makeTaggedMp3(const QString &name, const QStringList &tags, double seconds = 1.0);
    // Drops the files on the media table and waits until their import has ended.
    void dropAndWait(const QStringList &paths);
    // Selects these rows (the first becomes the current, shown row).
    void selectRows(const QList<int> &rows);
    // The player of the audio panel (audioContentView) or of the video panel (mediaMetaView): both
    // are named theplayerView.
    MediaPlayerView *panelPlayer(const char *panel) const;
    // Presses a notifying button as the mouse does.
    void press(QWidget *button);
    static QString screenshotPath(const QString &name) { return testsupport::screenshotPath(name); }
    // Runs the event loop until the condition holds or the time is up; answers the condition.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);
};

} // namespace appmedia
