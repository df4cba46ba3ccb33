/*
 * Exports metadata lists and artwork files for media items and checks what lands in the storage
 * folder, what is reported as written or skipped, and what the revealer is asked to show. Items
 * are built from paths alone with their fields set by hand, then passed to exportMetadata or
 * exportArtwork with a RecordingRevealer that keeps the calls. The property list is read back
 * through readBack, pictures through QImage.
 */
#include "WriterFixtures.h"

#include "media/writers/MediaExports.h"
#include "platform/plist/PropertyList.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace mediawriters;
using namespace testsupport;
using namespace writertests;

namespace {

// A failed read is recorded but does not stop the test; the caller then gets an empty map. A check
// that expects an empty list therefore relies on the EXPECT here to tell a failed read from a
// truly empty file.
QVariantMap readBack(const QString &path)
{
    const files::Result<QVariantMap> r = plist::readDictionaryFile(path);
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    return r.value_or(QVariantMap());
}

TEST(MediaExports, MetadataListHoldsOneEntryPerNameWithOnlyFilledFields)
{
    Workspace ws;
    reveal::RecordingRevealer revealer;
    // Both songs have the file name song.mp3 in different folders. The list is keyed by name, so
    // the later item's entry stands and "First" is lost.
    const IKImageItemPtr first = itemAt("/music/a/song.mp3");
    first->fileTitle = "First";
    const IKImageItemPtr second = itemAt("/music/b/song.mp3");
    second->fileTitle = "Second";
    second->fileAlbumArist = "7";
    second->fileImage = QImage::fromData(makePng()); // audio artwork is not exported here
    const IKImageItemPtr movie = itemAt("/video/clip.mov");
    movie->fileTitle = "Clip";
    // A zero latitude counts as not filled and gets no key, while the longitude beside it is still
    // written.
    movie->filelatitude = 0;
    movie->filelongtitude = 122.009;
    movie->fileAtitude = 10;
    movie->fileImage = QImage::fromData(makePng(4, 3));
    const IKImageItemPtr other = itemAt("/docs/readme.txt");
    other->fileTitle = "Not media";

    const Outcome o = exportMetadata({first, second, movie, other}, ws.storage(), revealer);
    const QString path = ws.output("metadata.plist");
    EXPECT_EQ(o.written, QStringList{path});
    const QVariantMap all = readBack(path);
    // QVariantMap sorts its keys, so the order here is alphabetical and says nothing about the
    // order of export. The text file has no entry.
    EXPECT_EQ(all.keys(), (QStringList{"clip.mov", "song.mp3"}));
    EXPECT_EQ(all.value("song.mp3").toMap(),
              (QVariantMap{{"Title", "Second"}, {"Track Number", "7"}}));
    const QVariantMap clip = all.value("clip.mov").toMap();
    // Coordinates are stored as text with six decimals, so 10 becomes "10.000000".
    EXPECT_EQ(clip.value("Longitude").toString(), "122.009000");
    EXPECT_EQ(clip.value("Altitude").toString(), "10.000000");
    EXPECT_FALSE(clip.contains("Latitude"));
    EXPECT_EQ(QImage::fromData(clip.value("Artwork Data").toByteArray(), "TIFF").size(), QSize(4, 3));
    // ASSERT rather than EXPECT, since the next line indexes the first call.
    ASSERT_EQ(revealer.calls().size(), 1);
    EXPECT_EQ(revealer.calls()[0].paths, QStringList{path});

    // Nothing selected: an empty dictionary replaces the earlier list.
    exportMetadata({}, ws.storage(), revealer);
    EXPECT_TRUE(readBack(path).isEmpty());
    EXPECT_EQ(ws.storageEntries(), QStringList{"metadata.plist"});
}

TEST(MediaExports, ArtworkFilesAreNamedAfterTheMediaFileAndHoldAJpeg)
{
    Workspace ws;
    reveal::RecordingRevealer revealer;
    const IKImageItemPtr movie = itemAt("/video/clip.mov");
    QImage picture(24, 16, QImage::Format_ARGB32);
    picture.fill(QColor(10, 120, 200, 255));
    movie->fileImage = picture;
    // An item without a picture is passed over silently: it appears neither in written nor in
    // skipped.
    const IKImageItemPtr bare = itemAt("/music/none.mp3");

    const Outcome o = exportArtwork({movie, bare}, ws.storage(), revealer);
    const QString path = ws.output("clip.mov.jpg");
    EXPECT_EQ(o.written, QStringList{path});
    EXPECT_TRUE(o.skipped.isEmpty());
    const QByteArray bytes = readAll(path);
    // These three bytes open a JPEG file, so the content is checked and not just the .jpg name.
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(QImage::fromData(bytes).size(), QSize(24, 16));
    EXPECT_EQ(exiftoolTags(path).value("File:FileType").toString(), "JPEG");
    EXPECT_EQ(ws.storageEntries(), QStringList{"clip.mov.jpg"});
    ASSERT_EQ(revealer.calls().size(), 1);
}

TEST(MediaExports, MissingStorageFolderWritesNothingButStillReveals)
{
    reveal::RecordingRevealer revealer;
    // The folder does not exist, so the write fails and is reported as one skip, yet the revealer
    // is still called once.
    const Outcome o = exportMetadata({itemAt("/music/a.mp3")}, "/nonexistent/folder", revealer);
    EXPECT_TRUE(o.written.isEmpty());
    EXPECT_EQ(o.skipped.size(), 1);
    EXPECT_EQ(revealer.calls().size(), 1);
}

TEST(MediaExports, ArtworkWithNoStorageFolderWritesNothingIntoTheWorkingFolder)
{
    Workspace ws;
    reveal::RecordingRevealer revealer;
    const IKImageItemPtr movie = itemAt("/video/clip.mov");
    movie->fileImage = QImage::fromData(makePng());
    const QString previous = QDir::currentPath();
    // An empty folder name could resolve to the working folder. Making the storage folder the
    // working one means a stray file would be seen in storageEntries below.
    ASSERT_TRUE(QDir::setCurrent(ws.storage()));
    const Outcome o = exportArtwork({movie}, QString(), revealer);
    // The working folder belongs to the whole process, so it is put back before the checks and
    // later tests are not affected.
    QDir::setCurrent(previous);
    EXPECT_TRUE(o.written.isEmpty());
    EXPECT_EQ(o.skipped.size(), 1);
    EXPECT_TRUE(ws.storageEntries().isEmpty());
    // Unlike the metadata list above, an artwork export that writes nothing makes no reveal call.
    EXPECT_TRUE(revealer.calls().isEmpty());
}

} // namespace
