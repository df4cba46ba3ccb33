/*
 * Tests showing files and folders in the desktop's file manager over D-Bus, and merging many such
 * requests into few. A Desktop starts a private dbus-daemon with two connections: the revealer
 * calls through one, and a fake file manager records what reaches the other. The fake runs in the
 * test's own thread, so calls reach it while the event loop runs, which the wait functions take
 * care of. If the service is absent or fails, folders go to an opener callback instead.
 * RevealBatch is tested against a recorder and then over the bus.
 */
#include "platform/reveal/DesktopRevealer.h"
#include "platform/reveal/RecordingRevealer.h"
#include "platform/reveal/RevealBatch.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using reveal::DesktopRevealer;
using reveal::RecordingRevealer;
using reveal::RevealBatch;
using Call = RecordingRevealer::Call;

namespace {

// A bus of our own (see writePrivateBusConfig), on which a test claims names itself.
class PrivateBus
{
public:
    PrivateBus()
    {
        // The daemon prints its address on descriptor 1, where it is read as one line. --nofork
        // keeps it our direct child, so the destructor can kill it. If it does not start,
        // m_address stays empty and Desktop reports the failed connections.
        const QString config = testsupport::writePrivateBusConfig(m_dir.path());
        m_daemon.start("dbus-daemon", {"--config-file=" + config, "--print-address=1", "--nofork"});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        // Qt keeps connections by name for the whole process. They must be dropped here, or the
        // next Desktop would get the old ones back under the same names.
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        // The daemon has to be gone before m_dir removes the directory with its configuration.
        m_daemon.waitForFinished();
    }

    QDBusConnection connect(const QString &name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace

// Stands in for the desktop's file manager on the private bus.
class FakeFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    struct Received
    {
        QString method;
        QStringList uris;
        QString startupId;
    };
    QList<Received> received;
    bool failCalls = false;

public slots:
    // The slot's name and parameter types are what a D-Bus caller must match, so changing them
    // makes calls miss.
    void ShowItems(const QStringList &uris, const QString &startupId) { take("ShowItems", uris, startupId); }
    void ShowFolders(const QStringList &uris, const QString &startupId) { take("ShowFolders", uris, startupId); }

private:
    void take(const QString &method, const QStringList &uris, const QString &startupId)
    {
        // Recorded before the error is sent, so a refused call still counts as received.
        received.append({method, uris, startupId});
        // When no error is sent, Qt answers with an empty reply by itself once the slot returns.
        if (failCalls)
            sendErrorReply(QDBusError::Failed, "cannot show");
    }
};

namespace {

// Keep bus first: the connections are made from it, and as members go in reverse order it outlives
// the revealer and the fake. The opener captures this, so a Desktop must not be copied or moved.
struct Desktop
{
    PrivateBus bus;
    QDBusConnection client = bus.connect("reveal-client");
    QDBusConnection server = bus.connect("reveal-server");
    FakeFileManager manager;
    QList<QUrl> opened;
    std::unique_ptr<DesktopRevealer> revealer;

    // Without the service the bus still works but nobody owns the name, as on a desktop with no
    // file manager.
    explicit Desktop(bool withService = true)
    {
        EXPECT_TRUE(client.isConnected() && server.isConnected());
        if (withService) {
            // The object comes before the name, so whoever sees the name can already call it.
            EXPECT_TRUE(server.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
            EXPECT_TRUE(server.registerService("org.freedesktop.FileManager1"));
        }
        revealer = std::make_unique<DesktopRevealer>(client, [this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }

    // Runs the event loop until enough calls are in, for at most 5 seconds. More than count passes
    // too, so a test that needs an exact number must check the size itself.
    bool waitForReceived(int count) { return QTest::qWaitFor([&] { return manager.received.size() >= count; }, 5000); }
    bool waitForOpened(int count) { return QTest::qWaitFor([&] { return opened.size() >= count; }, 5000); }
};

// Percent-encodes what a URI cannot hold as it is: "hash#1?.jpg" ends as hash%231%3F.jpg. The
// encoded form is ASCII, so reading it as Latin-1 loses nothing.
QString uri(const QString &path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

} // namespace

TEST(DesktopRevealer, ShowItemsGetsEncodedFileUrisWithoutWaiting)
{
    Desktop desktop;
    QTemporaryDir dir;
    const QStringList files{dir.filePath("a.jpg"), dir.filePath("with space.jpg"), dir.filePath("hash#1?.jpg"),
                            dir.filePath("Grüße.mp3")};

    desktop.revealer->revealFiles(files);
    // The file manager runs in this thread: a call that waited for its answer could not return
    // before the event loop delivered it.
    EXPECT_TRUE(desktop.manager.received.isEmpty());

    ASSERT_TRUE(desktop.waitForReceived(1));
    const auto &got = desktop.manager.received.first();
    EXPECT_EQ(got.method, "ShowItems");
    EXPECT_EQ(got.startupId, "");
    ASSERT_EQ(got.uris.size(), files.size());
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_EQ(got.uris[i], uri(files[i]));
        // Decoding must lead back to the same path; a bare # or ? would cut the name short as a
        // fragment or query.
        EXPECT_EQ(QUrl(got.uris[i]).toLocalFile(), files[i]) << got.uris[i].toStdString();
    }
    // Gives a mistaken fallback time to happen before its absence is checked.
    QTest::qWait(50);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(DesktopRevealer, EachFormReachesTheFileManager)
{
    Desktop desktop;
    QTemporaryDir storage, other;
    const QString relative = "relative name.jpg";

    // The calls arrive in the order they were sent, so the index below tells which form made each
    // one.
    desktop.revealer->revealFile(storage.filePath("one.jpg"));
    desktop.revealer->revealFileInFolder(other.filePath("two.jpg"), other.path());
    desktop.revealer->revealFolder(storage.path());
    desktop.revealer->revealFile(relative);
    ASSERT_TRUE(desktop.waitForReceived(4));

    const auto &r = desktop.manager.received;
    EXPECT_EQ(r[0].method, "ShowItems");
    EXPECT_EQ(r[0].uris, QStringList{uri(storage.filePath("one.jpg"))});
    EXPECT_EQ(r[1].method, "ShowItems");
    EXPECT_EQ(r[1].uris, QStringList{uri(other.filePath("two.jpg"))});
    EXPECT_EQ(r[2].method, "ShowFolders");
    EXPECT_EQ(r[2].uris, QStringList{uri(storage.path())});
    // A relative name must be made absolute before sending, as a file manager is normally another
    // process with its own current directory.
    EXPECT_EQ(r[3].uris, QStringList{uri(QDir::current().absoluteFilePath(relative))});
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// Without a working file manager the folders are opened instead, one per folder.
TEST(DesktopRevealer, FallsBackToOpeningTheFolders)
{
    QTemporaryDir first, second;
    const QStringList files{first.filePath("a.jpg"), second.filePath("b.jpg"), first.filePath("c.jpg")};
    // The three files lie in two folders, so revealFiles opens first and second once each, in
    // order of appearance. revealFolder then opens second again: separate calls are not merged.
    const QList<QUrl> expected{QUrl::fromLocalFile(first.path()), QUrl::fromLocalFile(second.path()),
                               QUrl::fromLocalFile(second.path())};

    enum Failure { NoService, ServiceFails, NoBus };
    for (const Failure failure : {NoService, ServiceFails, NoBus}) {
        SCOPED_TRACE(int(failure));
        Desktop desktop(failure != NoService);
        desktop.manager.failCalls = failure == ServiceFails;
        // The service works in this case, but the revealer is replaced by one on a connection name
        // that was never opened, so its calls cannot leave.
        if (failure == NoBus)
            desktop.revealer = std::make_unique<DesktopRevealer>(QDBusConnection("never-connected"), [&](const QUrl &url) {
                desktop.opened.append(url);
                return true;
            });

        desktop.revealer->revealFiles(files);
        desktop.revealer->revealFolder(second.path());
        ASSERT_TRUE(desktop.waitForOpened(3));
        EXPECT_EQ(desktop.opened, expected);
    }
}

TEST(DesktopRevealer, SaysWhenNothingCanOpenTheFolder)
{
    QTemporaryDir folder;
    auto revealer = std::make_unique<DesktopRevealer>(QDBusConnection("never-connected"), [](const QUrl &) { return false; });
    QStringList unreachable;
    QObject::connect(revealer.get(), &DesktopRevealer::unreachable, [&](const QString &f) { unreachable.append(f); });
    revealer->revealFolder(folder.path());
    // Accepts a signal sent during revealFolder as well as one sent later from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !unreachable.isEmpty(); }, 5000));
    EXPECT_EQ(unreachable, QStringList{folder.path()});
}

TEST(DesktopRevealer, CallsFromOtherThreadsArrive)
{
    Desktop desktop;
    QTemporaryDir dir;
    const QString file = dir.filePath("from-worker.m4a");
    std::unique_ptr<QThread> worker(QThread::create([&] { desktop.revealer->revealFile(file); }));
    worker->start();
    // This thread is blocked here with no event loop running, so revealFile must return in the
    // worker without its help. The call is delivered in the wait that follows.
    ASSERT_TRUE(worker->wait(5000));
    ASSERT_TRUE(desktop.waitForReceived(1));
    EXPECT_EQ(desktop.manager.received.first().uris, QStringList{uri(file)});
}

TEST(RevealBatch, CoalescesAWalkIntoOneReveal)
{
    QTemporaryDir storage, elsewhere;
    RecordingRevealer recorder;
    QStringList outputs;
    {
        // The batch lives in this inner block because its destructor sends what was collected.
        RevealBatch batch(recorder);
        for (int i = 0; i < 300; ++i) {
            outputs << storage.filePath(QStringLiteral("photo%1.jpg").arg(i));
            // Both forms are mixed, yet must end up in one list in the order they were added.
            if (i % 2)
                batch.revealFile(outputs.last());
            else
                batch.revealFileInFolder(outputs.last(), storage.path());
        }
        batch.revealFile(outputs.first()); // the same output again (same name from two folders)
        // The trailing slash must not make this a different folder.
        batch.revealFolder(storage.path() + "/"); // shown already by the files' window
        batch.revealFolder(elsewhere.path());
        batch.revealFolder(elsewhere.path());
        EXPECT_TRUE(recorder.calls().isEmpty()) << "nothing is sent before the walk ends";
    }
    // The 300 files give a single call, followed by the one folder that no file covers, with its
    // repeat dropped.
    const QList<Call> expected{{Call::Files, outputs, {}}, {Call::Folder, {elsewhere.path()}, {}}};
    EXPECT_EQ(recorder.calls(), expected);

    // A flushed batch starts empty; an empty batch sends nothing.
    recorder.clear();
    RevealBatch batch(recorder);
    // No file in this batch lies in storage, so now the folder itself is sent.
    batch.revealFolder(storage.path());
    batch.flush();
    batch.flush();
    EXPECT_EQ(recorder.calls(), QList<Call>({{Call::Folder, {storage.path()}, {}}}));
}

TEST(RevealBatch, SendsOneShowItemsToTheFileManager)
{
    Desktop desktop;
    QTemporaryDir storage;
    QStringList uris;
    {
        RevealBatch batch(*desktop.revealer);
        for (int i = 0; i < 300; ++i) {
            batch.revealFile(storage.filePath(QStringLiteral("song %1.mp3").arg(i)));
            uris << uri(storage.filePath(QStringLiteral("song %1.mp3").arg(i)));
        }
        // The files already show this folder, so it must not add a ShowFolders call.
        batch.revealFolder(storage.path());
    }
    ASSERT_TRUE(desktop.waitForReceived(1));
    // waitForReceived returns at the first call, so this leaves time for an unwanted second one to
    // arrive.
    QTest::qWait(100);
    ASSERT_EQ(desktop.manager.received.size(), 1);
    EXPECT_EQ(desktop.manager.received.first().uris, uris);
}

#include "test_reveal.moc"
