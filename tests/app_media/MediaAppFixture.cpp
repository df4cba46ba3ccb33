/*
 * Drives a launched AppDelegate through its real widgets and supplies the drop, selection, click
 * and wait steps that the media page tests share. SetUp builds the controller and brings the media
 * page to the front; the fixture's helpers then find widgets by object name through app, so they
 * need SetUp to have run. dropAndWait sends a made-up drop through dropFiles and blocks until the
 * controller signals the end of the import, after which selectRows can pick from the table.
 * NullSoundServer stands apart from the fixture: it runs a pulseaudio child process and points
 * PULSE_SERVER at its socket.
 */
#include "MediaAppFixture.h"

#include "app/media/MediaPlayerView.h"
#include "media/MediaTableModel.h"
#include "support/MediaFixtures.h"
#include "ui/PRDragTableView.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

namespace appmedia {

// True means that the widget accepted both events, not that it used the files: the artwork view
// also accepts a .mov that it then leaves aside.
bool dropFiles(QWidget *target, const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // The events hold just a pointer to this object. It may live on the stack because sendEvent
    // returns after the widget has handled the event.
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(30, 30);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QString tagValue(const QJsonObject &tags, const QString &name)
{
    // The colon in the suffix test keeps longer names apart: "Title" matches "Title" and
    // "ID3v2_3:Title" but not "ID3v2_3:SubTitle". A missing tag gives an empty string, the same as
    // a tag with an empty value.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key() == name || it.key().endsWith(QLatin1Char(':') + name))
            return it.value().toVariant().toString();
    return {};
}

// Asks the server to stop, then kills it after three seconds. m_dir is declared before m_process
// and so is destroyed after it, which keeps the folder in place until the process has been dealt
// with.
NullSoundServer::~NullSoundServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

bool NullSoundServer::start()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        m_failure = QStringLiteral("pulseaudio is not installed");
        return false;
    }
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Without daemonizing, the server stays a direct child, so m_process can follow its state and
    // stop it.
    m_process.start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                     QStringLiteral("--use-pid-file=no"), QStringLiteral("--disallow-exit"),
                     QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket),
                     QStringLiteral("--load=module-null-sink")});
    if (!m_process.waitForStarted(5000)) {
        m_failure = QStringLiteral("pulseaudio did not start");
        return false;
    }
    (void)QTest::qWaitFor([&] { return QFile::exists(socket) || m_process.state() == QProcess::NotRunning; }, 5000);
    // The wait above also ends when the process quits early or five seconds pass, so the socket
    // itself decides, and the merged output serves as the reason.
    if (!QFile::exists(socket)) {
        m_failure = QStringLiteral("pulseaudio gave no socket: ") + QString::fromLocal8Bit(m_process.readAll());
        return false;
    }
    // Set once the socket exists. It changes this process's own environment, so start() must come
    // before the first sound connection.
    qputenv("PULSE_SERVER", QStringLiteral("unix:%1").arg(socket).toLocal8Bit());
    return true;
}

void MediaAppTest::SetUp()
{
    ASSERT_TRUE(home.isValid());
    // As the program's main does: the FFmpeg backend of this Qt crashes without an audio device.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");

    app = std::make_unique<AppDelegate>();
    app->setRevealer(revealer);
    app->terminateApplication = [](int) {};
    app->openUrl = [](const QUrl &) { return true; };
    app->awakeFromNib();
    app->applicationDidFinishLaunching();
    app->storagelocation = storage();
    QDir().mkpath(storage());
    app->mainWindow()->resize(1280, 800);
    app->mainWindow()->show();
    // Widgets on a page that is not in front count as hidden, so the isVisible checks in the tests
    // depend on this and on the window being shown.
    widget<QTabWidget>(*app, "mainTabView")->setCurrentWidget(widget<QWidget>(*app, "mediaPageView"));
}

void MediaAppTest::TearDown()
{
    app.reset();
}

QString MediaAppTest::makeTaggedMp3(const QString &name, const QStringList &tags, double seconds)
{
    QStringList args{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-id3v2_version"),
                     QStringLiteral("3")};
    for (const QString &tag : tags)
        args << QStringLiteral("-metadata") << tag;
    const QString path = file(name);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The path comes
    // back even when the tone could not be made.
    EXPECT_TRUE(testsupport::makeTone(path, args, seconds)) << name.toStdString();
    return path;
}

void MediaAppTest::dropAndWait(const QStringList &paths)
{
    // The spy must exist before the drop, as wait() notices just the signals that arrive while it
    // runs; the count covers an import that has already ended.
    QSignalSpy ended(app.get(), &AppDelegate::mediaImportEnded);
    ASSERT_TRUE(dropFiles(widget<PRDragTableView>(*app, "dragtableView")->viewport(), paths));
    ASSERT_TRUE(ended.count() > 0 || ended.wait(20000)) << "the import did not end";
    // Queued refreshes still pending are delivered now.
    QCoreApplication::processEvents();
}

void MediaAppTest::selectRows(const QList<int> &rows)
{
    QItemSelectionModel *selection = widget<PRDragTableView>(*app, "dragtableView")->selectionModel();
    const QAbstractItemModel *model = widget<PRDragTableView>(*app, "dragtableView")->model();
    QItemSelection wanted;
    for (int row : rows)
        wanted.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    // NoUpdate moves the current row without touching the selection, which the next line replaces
    // in one step. With {1, 0}, row 1 becomes current and both rows end up selected. The list must
    // not be empty, because constFirst needs an element.
    selection->setCurrentIndex(model->index(rows.constFirst(), 0), QItemSelectionModel::NoUpdate);
    selection->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

MediaPlayerView *MediaAppTest::panelPlayer(const char *panel) const
{
    QWidget *view = widget<QWidget>(*app, panel);
    auto *player = view ? view->findChild<MediaPlayerView *>(QStringLiteral("theplayerView")) : nullptr;
    if (!player)
        ADD_FAILURE() << "no player in " << panel;
    return player;
}

bool MediaAppTest::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void MediaAppTest::press(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }


} // namespace appmedia
