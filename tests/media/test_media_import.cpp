/*
 * Checks the path of a media import: a scan turns chosen files and folders into an ordered list of
 * paths, reading threads turn these into items, the catalogue collects the items in scan order,
 * and a table model follows the catalogue through refresh requests. The scan's own order is first
 * compared with find(1) and then serves as the yardstick for the import tests. Jobs run directly
 * in the caller or inside a thread object; with the latter a test has to run the event loop,
 * because signals cross to the main thread.
 */
#include "MediaTestFiles.h"
#include "media/MediaImportThread.h"
#include "media/MediaRows.h"
#include "media/MediaScan.h"
#include "platform/files/NativeNames.h"
#include "media/MediaTableModel.h"
#include "support/Tools.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace media;

namespace {

QStringList pathsOf(const QList<IKImageItemPtr> &items)
{
    QStringList out;
    for (const auto &i : items)
        out << i->filePath;
    return out;
}

// A video reader that fails as a library might, for one file.
class ThrowingVideoReader : public VideoReader
{
public:
    IKImageItemPtr readVideo(const QString &path, ImportOrigin origin) const override
    {
        // Only this one name fails, with an exception and not a null item; other videos take the
        // normal route.
        if (path.endsWith(QLatin1String("bad.mp4")))
            throw std::runtime_error("demuxer gave up");
        return GenericVideoReader().readVideo(path, origin);
    }
};

} // namespace

// The folder scan lists entries as the file system gives them and descends at once: the same
// pre-order walk find(1) makes.
TEST(MediaScan, DepthFirstInFileSystemOrderWithHiddenEntries)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("chosen");
    QDir().mkpath(root + "/sub/deeper");
    QDir().mkpath(root + "/.hiddenfolder");
    // Hidden names, nested folders, a text file and a name without a suffix are all included,
    // since the scan itself does not sort out what is media.
    for (const char *name : {"b.mp3", ".hidden.wav", "notes.txt", "sub/x.flac", "sub/deeper/y.m4a", "sub/z.mov",
                             ".hiddenfolder/h.aiff", "a.ogg", "noext"})
        testsupport::writeAll(root + "/" + name, "x");
    // Leaves out the root folder and any directory, so that only files remain to compare with the
    // scan.
    const testsupport::ToolResult find = testsupport::runTool("find", {root, "-mindepth", "1", "!", "-type", "d"});
    ASSERT_TRUE(find.ok());
    const QStringList expected = QString::fromUtf8(find.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 9);

    const QString single = dir.filePath("single.mp3");
    // The trailing slash must not turn up as a double slash in the results, because find was given
    // the root without one.
    const QStringList walked = scanMediaPaths({root + "/", single});
    EXPECT_EQ(walked.mid(0, 9), expected);
    EXPECT_EQ(walked.value(9), single); // a chosen path that does not exist is still visited
    EXPECT_EQ(walked.size(), 10);
}

TEST(MediaScan, FolderLinkedBackIsScannedOnce)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("a"));
    testsupport::writeAll(dir.filePath("a/one.mp3"), "x");
    // The link leads back to the folder that holds it. A scan that followed it without remembering
    // where it had been would list one.mp3 again as a/loop/one.mp3, and so on.
    ASSERT_TRUE(QFile::link(dir.filePath("a"), dir.filePath("a/loop")));
    EXPECT_EQ(scanMediaPaths({dir.filePath("a")}), QStringList{dir.filePath("a/one.mp3")});
}

// Names are bytes: one that is not UTF-8, of a file or of a folder, is still listed and names its file.
TEST(MediaScan, NamesThatAreNotUtf8AreListedByTheirBytes)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // The bytes e9 and ff do not form valid UTF-8 here. Folder and files are made with system
    // calls, since the names are given as bytes and a plain conversion to QString would lose them.
    ASSERT_EQ(::mkdir((root + "/d\xe9\xff").constData(), 0700), 0);
    // A hex escape in a literal runs on for as long as hex digits follow. The characters after
    // these escapes are not hex digits, and a changed name has to keep to that.
    for (const QByteArray &name : {QByteArray("/s\xe9ng\xff.wav"), QByteArray("/d\xe9\xff/x\xff.mp3")}) {
        FILE *out = std::fopen((root + name).constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fclose(out);
    }
    QList<QByteArray> walked;
    for (const QString &path : scanMediaPaths({dir.path()}))
        walked << files::nativePath(path);
    // The scan returns file-system order, which differs between machines, so the list is sorted
    // before it is compared.
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, (QList<QByteArray>{root + "/d\xe9\xff/x\xff.mp3", root + "/s\xe9ng\xff.wav"}));
    // QDir cannot remove what it cannot name.
    ::unlink((root + "/d\xe9\xff/x\xff.mp3").constData());
    ::unlink((root + "/s\xe9ng\xff.wav").constData());
    ::rmdir((root + "/d\xe9\xff").constData());
}

TEST(MediaImport, ItemsJoinInWalkOrderAcrossReadingThreads)
{
    QTemporaryDir dir;
    const QStringList wavs = mediatest::makeWavCopies(dir.filePath("f"), 120);
    testsupport::writeAll(dir.filePath("f/readme.txt"), "x");
    const QString chosen = dir.filePath("chosen.txt");
    testsupport::writeAll(chosen, "x");

    Catalogue catalogue;
    // The second option is the shortest time between two refreshes, here 100 ms.
    MediaImportJob job(catalogue, defaultVideoReader(), {8, std::chrono::milliseconds(100)});
    QStringList skipped;
    int lastProgress = 0;
    // The callback also runs for files that give no item; a null item marks a file that was read
    // over but not imported.
    job.onFileRead = [&](const QString &p, ImportOrigin, const IKImageItemPtr &item) {
        if (!item)
            skipped << p;
    };
    // Progress has to count 1, 2, 3 and so on, without a gap, a repeat or a step back, even though
    // files are read in parallel.
    job.onProgress = [&](int n) { EXPECT_EQ(n, ++lastProgress); };
    const ImportResult r = job.run({dir.filePath("f"), chosen});

    // The scan gives the order the catalogue must have, however the reading threads finish. The
    // second chosen path is a text file and adds nothing to it.
    QStringList expected = scanMediaPaths({dir.filePath("f")});
    expected.removeAll(dir.filePath("f/readme.txt"));
    EXPECT_EQ(pathsOf(catalogue.snapshot()), expected);
    EXPECT_EQ(r.itemsAdded, 120);
    // 120 sounds, readme.txt and chosen.txt are read; the two text files count here but give no
    // item.
    EXPECT_EQ(r.filesRead, 122);
    EXPECT_EQ(skipped.size(), 2);
    EXPECT_GE(r.refreshes, 1);
    EXPECT_EQ(catalogue.at(0)->fileTitle, "Copy");

    MediaImportJob empty(catalogue);
    // With nothing to import there is nothing new for a table to fetch, so no refresh is asked
    // for.
    EXPECT_EQ(empty.run({}).refreshes, 0);
}

// One refresh per file would copy the catalogue once per file; the import keeps them apart in time.
TEST(MediaImport, RefreshesAreCoalescedWhileItemsStillAppear)
{
    QTemporaryDir dir;
    mediatest::makeWavCopies(dir.filePath("f"), 500);
    Catalogue catalogue;
    MediaTableModel model(catalogue);
    MediaImportThread thread(catalogue, {dir.filePath("f")});
    QObject::connect(&thread, &MediaImportThread::refreshRequested, &model, &MediaTableModel::requestRefresh);
    QSignalSpy refreshes(&thread, &MediaImportThread::refreshRequested);
    QSignalSpy done(&thread, &MediaImportThread::importFinished);
    QElapsedTimer clock;
    clock.start();
    thread.start();
    // wait() runs the event loop, which lets the refresh requests from the import thread reach the
    // model in this one.
    ASSERT_TRUE(done.wait(60000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(catalogue.count(), 500);
    // The table's own trailing refresh brings in the last rows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 500; }, 5000)) << model.rowCount();
    EXPECT_GE(refreshes.count(), 1);
    // One refresh per 100 ms plus two to spare: an import that takes 750 ms may ask for nine.
    EXPECT_LE(refreshes.count(), 2 + elapsed / 100);
    EXPECT_LE(model.refreshCount(), 2 + elapsed / 100 + 2);
    // The bound above grows with the running time, so on a slow machine it says little. This fixed
    // one still tells a coalesced import from 500 single refreshes.
    EXPECT_LT(refreshes.count(), 50);
    EXPECT_EQ(thread.result().refreshes, refreshes.count());

    // Without the interval the same walk refreshes after every file.
    Catalogue other;
    MediaImportJob perFile(other, defaultVideoReader(), {4, std::chrono::milliseconds(0)});
    // With an interval of zero the 500 files give 500 refreshes, which shows that it is the
    // interval that holds them back above.
    EXPECT_EQ(perFile.run({dir.filePath("f")}).refreshes, 500);
}

TEST(MediaImport, CancelStopsTheImport)
{
    QTemporaryDir dir;
    mediatest::makeWavCopies(dir.filePath("f"), 300);
    Catalogue catalogue;
    MediaImportThread thread(catalogue, {dir.filePath("f")}, defaultVideoReader(), {4, std::chrono::milliseconds(100)});
    // The direct connection runs the handler in the thread that emits the signal, so the import
    // cannot go on before cancel() has been called. A queued one would reach it later, and the
    // exact count of ten would no longer hold.
    QObject::connect(&thread, &MediaImportThread::progressChanged, &thread,
                     [&thread](int n) {
                         if (n == 10)
                             thread.cancel();
                     },
                     Qt::DirectConnection);
    QSignalSpy done(&thread, &MediaImportThread::importFinished);
    thread.start();
    ASSERT_TRUE(done.wait(60000));
    EXPECT_TRUE(thread.result().cancelled);
    EXPECT_EQ(thread.result().filesRead, 10);
    EXPECT_EQ(catalogue.count(), 10);
    EXPECT_GE(thread.result().refreshes, 1); // the table still learns of the ten
}

TEST(MediaImport, ImportsSideBySideShareTheCatalogue)
{
    QTemporaryDir dir;
    mediatest::makeWavCopies(dir.filePath("a"), 150);
    mediatest::makeWavCopies(dir.filePath("b"), 150);
    Catalogue catalogue;
    MediaTableModel model(catalogue);
    MediaImporter importer(catalogue);
    QObject::connect(&importer, &MediaImporter::refreshRequested, &model, &MediaTableModel::requestRefresh);
    QSignalSpy done(&importer, &MediaImporter::importFinished);
    importer.importMediaItemsThreader({dir.filePath("a")});
    importer.importMediaItemsThreader({dir.filePath("b")});
    // An empty list starts no import, so the count of running ones below stays at two.
    importer.importMediaItemsThreader({});
    EXPECT_EQ(importer.runningImports(), 2);
    // One wait may see one finish or both, so the loop goes by the number of signals received.
    while (done.count() < 2)
        ASSERT_TRUE(done.wait(60000));
    EXPECT_EQ(catalogue.count(), 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 300; }, 5000)) << model.rowCount();
    EXPECT_EQ(importer.runningImports(), 0);
    const QStringList paths = pathsOf(catalogue.snapshot());
    // A set drops repeats. 300 different paths show that neither import added a file twice or
    // displaced one from the other.
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 300);
}

TEST(MediaTable, RowsFollowTheCatalogue)
{
    Catalogue catalogue;
    MediaTableModel model(catalogue);
    auto make = [](const QString &name) {
        auto item = std::make_shared<IKImageItem>();
        item->fileName = name;
        item->filePath = "/m/" + name;
        item->fileSize = "1.00 KB";
        item->fileduratStr = "1m:1s";
        item->fileType = "MP3 audio";
        item->fileArist = "Artist";
        item->fileAblumName = "Album";
        return item;
    };
    // A photo in the same catalogue is the photo browser's, never a row here.
    auto photo = std::make_shared<IKImageItem>();
    photo->filePath = "/m/p.jpg";
    photo->fileName = "p.jpg";
    catalogue.append({make("0123456789abcdefgh.mp3"), photo, make("b.mp3")});
    // The spies start after the first append but before the first load, so they see what the model
    // does and not how the data was set up.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.LoadImportedMediasonMainThread();
    catalogue.append(make("c.mp3"));
    model.LoadImportedMediasonMainThread();
    // Two loads give two blocks of new rows, first two and then one. New items must not reset the
    // model, as that would cost a view its selection and scroll position.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(model.rowCount(), 3);
    // The long name is shortened in the middle: its first eleven characters, three dots, the last
    // character before the suffix, then the suffix.
    const QStringList row0{"0123456789a...h.mp3", "1.00 KB", "1m:1s", "MP3 audio", "Artist", "Album"};
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(model.data(model.index(0, c)).toString(), row0[c]);
    // The text colour is the table's palette's, so the cells read on the window's dark table.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
    // Row 3 is one past the end, so it has no valid index and gives an empty value.
    EXPECT_FALSE(model.data(model.index(3, 0)).isValid());
    EXPECT_EQ(model.itemAt(-1), nullptr);

    // The numbers are rows of the table, not places in the catalogue, where the photo shifts what
    // follows it: row 2 is c.mp3, but place 2 is b.mp3. The repeated 2 and the missing row 9 are
    // passed over, and the removed items come back in row order.
    const QList<IKImageItemPtr> removed = RemoveMediaFileAction(catalogue, model.items(), {2, 0, 2, 9});
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0]->fileName, "0123456789abcdefgh.mp3");
    model.LoadImportedMediasonMainThread();
    // Rows that vanish cannot be shown by appending, so this load resets the model once.
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.itemAt(0)->fileName, "b.mp3");
}

// A reader that throws on one file (on a reading thread, where an escaping exception would end
// the program) costs that file only; the import goes on and names it with the reason.
TEST(MediaImport, AReaderFailureEndsOnlyThatFile)
{
    QTemporaryDir dir;
    const QStringList wavs = mediatest::makeWavCopies(dir.filePath("f"), 3);
    const QString bad = dir.filePath("bad.mp4");
    testsupport::writeAll(bad, "not really a video");
    Catalogue catalogue;
    MediaImportJob job(catalogue, std::make_shared<ThrowingVideoReader>(), {2, std::chrono::milliseconds(0)});
    QStringList refused;
    job.onFileRefused = [&](const QString &p, ImportOrigin, const QString &reason) { refused << p + ": " + reason; };
    // The bad file comes first, so the sounds can arrive only if the import continues after the
    // failure.
    const ImportResult r = job.run({bad, dir.filePath("f")});
    EXPECT_EQ(pathsOf(catalogue.snapshot()), scanMediaPaths({dir.filePath("f")}));
    // The reason joins a fixed opening with the text of the exception, so the message thrown by
    // the reader reaches the user.
    EXPECT_EQ(refused, QStringList{bad + ": cannot be read: demuxer gave up"});
    // The refusal is also kept in the result, for callers that set no callback.
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_EQ(r.refused[0].path, bad);
}
