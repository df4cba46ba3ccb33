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

// Big-endian whatever the host's order, since the shifts work on the value: 0x01020304 is appended
// as 01 02 03 04. PNG lengths and checksums and the AFCP and Photo Mechanic blocks below use it.
void putBe32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// The length field counts the data alone, while the checksum covers type and data but not the
// length. Mixing the two up gives a chunk that PNG readers reject.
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
    const auto chunks = imageio::internal::pngChunks(png);
    if (!chunks)
        return {};
    // The eight signature bytes belong to no chunk, so the loop below would not copy them.
    QByteArray out = png.left(8), idat;
    for (const auto &c : *chunks) {
        // Image data is only gathered here. It is written when IEND is reached, because the split
        // needs the total size.
        if (c.type == "IDAT") {
            idat += c.data();
            continue;
        }
        if (c.type == "IEND") {
            // The last piece has no length limit and so takes the remainder: 100 bytes become 33,
            // 33 and 34. The text chunk's length of 13 is given explicitly because its literal
            // holds a zero byte that would otherwise end it.
            const qsizetype third = idat.size() / 3;
            out += pngChunk("IDAT", idat.left(third)) + pngChunk("IDAT", idat.mid(third, third))
                   + pngChunk("IDAT", idat.mid(2 * third)) + pngChunk("tEXt", QByteArray("Comment\0after", 13));
        }
        // The 12 bytes beyond the data are the length, type and checksum fields, four each, so the
        // chunk is copied with its framing unchanged.
        out += png.mid(c.offset, c.dataLength + 12);
    }
    return out;
}

// The Samsung and Qualcomm blocks store their numbers low byte first, unlike the two trailers
// before them.
void putLe32(QByteArray &out, quint32 v)
{
    out.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24));
}

// Trailers other programs append after a JPEG's picture, stacked as exiftool's own test file has
// them: AFCP (whose directory and footer hold offsets from the start of the file) with an IPTC
// caption, Photo Mechanic's soft edits, and Samsung's with a Qualcomm block that points at its data
// by file offsets. at is where the trailers start in the file.
QByteArray trailerStack(qint64 at)
{
    // The last two bytes of the dataset header are its length, 0x000d, which is the 13 characters
    // of "Trailer words". Changing the text means changing that byte too.
    const QByteArray iptc = QByteArray("\x1c\x02\x78\x00\x0d", 5) + "Trailer words";
    QByteArray afcp("AXS!\0\1\0\1\0\0\0\0", 12);
    afcp += "IPTC";
    putBe32(afcp, quint32(iptc.size()));
    // The caption starts 24 bytes into the block: 12 of header, then a 12-byte directory entry
    // made of name, size and this offset.
    putBe32(afcp, quint32(at + 24));
    afcp += iptc + "AXS!";
    putBe32(afcp, quint32(at));
    putBe32(afcp, 0);

    QByteArray photoMechanic("\x1c\x02\xdd\x00\x04\0\0\0\1", 9);
    // The size is taken before the append, so it is 9, the dataset alone without this field or the
    // closing signature.
    putBe32(photoMechanic, quint32(photoMechanic.size()));
    photoMechanic += "cbipcbbl";

    // AFCP takes 54 bytes and Photo Mechanic 21, so Samsung's block starts at 75 past the start of
    // the stack. The Qualcomm offsets below are built on this position.
    const qint64 samsungAt = at + afcp.size() + photoMechanic.size();
    const QByteArray sound("SoundShot_000<dummy wav file>");
    QByteArray samsung = sound + "SEFH";
    putLe32(samsung, 101);
    putLe32(samsung, 1);
    samsung += QByteArray("\0\0\0\x08", 4);
    // Both values are 29: the sound's length, and also the distance from SEFH back to its first
    // byte, as the sound stands directly before it.
    putLe32(samsung, quint32(sound.size()));
    putLe32(samsung, quint32(sound.size()));
    // 24 is the number of bytes from SEFH up to this field. The 20 further down likewise counts
    // from QDIO up to itself, so adding a field to either block changes its number.
    putLe32(samsung, 24);
    samsung += "SEFTQDIO";
    putLe32(samsung, 101);
    putLe32(samsung, 1);
    // These two file offsets bracket the sound's data: 13 skips the name "SoundShot_000", and the
    // next one is the end of the 29 bytes. Both go wrong if the block moves and they are not
    // rewritten.
    putLe32(samsung, quint32(samsungAt + 13));
    putLe32(samsung, quint32(samsungAt + sound.size()));
    putLe32(samsung, 20);
    samsung += "QDIOBS";
    return afcp + photoMechanic + samsung;
}

QByteArray withTrailerStack(const QByteArray &jpeg)
{
    return jpeg + trailerStack(jpeg.size());
}

// Empty bytes mean that making or tagging the image failed, which the test using the list checks
// before anything else.
struct Fixture
{
    const char *name;
    QByteArray bytes;
};

QList<Fixture> fixtures(const QTemporaryDir &dir)
{
    const QStringList tags{"-Artist=Ann", "-DateTimeOriginal=2019:03:04 05:06:07", "-GPSLatitude=33.5",
                           "-GPSLatitudeRef=S", "-XMP-dc:Title=Lake", "-IPTC:Keywords=water"};
    // Each call writes seed.<format> in the shared directory, so a second call with the same
    // format replaces the first file. The bytes are therefore read back at once.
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
        // Three pages give a source with more than one image, so the loops over image indexes run
        // past zero.
        const QString path = dir.filePath("pages.tif");
        if (testsupport::makeMultiPageTiff(path, 3) && testsupport::exiftoolSet(path, {"-Artist=Ann"}))
            pages = testsupport::readAll(path);
    }
    return {
        {"jpeg", jpeg},
        // Data after the end-of-image marker (a maker's trailer) is the image's and stays.
        {"jpeg with trailer", jpeg + QByteArray("TRAILER\xFF\xD9", 9) + QByteArray(5000, 'x')},
        {"jpeg with AFCP, Photo Mechanic and Samsung trailers", withTrailerStack(jpeg)},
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

// Any step that fails gives no value, which never compares equal to expected bytes. The result is
// read back from disk after the commit, so it shows what really landed at outPath.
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
    // The order matters: the destination must finish writing before the file is committed, and if
    // finalize fails the commit is not attempted.
    if (!destination->finalize() || !out.commit().ok())
        return std::nullopt;
    return testsupport::readAll(outPath);
}

} // namespace

TEST(ImageByPath, ReadsAndWritesAsTheWholeFileDoes)
{
    QTemporaryDir dir;
    // The three entries cover a value that grows, a date of unchanged length and a whole set
    // removed, so the parts after the metadata have to shift.
    const imageio::PropertySet overlay{
        {keys::TIFFDictionary, QVariantMap{{keys::TIFFArtist, QStringLiteral("Bob Longer Name")}}},
        {keys::ExifDictionary, QVariantMap{{keys::ExifDateTimeOriginal, QStringLiteral("2020:01:01 00:00:00")}}},
        {keys::GPSDictionary, imageio::nullMarker()},
    };
    for (const Fixture &f : fixtures(dir)) {
        SCOPED_TRACE(f.name);
        // The plain JPEG comes first in the list and a failed assertion ends the test, so a failed
        // seed is caught before the variants with trailers, which would not be empty even then.
        ASSERT_FALSE(f.bytes.isEmpty());
        // The name has no extension, so the type can only come from the content. The file is
        // overwritten for each fixture.
        const QString path = dir.filePath(QStringLiteral("source"));
        ASSERT_TRUE(testsupport::writeAll(path, f.bytes));

        const auto whole = imageio::ImageSource::createWithData(f.bytes);
        const auto byPath = imageio::ImageSource::createWithPath(path);
        ASSERT_TRUE(whole && byPath);
        EXPECT_EQ(byPath->type(), whole->type());
        EXPECT_EQ(byPath->count(), whole->count());
        for (int i = 0; i < whole->count(); ++i)
            EXPECT_EQ(byPath->propertiesAtIndex(i), whole->propertiesAtIndex(i)) << "image " << i;
        // Equal properties alone would not show that the image data was left unread; this limit of
        // half the file does. TIFF is not held to it.
        if (whole->type() == imageio::types::Jpeg || whole->type() == imageio::types::Png)
            EXPECT_LT(byPath->bytesInMemory(), f.bytes.size() / 2) << "the image data was read";

        const std::optional<QByteArray> expected = imageiotest::rewrite(f.bytes, overlay);
        ASSERT_TRUE(expected);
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
    // The PNG cuts follow its layout. IEND is 12 bytes, so removing 20 also takes the last 8 of
    // the chunk before it. The first 33 bytes are the signature and IHDR (8 + 25); the 8 after
    // them are replaced by a length of 0x7f000000 and the type IDAT, and the rest resumes at 41.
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
        // A fresh object each round keeps a kind set by an earlier case from satisfying the check.
        imageio::SourceFailure failure;
        EXPECT_FALSE(imageio::ImageSource::createWithPath(path, &failure));
        EXPECT_EQ(failure.kind, imageio::SourceFailure::Kind::NotAnImage);
    }

    const QString empty = dir.filePath("empty.jpg");
    ASSERT_TRUE(testsupport::writeAll(empty, {}));
    imageio::SourceFailure failure;
    EXPECT_FALSE(imageio::ImageSource::createWithPath(empty, &failure));
    EXPECT_EQ(failure.kind, imageio::SourceFailure::Kind::Empty);
    // A missing file and a directory both count as unreadable rather than as no image, and both
    // must come with a reason.
    for (const QString &path : {dir.filePath("missing.jpg"), dir.path()}) {
        EXPECT_FALSE(imageio::ImageSource::createWithPath(path, &failure));
        EXPECT_EQ(failure.kind, imageio::SourceFailure::Kind::Unreadable);
        EXPECT_FALSE(failure.reason.isEmpty());
    }
}

// The trailers are found from the end of the file, and once the header before them grows, their
// offsets from the start of the file are moved with them: exiftool reads the AFCP caption where the
// directory says without having to adjust it, and the Qualcomm block points at its data still.
// Removing every set takes them all.
TEST(ImageByPath, TrailersAfterThePictureMoveWithItOrGoWithEverySet)
{
    QTemporaryDir dir;
    const QString seed = dir.filePath("seed.jpg");
    ASSERT_TRUE(testsupport::makeImage(seed, "jpg", QSize(64, 48)));
    const QByteArray jpeg = testsupport::readAll(seed), bytes = withTrailerStack(jpeg);
    const QString path = dir.filePath("trailers.jpg");
    ASSERT_TRUE(testsupport::writeAll(path, bytes));
    const auto source = imageio::ImageSource::createWithPath(path);
    ASSERT_TRUE(source);
    // The names run from the end of the file backwards, the reverse of the order in which
    // trailerStack joins them.
    EXPECT_EQ(source->trailers(), QStringList({"Samsung", "PhotoMechanic", "AFCP"}));

    // The 300-character artist makes the metadata before the picture grow by more than 300 bytes,
    // so stale offsets cannot pass unnoticed.
    const imageio::PropertySet overlay{
        {keys::TIFFDictionary, QVariantMap{{keys::TIFFArtist, QString(300, u'a')}}}};
    const auto out = rewriteByPath(path, dir.filePath("out.jpg"), overlay);
    ASSERT_TRUE(out);
    const qint64 delta = out->size() - bytes.size();
    ASSERT_GT(delta, 300);
    // The slice starts at the JPEG's old size plus delta. With a JPEG of 1000 bytes and a delta of
    // 342 it starts at 1342, and the stack is rebuilt for that position, its AFCP caption offset
    // being 1366.
    EXPECT_EQ(out->sliced(out->size() - bytes.size() + jpeg.size()), trailerStack(jpeg.size() + delta));

    const QJsonObject tags = testsupport::exiftoolTags(dir.filePath("out.jpg"), {"-a", "-validate", "-warning", "-IPTC:all"});
    QStringList captions, warnings;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().endsWith(u":Caption-Abstract"))
            captions << it.value().toString();
        if (it.key().endsWith(u":Warning") && it.value().toString().contains(u"Adjusted"))
            warnings << it.value().toString();
    }
    EXPECT_EQ(captions, QStringList{"Trailer words"});
    EXPECT_EQ(warnings, QStringList());

    // Removing every set takes the trailers with it, by either route.
    const imageio::PropertySet everything{{keys::TIFFDictionary, imageio::nullMarker()},
                                          {keys::ExifDictionary, imageio::nullMarker()},
                                          {keys::GPSDictionary, imageio::nullMarker()},
                                          {keys::IPTCDictionary, imageio::nullMarker()}};
    const auto stripped = rewriteByPath(path, dir.filePath("stripped.jpg"), everything);
    ASSERT_TRUE(stripped);
    EXPECT_EQ(imageiotest::rewrite(bytes, everything), stripped);
    // The stack ends in "QDIOBS", so ending with the end-of-image marker shows that its last
    // trailer is gone. The scan data is then compared with the JPEG from before the stack was
    // added.
    EXPECT_TRUE(stripped->endsWith("\xFF\xD9"));
    EXPECT_EQ(imageio::internal::jpegScanData(*stripped), imageio::internal::jpegScanData(jpeg));
}
