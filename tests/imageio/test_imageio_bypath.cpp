// Photos opened by path read only their metadata parts and are written with their image data
// copied from file to file. Whatever the route, the result must be the very file the whole-file
// route (bytes in memory) gives.
#include "ImageioTestUtil.h"

#include "platform/files/AtomicFile.h"
#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "support/ImageFixtures.h"
#include "support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

namespace keys = imageio::keys;

namespace {

void putBe32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// A chunk is 12 bytes longer than its data: 4 for the length, 4 for the type, 4 for the checksum.
// The length counts the data alone, while the checksum also covers the type.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out;
    putBe32(out, quint32(data.size()));
    out += type + data;
    putBe32(out, imageio::internal::pngCrc(type + data));
    return out;
}

// The PNG with its image data split over three IDAT chunks and a text chunk after them.
QByteArray splitIdatPng(const QByteArray &png)
{
    // Bytes that cannot be split into chunks give an empty result, which the test using the
    // fixtures rejects.
    const auto chunks = imageio::internal::pngChunks(png);
    if (!chunks)
        return {};
    QByteArray out = png.left(8), idat;
    for (const auto &c : *chunks) {
        if (c.type == "IDAT") {
            idat += c.data();
            // The old IDAT chunks are not copied where they stood; their joined data waits for
            // IEND, before which it is written anew.
            continue;
        }
        if (c.type == "IEND") {
            // The compressed stream runs on from chunk to chunk, so it may be cut anywhere. The
            // last piece takes what the division leaves: 100 bytes give 33, 33 and 34.
            const qsizetype third = idat.size() / 3;
            out += pngChunk("IDAT", idat.left(third)) + pngChunk("IDAT", idat.mid(third, third))
                   + pngChunk("IDAT", idat.mid(2 * third)) + pngChunk("tEXt", QByteArray("Comment\0after", 13));
        }
        out += png.mid(c.offset, c.dataLength + 12);
    }
    return out;
}

struct Fixture
{
    const char *name;
    QByteArray bytes;
};

// A tagging step that fails gives empty bytes in place of an error, since gtest's ASSERT macros
// work only in functions returning void; the caller checks for it. The plain JPEG has to come
// first: the trailer case adds to its bytes and would not be empty after a failure.
QList<Fixture> fixtures(const QTemporaryDir &dir)
{
    const QStringList tags{"-Artist=Ann", "-DateTimeOriginal=2019:03:04 05:06:07", "-GPSLatitude=33.5",
                           "-GPSLatitudeRef=S", "-XMP-dc:Title=Lake", "-IPTC:Keywords=water"};
    auto tagged = [&](const char *format, const QStringList &assignments) {
        const QString path = dir.filePath(QStringLiteral("seed.") + QLatin1String(format));
        if (!testsupport::makeImage(path, format, QSize(300, 200)) || !testsupport::exiftoolSet(path, assignments))
            return QByteArray();
        return testsupport::readAll(path);
    };
    const QByteArray jpeg = tagged("jpg", tags);
    const QByteArray png = tagged("png", {"-Artist=Ann", "-DateTimeOriginal=2019:03:04 05:06:07", "-XMP-dc:Title=Lake"});
    QByteArray pages;
    {
        const QString path = dir.filePath("pages.tif");
        if (testsupport::makeMultiPageTiff(path, 3) && testsupport::exiftoolSet(path, {"-Artist=Ann"}))
            pages = testsupport::readAll(path);
    }
    return {
        {"jpeg", jpeg},
        // Data after the end-of-image marker (a maker's trailer) is the image's and stays.
        {"jpeg with trailer", jpeg + QByteArray("TRAILER\xFF\xD9", 9) + QByteArray(5000, 'x')},
        {"jpeg untagged", [&] {
             const QString path = dir.filePath("plain.jpg");
             testsupport::makeImage(path, "jpg", QSize(300, 200));
             return testsupport::readAll(path);
         }()},
        {"png", png},
        {"png with split image data", splitIdatPng(png)},
        {"tiff", tagged("tif", tags)},
        {"tiff with pages", pages},
    };
}

std::optional<QByteArray> rewriteByPath(const QString &path, const QString &outPath, const imageio::PropertySet &overlay)
{
    const auto source = imageio::ImageSource::createWithPath(path);
    if (!source)
        return std::nullopt;
    files::AtomicFile out(outPath);
    if (!out.open().ok())
        return std::nullopt;
    auto destination = imageio::ImageDestination::createWithFile(&out, source->type(), source->count());
    if (!destination)
        return std::nullopt;
    for (int i = 0; i < source->count(); ++i)
        destination->addImageFromSource(*source, i, overlay);
    // The order matters: commit() runs only if finalize() succeeded, and outPath is read only
    // after the commit.
    if (!destination->finalize() || !out.commit().ok())
        return std::nullopt;
    return testsupport::readAll(outPath);
}

} // namespace

TEST(ImageByPath, ReadsAndWritesAsTheWholeFileDoes)
{
    QTemporaryDir dir;
    // "Ann" with its closing zero takes 4 bytes and fits in the TIFF directory entry itself; the
    // longer name does not, so the block cannot keep its layout. The GPS marker asks for a
    // removal, also on fixtures without GPS.
    const imageio::PropertySet overlay{
        {keys::TIFFDictionary, QVariantMap{{keys::TIFFArtist, QStringLiteral("Bob Longer Name")}}},
        {keys::ExifDictionary, QVariantMap{{keys::ExifDateTimeOriginal, QStringLiteral("2020:01:01 00:00:00")}}},
        {keys::GPSDictionary, imageio::nullMarker()},
    };
    for (const Fixture &f : fixtures(dir)) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.bytes.isEmpty());
        const QString path = dir.filePath(QStringLiteral("source"));
        ASSERT_TRUE(testsupport::writeAll(path, f.bytes));

        const auto whole = imageio::ImageSource::createWithData(f.bytes);
        const auto byPath = imageio::ImageSource::createWithPath(path);
        ASSERT_TRUE(whole && byPath);
        EXPECT_EQ(byPath->type(), whole->type());
        EXPECT_EQ(byPath->count(), whole->count());
        for (int i = 0; i < whole->count(); ++i)
            EXPECT_EQ(byPath->propertiesAtIndex(i), whole->propertiesAtIndex(i)) << "image " << i;
        // Without this check a reader that loads the whole file would pass the rest, as the
        // results would be equal. Half the size is a loose bound; TIFF is left out of it.
        if (whole->type() == imageio::types::Jpeg || whole->type() == imageio::types::Png)
            EXPECT_LT(byPath->bytesInMemory(), f.bytes.size() / 2) << "the image data was read";

        const std::optional<QByteArray> expected = imageiotest::rewrite(f.bytes, overlay);
        ASSERT_TRUE(expected);
        // Compares bytes, not tags. An empty optional is unequal to a filled one, so a failed
        // write by path fails here too.
        EXPECT_EQ(rewriteByPath(path, dir.filePath("out"), overlay), expected);

        // A buffer destination over a source opened by path gets the same whole file.
        QByteArray buffer;
        auto destination = imageio::ImageDestination::createWithData(&buffer, byPath->type(), byPath->count());
        ASSERT_TRUE(destination);
        for (int i = 0; i < byPath->count(); ++i)
            destination->addImageFromSource(*byPath, i, overlay);
        ASSERT_TRUE(destination->finalize());
        EXPECT_EQ(buffer, *expected);
        EXPECT_EQ(testsupport::readAll(path), f.bytes) << "the source changed";
    }
}

TEST(ImageByPath, BrokenFilesAreNoImageAsTheirBytesAreNot)
{
    QTemporaryDir dir;
    const QString seed = dir.filePath("seed.jpg"), seedPng = dir.filePath("seed.png");
    ASSERT_TRUE(testsupport::makeImage(seed, "jpg") && testsupport::makeImage(seedPng, "png"));
    const QByteArray jpeg = testsupport::readAll(seed), png = testsupport::readAll(seedPng);
    const qsizetype sos = imageio::internal::scanJpeg(jpeg)->scanStart;
    // Taking 2 bytes off the JPEG removes its end marker, 12 off the PNG its IEND chunk, and 20
    // also 8 bytes of the chunk before. 33 is the PNG signature of 8 and the IHDR chunk of 25; the
    // next 8 bytes, a length and a type, are replaced. The length 0x7f000000 is below the format's
    // limit of 2^31 - 1, so only the size of the file shows that it is wrong.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"jpeg without end marker", jpeg.left(jpeg.size() - 2)},
        {"jpeg cut in the scan header", jpeg.left(sos + 6)},
        {"jpeg cut in a segment", jpeg.left(30)},
        {"png without IEND", png.left(png.size() - 12)},
        {"png cut in its image data", png.left(png.size() - 20)},
        {"png chunk longer than the file", png.left(33) + QByteArray("\x7f\0\0\0IDAT", 8) + png.mid(41)},
        {"text", QByteArray("not an image at all")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("broken");
        ASSERT_TRUE(testsupport::writeAll(path, c.bytes));
        EXPECT_FALSE(imageio::ImageSource::createWithData(c.bytes));
        imageio::SourceFailure failure;
        EXPECT_FALSE(imageio::ImageSource::createWithPath(path, &failure));
        // The file could be read, so the reason must be its content; a caller can tell this from a
        // file it could not open.
        EXPECT_EQ(failure.kind, imageio::SourceFailure::Kind::NotAnImage);
    }

    const QString empty = dir.filePath("empty.jpg");
    ASSERT_TRUE(testsupport::writeAll(empty, {}));
    imageio::SourceFailure failure;
    EXPECT_FALSE(imageio::ImageSource::createWithPath(empty, &failure));
    EXPECT_EQ(failure.kind, imageio::SourceFailure::Kind::Empty);
    // The failure object still holds Empty when the loop starts, so the kind must be set anew. A
    // directory counts as unreadable, like a path with nothing there.
    for (const QString &path : {dir.filePath("missing.jpg"), dir.path()}) {
        EXPECT_FALSE(imageio::ImageSource::createWithPath(path, &failure));
        EXPECT_EQ(failure.kind, imageio::SourceFailure::Kind::Unreadable);
        EXPECT_FALSE(failure.reason.isEmpty());
    }
}
