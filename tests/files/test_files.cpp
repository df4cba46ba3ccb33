/*
 * These tests run the file layer on real files in temporary folders and compare what is on disk
 * afterwards. For the writer, a test opens an output, writes or copies a range into it and
 * commits, or lets writeWhole and copy do all of that; it then looks at the result, the bytes
 * under the name and the folder's full listing. Other tests cover native names, file dates and the
 * opening of inputs. Several tests change state beyond their own files, such as folder permissions
 * or a process limit, and put it back before they check contents.
 */
#include "platform/files/AtomicFile.h"
#include "platform/files/FileDates.h"
#include "platform/files/NativeNames.h"
#include "platform/files/RegularFile.h"
#include "platform/files/TemporaryFiles.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"
#include "support/SpecialFiles.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace files;
using testsupport::readAll;
using testsupport::writeAll;

// The initializer runs with this file's globals, before a test body builds a Qt::LocalTime date.
static const bool zonePinned = testsupport::pinTimeZone();

namespace {

// Hidden entries are included because temporary files start with a dot; without that flag the
// listing would miss a leftover. Sorting by name makes the result comparable with a fixed list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// googletest builds a new fixture for each test, so each starts with an empty folder, which
// QTemporaryDir removes at the end.
class AtomicFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(AtomicFileTest, WritesWholeAndReplaces)
{
    ASSERT_TRUE(writeAll(path("out.jpg"), "old"));
    const FileResult r = AtomicFile::writeWhole(path("out.jpg"), "new content");
    EXPECT_TRUE(r.written()) << r.error.toStdString();
    EXPECT_EQ(readAll(path("out.jpg")), "new content");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"out.jpg"}); // no temporary left behind
    // A new file gets ordinary permissions, not the 0600 of a temporary file.
    ASSERT_TRUE(AtomicFile::writeWhole(path("fresh"), "x", {.replaceExisting = false}).written());
    EXPECT_TRUE(QFileInfo(path("fresh")).permission(QFileDevice::ReadOther));
}

TEST_F(AtomicFileTest, FailureLeavesNothingAtThePath)
{
    // A missing folder, a file where the folder should be, a folder where the file should be.
    ASSERT_TRUE(writeAll(path("plain"), "p"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // The three targets fail for different reasons, and none may damage what is there: the checks
    // after the loop want sub still a folder, plain still holding its byte, and no temporary file
    // beside them.
    for (const QString &target : {path("missing/out.jpg"), path("plain/out.jpg"), path("sub")}) {
        SCOPED_TRACE(target.toStdString());
        const FileResult r = AtomicFile::writeWhole(target, "bytes");
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(path("sub")).isDir());
    EXPECT_EQ(readAll(path("plain")), "p");
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"plain", "sub"}));
}

TEST_F(AtomicFileTest, ReadOnlyFolderRefusesAndKeepsExisting)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    ASSERT_TRUE(writeAll(path("ro/out.jpg"), "old"));
    // With read and execute only, the folder can be entered and listed, but no entry can be added,
    // renamed or removed in it. The old file itself stays writable, so writing in place would
    // succeed and show up as a changed out.jpg.
    QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // EXPECT rather than ASSERT, so that a failure here still reaches the line that restores the
    // permissions.
    EXPECT_FALSE(AtomicFile::writeWhole(path("ro/out.jpg"), "new").ok());
    EXPECT_FALSE(AtomicFile::writeWhole(path("ro/other.jpg"), "new", {.replaceExisting = false}).ok());
    // Write permission must come back before the test ends, or QTemporaryDir could not delete the
    // file inside.
    QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readAll(path("ro/out.jpg")), "old");
    EXPECT_EQ(entriesOf(path("ro")), QStringList{"out.jpg"});
}

TEST_F(AtomicFileTest, AbortOrDropBeforeCommitLeavesNothing)
{
    ASSERT_TRUE(writeAll(path("kept.jpg"), "old"));
    for (bool replace : {true, false}) {
        SCOPED_TRACE(replace);
        {
            AtomicFile f(path("new.jpg"), {.replaceExisting = replace});
            ASSERT_TRUE(f.open().written());
            ASSERT_TRUE(f.write("half"));
            f.abort();
            // A commit after abort has to report failure; a success here would tell the caller
            // that a file exists when none does.
            EXPECT_FALSE(f.commit().ok());
        }
        {
            // This writer takes the default options, which replace, so only the missing commit
            // protects the old file. The inner braces matter: the destructor has to run before the
            // folder is listed.
            AtomicFile f(path("kept.jpg"));
            ASSERT_TRUE(f.open().written());
            ASSERT_TRUE(f.write("half of a new"));
        } // dropped uncommitted
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"kept.jpg"});
        EXPECT_EQ(readAll(path("kept.jpg")), "old");
    }
}

TEST_F(AtomicFileTest, DoNotReplaceKeepsTheExistingFile)
{
    ASSERT_TRUE(writeAll(path("src.jpg"), "source bytes"));
    ASSERT_TRUE(writeAll(path("out.jpg"), "already here"));
    // With these options an occupied name is neither success nor a plain error: the status
    // KeptExisting lets a caller tell it apart from a failed write.
    const WriteOptions keep{.replaceExisting = false};
    EXPECT_EQ(AtomicFile::copy(path("src.jpg"), path("out.jpg"), keep).status, FileResult::Status::KeptExisting);
    EXPECT_EQ(readAll(path("out.jpg")), "already here");
    EXPECT_EQ(AtomicFile::writeWhole(path("out.jpg"), "x", keep).status, FileResult::Status::KeptExisting);
    EXPECT_EQ(readAll(path("out.jpg")), "already here");

    // A file that appears between open and commit is kept as well.
    AtomicFile late(path("late.jpg"), keep);
    // The name is still free at this moment, so open succeeds. The decision therefore has to fall
    // at commit, when the other file has taken the name; a check at open alone would overwrite it.
    ASSERT_TRUE(late.open().written());
    ASSERT_TRUE(late.write("mine"));
    ASSERT_TRUE(writeAll(path("late.jpg"), "theirs"));
    EXPECT_EQ(late.commit().status, FileResult::Status::KeptExisting);
    EXPECT_EQ(readAll(path("late.jpg")), "theirs");

    EXPECT_TRUE(AtomicFile::copy(path("src.jpg"), path("copy.jpg"), keep).written());
    EXPECT_EQ(readAll(path("copy.jpg")), "source bytes");
    // The listing also shows that the two refused writes and the late commit left no temporary
    // file.
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"copy.jpg", "late.jpg", "out.jpg", "src.jpg"}));
}

TEST_F(AtomicFileTest, RefusesToWriteOntoItsSourceUnlessAsked)
{
    ASSERT_TRUE(writeAll(path("photo.jpg"), "original"));
    // A hard link gives the same file a second name. Comparing paths would not notice that
    // alias.jpg is photo.jpg, so the refusals below need a comparison of the files themselves.
    ASSERT_EQ(::link(QFile::encodeName(path("photo.jpg")).constData(), QFile::encodeName(path("alias.jpg")).constData()), 0);
    EXPECT_FALSE(AtomicFile::copy(path("photo.jpg"), path("photo.jpg")).ok());
    EXPECT_FALSE(AtomicFile::copy(path("photo.jpg"), path("alias.jpg")).ok());
    // writeWhole gets only bytes and cannot know where they came from, so the caller names the
    // source in the options for the same refusal to apply.
    EXPECT_FALSE(AtomicFile::writeWhole(path("alias.jpg"), "new", {.sourcePath = path("photo.jpg")}).ok());
    EXPECT_EQ(readAll(path("photo.jpg")), "original");

    const WriteOptions allow{.sourcePath = path("photo.jpg"), .allowWritingOntoSource = true};
    EXPECT_TRUE(AtomicFile::writeWhole(path("photo.jpg"), "rewritten", allow).written());
    EXPECT_EQ(readAll(path("photo.jpg")), "rewritten");
}

TEST_F(AtomicFileTest, CopyOfMissingSourceFails)
{
    const FileResult r = AtomicFile::copy(path("nope.jpg"), path("out.jpg"));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(QFileInfo::exists(path("out.jpg")));
}

TEST_F(AtomicFileTest, LinkAtTheNameIsReplacedNotFollowed)
{
    ASSERT_TRUE(writeAll(path("victim"), "keep me"));
    // QFile::link makes symbolic links here. Following the first would overwrite victim, and
    // following the second would create nowhere; the checks below look for both effects.
    ASSERT_TRUE(QFile::link(path("victim"), path("out.plist")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling.plist")));
    EXPECT_TRUE(AtomicFile::writeWhole(path("out.plist"), "new").written());
    // The second write turns syncing off, so replacing a link is covered with and without it.
    EXPECT_TRUE(AtomicFile::writeWhole(path("dangling.plist"), "new", {.syncToDisk = false}).written());
    EXPECT_EQ(readAll(path("victim")), "keep me");
    for (const char *name : {"out.plist", "dangling.plist"}) {
        EXPECT_FALSE(QFileInfo(path(name)).isSymLink()) << name;
        EXPECT_EQ(readAll(path(name)), "new") << name;
    }
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
}

TEST_F(AtomicFileTest, ReplacingKeepsThePermissionsOfTheReplacedFile)
{
    ASSERT_TRUE(writeAll(path("old.jpg"), "old"));
    // 0640 differs from the 0600 of a temporary file and from the 0644 that a new file gets under
    // the common umask of 022, so the result can only match if the mode was taken over from the
    // old file.
    ASSERT_EQ(::chmod(QFile::encodeName(path("old.jpg")).constData(), 0640), 0);
    ASSERT_TRUE(AtomicFile::writeWhole(path("old.jpg"), "new").written());
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path("old.jpg")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(AtomicFileTest, CopiesRangesBesideBufferedWrites)
{
    // The term i * 7 repeats every 256 bytes, so alone it would look the same on every page.
    // Adding i / 4096 shifts the pattern by one per page: byte 0 is 0, while byte 4096 is 28672 +
    // 1, which is 1 as a char. A copy that is off by a whole page is therefore noticed.
    QByteArray source(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < source.size(); ++i)
        source[i] = char(i * 7 + i / 4096);
    ASSERT_TRUE(writeAll(path("src.bin"), source));
    // The range and the output at different places within a page, at the same place, and both on a
    // page boundary: each is copied its own way, and all give the same bytes.
    const struct
    {
        qsizetype head;
        qint64 offset;
    } cases[] = {{4, 5}, {4, 4}, {4096 + 9, 9}, {0, 8192}, {4096, 4096}};
    // The head length is where the range starts in the output. With a head of 4 and offset 5 the
    // places within a page differ; with 4096 + 9 and 9 both are at byte 9 of a page; with 0 and
    // 8192 both are on a boundary.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        const QByteArray head(c.head, 'h');
        AtomicFile out(path("out.bin"));
        ASSERT_TRUE(out.open().written());
        ASSERT_TRUE(out.write(head));
        // The range stops five bytes before the end of the source, so a copy that ignores the
        // length and runs to the end is caught.
        ASSERT_TRUE(out.copyFrom(path("src.bin"), c.offset, source.size() - c.offset - 5));
        // This write after the range shows that buffered output continues right behind the copied
        // bytes.
        ASSERT_TRUE(out.write("tail"));
        // Copied bytes count like written ones. In the first case that is 4 + 3145745 - 5 - 5 + 4
        // = 3145743.
        EXPECT_EQ(out.bytesWritten(), c.head + source.size() - c.offset - 5 + 4);
        ASSERT_TRUE(out.commit().written());
        EXPECT_EQ(readAll(path("out.bin")), head + source.mid(c.offset, source.size() - c.offset - 5) + "tail");
    }

    // A range past the end of the source is a failed write, not a short file.
    ASSERT_TRUE(writeAll(path("out2.bin"), "older"));
    AtomicFile shorter(path("out2.bin"));
    ASSERT_TRUE(shorter.open().written());
    // Only three bytes remain at this offset and ten are asked for. The failure has to stick to
    // the writer, so that the later commit refuses and the older file stays.
    EXPECT_FALSE(shorter.copyFrom(path("src.bin"), source.size() - 3, 10));
    EXPECT_TRUE(shorter.errorString().contains("early")) << shorter.errorString().toStdString();
    EXPECT_FALSE(shorter.commit().ok());
    EXPECT_EQ(readAll(path("out2.bin")), "older");
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"out.bin", "out2.bin", "src.bin"}));
}

// Holes of a sparse source stay holes in the copy, wherever the range starts and ends; the bytes
// read the same either way.
TEST_F(AtomicFileTest, RangeCopiesKeepTheHolesOfASparseSource)
{
    constexpr qint64 Unit = 256 * 1024;
    {
        QFile sparse(path("sparse.bin"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_EQ(sparse.write(QByteArray(Unit, 'a')), Unit);
        // Seeking past the end and writing there leaves a hole. Data lies in units 0 and 17; units
        // 1 to 16 and, after the resize, 18 to 33 are holes.
        ASSERT_TRUE(sparse.seek(17 * Unit));
        ASSERT_EQ(sparse.write(QByteArray(Unit, 'b')), Unit);
        ASSERT_TRUE(sparse.resize(34 * Unit)); // ends in a hole
    }
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path("sparse.bin")).constData(), &st), 0);
    // st_blocks counts 512-byte blocks. The file is 34 units long but holds only two units of
    // data, so more than eight units on disk means that the holes were filled and the test can
    // show nothing.
    if (qint64(st.st_blocks) * 512 > 8 * Unit)
        GTEST_SKIP() << "this file system keeps no sparse files";
    const QByteArray source = readAll(path("sparse.bin"));
    const struct
    {
        // Offsets and lengths meet data and holes differently: the whole file, a start in a hole
        // that ends with the second data unit, a start in the middle of the first data unit, a
        // range of nothing but hole, and data followed by the final hole.
        qint64 offset, length;
    } ranges[] = {{0, 34 * Unit}, {3 * Unit, 15 * Unit}, {Unit / 2, 33 * Unit + Unit / 2}, {2 * Unit, 10 * Unit}, {17 * Unit, 17 * Unit}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(r.offset);
        AtomicFile out(path("out.bin"));
        ASSERT_TRUE(out.open().written());
        // These four bytes move everything in the output, so a hole no longer starts at the same
        // place within a page as in the source. It has to stay a hole all the same.
        ASSERT_TRUE(out.write("head"));
        ASSERT_TRUE(out.copyFrom(path("sparse.bin"), r.offset, r.length));
        EXPECT_EQ(out.bytesWritten(), r.length + 4);
        ASSERT_TRUE(out.commit().written());
        EXPECT_EQ(readAll(path("out.bin")), "head" + source.mid(r.offset, r.length));
        ASSERT_EQ(::stat(QFile::encodeName(path("out.bin")).constData(), &st), 0);
        // A range covers at most two units of data, while the shortest range is ten units long.
        // Four units leave room for block rounding and still catch a copy that writes the zeros.
        EXPECT_LT(qint64(st.st_blocks) * 512, 4 * Unit) << "a hole was written out";
    }
}

// The file-size limit stands in for a full disk: writes past it fail with EFBIG as they would
// with ENOSPC, at any point of the file.
TEST_F(AtomicFileTest, AFullDiskFailsWithTheSystemsReasonAndKeepsTheOldFile)
{
    ASSERT_TRUE(writeAll(path("src.bin"), QByteArray(600 * 1024, 's')));
    ASSERT_TRUE(writeAll(path("out.bin"), "good old output"));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write
    // returns EFBIG instead, which the code under test can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; an unprivileged process may raise it again up to the
    // unchanged hard limit.
    small.rlim_cur = 100 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The three results are only collected here and judged after the limit is restored, so neither
    // a failed check nor the test program's own output meets the small limit.
    const FileResult big = AtomicFile::writeWhole(path("out.bin"), QByteArray(400 * 1024, 'x'));
    const FileResult buffered = AtomicFile::writeWhole(path("out.bin"), QByteArray(150 * 1024, 'x'), {.syncToDisk = false});
    const FileResult copied = AtomicFile::copy(path("src.bin"), path("out.bin"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    for (const FileResult &r : {big, buffered, copied}) {
        EXPECT_FALSE(r.ok());
        // The system's own wording has to reach the caller; a general message about a failed write
        // would not do.
        EXPECT_TRUE(r.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << r.error.toStdString();
    }
    EXPECT_EQ(readAll(path("out.bin")), "good old output");
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"out.bin", "src.bin"}));
}

TEST_F(AtomicFileTest, LongNamesAndNamesThatAreNotUtf8)
{
    // Names on common file systems end at 255 bytes, and 246 + 5 = 251 leaves four. A temporary
    // name built by adding a longer suffix to the target's name would be refused.
    const QString longName = QString(246, QChar('n')) + QStringLiteral(".jpeg"); // 251 bytes
    EXPECT_TRUE(AtomicFile::writeWhole(path(longName), "long").written());
    EXPECT_EQ(readAll(path(longName)), "long");

    // These bytes are not valid UTF-8, so an ordinary conversion to QString would lose them. The
    // decoded name has to carry them through and give the same bytes back.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9 \xff\xfe.jpg";
    const QString name = decodeNativePath(raw);
    EXPECT_EQ(nativePath(name), raw);
    EXPECT_TRUE(AtomicFile::writeWhole(name, "latin").written());
    struct stat st{};
    // stat gets the raw bytes, not the decoded name, which proves that the file on disk has
    // exactly this name.
    EXPECT_EQ(::stat(raw.constData(), &st), 0);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_TRUE(AtomicFile::copy(name, path("copy.jpg")).written());
    EXPECT_EQ(readAll(path("copy.jpg")), "latin");
}

TEST(NativeNames, RoundTripsEveryByteAndLeavesUtf8Alone)
{
    // Valid names stand beside malformed ones: sequences cut short, an overlong form, an encoded
    // surrogate and a value above U+10FFFF. Each has to survive the way to QString and back.
    for (const QByteArray &bytes : {QByteArray("/plain/ascii.jpg"), QByteArray("/d/\xc3\xa9t\xc3\xa9 \xf0\x9f\x93\xb7.jpg"),
                                    QByteArray("/d/\xe9\x80\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80.jpg"),
                                    QByteArray("\xff"), QByteArray("\xf0\x9f\x93")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(nativePath(decodeNativePath(bytes)), bytes);
    }
    // The round trip alone would also hold if each byte became one character. This check demands
    // that valid UTF-8 turns into its normal text.
    EXPECT_EQ(decodeNativePath("/d/\xc3\xa9t\xc3\xa9.jpg"), QString::fromUtf8("/d/\xc3\xa9t\xc3\xa9.jpg"));
    // This character is a surrogate pair in a QString. It has to be encoded as one four-byte
    // sequence and not be mistaken for carried raw bytes.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x93\xb7");
    EXPECT_EQ(nativePath(emoji), QByteArray("\xf0\x9f\x93\xb7"));
}

TEST_F(AtomicFileTest, StaleTemporaryFilesOfEarlierRunsAreRemoved)
{
    // Left by a run that was killed: ours and older than this process.
    QTemporaryDir folder;
    const QByteArray native = QFile::encodeName(folder.path());
    const auto make = [&](const char *name, qint64 age) {
        const QString file = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(writeAll(file, "x"));
        // Access and modification time are both moved back by age seconds. A negative age lies
        // ahead of now: -5 gives a time five seconds in the future, later than the start of the
        // process.
        const timespec times[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
    };
    make(".lumetag-Ab3dE5gH.jpg", 3600);
    make(".lumetag-zzzzzzzz", 3600);
    make(".lumetag-fresh123.mp3", -5);     // written after this process started
    make(".lumetag-short.jpg", 3600);       // not our pattern
    make(".photo.jpg.Ab3dE5", 3600);        // someone else's
    make("photo.jpg", 3600);
    const TemporaryFile held = createTemporaryFile(native, "a.jpg");
    ASSERT_GE(held.fd, 0);
    EXPECT_TRUE(isTemporaryName(held.path.mid(held.path.lastIndexOf('/') + 1)));
    const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ::futimens(held.fd, old); // old but still being written

    // One ordinary write into the folder is enough to set off the cleaning. Of the files made
    // above, the two hour-old ones that match the pattern have to go.
    ASSERT_TRUE(AtomicFile::writeWhole(folder.filePath("new.jpg"), "n").written());
    QStringList left = entriesOf(folder.path());
    left.removeOne(QString::fromLocal8Bit(held.path.mid(held.path.lastIndexOf('/') + 1)));
    EXPECT_EQ(left, (QStringList{".lumetag-fresh123.mp3", ".lumetag-short.jpg", ".photo.jpg.Ab3dE5", "new.jpg", "photo.jpg"}));
    ::close(held.fd);
}

// A new file stays locked until it has its name, also while the output is checked: a cleaning
// run of another process started meanwhile (to which the file looks left over) took it away, and
// the write failed with "cannot move the new file".
TEST_F(AtomicFileTest, ANewFileStaysLockedUntilItHasItsName)
{
    QTemporaryDir folder;
    bool checked = false, lockedDuringCheck = false;
    // The callback runs inside writeWhole, while the new file is complete but does not have its
    // final name yet. Returning an empty string reports no problem, so the write goes on.
    const OutputCheckScope scope([&](const QString &newFile, const QString &) {
        checked = true;
        const int fd = ::open(QFile::encodeName(newFile).constData(), O_RDONLY | O_CLOEXEC);
        // A flock lock belongs to the open file description, so a second open in the same process
        // conflicts just as another process would. LOCK_NB turns the wait into EWOULDBLOCK;
        // waiting would hang, because the holder is this very thread.
        lockedDuringCheck = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0)
            ::close(fd);
        return QString();
    });
    ASSERT_TRUE(AtomicFile::writeWhole(folder.filePath("out.jpg"), "bytes").written());
    // If the callback had not run, the lock flag would be false as well; this check tells the two
    // cases apart.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(lockedDuringCheck);
}

TEST(FileDates, SetAndReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.jpg");
    ASSERT_TRUE(writeAll(file, "x"));
    // The two dates differ, so a swap of creation and modification would be seen.
    const QDateTime creation(QDate(2019, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    const QDateTime modification(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::LocalTime);

    const FileDatesWrite w = setFileDates(file, creation, modification);
    ASSERT_TRUE(w.ok) << w.error.toStdString();
    // Exactly one flag has to be set: the creation date was either stored or reported as not
    // storable.
    EXPECT_NE(w.creationStored, w.creationUnsupported);
    const auto read = FileDates::read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->modification, modification);
    if (w.creationStored)
        EXPECT_EQ(read->creation, creation);
    else if (read->creationIsModification) // the volume keeps none: the modification date stands in
        EXPECT_EQ(read->creation, modification);
    else // the volume kept its own: the moment the file was made, not the date asked for
        EXPECT_NE(read->creation, creation);

    // Only the modification date: the creation date stays.
    const auto before = FileDates::read(file);
    const QDateTime later = modification.addDays(10);
    EXPECT_TRUE(setFileDates(file, std::nullopt, later).ok);
    const auto after = FileDates::read(file);
    EXPECT_EQ(after->modification, later);
    // Where the modification date stands in for the creation date, it moves with the ten days
    // added above, so only a real creation date can be expected to stay.
    if (!after->creationIsModification)
        EXPECT_EQ(after->creation, before->creation);
}

// Dates on both sides of 1970, with and without a part of a second, come back as they were set.
TEST(FileDates, DatesBefore1970AndPartsOfASecond)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("c.jpg");
    ASSERT_TRUE(writeAll(file, "x"));
    const QDateTime dates[] = {
        QDateTime(QDate(1965, 5, 1), QTime(12, 0, 0, 500), Qt::LocalTime),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 1), Qt::LocalTime),
        QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::LocalTime),
        QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC),
        QDateTime(QDate(2021, 7, 4), QTime(18, 30, 15, 250), Qt::LocalTime),
    };
    // A timespec needs a nanosecond part from 0 to 999999999, also before 1970. One millisecond
    // before the epoch is therefore -1 s plus 999000000 ns; plain division would give 0 s and a
    // negative part, which the system refuses.
    for (const QDateTime &date : dates) {
        const FileDatesWrite w = setFileDates(file, std::nullopt, date);
        EXPECT_TRUE(w.ok) << date.toString(Qt::ISODateWithMs).toStdString() << ": " << w.error.toStdString();
        EXPECT_EQ(FileDates::read(file)->modification.toMSecsSinceEpoch(), date.toMSecsSinceEpoch())
            << date.toString(Qt::ISODateWithMs).toStdString();
    }
}

TEST(FileDates, NoBirthTimeIsReported)
{
    // Linux cannot set a birth time through any call: the result must say so while the
    // modification date is still set.
    QTemporaryDir dir;
    const QString file = dir.filePath("b.jpg");
    ASSERT_TRUE(writeAll(file, "x"));
    const QDateTime when(QDate(2018, 6, 1), QTime(12, 0), Qt::LocalTime);
    const FileDatesWrite w = setFileDates(file, when, when);
    EXPECT_TRUE(w.ok);
#ifdef Q_OS_LINUX
    EXPECT_FALSE(w.creationStored);
    EXPECT_TRUE(w.creationUnsupported);
#endif
    // Being unable to store the creation date must not stop the other date, so this holds on every
    // platform.
    EXPECT_EQ(FileDates::read(file)->modification, when);
}

TEST(FileDates, MissingFile)
{
    // Reading answers a missing file with an empty optional, while setting answers with ok false
    // and a text.
    EXPECT_FALSE(FileDates::read("/nonexistent/x.jpg"));
    const FileDatesWrite w = setFileDates("/nonexistent/x.jpg", QDateTime::currentDateTime(), QDateTime::currentDateTime());
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.error.isEmpty());
}

// Inputs that are not regular files are refused at the open, quickly and with a reason.
TEST(HostileInputOpen, OnlyRegularFilesOpen)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath("photo.jpg");
    ASSERT_TRUE(writeAll(regular, "bytes"));
    // Opening a pipe for reading blocks until a writer comes, and none does here. The open must
    // not wait, or the test would hang.
    ASSERT_TRUE(testsupport::makeFifo(dir.filePath("pipe.jpg")));
    ASSERT_TRUE(testsupport::makeLinkToDevZero(dir.filePath("zero.mp3")));
    ASSERT_TRUE(QFile::link(regular, dir.filePath("link.jpg")));

    // A null reason marks the files that should open; otherwise it is the exact text expected.
    struct Case { const char *name; const char *reason; };
    const Case cases[] = {
        {"photo.jpg", nullptr},
        {"link.jpg", nullptr}, // a link to a regular file is that file
        {"pipe.jpg", "not a regular file: a named pipe"},
        {"zero.mp3", "not a regular file: a device"},
        {".", "not a regular file: a folder"},
        {"missing.jpg", "No such file or directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QString problem = regularFileProblem(path);
        EXPECT_EQ(problem, c.reason ? QString::fromLatin1(c.reason) : QString());

        QFile file;
        const files::Result<void> opened = openRegularFile(file, path);
        EXPECT_EQ(opened.ok(), c.reason == nullptr);
        // The check by path and the real open have to agree word for word, so a caller may show
        // either text.
        EXPECT_EQ(opened.error(), problem);
        if (opened) {
            EXPECT_EQ(file.readAll(), "bytes");
            // The descriptor reads as an ordinary blocking one and is not inherited by tools.
            const int fd = file.handle();
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        }
    }

    // Choosers and drops leave out pipes and devices; a missing file or a folder is kept for its
    // reader to report as before.
    QStringList refused;
    // The order of the input is kept in both lists, and each refused entry carries its reason
    // after the path.
    const QStringList kept = regularFilesOnly({dir.filePath("pipe.jpg"), regular, dir.filePath("missing.jpg"),
                                               dir.filePath("zero.mp3"), dir.path(), dir.filePath("link.jpg")}, &refused);
    EXPECT_EQ(kept, (QStringList{regular, dir.filePath("missing.jpg"), dir.path(), dir.filePath("link.jpg")}));
    EXPECT_EQ(refused, (QStringList{dir.filePath("pipe.jpg") + ": not a regular file: a named pipe",
                                    dir.filePath("zero.mp3") + ": not a regular file: a device"}));
}
