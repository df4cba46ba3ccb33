// Runs the built lumetag-cli's media writer commands; exiftool reads the outputs.
#include "WriterFixtures.h"

#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace writertests;

namespace {

ToolResult cli(const QStringList &arguments)
{
    return runTool(QStringLiteral(LUMETAG_CLI_PATH), arguments);
}

TEST(MediaCli, SaveTypesOverTheFirstFileAndReportsSkips)
{
    Workspace ws;
    const QString song = ws.source("song.mp3");
    ASSERT_TRUE(makeTone(song, {"-c:a", "libmp3lame", "-metadata", "title=Old", "-metadata", "artist=Kept"}));
    const QString text = ws.source("notes.mp3");
    ASSERT_TRUE(writeAll(text, "not audio at all"));

    const ToolResult r = cli({"--storage", ws.storage(), "media", "save", "--title", "Grüße ✓", song, text});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), ws.output("song.mp3"));
    EXPECT_TRUE(r.err.contains(("lumetag-cli: " + text + ": ").toUtf8())) << r.err.toStdString();
    const QJsonObject tags = exiftoolTags(ws.output("song.mp3"));
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), QStringLiteral("Grüße ✓"));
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
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(ws.storageEntries().isEmpty());
}

TEST(MediaCli, StripArtworkAndMetadataCommands)
{
    Workspace ws;
    const QString song = ws.source("song.m4a");
    const QString cover = ws.source("cover.png");
    ASSERT_TRUE(writeAll(cover, makePng(10, 10)));
    ASSERT_TRUE(makeTone(song, {"-c:a", "aac", "-metadata", "title=Titled"}));
    ASSERT_EQ(cli({"--storage", ws.source("withart"), "media", "save", "--artwork", cover, song}).exitCode, 0);
    const QString withArt = ws.source("withart/song.m4a");

    ToolResult r = cli({"--storage", ws.storage(), "media", "artwork", withArt});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(exiftoolTags(ws.output("song.m4a.jpg")).value("File:FileType").toString(), "JPEG");

    r = cli({"--storage", ws.storage(), "media", "metadata", withArt});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(ws.output("metadata.plist")).contains("<string>Titled</string>"));

    r = cli({"--storage", ws.storage(), "media", "strip", withArt});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject tags = exiftoolTags(ws.output("song.m4a"));
    EXPECT_FALSE(tags.contains("ItemList:Title") || tags.contains("ItemList:CoverArt"));
}

} // namespace
