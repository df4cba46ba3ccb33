// Runs the built lumetag-cli's media writer commands; exiftool reads the outputs.
#include "WriterFixtures.h"

#include "support/MediaFixtures.h"
#include "support/SpecialFiles.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace writertests;

namespace {

// Returns the exit code and both output streams, which the tests compare. LUMETAG_CLI_PATH must be
// a string literal, since QStringLiteral takes nothing else.
ToolResult cli(const QStringList &arguments)
{
    // A command that hangs fails here instead of holding the test run.
    return runTool(QStringLiteral(LUMETAG_CLI_PATH), arguments, 60000);
}

// One good and one bad file in a single call: the good one is written, and the exit code is still
// 1 because the other was skipped.
TEST(MediaCli, SaveTypesOverTheFirstFileAndReportsSkips)
{
    Workspace ws;
    const QString song = ws.source("song.mp3");
    ASSERT_TRUE(makeTone(song, {"-c:a", "libmp3lame", "-metadata", "title=Old", "-metadata", "artist=Kept"}));
    const QString text = ws.source("notes.mp3");
    ASSERT_TRUE(writeAll(text, "not audio at all"));

    const ToolResult r = cli({"--storage", ws.storage(), "media", "save", "--title", "Grüße ✓", song, text});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The trimmed standard output is exactly one path, so scripts can read the written files from
    // it while the reasons go to standard error.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), ws.output("song.mp3"));
    EXPECT_TRUE(r.err.contains(("lumetag-cli: " + text + ": ").toUtf8())) << r.err.toStdString();
    const QJsonObject tags = exiftoolTags(ws.output("song.mp3"));
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), QStringLiteral("Grüße ✓"));
    // The artist was not given on the command line, so it has to come from the source.
    EXPECT_EQ(tags.value("ID3v2_3:Artist").toString(), "Kept");
    EXPECT_EQ(ws.storageEntries(), QStringList{"song.mp3"});
}

TEST(MediaCli, AnUnreadableArtworkIsAUsageErrorAndWritesNothing)
{
    Workspace ws;
    const QString song = ws.source("song.mp3");
    ASSERT_TRUE(makeTone(song, {"-c:a", "libmp3lame"}));
    const QString notPicture = ws.source("cover.png");
    ASSERT_TRUE(writeAll(notPicture, "no picture"));
    const ToolResult r = cli({"--storage", ws.storage(), "media", "save", "--artwork", notPicture, song});
    // Code 2 stands for a wrong call, unlike the 1 for skipped files. The song itself is fine, so
    // the empty storage folder shows that the artwork is checked before anything is written.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(ws.storageEntries().isEmpty());
}

// The first command makes a file with title and cover, and the three that follow each read that
// same file, so none depends on what another one wrote.
TEST(MediaCli, StripArtworkAndMetadataCommands)
{
    Workspace ws;
    const QString song = ws.source("song.m4a");
    const QString cover = ws.source("cover.png");
    ASSERT_TRUE(writeAll(cover, makePng(10, 10)));
    ASSERT_TRUE(makeTone(song, {"-c:a", "aac", "-metadata", "title=Titled"}));
    // Uses a folder under the sources as storage, which keeps this copy apart from the outputs
    // checked below.
    ASSERT_EQ(cli({"--storage", ws.source("withart"), "media", "save", "--artwork", cover, song}).exitCode, 0);
    const QString withArt = ws.source("withart/song.m4a");

    ToolResult r = cli({"--storage", ws.storage(), "media", "artwork", withArt});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The output is named after the whole media file name plus .jpg, and its type shows that the
    // PNG cover was converted to JPEG.
    EXPECT_EQ(exiftoolTags(ws.output("song.m4a.jpg")).value("File:FileType").toString(), "JPEG");

    r = cli({"--storage", ws.storage(), "media", "metadata", withArt});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(ws.output("metadata.plist")).contains("<string>Titled</string>"));

    r = cli({"--storage", ws.storage(), "media", "strip", withArt});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Both tags were in the input, as the two commands before have shown, so their absence is the
    // work of the strip command.
    const QJsonObject tags = exiftoolTags(ws.output("song.m4a"));
    EXPECT_FALSE(tags.contains("ItemList:Title") || tags.contains("ItemList:CoverArt"));
}

// Named pipes and links to devices under media names, given or found in a folder: every media
// command refuses them with a reason instead of waiting on the pipe or reading the device without
// end, and goes on with the other files.
TEST(NotRegularMediaFiles, EveryMediaCommandSkipsThemAndGoesOn)
{
    Workspace ws;
    const QString song = ws.source("song.mp3");
    ASSERT_TRUE(makeTone(song, {"-c:a", "libmp3lame", "-metadata", "title=Old"}));
    // Opening a pipe for reading blocks until someone writes to it, and nobody does here. A
    // command that opens one would run until the limit in cli() stops it.
    for (const char *name : {"pipe.mp3", "pipe.mp4", "pipe.jpg"})
        ASSERT_TRUE(makeFifo(ws.source(name)));
    // /dev/zero never reports an end, so reading such a link as a whole file would not finish.
    for (const char *name : {"zero.mp3", "zero.mp4"})
        ASSERT_TRUE(makeLinkToDevZero(ws.source(name)));
    // The .jpg pipe is left out because it is no media file to save; it serves as artwork at the
    // end of the test.
    const QStringList odd{ws.source("pipe.mp3"), ws.source("zero.mp3"), ws.source("pipe.mp4"), ws.source("zero.mp4")};

    struct Case
    {
        QStringList command;
        QStringList files;
        const char *written; // the output of song.mp3, or nullptr when the command prints
    };
    // The odd files stand before the song, so the song is reached only if the command goes on
    // after each refusal. The second case names just the folder and so tests the scan instead of
    // the argument list.
    const Case cases[] = {
        {{"media", "show"}, odd + QStringList{song}, nullptr},
        {{"media", "show"}, {ws.source("")}, nullptr}, // the folder scan finds them
        {{"media", "save", "--title", "New"}, odd + QStringList{song}, "song.mp3"},
        {{"media", "strip"}, odd + QStringList{song}, "song.mp3"},
        {{"media", "metadata"}, odd + QStringList{song}, "metadata.plist"},
    };
    for (const Case &c : cases) {
        // The files are part of the trace because two cases share the same command.
        SCOPED_TRACE(c.command.join(' ').toStdString() + " " + c.files.join(' ').toStdString());
        const ToolResult r = cli(QStringList{"--storage", ws.storage()} + c.command + c.files);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        // Every odd file needs its own reason in the error output; one message for the whole call
        // would not do.
        for (const QString &path : odd)
            EXPECT_TRUE(r.err.contains(QFileInfo(path).fileName().toUtf8() + ": not a regular file")) << r.err.toStdString();
        // Commands that write are checked by their output file, and show by the old title in the
        // JSON it prints.
        if (c.written)
            EXPECT_TRUE(QFileInfo::exists(ws.output(c.written))) << r.err.toStdString();
        else
            EXPECT_TRUE(r.out.contains("\"fileTitle\": \"Old\"")) << r.out.toStdString();
        // Runs after each case, because the storage folder is shared by all of them.
        for (const QString &entry : ws.storageEntries())
            EXPECT_FALSE(entry.startsWith("pipe") || entry.startsWith("zero")) << entry.toStdString();
    }

    // A named pipe given as the artwork is a usage error, not a wait.
    const ToolResult art = cli({"--storage", ws.storage(), "media", "save", "--artwork", ws.source("pipe.jpg"), song});
    // The same code as for a picture that cannot be decoded: bad artwork makes the whole call
    // invalid, while a bad media file is only skipped.
    EXPECT_EQ(art.exitCode, 2);
    EXPECT_TRUE(art.err.contains("not a regular file")) << art.err.toStdString();
}

} // namespace
