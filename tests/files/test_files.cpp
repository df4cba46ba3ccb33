#include "platform/files/AtomicFile.h"
#include "platform/files/FileDates.h"
#include "platform/files/RegularFile.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"
#include "support/SpecialFiles.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace files;
using testsupport::readAll;
using testsupport::writeAll;

static const bool zonePinned = testsupport::pinTimeZone();

namespace {

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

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
    QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(AtomicFile::writeWhole(path("ro/out.jpg"), "new").ok());
    EXPECT_FALSE(AtomicFile::writeWhole(path("ro/other.jpg"), "new", {.replaceExisting = false}).ok());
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
            EXPECT_FALSE(f.commit().ok());
        }
        {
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
    const WriteOptions keep{.replaceExisting = false};
    EXPECT_EQ(AtomicFile::copy(path("src.jpg"), path("out.jpg"), keep).status, FileResult::Status::KeptExisting);
    EXPECT_EQ(readAll(path("out.jpg")), "already here");
    EXPECT_EQ(AtomicFile::writeWhole(path("out.jpg"), "x", keep).status, FileResult::Status::KeptExisting);
    EXPECT_EQ(readAll(path("out.jpg")), "already here");

    // A file that appears between open and commit is kept as well.
    AtomicFile late(path("late.jpg"), keep);
    ASSERT_TRUE(late.open().written());
    ASSERT_TRUE(late.write("mine"));
    ASSERT_TRUE(writeAll(path("late.jpg"), "theirs"));
    EXPECT_EQ(late.commit().status, FileResult::Status::KeptExisting);
    EXPECT_EQ(readAll(path("late.jpg")), "theirs");

    EXPECT_TRUE(AtomicFile::copy(path("src.jpg"), path("copy.jpg"), keep).written());
    EXPECT_EQ(readAll(path("copy.jpg")), "source bytes");
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"copy.jpg", "late.jpg", "out.jpg", "src.jpg"}));
}

TEST_F(AtomicFileTest, RefusesToWriteOntoItsSourceUnlessAsked)
{
    ASSERT_TRUE(writeAll(path("photo.jpg"), "original"));
    ASSERT_EQ(::link(QFile::encodeName(path("photo.jpg")).constData(), QFile::encodeName(path("alias.jpg")).constData()), 0);
    EXPECT_FALSE(AtomicFile::copy(path("photo.jpg"), path("photo.jpg")).ok());
    EXPECT_FALSE(AtomicFile::copy(path("photo.jpg"), path("alias.jpg")).ok());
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

TEST(FileDates, SetAndReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.jpg");
    ASSERT_TRUE(writeAll(file, "x"));
    const QDateTime creation(QDate(2019, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    const QDateTime modification(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::LocalTime);

    const FileDatesWrite w = setFileDates(file, creation, modification);
    ASSERT_TRUE(w.ok) << w.error.toStdString();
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
    if (!after->creationIsModification)
        EXPECT_EQ(after->creation, before->creation);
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
    EXPECT_EQ(FileDates::read(file)->modification, when);
}

TEST(FileDates, MissingFile)
{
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
    ASSERT_TRUE(testsupport::makeFifo(dir.filePath("pipe.jpg")));
    ASSERT_TRUE(testsupport::makeLinkToDevZero(dir.filePath("zero.mp3")));
    ASSERT_TRUE(QFile::link(regular, dir.filePath("link.jpg")));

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
        QString error;
        const bool opened = openRegularFile(file, path, &error);
        EXPECT_EQ(opened, c.reason == nullptr);
        EXPECT_EQ(error, problem);
        if (opened) {
            EXPECT_EQ(file.readAll(), "bytes");
            // The descriptor reads as an ordinary blocking one and is not inherited by tools.
            const int fd = file.handle();
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        }
    }
}
