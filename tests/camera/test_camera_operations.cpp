// The blocking operations over libgphoto2's folder camera serving a generated card.
#include "CameraTestSupport.h"

#include "devices/DownloadNames.h"
#include "devices/ThumbnailExport.h"
#include "devices/ThumbnailFolder.h"
#include "devices/Thumbnails.h"
#include "support/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QBuffer>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <unistd.h>

using namespace devices;

namespace {

// Runs listing, thumbnail, download and delete operations against a directory tree served as a
// camera, then checks the files left on disk. A test opens a connection, lists the items and hands
// them back to operations on that same connection. Items are picked by index, so the tests rely on
// the listing order that the first one pins down. The fixture supplies the card, the storage
// folder and the temporary folder around both. Solid colours tell which source a picture came
// from, compared at the centre with a tolerance because JPEG does not keep exact values.
QColor centre(const QImage &image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// Compares channel by channel and ignores alpha; a difference of 39 passes and 40 does not. Pure
// red and pure blue differ by 255 in two channels, so they cannot be confused.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

TEST_F(CameraCardTest, ListsPhotosAndMoviesOfEveryFolderAndPassesOverOtherFiles)
{
    camera::CameraConnection connection;
    ASSERT_TRUE(connection.open(camera::FolderModel, card.port())) << connection.errorString().toStdString();
    EXPECT_TRUE(connection.isCamera());
    const QList<ListedItem> items = list(connection);
    // The comparison is ordered. Later tests count on it: index 0 is the red photo, 1 the movie, 2
    // the blue photo with the same file name as 0, and 3 the photo that gets deleted.
    EXPECT_EQ(devicePaths(items), QStringList({"/DCIM/100TEST/IMG_0001.JPG", "/DCIM/100TEST/MVI_0002.MOV",
                                               "/DCIM/101TEST/IMG_0001.JPG", "/DCIM/101TEST/IMG_0004.JPG"}));
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1].typeIdentifier, MovieType);
    EXPECT_EQ(items[1].fileType, "Movie");
    EXPECT_EQ(items[0].fileType, "Image");
    EXPECT_EQ(items[0].file.size, QFileInfo(card.path("DCIM/100TEST/IMG_0001.JPG")).size());
}

TEST_F(CameraCardTest, ThumbnailsComeFromThePreviewElseFromThePhoto)
{
    camera::CameraConnection connection;
    ASSERT_TRUE(connection.open(camera::FolderModel, card.port()));
    const QList<ListedItem> items = list(connection);
    ASSERT_EQ(items.size(), 4);

    QByteArray preview;
    EXPECT_TRUE(connection.thumbnail(items[0].file, &preview)); // the embedded one
    EXPECT_FALSE(connection.thumbnail(items[2].file, &preview)); // none: the folder camera has no other

    // Red at the preview's own size: the picture embedded in the photo is used.
    const QImage embedded = makeThumbnail(connection, items[0]);
    ASSERT_FALSE(embedded.isNull());
    EXPECT_EQ(embedded.size(), QSize(160, 120));
    EXPECT_TRUE(near(centre(embedded), Qt::red));

    // The preview request for this item failed above, so makeThumbnail has to read and scale the
    // photo itself.
    const QImage fromPhoto = makeThumbnail(connection, items[2]);
    ASSERT_FALSE(fromPhoto.isNull());
    EXPECT_EQ(fromPhoto.size(), QSize(160, 120)); // 320x240 scaled to the thumbnail size
    EXPECT_TRUE(near(centre(fromPhoto), Qt::blue));

    // There is no fallback for a movie: the result is a null image, and the placeholder is a
    // separate call left to the caller.
    EXPECT_TRUE(makeThumbnail(connection, items[1]).isNull()); // a movie without a preview
    EXPECT_FALSE(placeholderThumbnail(MovieType).isNull());
}

TEST_F(CameraCardTest, DownloadsNeverReplaceAndNameWhatTheyWrote)
{
    camera::CameraConnection connection;
    ASSERT_TRUE(connection.open(camera::FolderModel, card.port()));
    const QList<ListedItem> items = list(connection);
    ASSERT_EQ(items.size(), 4);

    QStringList written;
    for (int round = 0; round < 2; ++round) {
        // Alternating the two sources makes the numbers interleave, so a copy that replaced
        // another or took the wrong bytes shows up as the wrong hash below.
        for (int i : {0, 2}) { // two items named IMG_0001.JPG, downloaded twice
            const DownloadResult r = downloadItem(connection, items[i].file, storage, items[i].file.displayName());
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            // The name is taken from the result, since the requested one may have been numbered.
            written << QFileInfo(r.path).fileName();
        }
    }
    EXPECT_EQ(written, QStringList({"IMG_0001.JPG", "IMG_0001 (2).JPG", "IMG_0001 (3).JPG", "IMG_0001 (4).JPG"}));
    // Each copy is its source, byte for byte: red, blue, red, blue.
    const QByteArray red = testsupport::sha256Of(card.path("DCIM/100TEST/IMG_0001.JPG"));
    const QByteArray blue = testsupport::sha256Of(card.path("DCIM/101TEST/IMG_0001.JPG"));
    EXPECT_EQ(testsupport::sha256Of(storage + "/IMG_0001.JPG"), red);
    EXPECT_EQ(testsupport::sha256Of(storage + "/IMG_0001 (2).JPG"), blue);
    EXPECT_EQ(testsupport::sha256Of(storage + "/IMG_0001 (3).JPG"), red);
    EXPECT_EQ(testsupport::sha256Of(storage + "/IMG_0001 (4).JPG"), blue);
    // The independent reader sees a whole JPEG.
    EXPECT_EQ(testsupport::exiftoolTags(storage + "/IMG_0001 (2).JPG").value("File:FileType").toString(), "JPEG");
    // Hidden entries are counted too, so a temporary file left behind by a download would also
    // fail this.
    EXPECT_EQ(QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);
}

TEST_F(CameraCardTest, HostileSaveAsNamesWriteThePlainNameInsideTheFolder)
{
    camera::CameraConnection connection;
    ASSERT_TRUE(connection.open(camera::FolderModel, card.port()));
    const QList<ListedItem> items = list(connection);
    ASSERT_FALSE(items.isEmpty());
    // 296 + 4 = 300 bytes, cut to 251 + 4 = 255 in the table.
    const QString longName = QString(296, u'n') + ".JPG";
    struct Case
    {
        QString saveAs, written;
    } cases[] = {
        {"../x.jpg", "x.jpg"},
        {"a/b.jpg", "b.jpg"},
        {"..", "camera item"},
        {"", "camera item (2)"},
        {"IMG\n7.JPG", "IMG_7.JPG"},
        {longName, QString(251, u'n') + ".JPG"},
    };
    // The rows share one storage folder, so their order matters: ".." and "" both reduce to
    // "camera item", and the later one gets the number 2.
    for (const Case &c : cases) {
        const DownloadResult r = downloadItem(connection, items[0].file, storage, c.saveAs);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.path, storage + "/" + c.written) << c.saveAs.toStdString();
        EXPECT_TRUE(QFileInfo(r.path).isFile());
    }
    // Nothing beside the storage folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"card", "storage"}));
}

TEST_F(CameraCardTest, DeleteRemovesTheFileOnTheDevice)
{
    camera::CameraConnection connection;
    ASSERT_TRUE(connection.open(camera::FolderModel, card.port()));
    QList<ListedItem> items = list(connection);
    ASSERT_EQ(items.size(), 4);
    // deleteItem returns the error text, so an empty string means success.
    EXPECT_TRUE(deleteItem(connection, items[3].file).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(card.path("DCIM/101TEST/IMG_0004.JPG")));
    // Listing again over the same connection must reflect the deletion, not an earlier answer.
    EXPECT_EQ(list(connection).size(), 3);
    // Gone already: the device's refusal is the answer.
    EXPECT_FALSE(deleteItem(connection, items[3].file).isEmpty());
}

TEST_F(CameraCardTest, AVanishedDeviceFailsWithAReasonAndLeavesNothing)
{
    camera::CameraConnection connection;
    ASSERT_TRUE(connection.open(camera::FolderModel, card.port()));
    const QList<ListedItem> items = list(connection);
    ASSERT_EQ(items.size(), 4);
    // The card goes only after the connection is open and listed, so the operations below work
    // with items whose files no longer exist.
    ASSERT_TRUE(QDir(card.root()).removeRecursively());
    const DownloadResult r = downloadItem(connection, items[0].file, storage, items[0].file.displayName());
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(r.path.isEmpty());
    // Not even a partial or hidden file may remain from the failed download.
    EXPECT_TRUE(QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(deleteItem(connection, items[1].file).isEmpty());

    camera::CameraConnection none;
    // A model name the library does not know makes open return false, and the error text repeats
    // that name.
    EXPECT_FALSE(none.open("No Such Model 9000", card.port()));
    EXPECT_TRUE(none.errorString().contains("No Such Model 9000"));
}

TEST_F(CameraCardTest, ThumbnailFilesComeInListOrderUnderTheNamesOneAfterAnotherWouldTake)
{
    // More items than the workers hold at once, names repeated across folders, and two items
    // without a picture (a movie, a photo whose bytes do not decode) that must take no name.
    QList<QColor> colours;
    // The colour is derived from how many photos came before, so neighbours differ: the first gets
    // hue 0 and value 160, the third hue 46 and value 240. The list grows only here, so it holds
    // the added photos in creation order, which matches their listing order.
    auto photo = [&](const QString &relative) {
        const QColor colour = QColor::fromHsv(int(colours.size()) * 23 % 360, 255, 160 + int(colours.size()) % 3 * 40);
        colours << colour;
        return card.addPhoto(relative, colour);
    };
    // Item 2 is written as text under a photo name and bypasses the lambda, so it has no entry in
    // colours.
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(i == 2 ? card.addFile("DCIM/102TEST/IMG_0002.JPG", "not a picture") : photo(QString("DCIM/102TEST/IMG_%1.JPG").arg(i, 4, 10, QChar('0'))));
    ASSERT_TRUE(photo("DCIM/103TEST/IMG_0001.JPG") && photo("DCIM/103TEST/IMG_0002.JPG"));
    ASSERT_TRUE(QDir().mkpath(storage));
    // Occupies number 2 of the first name before any run, so numbering has to step from the plain
    // name straight to 3.
    const QString kept = storage + "/IMG_0001.JPG (2).tiff";
    ASSERT_TRUE(testsupport::writeAll(kept, "already here"));

    // One entry per item in list order, with "-" for no picture. The third item finds the plain
    // name and (2) taken and gets (3). The last one gets IMG_0002.JPG.tiff without a number,
    // because the undecodable photo of that name earlier in the list reserved nothing.
    const QStringList expected{"IMG_0001.JPG.tiff", "-", "IMG_0001.JPG (3).tiff", "IMG_0004.JPG.tiff",
                               "IMG_0001.JPG (4).tiff", "-", "IMG_0003.JPG.tiff", "IMG_0004.JPG (2).tiff",
                               "IMG_0005.JPG.tiff", "IMG_0006.JPG.tiff", "IMG_0007.JPG.tiff", "IMG_0008.JPG.tiff",
                               "IMG_0001.JPG (5).tiff", "IMG_0002.JPG.tiff"};
    // One worker gives the sequential answer, 3 are fewer than the 14 items and 16 are more. The
    // names must come out the same whatever order the workers finish in.
    for (int workers : {1, 3, 16}) {
        SCOPED_TRACE(workers);
        // Files of the previous pass would hold their names and shift the numbering, so everything
        // but the kept file goes.
        for (const QString &name : QDir(storage).entryList(QDir::Files))
            if (storage + "/" + name != kept)
                QFile::remove(storage + "/" + name);
        camera::CameraConnection connection;
        ASSERT_TRUE(connection.open(camera::FolderModel, card.port()));
        const QList<ListedItem> items = list(connection);
        ASSERT_EQ(items.size(), expected.size());
        QStringList got;
        QList<ThumbnailFile> files;
        // The callback appends to plain lists without a lock, so calls must not overlap, and they
        // must arrive in list order for the comparison below to hold.
        saveThumbnails(connection, items, storage, [&](const ThumbnailFile &f) {
            // Having no picture is not a failure: such an item is still reported, with an empty
            // error.
            got << (f.noPicture ? QString("-") : QFileInfo(f.path).fileName());
            EXPECT_TRUE(f.error.isEmpty()) << f.error.toStdString();
            files << f;
        }, workers);
        EXPECT_EQ(got, expected);
        ASSERT_EQ(files.size(), items.size());
        // Each file is the thumbnail of its own item: the item's colour, and the item reported.
        for (int i = 0, photoIndex = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].item.file.devicePath(), items[i].file.devicePath());
            // The fixture's own items have no entry in colours. Skipping them before photoIndex is
            // touched keeps the index in step.
            if (!items[i].file.devicePath().startsWith("/DCIM/102TEST") && !items[i].file.devicePath().startsWith("/DCIM/103TEST"))
                continue;
            // The undecodable photo has no colour either, so it too is passed over without
            // advancing the index.
            if (files[i].noPicture)
                continue;
            const QImage written(files[i].path);
            ASSERT_FALSE(written.isNull()) << files[i].path.toStdString();
            EXPECT_TRUE(near(centre(written), colours[photoIndex++])) << files[i].path.toStdString();
        }
        EXPECT_EQ(testsupport::readAll(kept), "already here");
    }
}

TEST_F(CameraCardTest, HostileNamesOnTheCardStayInsideTheStorageFolderAndOverwriteNothing)
{
    // Names as a card or phone can give them (the folder camera passes over names that begin with
    // a dot, so ".." itself comes only from other devices: see the name rules' own table).
    const QByteArray longName = QByteArray(251, 'n') + ".JPG"; // the most one file name takes
    // The table also shows rules combining: " .JPG" loses its leading space and then its leading
    // dot, which leaves "JPG".
    struct Case
    {
        QByteArray onCard; // bytes under DCIM/, as the device reports them
        QString plain;     // the name a download takes
    } cases[] = {
        {"100TEST/IMG\n0001.JPG", "IMG_0001.JPG"},
        {"100TEST/IMG\x01\x1b[2J.JPG", "IMG__[2J.JPG"},
        {"100TEST/a\\..\\b.JPG", "a_.._b.JPG"},
        {"100TEST/ .JPG", "JPG"},
        {"100TEST/IMG\xe2\x80\xa8.JPG", "IMG_.JPG"}, // a line separator
        {"100TEST/\xff\xfe.JPG", QString(2, QChar(0xfffd)) + ".JPG"}, // not UTF-8
        {"100TEST/" + longName, QString::fromLatin1(longName)},
        // Names that differ only in case stay three files.
        {"100TEST/Photo.jpg", "Photo.jpg"},
        {"100TEST/PHOTO.JPG", "PHOTO.JPG"},
        {"100TEST/photo.jpg", "photo.jpg"},
        {"1\n01\x1b[0m/IMG_0100.JPG", "IMG_0100.JPG"}, // a folder's name is never part of a local one
    };
    // Clears the fixture's own photos so that the listing holds exactly the rows of the table;
    // mkpath below builds the folders again.
    ASSERT_TRUE(QDir(card.root()).removeRecursively());
    QHash<QString, QString> plainOf;      // device path -> plain name
    QHash<QString, QByteArray> sourceOf; // device path -> the bytes on the card
    int hue = 0;
    // Writes one photo per row. Hues rise by 31 and end at 310 for the 11 rows, so they stay below
    // 360 and no two pictures are alike.
    for (const Case &c : cases) {
        // The path is built from raw bytes because a name such as \xff\xfe is not valid UTF-8 and
        // would not survive a trip through QString.
        const QByteArray path = QFile::encodeName(card.root()) + "/DCIM/" + c.onCard;
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/')))));
        // Encoded in memory first, so the exact bytes can be kept and compared with the downloads
        // at the end.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(hue, 255, 200));
        hue += 31;
        ASSERT_TRUE(image.save(&buffer, "JPEG"));
        // O_EXCL makes the test stop if two rows land on one file, as the three spellings of
        // photo.jpg would on a file system that ignores case.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.toStdString();
        ASSERT_EQ(::write(fd, jpeg.constData(), size_t(jpeg.size())), jpeg.size());
        ::close(fd);
        // Decoded so that invalid bytes become U+FFFD, the form the listing must report for the
        // lookups below to match.
        const QString devicePath = QString::fromUtf8("/DCIM/" + c.onCard);
        plainOf.insert(devicePath, c.plain);
        sourceOf.insert(devicePath, jpeg);
    }

    camera::CameraConnection connection;
    ASSERT_TRUE(connection.open(camera::FolderModel, card.port()));
    const QList<ListedItem> items = list(connection);
    ASSERT_EQ(items.size(), std::size(cases));
    const ThumbnailFolder thumbnails;
    QSet<QString> written;
    for (int round = 0; round < 2; ++round) {
        for (const ListedItem &item : items) {
            const QString where = item.file.devicePath();
            SCOPED_TRACE(where.toStdString());
            // Must come before the [] lookups: on a non-const QHash they would insert an empty
            // entry for an unknown path.
            ASSERT_TRUE(plainOf.contains(where));
            // The listing already carries the plain name, which has to agree with the one the
            // download takes.
            EXPECT_EQ(item.plainName, plainOf[where]);
            const DownloadResult r = downloadItem(connection, item.file, storage, item.file.displayName());
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            // The first round takes the plain name, the second a numbered one beside it.
            EXPECT_EQ(r.path, storage + "/" + (round == 0 ? plainOf[where] : numberedFileName(plainOf[where], 2)));
            EXPECT_EQ(QFileInfo(r.path).absolutePath(), storage);
            // Measured in encoded bytes. In the second round the longest name gives up 4 letters
            // to make room for " (2)".
            EXPECT_LE(QFile::encodeName(QFileInfo(r.path).fileName()).size(), 255);
            EXPECT_FALSE(written.contains(r.path));
            written.insert(r.path);
            // Whatever the item is called, its thumbnail sits directly in the folder named after
            // the number passed in.
            EXPECT_EQ(QFileInfo(thumbnails.pathFor(7, item.plainName)).absolutePath(), thumbnails.path() + "/7");
        }
    }
    int pictures = 0;
    saveThumbnails(connection, items, storage, [&](const ThumbnailFile &f) {
        EXPECT_TRUE(f.written()) << f.error.toStdString();
        EXPECT_EQ(QFileInfo(f.path).absolutePath(), storage);
        // The set still holds both rounds of downloads, so a thumbnail that reused one of their
        // paths is caught as well.
        EXPECT_FALSE(written.contains(f.path));
        written.insert(f.path);
        ++pictures;
    });
    EXPECT_EQ(pictures, items.size());
    // Every download is its own item's bytes: nothing was written over another.
    for (const ListedItem &item : items) {
        const QString where = item.file.devicePath();
        // Read back only after the thumbnails are saved, so damage done by that step would show
        // here too.
        EXPECT_EQ(testsupport::readAll(storage + "/" + plainOf[where]), sourceOf[where]) << where.toStdString();
        EXPECT_EQ(testsupport::readAll(storage + "/" + numberedFileName(plainOf[where], 2)), sourceOf[where]) << where.toStdString();
    }
    // Two downloads and one thumbnail per item: 33 entries for 11 items.
    EXPECT_EQ(QDir(storage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3 * items.size());
    // The parent folder still holds just its two entries, so no name climbed out of the storage
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"card", "storage"}));
}
