/*
 * Runs the media show command on a mix of a folder, an audio file and a text file, then checks its
 * exit code, its error output and the JSON records it prints.
 */
#include "MediaTestFiles.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include "support/QtPrinters.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

TEST(MediaShowCommand, PrintsTheRecordsOfFilesAndScannedFolders)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("album"));
    ASSERT_TRUE(testsupport::writeAll(dir.filePath("album/one.wav"),
                                      mediatest::wavWithInfo({{"INAM", "One"}, {"ITRK", "1"}})));
    testsupport::writeAll(dir.filePath("album/cover.txt"), "x");
    ASSERT_TRUE(testsupport::makeTone(dir.filePath("two.mp3"),
                                      {"-id3v2_version", "3", "-metadata", "title=Two", "-metadata",
                                       "TRDA=2019-05-01T10:20:30Z"}));
    testsupport::writeAll(dir.filePath("readme.txt"), "x");

    const testsupport::CliRun r =
        testsupport::runCli({"media", "show", dir.filePath("album"), dir.filePath("two.mp3"), dir.filePath("readme.txt")});
    // One argument that is not media makes the exit code 1, yet the records of the others are
    // still printed.
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_TRUE(r.err.contains("readme.txt")) << r.err.constData();
    // A text file met while scanning a folder is passed over in silence; only one named as an
    // argument is reported.
    EXPECT_FALSE(r.err.contains("cover.txt"));
    const QJsonArray items = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(items.size(), 2) << r.out.constData();
    const QJsonObject one = items[0].toObject();
    EXPECT_EQ(one["fileTitle"].toString(), "One");
    // The track number from ITRK comes out under this key, spelled as it stands here.
    EXPECT_EQ(one["fileAlbumArist"].toString(), "1");
    EXPECT_EQ(one["filePath"].toString(), dir.filePath("album/one.wav"));
    EXPECT_FALSE(one.contains("fileImage"));
    const QJsonObject two = items[1].toObject();
    EXPECT_EQ(two["fileTitle"].toString(), "Two");
    EXPECT_EQ(two["shootDateStr"].toString(), "2019-05-01 10:20:30");
    // The clock digits of the tag stay as they are and +02:00 takes the place of Z; the hour is
    // not converted.
    EXPECT_EQ(two["shootDate"].toString(), "2019-05-01T10:20:30+02:00");
    EXPECT_EQ(two["latitudeFormat"].toString(), "");
    EXPECT_TRUE(two["fileduration"].isDouble());
}
