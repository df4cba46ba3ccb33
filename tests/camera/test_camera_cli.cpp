// lumetag-cli camera …: a folder camera served by libgphoto2 (--port disk:FOLDER).
#include "CameraTestSupport.h"

#include "support/CliRunner.h"
#include "support/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using testsupport::CliRun;
using testsupport::runCli;

class CameraCliTest : public CameraCardTest
{
protected:
    // Puts the storage option and the "camera" word in front, so callers start at the subcommand.
    // The input is what the delete question gets as its answer; by default it is empty.
    CliRun camera(const QStringList &words, const QByteArray &input = {})
    {
        testsupport::CliOptions options;
        options.input = input;
        return runCli(QStringList{"--storage", storage, "camera"} + words, options);
    }
    // Hidden entries are included so that a leftover temporary file would change the count. A
    // storage folder that was never created gives an empty list.
    QStringList stored() const { return QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
};

TEST_F(CameraCliTest, ListPrintsPhotosAndMoviesAsJson)
{
    const CliRun r = camera({"list", "--port", card.port()});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    const QJsonArray items = QJsonDocument::fromJson(r.out).array();
    // Two items come from 100TEST and two from 101TEST, in that order, so index 2 is the second
    // IMG_0001.JPG and not the first.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1].toObject().value("devicePath").toString(), "/DCIM/100TEST/MVI_0002.MOV");
    EXPECT_EQ(items[1].toObject().value("typeIdentifier").toString(), "public.movie");
    EXPECT_EQ(items[2].toObject().value("fileName").toString(), "IMG_0001.JPG");
    EXPECT_EQ(items[2].toObject().value("size").toInt(), QFileInfo(card.path("DCIM/101TEST/IMG_0001.JPG")).size());
}

TEST_F(CameraCliTest, DownloadTwiceKeepsBothCopiesAndPrintsTheNamesWritten)
{
    const CliRun first = camera({"download", "--port", card.port()});
    ASSERT_EQ(first.exitCode, 0) << first.errText().toStdString();
    // Both card folders are written into one flat storage folder, so the second IMG_0001.JPG gets
    // its number before the extension.
    EXPECT_EQ(first.outLines(), QStringList({storage + "/IMG_0001.JPG", storage + "/MVI_0002.MOV", storage + "/IMG_0001 (2).JPG",
                                             storage + "/IMG_0004.JPG"}));
    // A full device path picks one item. Its name is taken by the first run, so it becomes
    // "IMG_0004 (2).JPG", and the four files grow to five.
    const CliRun second = camera({"download", "--port", card.port(), "/DCIM/101TEST/IMG_0004.JPG"});
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.outLines(), QStringList({storage + "/IMG_0004 (2).JPG"}));
    EXPECT_EQ(testsupport::sha256Of(storage + "/IMG_0004 (2).JPG"), testsupport::sha256Of(storage + "/IMG_0004.JPG"));
    EXPECT_EQ(stored().size(), 5);
    // ffprobe reads the movie as the camera held it.
    const testsupport::ToolResult probe = testsupport::runTool("ffprobe", {"-v", "error", "-show_entries", "format=format_name",
                                                                           "-of", "csv=p=0", storage + "/MVI_0002.MOV"});
    EXPECT_TRUE(probe.ok());
    EXPECT_TRUE(QString::fromUtf8(probe.out).contains("mov")) << probe.out.toStdString();
}

TEST_F(CameraCliTest, DownloadIntoTheCatalogueGivesTheRecordsAndMissingNamesAreSkips)
{
    // A bare name picks every item that carries it: IMG_0001.JPG matches in both folders, so two
    // known names yield three records. The unknown name turns the exit code to 1 but does not hold
    // back the others.
    const CliRun r = camera({"download", "--port", card.port(), "--into-catalogue", "MVI_0002.MOV", "IMG_0001.JPG", "IMG_9999.JPG"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errText().contains("IMG_9999.JPG: not on the device")) << r.errText().toStdString();
    const QJsonArray records = QJsonDocument::fromJson(r.out).array();
    // In list order, whatever the order of the NAMEs.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].toObject().value("filePath").toString(), storage + "/IMG_0001.JPG");
    EXPECT_EQ(records[1].toObject().value("fileType").toString(), "Movie");
    EXPECT_EQ(records[2].toObject().value("fileName").toString(), "IMG_0001 (2).JPG");
}

TEST_F(CameraCliTest, DeleteAsksAndOnlyYesDeletes)
{
    const QString photo = card.path("DCIM/101TEST/IMG_0004.JPG");
    // Empty input, a plain no and an unknown word must all count as refusal. The same photo serves
    // each round, so it has to survive all three before the "y" below can delete it.
    for (const QByteArray &answer : {QByteArray(), QByteArray("n\n"), QByteArray("maybe\n")}) {
        const CliRun r = camera({"delete", "--port", card.port(), "IMG_0004.JPG"}, answer);
        EXPECT_EQ(r.exitCode, 1) << answer.toStdString();
        EXPECT_TRUE(r.errText().contains("Are you sure you want to delete the selected photo ?"));
        EXPECT_TRUE(r.errText().contains("nothing was deleted"));
        // Standard output carries only the paths that were deleted, so a refusal leaves it empty;
        // the question and the outcome go to the error stream.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(photo));
    }
    const CliRun yes = camera({"delete", "--port", card.port(), "IMG_0004.JPG"}, "y\n");
    EXPECT_EQ(yes.exitCode, 0) << yes.errText().toStdString();
    EXPECT_EQ(yes.outLines(), QStringList({"/DCIM/101TEST/IMG_0004.JPG"}));
    EXPECT_FALSE(QFileInfo::exists(photo));

    // With --yes the question is not printed and no input is needed.
    const CliRun forced = camera({"delete", "--yes", "--port", card.port(), "/DCIM/100TEST/MVI_0002.MOV"});
    EXPECT_EQ(forced.exitCode, 0);
    EXPECT_FALSE(forced.errText().contains("Are you sure"));
    EXPECT_FALSE(QFileInfo::exists(card.path("DCIM/100TEST/MVI_0002.MOV")));
    // The audio file and the text file were never items.
    EXPECT_EQ(camera({"delete", "--yes", "--port", card.port(), "SND_0003.WAV"}).exitCode, 1);
    // Naming a file that is not an item fails even with --yes, and the file must still be on the
    // card.
    EXPECT_TRUE(QFileInfo::exists(card.path("DCIM/100TEST/SND_0003.WAV")));
}

TEST_F(CameraCliTest, ThumbnailsAreWrittenBesideNothingTheyWouldReplace)
{
    const CliRun r = camera({"thumbnails", "--port", card.port()});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    // The extension is added to the whole file name, so ".JPG" counts as part of the base and the
    // number lands before ".tiff". A download of the same photo is numbered before ".JPG" instead.
    EXPECT_EQ(r.outLines(), QStringList({storage + "/IMG_0001.JPG.tiff", storage + "/IMG_0001.JPG (2).tiff", storage + "/IMG_0004.JPG.tiff"}));
    // A movie without a thumbnail is named on the error stream, yet the exit code stays 0.
    EXPECT_TRUE(r.errText().contains("/DCIM/100TEST/MVI_0002.MOV: no thumbnail")) << r.errText().toStdString();
    EXPECT_EQ(testsupport::exiftoolTags(storage + "/IMG_0004.JPG.tiff").value("File:FileType").toString(), "TIFF");
}

TEST_F(CameraCliTest, DeviceNamesReachTheTerminalAsTextNotAsControlSequences)
{
    // A name that would retitle the terminal and one that would set its clipboard.
    ASSERT_TRUE(card.addPhoto("DCIM/102TEST/IMG\x1b]0;owned\x07.JPG", Qt::red));
    // This file holds no picture, so its name comes out in an error message, while the photo above
    // comes out as a written path. Together they cover both output streams.
    ASSERT_TRUE(card.addFile("DCIM/102TEST/BAD\x1b]52;c;aGk=\x07.JPG", "no picture"));
    const CliRun thumbs = camera({"thumbnails", "--port", card.port()});
    EXPECT_EQ(thumbs.exitCode, 0) << thumbs.errText().toStdString();
    // The doubled backslash expects the visible text \x1b, four characters, in place of the single
    // escape byte.
    EXPECT_TRUE(thumbs.errText().contains("/DCIM/102TEST/BAD\\x1b]52;c;aGk=\\x07.JPG: no thumbnail")) << thumbs.errText().toStdString();
    // Stored file names follow another rule than messages: each control byte becomes an
    // underscore, so ESC and BEL around "]0;owned" give "IMG_]0;owned_.JPG".
    EXPECT_TRUE(thumbs.outLines().contains(storage + "/IMG_]0;owned_.JPG.tiff")) << thumbs.outText().toStdString();

    // The place as shown picks the item.
    const CliRun deleted = camera({"delete", "--yes", "--port", card.port(), "/DCIM/102TEST/IMG\\x1b]0;owned\\x07.JPG"});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.errText().toStdString();
    EXPECT_EQ(deleted.outLines(), QStringList({"/DCIM/102TEST/IMG\\x1b]0;owned\\x07.JPG"}));
    EXPECT_FALSE(QFileInfo::exists(card.path("DCIM/102TEST/IMG\x1b]0;owned\x07.JPG")));
    // The cast to uchar matters where char is signed: a UTF-8 byte such as 0xC3 would compare as
    // negative and fail. Newline is the only byte below 0x20 that passes.
    for (const CliRun *r : {&thumbs, &deleted})
        for (const QByteArray &stream : {r->out, r->err})
            for (const char c : stream)
                EXPECT_TRUE(c == '\n' || uchar(c) >= 0x20) << "control byte " << int(uchar(c));
}

TEST_F(CameraCliTest, MissingAndVanishedDevicesAreReported)
{
    // A folder that does not exist gives exit code 2, whereas a well-formed port with no device
    // behind it gives 1.
    const CliRun noFolder = camera({"list", "--port", "disk:" + dir.filePath("nothing-here")});
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_TRUE(noFolder.errText().contains("no such folder"));

    const CliRun noPort = camera({"list", "--port", "usb:250,250"});
    EXPECT_EQ(noPort.exitCode, 1);
    EXPECT_TRUE(noPort.errText().contains("no camera or phone on usb:250,250")) << noPort.errText().toStdString();

    // A card emptied of its folders: nothing to download, nothing written.
    ASSERT_TRUE(QDir(card.path("DCIM")).removeRecursively());
    // The card's root is still there, so the port itself is accepted and the failure comes from
    // finding no item of that name.
    const CliRun empty = camera({"download", "--port", card.port(), "IMG_0001.JPG"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(stored().isEmpty());
}
