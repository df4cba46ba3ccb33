// Reading through the image-metadata layer: types, key texts and value types, bad input, which
// types get a destination, and how overlays merge.
#include "ImageioTestUtil.h"

#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/PngText.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/PropertyMerge.h"
#include "support/DngWriter.h"
#include "support/ImageFixtures.h"

#include <QFile>
#include <QImageWriter>

#include <malloc.h>

using namespace imageio;
using namespace testsupport;

namespace {

// The tags every metadata test starts from, set by exiftool as an independent writer.
const QStringList kFixtureTags = {
    QStringLiteral("-EXIF:DateTimeOriginal=2021:05:06 07:08:09"),
    QStringLiteral("-EXIF:CreateDate=2021:05:06 07:08:10"),
    QStringLiteral("-EXIF:UserComment=plain comment"),
    QStringLiteral("-EXIF:ISO=200"),
    QStringLiteral("-EXIF:ExposureTime=0.01"),
    QStringLiteral("-IFD0:Make=Lumetag"),
    QStringLiteral("-IFD0:Model=Test Cam"),
    QStringLiteral("-IFD0:Artist=Ann Example"),
    QStringLiteral("-IFD0:Copyright=(c) Ann"),
    QStringLiteral("-IFD0:ImageDescription=A test picture"),
    QStringLiteral("-GPSLatitude=33.8688"),
    QStringLiteral("-GPSLatitudeRef=S"),
    QStringLiteral("-GPSLongitude=70.6693"),
    QStringLiteral("-GPSLongitudeRef=W"),
    QStringLiteral("-GPSAltitude=58.5"),
    QStringLiteral("-GPSAltitudeRef#=1"),
    QStringLiteral("-GPSTimeStamp=12:34:56"),
    QStringLiteral("-GPSDateStamp=2021:05:06"),
    QStringLiteral("-IPTC:ObjectName=Harbour"),
    QStringLiteral("-IPTC:Keywords=boats"),
    QStringLiteral("-IPTC:Keywords=evening"),
};

// Gives each test that uses it its own temporary directory, which QTemporaryDir deletes with its
// contents when the fixture object is destroyed. GoogleTest builds a new fixture for every TEST_F,
// so files of the same name in two tests cannot meet.
class ImageioRead : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }
};

// Writes tags with exiftool, reads them back through ImageSource and checks both the value and,
// where callers depend on it, the type held in the QVariant. Since another program wrote the tags,
// a mistake shared by our own writer and reader cannot cancel itself out.
TEST_F(ImageioRead, ExiftoolFixtureReadsWithPlatformKeysAndTypes)
{
    const QString path = file(QStringLiteral("tagged.jpg"));
    ASSERT_TRUE(makeImage(path, "jpg"));
    ASSERT_TRUE(exiftoolSet(path, kFixtureTags));

    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), "public.jpeg");
    EXPECT_EQ(source->count(), 1);
    const PropertySet p = source->propertiesAtIndex(0);

    EXPECT_EQ(p.value(keys::PixelWidth).toInt(), 64);
    EXPECT_EQ(p.value(keys::PixelHeight).toInt(), 48);
    EXPECT_EQ(p.value(keys::ColorModel).toString(), "RGB");
    EXPECT_EQ(p.value(keys::Depth).toInt(), 8);
    EXPECT_FALSE(p.value(keys::HasAlpha).toBool());

    // The properties are nested: image-wide values sit at the top level, and each metadata
    // standard has its own dictionary, which subset() takes out.
    const PropertySet exif = subset(p, keys::ExifDictionary);
    // Comparing with a QVariant that holds a string also checks the type: a number or a list is
    // not equal to it, whereas toString() would convert a number and hide the difference.
    EXPECT_EQ(exif.value(keys::ExifDateTimeOriginal), QVariant(QStringLiteral("2021:05:06 07:08:09")));
    EXPECT_EQ(exif.value(keys::ExifDateTimeDigitized), QVariant(QStringLiteral("2021:05:06 07:08:10")));
    EXPECT_EQ(exif.value(keys::ExifUserComment), QVariant(QStringLiteral("plain comment")));
    // The ISO value is a list even when there is a single number, so a plain 200 is not what
    // callers get.
    EXPECT_EQ(exif.value(QStringLiteral("ISOSpeedRatings")).toList(), QVariantList{200});
    EXPECT_EQ(exif.value(QStringLiteral("ExposureTime")).metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(exif.value(QStringLiteral("ExposureTime")).toDouble(), 0.01);
    // Versions come as lists of numbers, not as the character string that EXIF stores.
    EXPECT_EQ(exif.value(QStringLiteral("ExifVersion")).toList(), (QVariantList{2, 3, 2}));
    EXPECT_EQ(exif.value(QStringLiteral("FlashPixVersion")).toList(), (QVariantList{1, 0}));
    // Only the spelling with the capital P may appear; a second key under the other spelling would
    // give callers two entries for one tag.
    EXPECT_FALSE(exif.contains(QStringLiteral("FlashpixVersion")));

    const PropertySet tiff = subset(p, keys::TIFFDictionary);
    EXPECT_EQ(tiff.value(keys::TIFFMake).toString(), "Lumetag");
    EXPECT_EQ(tiff.value(keys::TIFFModel).toString(), "Test Cam");
    EXPECT_EQ(tiff.value(keys::TIFFArtist).toString(), "Ann Example");
    EXPECT_EQ(tiff.value(keys::TIFFCopyright).toString(), "(c) Ann");
    EXPECT_EQ(tiff.value(keys::TIFFImageDescription).toString(), "A test picture");

    const PropertySet gps = subset(p, keys::GPSDictionary);
    for (const QString &key : {keys::GPSLatitude, keys::GPSLongitude, keys::GPSAltitude})
        EXPECT_EQ(gps.value(key).metaType().id(), QMetaType::Double) << key.toStdString();
    // EXIF keeps coordinates as rational degrees, minutes and seconds, so the decimal value can
    // come back slightly off and needs a tolerance. Latitude and longitude stay positive here:
    // south and west are told only by the Ref keys checked below.
    EXPECT_NEAR(gps.value(keys::GPSLatitude).toDouble(), 33.8688, 1e-4);
    EXPECT_NEAR(gps.value(keys::GPSLongitude).toDouble(), 70.6693, 1e-4);
    EXPECT_NEAR(gps.value(keys::GPSAltitude).toDouble(), 58.5, 1e-4);
    EXPECT_EQ(gps.value(keys::GPSLatitudeRef), QVariant(QStringLiteral("S")));
    EXPECT_EQ(gps.value(keys::GPSLongitudeRef), QVariant(QStringLiteral("W")));
    // The # in the fixture's -GPSAltitudeRef#=1 makes exiftool take the raw number, where 1 means
    // below sea level. The altitude itself stays at plus 58.5.
    EXPECT_EQ(gps.value(keys::GPSAltitudeRef), QVariant(1));
    EXPECT_EQ(gps.value(keys::GPSTimeStamp), QVariant(QStringLiteral("12:34:56")));
    EXPECT_EQ(gps.value(keys::GPSDateStamp), QVariant(QStringLiteral("2021:05:06")));
    EXPECT_EQ(gps.value(keys::GPSVersion).toList(), (QVariantList{2, 3, 0, 0}));

    const PropertySet iptc = subset(p, keys::IPTCDictionary);
    EXPECT_EQ(iptc.value(keys::IPTCObjectName), QVariant(QStringLiteral("Harbour")));
    // The fixture passes Keywords twice, and both values must be kept in the order they were
    // written.
    EXPECT_EQ(iptc.value(keys::IPTCKeywords).toStringList(), (QStringList{"boats", "evening"}));
}

// IIM text in the Latin code page (no character set declared, as older writers leave it) reads as
// its letters, not as replacement characters; UTF-8 text stays as it is.
TEST_F(ImageioRead, IptcTextInTheLatinCodePageReadsAsItsLetters)
{
    const QString path = file(QStringLiteral("latin.jpg"));
    ASSERT_TRUE(makeImage(path, "jpg"));
    // The charset option makes exiftool store these values in cp1252. Ÿ and € are telling letters:
    // cp1252 has them at 0x9F and 0x80, where ISO 8859-1 has control characters, so decoding as
    // plain Latin-1 would get é right and still fail here.
    ASSERT_TRUE(exiftoolSet(path, {QStringLiteral("-charset"), QStringLiteral("iptc=cp1252"),
                                   QStringLiteral("-IPTC:By-line=Café Ÿ €"), QStringLiteral("-IPTC:City=Zürich")}));
    // Declared UTF-8 from here on: the later value is written in UTF-8, the earlier ones keep their bytes.
    ASSERT_TRUE(exiftoolSet(path, {QStringLiteral("-IPTC:CodedCharacterSet=UTF8"), QStringLiteral("-IPTC:ObjectName=Naïve")}));
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    // The file now declares UTF-8 but holds both encodings, so the declaration alone cannot decide
    // how each value is decoded.
    const PropertySet iptc = subset(source->propertiesAtIndex(0), keys::IPTCDictionary);
    EXPECT_EQ(iptc.value(QStringLiteral("Byline")).toStringList(), QStringList{QStringLiteral("Café Ÿ €")});
    EXPECT_EQ(iptc.value(keys::IPTCCity), QVariant(QStringLiteral("Zürich")));
    EXPECT_EQ(iptc.value(keys::IPTCObjectName), QVariant(QStringLiteral("Naïve")));
}

// Checks that each container is recognised from its bytes alone, since createWithData gets no file
// name, and that type, image count and pixel size come out right.
TEST_F(ImageioRead, ContainerTypesAndCounts)
{
    struct Case
    {
        const char *name;
        const char *format;
        const char *type;
    };
    for (const Case &c : {Case{"a.jpg", "jpg", "public.jpeg"}, Case{"a.png", "png", "public.png"},
                          Case{"a.tif", "tif", "public.tiff"}, Case{"a.webp", "webp", "org.webmproject.webp"},
                          Case{"a.gif", "gif", "com.compuserve.gif"}, Case{"a.psd", "psd", "com.adobe.photoshop-image"},
                          Case{"a.heic", "heic", "public.heic"}}) {
        const QString path = file(QLatin1String(c.name));
        if (QImageWriter::supportedImageFormats().contains(c.format)) {
            ASSERT_TRUE(makeImage(path, c.format)) << c.name;
        } else { // Qt writes no GIF, PSD or HEIC
            // ImageMagick picks the output format from the extension of the target path, so a PNG
            // made by Qt is enough as input for the formats Qt cannot write.
            ASSERT_TRUE(makeImage(file(QStringLiteral("base.png")), "png"));
            ASSERT_TRUE(runTool(imageMagickConvert(), {file(QStringLiteral("base.png")), path}).ok()) << c.name;
        }
        const auto source = ImageSource::createWithData(readAll(path));
        ASSERT_TRUE(source) << c.name;
        EXPECT_EQ(source->type(), QLatin1String(c.type)) << c.name;
        EXPECT_EQ(source->count(), 1) << c.name;
        const PropertySet p = source->propertiesAtIndex(0);
        EXPECT_EQ(p.value(keys::PixelWidth).toInt(), 64) << c.name;
        EXPECT_EQ(p.value(keys::PixelHeight).toInt(), 48) << c.name;
    }

    const QString pages = file(QStringLiteral("pages.tif"));
    ASSERT_TRUE(makeMultiPageTiff(pages, 3));
    const auto multi = ImageSource::createWithData(readAll(pages));
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->count(), 3);
    // Images are indexed from zero, so index 2 is the last of the three pages.
    EXPECT_EQ(multi->propertiesAtIndex(2).value(keys::PixelWidth).toInt(), 40);

    const auto dng = ImageSource::createWithData(makeDng());
    ASSERT_TRUE(dng);
    // A DNG is built on the TIFF structure, so it must be told apart from an ordinary TIFF, which
    // would read as public.tiff.
    EXPECT_EQ(dng->type(), "com.adobe.raw-image");
    EXPECT_EQ(subset(dng->propertiesAtIndex(0), keys::TIFFDictionary).value(keys::TIFFMake).toString(), "Lumetag");
}

TEST_F(ImageioRead, PngWithStandardExifChunkReads)
{
    const QString path = file(QStringLiteral("tagged.png"));
    ASSERT_TRUE(makeImage(path, "png"));
    ASSERT_TRUE(exiftoolSet(path, {QStringLiteral("-IFD0:Artist=Png Person"), QStringLiteral("-GPSLatitude=1.5"),
                                   QStringLiteral("-GPSLatitudeRef=N")}));
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    const PropertySet p = source->propertiesAtIndex(0);
    EXPECT_EQ(subset(p, keys::TIFFDictionary).value(keys::TIFFArtist).toString(), "Png Person");
    // 1.5 degrees is exactly 1 degree 30 minutes, so the stored rationals lose nothing and the
    // tolerance can be tighter than in the JPEG test.
    EXPECT_NEAR(subset(p, keys::GPSDictionary).value(keys::GPSLatitude).toDouble(), 1.5, 1e-6);
    EXPECT_TRUE(p.contains(keys::PNGDictionary));
}

// Bytes that are no image, or a broken one, give no source and must not crash (also run under
// AddressSanitizer by scripts/sanitize-readers).
TEST(ImageioBadInput, GivesNoSource)
{
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("ok.jpg"));
    ASSERT_TRUE(makeImage(jpg, "jpg", QSize(256, 256)));
    const QByteArray good = readAll(jpg);
    const QString png = dir.filePath(QStringLiteral("ok.png"));
    ASSERT_TRUE(makeImage(png, "png"));
    const QByteArray goodPng = readAll(png);

    // The start-of-image marker and an APP1 marker, followed by a fixed byte sequence, so that a
    // failure can be repeated. The first two bytes of the loop are 13 and 7932 & 0xff = 252, which
    // a parser takes as a segment length of 0x0DFC, or 3580.
    QByteArray garbage("\xFF\xD8\xFF\xE1", 4);
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) & 0xff));
    QByteArray badSegmentLength = good;
    // Bytes 0 to 3 are the start-of-image marker and the first segment's marker; 4 and 5 are that
    // segment's big-endian length. Both set to 0xFF make it 65535, the largest the field can hold.
    badSegmentLength[4] = char(0xFF);
    badSegmentLength[5] = char(0xFF);
    // One byte: a sample precision the decoder refuses (9 instead of 8) in the frame header.
    QByteArray badPrecision = good;
    // FF C0 starts a baseline frame header. Two marker bytes and two length bytes come before the
    // sample precision, hence the offset of 4 below. The assertion also stops the test when
    // indexOf returns -1, before that result is used as an index.
    const qsizetype sof = good.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    badPrecision[sof + 4] = char(9);

    // Literals with zero bytes inside need their explicit lengths, or QByteArray would stop at the
    // first zero. The heic literal is split after \x18 because the f of ftyp is a hex digit and
    // would be read as part of the escape. Cutting 20 bytes off the PNG takes the 12-byte IEND
    // chunk and 8 bytes of the chunk before it.
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("this is a plain text file, not a picture\n")},
        {"truncated jpeg", good.left(good.size() / 2)},
        {"jpeg header only", good.left(20)},
        {"jpeg signature with garbage", garbage},
        {"jpeg with an oversized segment", badSegmentLength},
        {"jpeg with a frame header the decoder refuses", badPrecision},
        {"truncated png", goodPng.left(goodPng.size() - 20)},
        {"png signature only", goodPng.left(8)},
        {"tiff header pointing nowhere", QByteArray("II*\0\xff\xff\xff\x7f", 8)},
        {"heic brand without boxes", QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24)},
    };
    // New memory is filled with a pattern, so that a value the decoder leaves uninitialised is
    // far out of range rather than whatever the heap held.
    mallopt(M_PERTURB, 0x55);
    const QString path = dir.filePath(QStringLiteral("bad.jpg"));
    for (const auto &[name, bytes] : cases) {
        // ADD_FAILURE does not leave the test, so a source that should not exist is still read,
        // and a crash in that path shows up as well.
        if (const auto source = ImageSource::createWithData(bytes)) {
            ADD_FAILURE() << name << " gave a source";
            (void)source->propertiesAtIndex(0);
        }
        // The same bytes read from a file, which reads only the metadata parts.
        ASSERT_TRUE(writeAll(path, bytes));
        if (const auto source = ImageSource::createWithPath(path)) {
            ADD_FAILURE() << name << " gave a source by path";
            (void)source->propertiesAtIndex(0);
        }
    }
    // mallopt changes the allocator for the whole process, so the fill pattern is switched off for
    // the tests that follow.
    mallopt(M_PERTURB, 0);
}

// Damaged metadata inside an otherwise sound JPEG: reading may give fewer tags, never a crash.
TEST(ImageioBadInput, DamagedExifIsSurvived)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagged.jpg"));
    ASSERT_TRUE(makeImage(path, "jpg"));
    ASSERT_TRUE(exiftoolSet(path, kFixtureTags));
    const QByteArray good = readAll(path);
    // Finds the identifier that opens the EXIF segment. It is "Exif" plus two zero bytes, so
    // adding 6 below skips it and the damage starts at the TIFF header: the segment is still
    // recognised as EXIF and its contents get parsed.
    const qsizetype app1 = good.indexOf("Exif");
    ASSERT_GT(app1, 0);
    quint32 seed = 12345;
    for (int variant = 0; variant < 60; ++variant) {
        QByteArray bad = good;
        for (int flips = 0; flips < 8; ++flips) {
            // A fixed linear congruential generator makes every run damage the same bytes;
            // unsigned overflow simply wraps. From 12345 the first step gives 0xD3DC167E: shifted
            // right by 8 and taken modulo 600 that is 438, so the byte at app1 + 444 becomes 0xD3.
            // The seed carries over between variants, so they do not repeat the same damage.
            seed = seed * 1103515245u + 12345u;
            const qsizetype at = app1 + 6 + qsizetype((seed >> 8) % 600);
            bad[at] = char(seed >> 24);
        }
        // Either outcome is accepted, a source or none, and the properties are not compared. The
        // test passes by getting through all 60 variants.
        if (const auto source = ImageSource::createWithData(bad))
            (void)source->propertiesAtIndex(0);
    }
}

// A PNG resolution past the format's 2^31 - 1 is damage: it was turned into an int (undefined,
// a negative count in practice) and a resolution from it.
TEST(ImageioBadInput, PngResolutionOutOfRangeIsLeftOut)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("ok.png"));
    ASSERT_TRUE(makeImage(png, "png"));
    QByteArray bytes = readAll(png);
    // Qt writes a pHYs chunk; its counts become 2^32 - 1.
    const qsizetype phys = bytes.indexOf("pHYs");
    ASSERT_GT(phys, 0);
    // Four bytes of type, two 4-byte counts and the unit byte make 13. The length field in front
    // of the type is left alone, since the data is still 9 bytes long.
    QByteArray chunk("pHYs\xff\xff\xff\xff\xff\xff\xff\xff\x01", 13);
    // The checksum covers type and data and has to match the new counts; otherwise the chunk could
    // be rejected for its CRC and the range check would not be reached.
    const quint32 crc = internal::pngCrc(chunk);
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char(crc >> shift));
    // With the CRC the chunk is 17 bytes, the same as the one it replaces, so the chunks after it
    // stay where they are.
    bytes.replace(phys, chunk.size(), chunk);
    const auto source = ImageSource::createWithData(bytes);
    // A bad resolution must not cost the whole picture: the source still opens and only the
    // resolution keys are absent.
    ASSERT_TRUE(source);
    const PropertySet p = source->propertiesAtIndex(0);
    EXPECT_FALSE(p.contains(keys::DPIWidth));
    EXPECT_FALSE(p.value(keys::PNGDictionary).toMap().contains(QStringLiteral("XPixelsPerMeter")));
}

// IPTC profile chunks whose text lies about its length, holds no hex, or whose compressed stream
// is broken or inflates far past what any profile holds, read as no IPTC.
TEST(ImageioBadInput, BrokenPngIptcProfilesReadAsNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ok.png"));
    ASSERT_TRUE(makeImage(path, "png"));
    const QByteArray png = readAll(path);
    // Builds a copy of the PNG with one more text chunk, placed before the image data. The
    // caller's data starts with the zero byte that ends the keyword.
    const auto withChunk = [&](const QByteArray &type, const QByteArray &data) {
        const auto be32 = [](quint32 v) { return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v); };
        const QByteArray body = type + "Raw profile type iptc" + data;
        // indexOf finds the chunk type, and the 4-byte length field comes before it, so the
        // insertion point is 4 bytes earlier.
        const qsizetype idat = png.indexOf("IDAT") - 4;
        // The PNG length field counts only the data, so the 4 type bytes are subtracted, while the
        // CRC runs over type and data together.
        return png.left(idat) + be32(quint32(body.size() - 4)) + body + be32(internal::pngCrc(body)) + png.mid(idat);
    };
    // One IIM dataset: the 0x1C marker, record 2, dataset 5, a two-byte length of 3 and the text
    // "One". That makes 5 + 3 = 8 bytes, the length given in the profile text below.
    const QByteArray datasets("\x1c\x02\x05\x00\x03One", 8);
    // qCompress puts a 4-byte uncompressed size before the zlib stream; a zTXt chunk holds the
    // bare stream, so those bytes are dropped.
    const auto zlibOf = [](const QByteArray &text) { return qCompress(text).mid(4); };
    const QByteArray good = "\niptc\n       8\n" + datasets.toHex() + "\n";
    // Both sound forms must read first. This shows that the helper builds valid chunks, so a
    // rejection below comes from the damage and not from the wrapping.
    ASSERT_EQ(internal::pngIptcBlock(withChunk("tEXt", QByteArray(1, '\0') + good)), datasets);
    // zTXt needs two zero bytes: one ends the keyword, the other names the compression method, 0
    // for deflate.
    ASSERT_EQ(internal::pngIptcBlock(withChunk("zTXt", QByteArray(2, '\0') + zlibOf(good))), datasets);
    const struct
    {
        const char *name;
        QByteArray type, data;
    } cases[] = {
        {"length past the hex", "tEXt", QByteArray(1, '\0') + "\niptc\n      90\n" + datasets.toHex() + "\n"},
        {"no length", "tEXt", QByteArray(1, '\0') + "\niptc\n"},
        {"not hex", "tEXt", QByteArray(1, '\0') + "\niptc\n       2\nzz\n"},
        {"broken stream", "zTXt", QByteArray(2, '\0') + zlibOf(good).left(6) + "garbage"},
        {"inflates too far", "zTXt", QByteArray(2, '\0') + zlibOf("\niptc\n      8\n" + QByteArray(20 << 20, '0'))},
        {"broken resource", "tEXt", QByteArray(1, '\0') + "\niptc\n       8\n" + QByteArray("8BIM\x04\x04\0\0").toHex()},
    };
    // The first case declares 90 bytes but has only 16 hex digits, which is 8. The inflating case
    // is 20 MiB of '0' characters that compress to a small chunk, so the size of the chunk says
    // nothing about the size of its text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(internal::pngIptcBlock(withChunk(c.type, c.data)));
    }
}

// A raw file that breaks off must not leave a half-written TIFF behind: finalize() has to report
// the failure and the target path has to stay empty.
TEST(ImageioBadInput, BrokenRawGivesNoPictureAndNoFile)
{
    QTemporaryDir dir;
    QByteArray dng = makeDng();
    dng.chop(dng.size() / 2); // strip data cut short
    const auto source = ImageSource::createWithData(dng);
    if (!source)
        return; // refusing the file is as good
    const QString path = dir.filePath(QStringLiteral("out.tif"));
    auto destination = ImageDestination::createTiffWithPath(path, {});
    ASSERT_TRUE(destination);
    // The result is not checked here, because the test only requires the failure to be known by
    // finalize().
    destination->addImageFromSource(*source, 0, {});
    EXPECT_FALSE(destination->finalize());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ImageioDestination, TypesWithoutWriterGiveNone)
{
    QByteArray out;
    // Being readable does not make a type writable: GIF opens as a source in the container test
    // above but gives no destination.
    for (const char *type : {"com.konicaminolta.raw-image", "com.fuji.raw-image",
                             "com.panasonic.rw2-raw-image", "com.compuserve.gif", "com.canon.cr3-raw-image",
                             "public.text", ""})
        EXPECT_FALSE(ImageDestination::createWithData(&out, QLatin1String(type), 1)) << type;
    // JPEG is writable, so it is the image count of 0 that is refused here.
    EXPECT_FALSE(ImageDestination::createWithData(&out, QStringLiteral("public.jpeg"), 0));
    // Exiv2 keeps four pages of a TIFF; more would be lost.
    EXPECT_FALSE(ImageDestination::createWithData(&out, QStringLiteral("public.tiff"), 5));
    // Only the creation of a destination is tested. Nothing is added or finalized, so one buffer
    // can serve every type.
    for (const char *type : {"public.jpeg", "public.png", "public.tiff", "com.adobe.raw-image",
                             "com.canon.cr2-raw-image", "com.nikon.raw-image", "org.webmproject.webp",
                             "com.adobe.photoshop-image", "public.heic", "public.heif", "public.avif"})
        EXPECT_TRUE(ImageDestination::createWithData(&out, QLatin1String(type), 1)) << type;
}

TEST(ImageioMerge, OverlayReplacesRemovesAndKeeps)
{
    const PropertySet image{
        {QStringLiteral("{Exif}"), QVariantMap{{"A", 1}, {"B", 2}}},
        {QStringLiteral("{GPS}"), QVariantMap{{"Latitude", 1.0f}}},
        {QStringLiteral("{TIFF}"), QVariantMap{{"Make", "M"}, {"Model", "X"}}},
        {QStringLiteral("Orientation"), 6},
    };
    // Covers a replaced sub-set holding a null marker, a removed sub-set, and a null marker for
    // {IPTC}, which the image does not have.
    const PropertySet overlay{
        {QStringLiteral("{Exif}"), QVariantMap{{"A", 10}, {"C", nullMarker()}}},
        {QStringLiteral("{GPS}"), nullMarker()},
        {QStringLiteral("{IPTC}"), nullMarker()},
    };
    // {Exif} becomes just A = 10: the overlay's dictionary takes the place of the image's, and C
    // is left out because its null marker means removal, not a value to store. The marker for the
    // absent {IPTC} must likewise leave no entry behind.
    const PropertySet out = overlaid(image, overlay);
    EXPECT_EQ(out.value("{Exif}").toMap(), (QVariantMap{{"A", 10}})); // whole sub-set replaced, B dropped
    EXPECT_FALSE(out.contains("{GPS}"));
    EXPECT_FALSE(out.contains("{IPTC}"));
    // Keys the overlay does not name pass through unchanged, both a whole sub-set and a plain
    // top-level value.
    EXPECT_EQ(out.value("{TIFF}"), image.value("{TIFF}"));
    EXPECT_EQ(out.value("Orientation"), QVariant(6));

    // Whole-file first, then the per-image overlay.
    const PropertySet combined = combinedOverlay({{"{TIFF}", QVariantMap{{"Make", "W"}}}, {"{GPS}", nullMarker()}},
                                                 {{"{TIFF}", QVariantMap{{"Make", "I"}}}, {"{Exif}", nullMarker()}});
    // Both overlays set Make, and the per-image one, given second, wins.
    EXPECT_EQ(combined.value("{TIFF}").toMap().value("Make"), QVariant("I"));
    // Unlike overlaid(), combining keeps the null markers. The result is itself an overlay, and
    // dropping a marker here would lose the request to remove that sub-set from the image.
    EXPECT_TRUE(isNullMarker(combined.value("{GPS}")));
    EXPECT_TRUE(isNullMarker(combined.value("{Exif}")));
}

} // namespace
