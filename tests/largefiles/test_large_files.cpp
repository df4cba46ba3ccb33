// A 4 GiB file holds only a little metadata; reading and writing it must hold about as much
// memory, not the file. The files are sparse (a hole where the image or audio data would be), so
// making them, copying them and comparing them costs next to nothing; the commands run as child
// processes and their peak resident memory (mapped pages included) is the kernel's count.
#include "support/ImageFixtures.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"
#include "support/StorageWorkspace.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr qint64 Hole = qint64(4) << 30;
constexpr long LimitKiB = 512 * 1024;

QString cliPath()
{
    return qEnvironmentVariable("LUMETAG_BUILD_DIR", QStringLiteral(LUMETAG_BUILD_DIR)) + QStringLiteral("/bin/lumetag-cli");
}

struct ChildRun
{
    int exitCode = -1;
    long maxRssKiB = -1;
};

// Runs lumetag-cli with its output thrown away; the peak resident size is the child's own
// (wait4), not the largest of all children so far.
ChildRun runMeasured(const QStringList &arguments)
{
    const QByteArray program = QFile::encodeName(cliPath());
    QList<QByteArray> args{program};
    for (const QString &a : arguments)
        args.append(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ChildRun run;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

// head, a hole of 4 GiB, tail: a file of 4 GiB that takes a few kilobytes of disk.
bool writeSparse(const QString &path, const QByteArray &head, const QByteArray &tail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || !file.seek(head.size() + Hole)
        || file.write(tail) != tail.size())
        return false;
    file.close();
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && qint64(st.st_blocks) * 512 < (qint64(64) << 20);
}

qint64 allocatedBytes(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

using Workspace = testsupport::StorageWorkspace;

} // namespace

TEST(LargeFiles, PhotoShowAndStripHoldTheMetadataNotTheFile)
{
    Workspace w;
    const QString seed = w.source("seed.jpg");
    ASSERT_TRUE(testsupport::makeImage(seed, "jpg", QSize(320, 240)));
    ASSERT_TRUE(testsupport::exiftoolSet(seed, {"-Artist=Ann", "-GPSLatitude=33.5", "-GPSLatitudeRef=S"}));
    const QByteArray jpeg = testsupport::readAll(seed);
    const QString big = w.source("big.jpg");
    // The scan data runs on over the hole (zeros are valid entropy-coded data) to the end marker.
    if (!writeSparse(big, jpeg.left(jpeg.size() - 2), QByteArray("\xFF\xD9", 2)))
        GTEST_SKIP() << "this file system keeps no sparse files";

    const ChildRun show = runMeasured({"show", big});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_LT(show.maxRssKiB, LimitKiB);

    for (const char *what : {"all", "gps"}) {
        SCOPED_TRACE(what);
        const ChildRun strip = runMeasured({"--storage", w.storage(), "strip", what, big});
        EXPECT_EQ(strip.exitCode, 0);
        EXPECT_LT(strip.maxRssKiB, LimitKiB);
        const QString out = w.storage() + "/big.jpg";
        EXPECT_GT(QFileInfo(out).size(), Hole);
        EXPECT_LT(allocatedBytes(out), qint64(64) << 20) << "the hole was written out";
        const QStringList tags = testsupport::exiftoolTags(out).keys();
        EXPECT_TRUE(tags.filter("GPSLatitude").isEmpty()) << tags.join(' ').toStdString();
        QFile::remove(out);
    }
}

TEST(LargeFiles, MediaShowAndMp3SaveHoldTheTagsNotTheFile)
{
    Workspace w;
    const QString seed = w.source("seed.mp3");
    ASSERT_TRUE(testsupport::makeTone(seed, {"-metadata", "title=Tone", "-metadata", "artist=Ann"}, 2.0));
    const QByteArray mp3 = testsupport::readAll(seed);
    const QString big = w.source("big.mp3");
    // Tagged audio, then the hole, then more frames: the audio the save copies is 4 GiB long.
    if (!writeSparse(big, mp3, mp3.right(4000)))
        GTEST_SKIP() << "this file system keeps no sparse files";

    const ChildRun show = runMeasured({"media", "show", big});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_LT(show.maxRssKiB, LimitKiB);

    const ChildRun save = runMeasured({"--storage", w.storage(), "media", "save", "--title", "Longer Title", big});
    EXPECT_EQ(save.exitCode, 0);
    EXPECT_LT(save.maxRssKiB, LimitKiB);
    const QString out = w.storage() + "/big.mp3";
    EXPECT_GT(QFileInfo(out).size(), Hole);
    EXPECT_LT(allocatedBytes(out), qint64(64) << 20) << "the hole was written out";
    const QJsonObject tags = testsupport::exiftoolTags(out);
    QStringList titles;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().endsWith(":Title"))
            titles << it.value().toString();
    EXPECT_EQ(titles, QStringList{"Longer Title"});
}

TEST(LargeFiles, MediaShowOfAnM4aReadsItsMovieBoxNotItsMediaData)
{
    Workspace w;
    const QString seed = w.source("seed.m4a");
    ASSERT_TRUE(testsupport::makeTone(seed, {"-c:a", "aac", "-movflags", "+faststart", "-metadata", "title=Tone"}, 2.0));
    const QByteArray m4a = testsupport::readAll(seed);
    // The top-level boxes; the media data box, last with faststart, grows by the hole (64-bit size).
    qsizetype at = 0, mdat = -1;
    while (at + 8 <= m4a.size()) {
        const quint32 size = quint32(uchar(m4a[at])) << 24 | uchar(m4a[at + 1]) << 16 | uchar(m4a[at + 2]) << 8 | uchar(m4a[at + 3]);
        if (m4a.mid(at + 4, 4) == "mdat")
            mdat = at;
        if (size < 8)
            break;
        at += size;
    }
    ASSERT_GT(mdat, 0);
    const QByteArray payload = m4a.mid(mdat + 8);
    const quint64 boxSize = 16 + quint64(payload.size()) + quint64(Hole);
    QByteArray header = m4a.left(mdat) + QByteArray("\0\0\0\1mdat", 8);
    for (int shift = 56; shift >= 0; shift -= 8)
        header.append(char(boxSize >> shift));
    const QString big = w.source("big.m4a");
    if (!writeSparse(big, header + payload, QByteArray(16, '\0')))
        GTEST_SKIP() << "this file system keeps no sparse files";

    const ChildRun show = runMeasured({"media", "show", big});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_LT(show.maxRssKiB, LimitKiB);
}
