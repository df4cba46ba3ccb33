// How every command's output reaches the disk: through a link planted at its name, onto a full
// disk, over its own source, and when the run is killed between writing and renaming.
#include "support/DngWriter.h"
#include "support/ImageFixtures.h"
#include "support/MediaFixtures.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::readAll;
using testsupport::sha256Of;
using testsupport::writeAll;

static const bool zonePinned = testsupport::pinTimeZone();

namespace {

struct CliRun
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

struct RunOptions
{
    QByteArray lastArgument;       // raw bytes, given after the others (names that are not UTF-8)
    QByteArray killBeforeRenameOf; // the test hook of the atomic writes
    bool fileSizeLimit = false;    // every file the run writes may hold nothing
};

CliRun runCli(const QStringList &arguments, const RunOptions &options = {})
{
    static const QTemporaryDir config;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("TZ", "Europe/Berlin");
    if (!options.killBeforeRenameOf.isEmpty())
        env.insert("LUMETAG_TEST_KILL_BEFORE_RENAME", QString::fromUtf8(options.killBeforeRenameOf));
    process.setProcessEnvironment(env);
    if (options.fileSizeLimit) {
        process.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    QTemporaryDir listDir;
    if (!options.lastArgument.isEmpty()) {
        // QProcess passes its arguments as text; xargs hands the bytes from a file unchanged.
        const QString list = listDir.filePath("arguments");
        writeAll(list, options.lastArgument);
        process.start("xargs", QStringList{"-0", "-a", list, QStringLiteral(LUMETAG_CLI_PATH)} + arguments);
    } else {
        process.start(QStringLiteral(LUMETAG_CLI_PATH), arguments);
    }
    process.waitForFinished(120000);
    CliRun r;
    r.crashed = process.exitStatus() != QProcess::NormalExit;
    r.exitCode = r.crashed ? -1 : process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The names in a folder as their bytes (QDir leaves out names that are not UTF-8).
QList<QByteArray> nativeEntriesOf(const QString &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The entropy-coded image data of a JPEG: everything from the start-of-scan marker on.
QByteArray jpegScan(const QString &path)
{
    const QByteArray bytes = readAll(path);
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && uchar(bytes.at(at)) == 0xFF) {
        if (uchar(bytes.at(at + 1)) == 0xDA)
            return bytes.mid(at);
        at += 2 + (uchar(bytes.at(at + 2)) << 8 | uchar(bytes.at(at + 3)));
    }
    return {};
}

// The image or audio data of a fixture, independent of its metadata.
QByteArray dataOf(const QString &path)
{
    return path.endsWith(".jpg") ? jpegScan(path) : testsupport::streamHash(path);
}

QString titleOf(const QString &path)
{
    const testsupport::ToolResult r = testsupport::runTool(
        "ffprobe", {"-v", "error", "-show_entries", "format_tags=title", "-of", "default=nw=1:nk=1", path});
    return QString::fromUtf8(r.out).trimmed();
}

// Sets the value of a LONG entry of the first image directory of a little-endian TIFF.
bool setTiffEntry(QByteArray &tiff, quint16 tag, quint32 value)
{
    const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const quint16 count = qFromLittleEndian<quint16>(tiff.constData() + ifd);
    for (quint16 i = 0; i < count; ++i) {
        char *entry = tiff.data() + ifd + 2 + i * 12;
        if (qFromLittleEndian<quint16>(entry) == tag) {
            qToLittleEndian<quint32>(value, entry + 8);
            return true;
        }
    }
    return false;
}

// Sets the size of one sample in the sample-size table of an MP4 file.
bool setSampleSize(QByteArray &mp4, int sample, quint32 size)
{
    const qsizetype stsz = mp4.indexOf("stsz");
    if (stsz < 0 || stsz + 16 + (sample + 1) * 4 > mp4.size())
        return false;
    qToBigEndian<quint32>(size, mp4.data() + stsz + 16 + sample * 4);
    return true;
}

struct WritePath
{
    const char *label;
    QStringList command;
    const char *input;
    const char *output;
};

const QList<WritePath> &writePaths()
{
    static const QList<WritePath> paths{
        {"strip", {"strip", "gps"}, "photo.jpg", "photo.jpg"},
        {"edit", {"edit", "--title", "New"}, "photo.jpg", "photo.jpg"},
        {"stamp", {"stamp"}, "photo.jpg", "photo_date.jpg"},
        {"export", {"export", "exif"}, "photo.jpg", "ExportExifInfo.plist"},
        {"export single", {"export", "single"}, "photo.jpg", "photo.plist"},
        {"template", {"template"}, "photo.jpg", "templatefile.plist"},
        {"media metadata", {"media", "metadata"}, "song.mp3", "metadata.plist"},
        {"media artwork", {"media", "artwork"}, "art.mp3", "art.mp3.jpg"},
        {"mp3 save", {"media", "save", "--title", "New"}, "song.mp3", "song.mp3"},
        {"mp3 strip", {"media", "strip"}, "song.mp3", "song.mp3"},
        {"flac save", {"media", "save", "--title", "New"}, "song.flac", "song.flac"},
        {"flac strip", {"media", "strip"}, "song.flac", "song.flac"},
        {"m4a save", {"media", "save", "--title", "New"}, "song.m4a", "song.m4a"},
        {"m4a strip", {"media", "strip"}, "song.m4a", "song.m4a"},
        {"wav save", {"media", "save", "--title", "New"}, "song.wav", "song.wav"},
        {"wav strip", {"media", "strip"}, "song.wav", "song.wav"},
        {"aiff save", {"media", "save", "--title", "New"}, "song.aiff", "song.aiff"},
        {"aiff strip", {"media", "strip", "--all"}, "song.aiff", "song.aiff"},
    };
    return paths;
}

// A small volume that is full, where the test may mount one (root); otherwise none, and the
// runs get a file-size limit instead.
class FullVolume
{
public:
    explicit FullVolume(const QString &folder) : m_folder(folder)
    {
        if (::geteuid() != 0)
            return;
        const QByteArray where = QFile::encodeName(folder);
        m_mounted = ::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
    }
    ~FullVolume()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // Takes every free block.
    bool fill() const
    {
        QFile filler(m_folder + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

class Outputs : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sources = new QTemporaryDir;
        const QString photo = sources->filePath("photo.jpg");
        ok = testsupport::makeImage(photo, "jpg")
             && testsupport::exiftoolSet(photo, {"-Make=Maker", "-DateTimeOriginal=2019:03:04 05:06:07",
                                                 "-GPSLatitude=33.5", "-GPSLatitudeRef=S", "-Artist=Ann"});
        for (const char *ext : {"mp3", "flac", "m4a", "wav", "aiff"})
            ok = ok && testsupport::makeTone(sources->filePath(QStringLiteral("song.%1").arg(ext)), {"-metadata", "title=Old"});
        ok = ok && testsupport::runFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-i", photo, "-map", "0", "-map", "1",
                                           "-c:v", "copy", "-disposition:v", "attached_pic", sources->filePath("art.mp3")});
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ok) << "fixtures could not be made"; }

    static QString source(const char *name) { return sources->filePath(QString::fromLatin1(name)); }

    static inline QTemporaryDir *sources = nullptr;
    static inline bool ok = false;
};

} // namespace

TEST_F(Outputs, ALinkAtTheOutputNameIsReplacedAndItsTargetUntouched)
{
    for (const WritePath &path : writePaths()) {
        SCOPED_TRACE(path.label);
        QTemporaryDir outside;
        QTemporaryDir storage;
        const QString victim = outside.filePath("victim");
        ASSERT_TRUE(writeAll(victim, "precious"));
        const QString output = storage.filePath(QString::fromLatin1(path.output));
        ASSERT_TRUE(QFile::link(victim, output));

        const CliRun r = runCli(QStringList{"--storage", storage.path()} + path.command + QStringList{source(path.input)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(readAll(victim), "precious");
        const QFileInfo written(output);
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        EXPECT_GT(written.size(), 0);
        EXPECT_EQ(entriesOf(storage.path()), QStringList{QString::fromLatin1(path.output)});
    }
}

TEST_F(Outputs, OnAFullDiskEveryWriterFailsWithTheReasonAndTheOldOutputSurvives)
{
    QTemporaryDir volumeDir;
    const FullVolume volume(volumeDir.path());
    const QString reason = QString::fromLocal8Bit(std::strerror(volume.mounted() ? ENOSPC : EFBIG));
    QStringList folders;
    for (int i = 0; i < writePaths().size(); ++i) {
        const QString folder = volumeDir.filePath(QString::number(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeAll(folder + "/" + writePaths().at(i).output, "good old output"));
        folders << folder;
    }
    if (volume.mounted())
        ASSERT_TRUE(volume.fill());

    for (int i = 0; i < writePaths().size(); ++i) {
        const WritePath &path = writePaths().at(i);
        SCOPED_TRACE(path.label);
        const CliRun r = runCli(QStringList{"--storage", folders.at(i)} + path.command + QStringList{source(path.input)},
                             {.fileSizeLimit = !volume.mounted()});
        EXPECT_NE(r.exitCode, 0) << r.out.toStdString();
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(reason)) << r.err.toStdString();
        EXPECT_EQ(readAll(folders.at(i) + "/" + path.output), "good old output");
        EXPECT_EQ(entriesOf(folders.at(i)), QStringList{QString::fromLatin1(path.output)});
    }
}

// The storage folder is the files' own folder: each file is replaced by its rewritten self,
// with its image or audio data and its permissions; a run killed between writing the new file
// and renaming it leaves the file as it was, and the next run clears what the killed one left.
TEST_F(Outputs, InItsOwnFolderAFileIsReplacedWholeOrNotAtAll)
{
    struct Case
    {
        const char *name;
        QStringList command;
    };
    const QList<Case> cases{
        {"photo.jpg", {"edit", "--title", "New"}},
        {"song.mp3", {"media", "save", "--title", "New"}},
        {"song.flac", {"media", "save", "--title", "New"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir own;
        const QString file = own.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QFile::copy(source(c.name), file));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        const QByteArray data = dataOf(file);
        ASSERT_FALSE(data.isEmpty());
        const QByteArray before = sha256Of(file);
        const QStringList arguments = QStringList{"--storage", own.path()} + c.command + QStringList{file};

        const CliRun killed = runCli(arguments, {.killBeforeRenameOf = QByteArray(c.name)});
        EXPECT_TRUE(killed.crashed);
        EXPECT_EQ(sha256Of(file), before);
        EXPECT_EQ(entriesOf(own.path()).size(), 2) << "the new file is written before the rename";

        const CliRun r = runCli(arguments);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), file);
        EXPECT_NE(sha256Of(file), before);
        EXPECT_EQ(dataOf(file), data);
        if (QByteArray(c.name).endsWith(".jpg"))
            EXPECT_EQ(testsupport::exiftoolTags(file).value("IPTC:ObjectName").toString(), "New");
        else
            EXPECT_EQ(titleOf(file), "New");
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(entriesOf(own.path()), QStringList{QString::fromLatin1(c.name)}) << "the killed run's file is gone";
    }
}

TEST_F(Outputs, AnOutputNameOfAlmostTheLongestLengthIsWritten)
{
    QTemporaryDir own;
    QTemporaryDir storage;
    const QString name = QString(247, QChar('p')) + ".jpg"; // 251 bytes
    ASSERT_TRUE(QFile::copy(source("photo.jpg"), own.filePath(name)));
    const CliRun r = runCli({"--storage", storage.path(), "strip", "gps", own.filePath(name)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(entriesOf(storage.path()), QStringList{name});
}

// A damaged source can make a writer put out a file that lacks what the source holds: a strip
// table the metadata writer cannot follow (the image data is dropped), a sample the stream copy
// cannot read (the copy stops there). Such a result is a skip with the reason, never an output.
TEST_F(Outputs, AResultThatLostTheSourcesDataIsSkippedWithTheReason)
{
    QTemporaryDir dir;
    QByteArray dng = testsupport::makeDng();
    ASSERT_TRUE(setTiffEntry(dng, 0x117, 0x10000000)); // the strip runs past the end of the file
    ASSERT_TRUE(writeAll(dir.filePath("strips.dng"), dng));
    ASSERT_TRUE(testsupport::makeTone(dir.filePath("fast.m4a"), {"-c:a", "aac", "-movflags", "+faststart"}));
    QByteArray m4a = readAll(dir.filePath("fast.m4a"));
    ASSERT_TRUE(setSampleSize(m4a, 6, 0x00FFFFFF));
    ASSERT_TRUE(writeAll(dir.filePath("samples.m4a"), m4a));

    struct Case
    {
        QStringList command;
        const char *name;
        const char *reason;
    };
    // The DNG's metadata is edited in place, so its strips (damaged table included) stay as they
    // are: nothing is lost and the output is written.
    for (const QStringList &command : {QStringList{"copy", "name-to-comment"}, QStringList{"edit", "--title", "New"}}) {
        QTemporaryDir storage;
        const CliRun r = runCli(QStringList{"--storage", storage.path()} + command + QStringList{dir.filePath("strips.dng")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QByteArray out = readAll(storage.filePath("strips.dng"));
        const qsizetype pixels = 64 * 64 * 2; // the fixture's strip closes its file
        EXPECT_EQ(out.mid(dng.size() - pixels, pixels), dng.right(pixels)) << "the image data stays where it was";
    }
    const QList<Case> cases{
        {{"media", "save", "--title", "New"}, "samples.m4a", "stopped after 7 of 45 packets"},
        {{"media", "strip"}, "samples.m4a", "stopped after 7 of 45 packets"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir storage;
        const CliRun r = runCli(QStringList{"--storage", storage.path()} + c.command + QStringList{dir.filePath(c.name)});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_TRUE(entriesOf(storage.path()).isEmpty());
    }
}

// A name that is not UTF-8 names its file from the command line to the output and back.
TEST_F(Outputs, NamesThatAreNotUtf8KeepTheirBytes)
{
    struct Case
    {
        QByteArray name;
        const char *fixture;
        QStringList command;
        bool skipped = false;
    };
    const QList<Case> cases{
        {"caf\xe9 \xff.jpg", "photo.jpg", {"strip", "gps"}},
        {"caf\xe9 \xff.jpg", "photo.jpg", {"stamp"}},
        {"s\xe9ng\xff.mp3", "song.mp3", {"media", "save", "--title", "New"}},
        {"s\xe9ng\xff.flac", "song.flac", {"media", "save", "--title", "New"}},
        {"s\xe9ng\xff.m4a", "song.m4a", {"media", "save", "--title", "New"}},
        {"s\xe9ng\xff.wav", "song.wav", {"media", "save", "--title", "New"}},
        {"s\xe9ng\xff.m4a", "song.m4a", {"media", "show"}},
        {"s\xe9ng\xff.wav", "song.wav", {"media", "show"}},
        // MP3 audio in a file named .wav: skipped, and the message names the file by its bytes.
        {"s\xe9ng\xff.wav", "song.mp3", {"media", "save", "--title", "New"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toHex().toStdString());
        QTemporaryDir own;
        QTemporaryDir storage;
        const QByteArray file = QFile::encodeName(own.path()) + "/" + c.name;
        {
            QFile in(source(c.fixture));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            FILE *out = std::fopen(file.constData(), "wb");
            ASSERT_NE(out, nullptr);
            const QByteArray bytes = in.readAll();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
            std::fclose(out);
        }
        const CliRun r = runCli(QStringList{"--storage", storage.path()} + c.command, {.lastArgument = file});
        // xargs answers 123 for a command that exits with 1 to 125.
        EXPECT_EQ(r.exitCode, c.skipped ? 123 : 0) << r.err.toStdString();
        // Notes, warnings and skips on stderr name the file by its bytes too, never by U+FFFD.
        EXPECT_FALSE(r.err.contains("\xef\xbf\xbd")) << r.err.toStdString();
        if (c.skipped) {
            EXPECT_TRUE(r.err.contains(file)) << r.err.toStdString();
            EXPECT_TRUE(nativeEntriesOf(storage.path()).isEmpty());
        } else if (c.command.last() == "show") {
            EXPECT_TRUE(r.out.contains("Old")) << r.out.toStdString();
            EXPECT_TRUE(nativeEntriesOf(storage.path()).isEmpty());
        } else {
            QByteArray expected = c.name;
            if (c.command.first() == "stamp")
                expected.insert(expected.lastIndexOf('.'), "_date");
            EXPECT_EQ(r.out.trimmed(), QFile::encodeName(storage.path()) + "/" + expected);
            EXPECT_EQ(nativeEntriesOf(storage.path()), QList<QByteArray>{expected});
        }
        // QDir cannot remove what it cannot name.
        for (const QString &folder : {own.path(), storage.path()}) {
            for (const QByteArray &name : nativeEntriesOf(folder))
                ::unlink((QFile::encodeName(folder) + "/" + name).constData());
        }
    }
}
