// HEIF and AVIF files: their items read (size, orientation, count, EXIF and XMP), their metadata
// rewritten by every photo operation without one picture byte changing (checked by exiftool and by
// decoding with libheif), and files whose items do not hold together refused with a reason.
#include "HeifBuilder.h"
#include "ImageioTestUtil.h"

#include "platform/files/AtomicFile.h"
#include "platform/imageio/HeifItems.h"
#include "platform/imageio/HeifMetadataWriter.h"
#include "platform/imageio/HeifStructure.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/imageio/ViewPicture.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "support/ImageFixtures.h"
#include "support/Tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

using namespace imageio;
using namespace testsupport;
namespace heif = imageio::internal::heif;

namespace {

bool haveHeifTools()
{
    for (const char *tool : {"heif-enc", "heif-convert", "heif-info", "exiftool"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return true;
}

QImage picture(int w, int h, bool alpha, int seed = 0)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 4 + seed * 60) & 255, (y * 5) & 255, (x + y + seed * 90) & 255,
                                       alpha ? (x * 255 / w) : 255));
    return image;
}

// A box of a file's meta box, by type (its payload).
QByteArray metaChild(const heif::Structure &s, const QByteArray &type)
{
    const mediaasset::mp4::Box *box = s.meta.child(type);
    return box ? box->payload : QByteArray();
}

class HeifFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveHeifTools())
            GTEST_SKIP() << "heif-enc, heif-convert, heif-info or exiftool missing (scripts/setup installs them)";
    }

    QString file(const QString &name) const { return dir.filePath(name); }

    // heif-enc's file of the pictures, with extra arguments; empty on failure.
    QString encode(const QString &name, const QList<QImage> &pictures, const QStringList &extra = {})
    {
        QStringList arguments = extra;
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            const QString png = file(QStringLiteral("%1-%2.png").arg(name).arg(i));
            if (!pictures.at(i).save(png, "png"))
                return {};
            arguments << png;
        }
        const QString out = file(name);
        arguments << QStringLiteral("-o") << out;
        return runTool(QStringLiteral("heif-enc"), arguments).ok() ? out : QString();
    }

    // exiftool's EXIF, GPS and XMP on a copy of path.
    QString withMetadata(const QString &path, const QString &name)
    {
        const QString out = file(name);
        const ToolResult r = runTool(QStringLiteral("exiftool"),
                                     {"-q", "-Make=Camera", "-Model=One", "-DateTimeOriginal=2020:05:06 07:08:09",
                                      "-CreateDate=2020:05:06 07:08:09", "-GPSLatitude=52.5", "-GPSLatitudeRef=N",
                                      "-GPSLongitude=13.25", "-GPSLongitudeRef=E", "-XMP-dc:Title=Holiday",
                                      "-XMP-exif:GPSLatitude=52.5", "-XMP-exif:GPSLongitude=13.25", "-o", out, path});
        return r.ok() ? out : QString();
    }

    // A 2×2 grid of four pictures heif-enc coded one by one (it codes a picture of any size whole):
    // their hvc1 items become the hidden tiles of a grid item, with the first one's decoder setup.
    QString grid(const QString &name)
    {
        QList<QByteArray> tiles;
        QByteArray hvcC;
        for (int i = 0; i < 4; ++i) {
            const QString tile = encode(QStringLiteral("tile%1.heic").arg(i), {picture(64, 64, false, i)}, {"-q", "60"});
            if (tile.isEmpty())
                return {};
            const QByteArray bytes = readAll(tile);
            const auto s = heif::parse(bytes);
            if (!s || s->item(s->primary)->type != "hvc1")
                return {};
            tiles << *heif::itemData(*s, bytes, s->primary);
            const auto iprp = mediaasset::mp4::parseChildren(metaChild(*s, "iprp"));
            const auto ipco = iprp ? mediaasset::mp4::parseChildren(iprp->first().payload) : std::nullopt;
            if (!ipco)
                return {};
            for (const auto &box : *ipco)
                if (box.type == "hvcC" && i == 0)
                    hvcC = box.payload;
        }
        namespace mp4 = mediaasset::mp4;
        heiftest::File f;
        for (quint32 id = 1; id <= 4; ++id)
            f.items.append({id, "hvc1", {}, tiles.at(id - 1), 0, true});
        QByteArray gridData = QByteArray::fromHex("00000101"); // version, flags, rows - 1, columns - 1
        mp4::putU16(gridData, 128);
        mp4::putU16(gridData, 128);
        f.items.append({5, "grid", {}, gridData, 1});
        f.primary = 5;
        f.references = {{"dimg", 5, {1, 2, 3, 4}}};
        f.size = QSize(128, 128);
        QByteArray bytes = f.bytes();
        // The builder gives the primary item its extent only; the tiles need the decoder setup too.
        auto s = heif::parse(bytes);
        if (!s)
            return {};
        QByteArray ispe = heiftest::fullBox(0);
        mp4::putU32(ispe, 64);
        mp4::putU32(ispe, 64);
        QByteArray bigIspe = heiftest::fullBox(0);
        mp4::putU32(bigIspe, 128);
        mp4::putU32(bigIspe, 128);
        QByteArray ipma = heiftest::fullBox(0);
        mp4::putU32(ipma, 5);
        for (quint16 id = 1; id <= 4; ++id) {
            mp4::putU16(ipma, id);
            ipma += char(2);
            ipma += char(0x81); // hvcC, essential
            ipma += char(2);
        }
        mp4::putU16(ipma, 5);
        ipma += char(1);
        ipma += char(3);
        const mp4::Box iprp = mp4::makeContainer(
            "iprp", {mp4::makeContainer("ipco", {mp4::makeBox("hvcC", hvcC), mp4::makeBox("ispe", ispe),
                                                  mp4::makeBox("ispe", bigIspe)}),
                     mp4::makeBox("ipma", ipma)});
        // Swap the iprp and move the mdat offsets by the change in size.
        mp4::Box meta = s->meta;
        for (mp4::Box &c : meta.children)
            if (c.type == "iprp")
                c = iprp;
        QByteArray newMeta = mp4::serialize(meta);
        const auto &header = s->topLevel.at(s->metaIndex);
        const qint64 delta = newMeta.size() - header.size;
        for (auto &loc : s->locations)
            if (loc.constructionMethod == 0)
                for (auto &e : loc.extents)
                    e.offset += quint64(delta);
        QByteArray iloc = heiftest::fullBox(1);
        iloc += char(0x44);
        iloc += char(0);
        mp4::putU16(iloc, quint16(s->locations.size()));
        for (const auto &loc : s->locations) {
            mp4::putU16(iloc, quint16(loc.itemId));
            mp4::putU16(iloc, loc.constructionMethod);
            mp4::putU16(iloc, 0);
            mp4::putU16(iloc, 1);
            mp4::putU32(iloc, quint32(loc.extents.first().offset));
            mp4::putU32(iloc, quint32(loc.extents.first().length));
        }
        for (mp4::Box &c : meta.children)
            if (c.type == "iloc")
                c.payload = iloc;
        newMeta = mp4::serialize(meta);
        const QByteArray whole = bytes.left(header.offset) + newMeta + bytes.mid(header.offset + header.size);
        const QString plain = file(name + QStringLiteral(".plain.heic"));
        if (!writeAll(plain, whole))
            return {};
        return withMetadata(plain, name);
    }

    // The decoded picture's pixels, hashed; empty when libheif cannot decode the file.
    QByteArray pixelHash(const QString &path)
    {
        const QString png = file(QFileInfo(path).fileName() + QStringLiteral(".decoded.png"));
        QFile::remove(png);
        if (!runTool(QStringLiteral("heif-convert"), {path, png}).ok())
            return {};
        const QImage image = QImage(png).convertToFormat(QImage::Format_RGBA8888);
        if (image.isNull())
            return {};
        return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha256)
            .toHex();
    }

    // heif-info's account of the images (sizes, alpha, thumbnails), without the metadata part.
    QString imageAccount(const QString &path)
    {
        const ToolResult r = runTool(QStringLiteral("heif-info"), {path});
        QString text = QString::fromUtf8(r.out);
        return text.left(text.indexOf(QStringLiteral("metadata:")));
    }

    QString write(const QString &source, const PropertySet &overlay, const QString &name)
    {
        const auto rewritten = imageiotest::rewrite(readAll(source), overlay);
        if (!rewritten)
            return {};
        const QString out = file(name);
        return writeAll(out, *rewritten) ? out : QString();
    }

    QTemporaryDir dir;
};

PropertySet removal(std::initializer_list<QString> sets)
{
    PropertySet p;
    for (const QString &set : sets)
        p.insert(set, nullMarker());
    return p;
}

struct Operation
{
    const char *name;
    PropertySet overlay;
    // What exiftool must read (key → value) and must not find (key prefixes) afterwards.
    QMap<QString, QVariant> reads;
    QStringList absent;
};

QList<Operation> operations()
{
    QVariantMap gps{{"Latitude", 48.125f}, {"LatitudeRef", "S"}, {"Longitude", 11.5f}, {"LongitudeRef", "W"}};
    QVariantMap exif{{"DateTimeOriginal", "2021:07:04 18:30:15"}, {"DateTimeDigitized", "2021:07:04 18:30:15"}};
    QVariantMap tiff{{"ImageDescription", "Beach"}, {"Artist", "Ann"}};
    // HEIF holds no IPTC block: the title and keywords go into the XMP packet's IPTC Core properties.
    QVariantMap iptc{{"ObjectName", "Quay"}, {"Keywords", QStringList{"sea", "boat"}}};
    return {
        {"strip gps", removal({keys::GPSDictionary}), {{"IFD0:Make", "Camera"}, {"XMP-dc:Title", "Holiday"}},
         {"GPS:", "XMP-exif:GPS"}},
        {"strip exif", removal({keys::ExifDictionary}), {{"IFD0:Make", "Camera"}}, {"ExifIFD:"}},
        {"strip all",
         removal({keys::ExifDictionary, keys::GPSDictionary, keys::TIFFDictionary, keys::GIFDictionary,
                  keys::JFIFDictionary, keys::PNGDictionary, keys::IPTCDictionary, keys::RawDictionary,
                  keys::MakerCanonDictionary, keys::MakerNikonDictionary, keys::MakerMinoltaDictionary,
                  keys::MakerFujiDictionary, keys::MakerOlympusDictionary, keys::MakerPentaxDictionary,
                  keys::EightBIMDictionary, keys::ExifAuxDictionary, keys::OpenEXRDictionary}),
         {},
         {"IFD0:", "ExifIFD:", "GPS:", "XMP-exif:GPS"}},
        {"gps", {{keys::GPSDictionary, gps}}, {{"GPS:GPSLatitude", 48.125}, {"GPS:GPSLatitudeRef", "S"},
                                               {"GPS:GPSLongitude", 11.5}, {"IFD0:Make", "Camera"}}, {}},
        {"dates", {{keys::ExifDictionary, exif}},
         {{"ExifIFD:DateTimeOriginal", "2021:07:04 18:30:15"}, {"GPS:GPSLatitude", 52.5}}, {}},
        {"editor", {{keys::TIFFDictionary, tiff}, {keys::IPTCDictionary, iptc}},
         {{"IFD0:ImageDescription", "Beach"}, {"IFD0:Artist", "Ann"}, {"XMP-dc:Title", "Quay"},
          {"XMP-dc:Subject", QVariantList{"sea", "boat"}}, {"XMP-exif:GPSLatitude", 52.5}},
         {}},
        // The Dublin Core title stays, as in every file's XMP.
        {"strip iptc", removal({keys::IPTCDictionary}),
         {{"IFD0:Make", "Camera"}, {"XMP-exif:GPSLatitude", 52.5}, {"XMP-dc:Title", "Holiday"}}, {"IPTC:"}},
    };
}

TEST_F(HeifFiles, EveryOperationKeepsThePicturesAndWritesWhatItSays)
{
    struct Fixture
    {
        QString name;
        QString path;
    };
    QList<Fixture> fixtures;
    const QString single = encode("single.heic", {picture(64, 48, false)});
    const QString alpha = encode("alpha.heic", {picture(64, 48, true)});
    const QString thumb = encode("thumb.heic", {picture(96, 64, false)}, {"-t", "32"});
    ASSERT_FALSE(single.isEmpty() || alpha.isEmpty() || thumb.isEmpty());
    fixtures << Fixture{"single", withMetadata(single, "single-meta.heic")}
             << Fixture{"alpha", withMetadata(alpha, "alpha-meta.heic")}
             << Fixture{"thumbnail", withMetadata(thumb, "thumb-meta.heic")} << Fixture{"grid", grid("grid.heic")}
             << Fixture{"no metadata", single};
    // heif-enc's AV1 encoder fails on this system; ffmpeg codes the AVIF when it has libaom.
    const QString avifPng = file("avif.png");
    ASSERT_TRUE(picture(64, 48, false).save(avifPng, "png"));
    if (runTool("ffmpeg", {"-v", "error", "-y", "-i", avifPng, "-c:v", "libaom-av1", "-still-picture", "1",
                           "-pix_fmt", "yuv420p", file("plain.avif")}).ok())
        fixtures << Fixture{"avif", withMetadata(file("plain.avif"), "avif-meta.avif")};
    const QString phone = QDir::homePath() + "/.cache/lumetag/realfiles/files/photo/exiv2/test__data__IMG_3578.heic";
    if (QFileInfo::exists(phone))
        fixtures << Fixture{"phone", phone};
    for (const Fixture &f : fixtures)
        ASSERT_FALSE(f.path.isEmpty()) << f.name.toStdString();
    EXPECT_TRUE(imageAccount(thumb).contains("thumbnail:"));
    EXPECT_TRUE(imageAccount(alpha).contains("alpha channel: yes"));
    EXPECT_TRUE(imageAccount(fixtures.at(3).path).contains("image: 128x128"));
    // Our reader gives the grid's own size, not its tiles'.
    const auto gridSource = ImageSource::createWithData(readAll(fixtures.at(3).path));
    ASSERT_TRUE(gridSource);
    EXPECT_EQ(gridSource->propertiesAtIndex(0).value(keys::PixelWidth).toInt(), 128);
    EXPECT_EQ(gridSource->propertiesAtIndex(0).value(keys::PixelHeight).toInt(), 128);

    for (const Fixture &f : fixtures) {
        const QString pixels = pixelHash(f.path);
        ASSERT_FALSE(pixels.isEmpty()) << f.name.toStdString();
        const QString account = imageAccount(f.path);
        const auto original = ImageSource::createWithData(readAll(f.path));
        ASSERT_TRUE(original) << f.name.toStdString();
        const QString sourceType = original->type();
        EXPECT_EQ(sourceType, f.name == "avif" ? types::Avif : types::Heic) << f.name.toStdString();
        const QString validBefore = exiftoolTags(f.path, {"-validate", "-warning"}).value("ExifTool:Validate").toString();
        for (const Operation &op : operations()) {
            const std::string what = f.name.toStdString() + " / " + op.name;
            const QString out = write(f.path, op.overlay, f.name + "-" + op.name + "." + QFileInfo(f.path).suffix());
            ASSERT_FALSE(out.isEmpty()) << what;
            EXPECT_EQ(pixelHash(out), pixels) << what;
            EXPECT_EQ(imageAccount(out), account) << what;
            const QJsonObject tags = exiftoolTags(out, {"-a", "-all", "-validate", "-warning"});
            EXPECT_EQ(tags.value("ExifTool:Validate").toString(), validBefore) << what;
            EXPECT_FALSE(tags.contains("ExifTool:Warning")) << what << tags.value("ExifTool:Warning").toString().toStdString();
            if (f.name == "no metadata" && !op.overlay.contains(keys::GPSDictionary) && !op.overlay.contains(keys::TIFFDictionary)
                && !op.overlay.contains(keys::ExifDictionary))
                continue;
            for (auto it = op.reads.cbegin(); it != op.reads.cend(); ++it) {
                if (f.name == "phone" || f.name == "no metadata")
                    break; // their own values differ from the fixtures'
                EXPECT_EQ(tags.value(it.key()).toVariant(), it.value()) << what << " " << it.key().toStdString();
            }
            for (const QString &prefix : op.absent)
                EXPECT_TRUE(imageiotest::keysWithPrefix(tags, prefix).isEmpty())
                    << what << " " << imageiotest::keysWithPrefix(tags, prefix).join(' ').toStdString();
            if (QLatin1String(op.name) == "strip all") {
                const QByteArray bytes = readAll(out);
                const auto s = heif::parse(bytes);
                ASSERT_TRUE(s) << what;
                EXPECT_EQ(s->exifItem(), 0u) << what;
            }
            // Our reader sees what was written.
            const auto source = ImageSource::createWithData(readAll(out));
            ASSERT_TRUE(source) << what;
            EXPECT_EQ(source->type(), sourceType) << what;
            const PropertySet p = source->propertiesAtIndex(0);
            EXPECT_EQ(p.value(keys::PixelWidth), original->propertiesAtIndex(0).value(keys::PixelWidth)) << what;
            EXPECT_EQ(p.value(keys::PixelHeight), original->propertiesAtIndex(0).value(keys::PixelHeight)) << what;
            if (op.overlay.contains(keys::IPTCDictionary) && !isNullMarker(op.overlay.value(keys::IPTCDictionary)))
                EXPECT_EQ(subset(p, keys::IPTCDictionary).value("ObjectName").toString(), "Quay") << what;
            if (op.overlay.contains(keys::GPSDictionary) && !isNullMarker(op.overlay.value(keys::GPSDictionary)))
                EXPECT_FLOAT_EQ(subset(p, keys::GPSDictionary).value("Latitude").toFloat(), 48.125f) << what;
            if (isNullMarker(op.overlay.value(keys::GPSDictionary)))
                EXPECT_FALSE(p.contains(keys::GPSDictionary)) << what;
        }
    }
}

TEST_F(HeifFiles, ReadsTheMetadataItemsTheSizeAndTheImageCount)
{
    const QString one = withMetadata(encode("one.heic", {picture(64, 48, false)}), "one-meta.heic");
    const QString two = encode("two.heic", {picture(64, 48, false), picture(32, 32, false, 1)});
    const QString thumb = encode("thumb.heic", {picture(96, 64, false)}, {"-t", "32"});
    ASSERT_FALSE(one.isEmpty() || two.isEmpty() || thumb.isEmpty());

    const auto source = ImageSource::createWithData(readAll(one));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), types::Heic);
    const PropertySet p = source->propertiesAtIndex(0);
    EXPECT_EQ(subset(p, keys::TIFFDictionary).value("Make").toString(), "Camera");
    EXPECT_EQ(subset(p, keys::ExifDictionary).value("DateTimeOriginal").toString(), "2020:05:06 07:08:09");
    EXPECT_FLOAT_EQ(subset(p, keys::GPSDictionary).value("Latitude").toFloat(), 52.5f);
    EXPECT_EQ(p.value(keys::PixelWidth).toInt(), 64);
    EXPECT_EQ(p.value(keys::PixelHeight).toInt(), 48);

    const auto twoSource = ImageSource::createWithData(readAll(two));
    ASSERT_TRUE(twoSource);
    EXPECT_EQ(twoSource->count(), 2);
    const auto thumbSource = ImageSource::createWithData(readAll(thumb));
    ASSERT_TRUE(thumbSource);
    EXPECT_EQ(thumbSource->count(), 1); // the thumbnail is no picture of its own

    // A two-picture file keeps both through a rewrite.
    const QString out = write(two, removal({keys::GPSDictionary}), "two-out.heic");
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(imageAccount(out), imageAccount(two));
}

TEST_F(HeifFiles, EditingAgainReplacesItsOwnMetadataBox)
{
    const QString source = withMetadata(encode("again.heic", {picture(64, 48, false)}), "again-meta.heic");
    ASSERT_FALSE(source.isEmpty());
    PropertySet gps{{keys::GPSDictionary, QVariantMap{{"Latitude", 10.5f}, {"LatitudeRef", "N"}}}};
    const QString first = write(source, gps, "again-1.heic");
    ASSERT_FALSE(first.isEmpty());
    gps = {{keys::GPSDictionary, QVariantMap{{"Latitude", 20.25f}, {"LatitudeRef", "N"}}}};
    const QString second = write(first, gps, "again-2.heic");
    ASSERT_FALSE(second.isEmpty());
    // The second write drops the first one's metadata box: the file grows only by what the EXIF
    // block itself grew (its edited directory is written anew), and keeps one box of metadata.
    const QByteArray a = readAll(first), b = readAll(second);
    const auto sa = heif::parse(a), sb = heif::parse(b);
    ASSERT_TRUE(sa && sb);
    EXPECT_EQ(sb->topLevel.size(), sa->topLevel.size());
    const qint64 exifGrowth = heif::itemData(*sb, b, sb->exifItem())->size() - heif::itemData(*sa, a, sa->exifItem())->size();
    EXPECT_EQ(b.size() - a.size(), exifGrowth);
    EXPECT_DOUBLE_EQ(exiftoolTags(second).value("GPS:GPSLatitude").toDouble(), 20.25);
    EXPECT_EQ(pixelHash(second), pixelHash(source));
}

// The browser's thumbnails: the file's own thumbnail item when it is large enough (shown here by a
// primary picture whose coded bytes are wiped), else the primary picture scaled; a HEIC is told by
// its bytes, whatever its name says.
TEST_F(HeifFiles, ThumbnailsComeFromTheThumbnailItemOrThePicture)
{
    const QImage source = picture(96, 64, false);
    const QString withThumb = encode("big-thumb.heic", {source}, {"-t", "80"});
    const QString smallThumb = encode("small-thumb.heic", {source}, {"-t", "32"});
    ASSERT_FALSE(withThumb.isEmpty() || smallThumb.isEmpty());
    QByteArray bytes = readAll(withThumb);
    const auto s = heif::parse(bytes);
    ASSERT_TRUE(s);
    const heif::Extent primary = s->location(s->primary)->extents.first();
    bytes.replace(qsizetype(s->location(s->primary)->baseOffset + primary.offset), qsizetype(primary.length),
                  QByteArray(qsizetype(primary.length), '\0'));
    const QString wiped = file("wiped-primary.jpg");
    ASSERT_TRUE(writeAll(wiped, bytes));
    QFile::copy(smallThumb, file("small-thumb.jpg"));

    // The colour of the picture's middle, which every decode keeps within the coder's loss.
    const auto middleMatches = [&](const QImage &image) {
        const QColor want = source.pixelColor(source.width() / 2, source.height() / 2);
        const QColor got = image.pixelColor(image.width() / 2, image.height() / 2);
        return std::abs(want.red() - got.red()) < 40 && std::abs(want.green() - got.green()) < 40
               && std::abs(want.blue() - got.blue()) < 40;
    };
    struct Case
    {
        const char *name;
        QString path;
        int side;
        QSize size;
    };
    const Case cases[] = {
        {"thumbnail item, primary wiped", wiped, 72, QSize(72, 48)},
        {"thumbnail too small: the picture", file("small-thumb.jpg"), 72, QSize(72, 48)},
        {"smaller than the side: as it is", smallThumb, 200, QSize(96, 64)},
    };
    for (const Case &c : cases) {
        const QImage image = thumbnailPicture(c.path, c.side);
        ASSERT_FALSE(image.isNull()) << c.name;
        // A coded thumbnail has even sides (80 × 52 here), so its scaled height may be a row or two short.
        EXPECT_EQ(image.width(), c.size.width()) << c.name;
        EXPECT_NEAR(image.height(), c.size.height(), 2) << c.name;
        EXPECT_TRUE(middleMatches(image)) << c.name;
    }
    // Only the thumbnail is left whole: a side it cannot give needs the wiped picture, which fails.
    EXPECT_TRUE(thumbnailPicture(wiped, 90).isNull());
    EXPECT_TRUE(thumbnailPicture(file("missing.heic"), 72).isNull());
}

// The stored picture as an EXIF orientation shows it, by the standard's own words (where its first
// row and first column go).
QImage shownAs(const QImage &stored, int orientation)
{
    const int w = stored.width(), h = stored.height();
    const bool swapped = orientation >= 5;
    QImage out(swapped ? h : w, swapped ? w : h, stored.format());
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QPoint from = std::array<QPoint, 8>{
                QPoint(x, y),         QPoint(w - 1 - x, y),         QPoint(w - 1 - x, h - 1 - y), QPoint(x, h - 1 - y),
                QPoint(y, x),         QPoint(y, h - 1 - x),         QPoint(w - 1 - y, h - 1 - x), QPoint(w - 1 - y, x),
            }[size_t(orientation - 1)];
            out.setPixel(x, y, stored.pixel(from));
        }
    }
    return out;
}

// An orientation edit must change what readers show: libheif applies the rotation and mirror
// properties and ignores the EXIF's value, exiftool reads both. Every orientation, from a file
// already turned, with its thumbnail turned along; the coded pictures stay byte for byte.
TEST_F(HeifFiles, OrientationEditsTurnThePictureAsReadersShowIt)
{
    // 4:4:4, so that a decoded picture turned is exactly the turned picture decoded.
    const QString plain = encode("turn.heic", {picture(64, 48, false)}, {"-p", "chroma=444", "-t", "40"});
    ASSERT_FALSE(plain.isEmpty());
    const QString tagged = withMetadata(plain, "turn-meta.heic");
    ASSERT_FALSE(tagged.isEmpty());
    const auto decoded = [&](const QString &path) {
        const QString png = file(QFileInfo(path).fileName() + QStringLiteral(".turned.png"));
        QFile::remove(png);
        return runTool(QStringLiteral("heif-convert"), {path, png}).ok() ? QImage(png).convertToFormat(QImage::Format_RGB32)
                                                                         : QImage();
    };
    const QImage stored = decoded(tagged);
    ASSERT_FALSE(stored.isNull());
    const QString validBefore = exiftoolTags(tagged, {"-validate", "-warning"}).value("ExifTool:Validate").toString();

    // First turned a quarter clockwise, as a phone held upright stores it; then every orientation.
    const QString upright = write(tagged, {{keys::Orientation, 6}}, "upright.heic");
    ASSERT_FALSE(upright.isEmpty());
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string what = "orientation " + std::to_string(orientation);
        // Asked both ways the operations ask: the top-level value (an import) and the TIFF set's
        // (which a set given whole replaces).
        QVariantMap tiff = subset(ImageSource::createWithData(readAll(upright))->propertiesAtIndex(0), keys::TIFFDictionary);
        tiff.insert("Orientation", orientation);
        const PropertySet asked = orientation % 2 ? PropertySet{{keys::Orientation, orientation}}
                                                  : PropertySet{{keys::TIFFDictionary, tiff}};
        const QString out = write(upright, asked, QStringLiteral("turn-%1.heic").arg(orientation));
        ASSERT_FALSE(out.isEmpty()) << what;
        EXPECT_EQ(decoded(out), shownAs(stored, orientation)) << what;
        const QJsonObject tags = exiftoolTags(out, {"-a", "-all", "-validate", "-warning"});
        EXPECT_EQ(tags.value("IFD0:Orientation").toInt(), orientation) << what;
        EXPECT_EQ(tags.value("ExifTool:Validate").toString(), validBefore) << what;
        EXPECT_EQ(tags.value("IFD0:Make").toString(), "Camera") << what;

        const QByteArray before = readAll(tagged), after = readAll(out);
        EXPECT_TRUE(heif::itemsUnchanged(*heif::parse(before), before, *heif::parse(after), after,
                                         {heif::parse(before)->exifItem()}))
            << what;
        const auto source = ImageSource::createWithData(after);
        ASSERT_TRUE(source) << what;
        const PropertySet p = source->propertiesAtIndex(0);
        EXPECT_EQ(p.value(keys::Orientation).toInt(), orientation) << what;
        EXPECT_EQ(subset(p, keys::TIFFDictionary).value("Orientation").toInt(), orientation) << what;
        // The thumbnail is shown as the picture is.
        const QImage thumb = thumbnailPicture(out, 40);
        EXPECT_EQ(thumb.width() > thumb.height(), orientation < 5) << what;
    }
    // A removal of every set leaves the turn where readers apply it, and no Exif item behind.
    const QString stripped = write(upright, removal({keys::ExifDictionary, keys::GPSDictionary, keys::TIFFDictionary,
                                                     keys::IPTCDictionary}),
                                   "turn-stripped.heic");
    ASSERT_FALSE(stripped.isEmpty());
    EXPECT_EQ(decoded(stripped), shownAs(stored, 6));
    const QByteArray strippedBytes = readAll(stripped);
    EXPECT_EQ(heif::parse(strippedBytes)->exifItem(), 0u);
}

// A removed item leaves nothing that names it: no property association (some writers give the
// Exif item one), no content-description reference. exiftool's and libheif's accounts agree.
TEST_F(HeifFiles, ARemovedExifItemTakesItsAssociationsAndReferences)
{
    namespace mp4 = mediaasset::mp4;
    const QString coded = encode("assoc.heic", {picture(64, 64, false)}); // coded whole: one hvc1 item
    ASSERT_FALSE(coded.isEmpty());
    const QByteArray codedBytes = readAll(coded);
    const auto c = heif::parse(codedBytes);
    ASSERT_TRUE(c && c->properties && c->item(c->primary)->type == "hvc1");
    QByteArray hvcC;
    for (const mp4::Box &b : c->properties->of(c->primary))
        if (b.type == "hvcC")
            hvcC = b.payload;
    ASSERT_FALSE(hvcC.isEmpty());

    heiftest::File f;
    f.size = QSize(64, 64);
    f.items.append({1, "hvc1", {}, *heif::itemData(*c, codedBytes, c->primary)});
    f.items.append({2, "Exif", {}, heiftest::exifItemData(heiftest::tiffWithMake("Maker")), 0, true});
    f.references = {{"cdsc", 2, {1}}};
    QByteArray ispe = heiftest::fullBox(0);
    mp4::putU32(ispe, 64);
    mp4::putU32(ispe, 64);
    QByteArray ipma = heiftest::fullBox(0);
    mp4::putU32(ipma, 2);
    mp4::putU16(ipma, 1);
    ipma += QByteArray::fromHex("028102"); // hvcC (essential), ispe
    mp4::putU16(ipma, 2);
    ipma += QByteArray::fromHex("0102"); // the Exif item's own association
    f.iprp = mp4::makeContainer("iprp", {mp4::makeContainer("ipco", {mp4::makeBox("hvcC", hvcC), mp4::makeBox("ispe", ispe)}),
                                         mp4::makeBox("ipma", ipma)});
    const QString source = file("assoc-exif.heic");
    ASSERT_TRUE(writeAll(source, f.bytes()));
    const auto verbose = [](const QString &path) {
        return QString::fromUtf8(runTool(QStringLiteral("exiftool"), {"-v2", path}).out);
    };
    ASSERT_TRUE(verbose(source).contains("Item 2 properties")) << "the fixture must give the Exif item properties";
    const QString pixels = pixelHash(source);
    ASSERT_FALSE(pixels.isEmpty());

    const QString out = write(source, removal({keys::ExifDictionary, keys::GPSDictionary, keys::TIFFDictionary,
                                               keys::IPTCDictionary}),
                              "assoc-stripped.heic");
    ASSERT_FALSE(out.isEmpty());
    const QByteArray bytes = readAll(out);
    const auto s = heif::parse(bytes);
    ASSERT_TRUE(s && s->properties);
    EXPECT_EQ(s->item(2), nullptr);
    for (const heif::ItemAssociations &entry : s->properties->items)
        EXPECT_NE(entry.item, 2u);
    EXPECT_TRUE(s->references.isEmpty());
    EXPECT_EQ(s->properties->of(1).size(), 2); // the picture keeps its own
    const QString account = verbose(out);
    EXPECT_FALSE(account.contains("Item 2")) << account.toStdString();
    EXPECT_TRUE(account.contains("Item 1 properties: 1 2")) << account.toStdString();
    const ToolResult info = runTool(QStringLiteral("heif-info"), {out});
    EXPECT_TRUE(info.ok());
    EXPECT_FALSE(QString::fromUtf8(info.out).contains("Exif")) << info.out.toStdString();
    EXPECT_EQ(pixelHash(out), pixels);
}

// Hand-built files for the layouts the format allows: each must read, take a GPS position, keep every
// other item's bytes and still be read by exiftool.
TEST(HeifLayouts, EveryItemLocationLayoutIsRewritten)
{
    if (QStandardPaths::findExecutable("exiftool").isEmpty())
        GTEST_SKIP() << "exiftool missing";
    struct Case
    {
        const char *name;
        int ilocVersion, offsetSize, lengthSize, baseOffsetSize;
        bool exifInIdat, mdatFirst, withExif;
    };
    const Case cases[] = {
        {"version 0", 0, 4, 4, 0, false, false, true},
        {"version 1, base offsets", 1, 4, 4, 4, false, false, true},
        {"version 1, 64-bit fields", 1, 8, 8, 8, false, false, true},
        {"version 2", 2, 4, 4, 0, false, false, true},
        {"Exif in idat", 1, 4, 4, 0, true, false, true},
        {"mdat before meta", 1, 4, 4, 4, false, true, true},
        {"no Exif item yet", 1, 4, 4, 0, false, false, false},
        {"no Exif item yet, mdat first", 0, 4, 4, 0, false, true, false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        heiftest::File f;
        f.ilocVersion = c.ilocVersion;
        f.offsetSize = c.offsetSize;
        f.lengthSize = c.lengthSize;
        f.baseOffsetSize = c.baseOffsetSize;
        f.mdatFirst = c.mdatFirst;
        f.items.append({1, "hvc1", {}, QByteArray(300, 'P')});
        f.items.append({2, "hvc1", {}, QByteArray(40, 'T'), 0, false});
        f.references.append({"thmb", 2, {1}});
        if (c.withExif) {
            f.items.append({3, "Exif", {}, heiftest::exifItemData(heiftest::tiffWithMake("Maker")), c.exifInIdat ? 1 : 0, true});
            f.references.append({"cdsc", 3, {1}});
        }
        const QByteArray bytes = f.bytes();
        const auto before = heif::parse(bytes);
        ASSERT_TRUE(before) << c.name << ": " << before.error().toStdString();

        const auto source = ImageSource::createWithData(bytes);
        ASSERT_TRUE(source) << c.name;
        if (c.withExif)
            EXPECT_EQ(subset(source->propertiesAtIndex(0), keys::TIFFDictionary).value("Make").toString(), "Maker") << c.name;
        const PropertySet gps{{keys::GPSDictionary, QVariantMap{{"Latitude", 33.5f}, {"LatitudeRef", "N"}}}};
        const auto out = imageiotest::rewrite(bytes, gps);
        ASSERT_TRUE(out) << c.name;
        const auto after = heif::parse(*out);
        ASSERT_TRUE(after) << c.name << ": " << after.error().toStdString();
        EXPECT_TRUE(heif::itemsUnchanged(*before, bytes, *after, *out, {3})) << c.name;
        EXPECT_EQ(after->references.size(), 2) << c.name; // thmb and cdsc

        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".heic");
        ASSERT_TRUE(writeAll(path, *out));
        const QJsonObject tags = exiftoolTags(path);
        EXPECT_DOUBLE_EQ(tags.value("GPS:GPSLatitude").toDouble(), 33.5) << c.name;
        if (c.withExif)
            EXPECT_EQ(tags.value("IFD0:Make").toString(), "Maker") << c.name;
    }
}

// A last box whose size field says "to the end of the file" must not swallow the new metadata box,
// and the same edit made twice gives the same bytes.
TEST(HeifLayouts, ABoxRunningToTheEndKeepsItsBytesAndEditsRepeatExactly)
{
    heiftest::File f;
    f.items.append({1, "hvc1", {}, QByteArray(300, 'P')});
    QByteArray bytes = f.bytes();
    const QByteArray tail = QByteArray(4, '\0') + "free" + QByteArray(20, 'F');
    bytes += tail;
    const heif::MetadataEdit edit{heiftest::tiffWithMake("Maker"), QByteArray("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>")};
    const auto once = heif::rewrite(bytes, edit);
    ASSERT_TRUE(once) << once.error().toStdString();
    const auto s = heif::parse(*once);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->topLevel.last().type, "mdat");
    EXPECT_EQ(s->topLevel.at(s->topLevel.size() - 2).type, "free");
    EXPECT_EQ(s->topLevel.at(s->topLevel.size() - 2).size, tail.size());
    EXPECT_EQ(heif::exifTiff(*once), heiftest::tiffWithMake("Maker"));
    EXPECT_EQ(heif::rewrite(*once, edit).optional(), *once);
}

// A file without item properties (which no decoder shows, but which the structure allows) still
// takes metadata; an orientation edit, which needs them, is refused with the reason.
TEST(HeifLayouts, AFileWithoutPropertiesTakesMetadataButNoTurn)
{
    heiftest::File f;
    f.items.append({1, "hvc1", {}, QByteArray(300, 'P')});
    f.withoutProperties = true;
    const QByteArray bytes = f.bytes();
    const auto out = heif::rewrite(bytes, {heiftest::tiffWithMake("Maker"), std::nullopt});
    ASSERT_TRUE(out) << out.error().toStdString();
    EXPECT_TRUE(heif::sameImageItems(bytes, *out));
    EXPECT_EQ(heif::exifTiff(*out), heiftest::tiffWithMake("Maker"));
    const auto turned = heif::rewrite(bytes, {std::nullopt, std::nullopt, {}, 6});
    EXPECT_FALSE(turned);
    EXPECT_TRUE(turned.error().contains("no item properties")) << turned.error().toStdString();
}

// Two pictures, each with its own Exif item: a position reaches both, a removal takes both.
TEST(HeifLayouts, EveryPicturesExifItemTakesTheEdit)
{
    heiftest::File f;
    f.items.append({1, "hvc1", {}, QByteArray(300, 'P')});
    f.items.append({2, "hvc1", {}, QByteArray(200, 'Q')});
    f.items.append({3, "Exif", {}, heiftest::exifItemData(heiftest::tiffWithMake("First")), 0, true});
    f.items.append({4, "Exif", {}, heiftest::exifItemData(heiftest::tiffWithMake("Second")), 1, true});
    f.references = {{"cdsc", 3, {1}}, {"cdsc", 4, {2}}};
    const QByteArray bytes = f.bytes();
    const PropertySet gps{{keys::GPSDictionary, QVariantMap{{"Latitude", 12.5f}, {"LatitudeRef", "N"}}}};
    const auto placed = imageiotest::rewrite(bytes, gps);
    ASSERT_TRUE(placed);
    const auto s = heif::parse(*placed);
    ASSERT_TRUE(s);
    QTemporaryDir dir;
    for (quint32 id : {3u, 4u}) {
        const QByteArray data = *heif::itemData(*s, *placed, id);
        // exiftool reads the TIFF structure of the item as a file of its own.
        const QString path = dir.filePath(QStringLiteral("exif%1.tif").arg(id));
        ASSERT_TRUE(writeAll(path, data.mid(10)));
        const QJsonObject tags = exiftoolTags(path);
        EXPECT_DOUBLE_EQ(tags.value("GPS:GPSLatitude").toDouble(), 12.5) << id;
        EXPECT_EQ(tags.value("IFD0:Make").toString(), id == 3 ? "First" : "Second");
    }
    const auto removed = imageiotest::rewrite(*placed, removal({keys::ExifDictionary, keys::GPSDictionary, keys::TIFFDictionary}));
    ASSERT_TRUE(removed);
    const auto r = heif::parse(*removed);
    ASSERT_TRUE(r);
    for (const heif::ItemInfo &i : r->items)
        EXPECT_NE(i.type, "Exif") << i.id;
    EXPECT_FALSE(removed->contains("First") || removed->contains("Second"));
}

TEST(HeifItems, OrientationComesFromRotationAndMirrorInTheirOrder)
{
    namespace mp4 = mediaasset::mp4;
    struct Case
    {
        const char *name;
        QList<QByteArray> transforms; // "irot" with the angle byte, "imir" with the axis byte
        std::optional<int> orientation;
    };
    const Case cases[] = {
        {"none: as stored, whatever the EXIF says", {}, 1},
        {"quarter turn anticlockwise", {QByteArray("irot\x01", 5)}, 8},
        {"half turn", {QByteArray("irot\x02", 5)}, 3},
        {"quarter turn clockwise", {QByteArray("irot\x03", 5)}, 6},
        // Axis 0 exchanges top and bottom, axis 1 left and right (as libheif shows them).
        {"mirror of axis 0", {QByteArray("imir\x00", 5)}, 4},
        {"mirror of axis 1", {QByteArray("imir\x01", 5)}, 2},
        {"turn, then mirror", {QByteArray("irot\x01", 5), QByteArray("imir\x00", 5)}, 5},
        {"mirror, then turn", {QByteArray("imir\x00", 5), QByteArray("irot\x01", 5)}, 7},
    };
    for (const Case &c : cases) {
        QByteArray ispe = heiftest::fullBox(0);
        mp4::putU32(ispe, 40);
        mp4::putU32(ispe, 30);
        QList<mp4::Box> properties{mp4::makeBox("ispe", ispe)};
        for (const QByteArray &t : c.transforms)
            properties.append(mp4::makeBox(t.left(4), t.mid(4)));
        QByteArray ipma = heiftest::fullBox(0);
        mp4::putU32(ipma, 1);
        mp4::putU16(ipma, 1);
        ipma += char(properties.size());
        for (int i = 1; i <= properties.size(); ++i)
            ipma += char(i);
        QByteArray pitm = heiftest::fullBox(0);
        mp4::putU16(pitm, 1);
        const QByteArray file =
            mp4::serialize(mp4::makeBox("ftyp", QByteArray("heic") + QByteArray(4, '\0') + "mif1heic"))
            + mp4::serialize(mp4::makeContainer(
                "meta", {mp4::makeBox("pitm", pitm),
                         mp4::makeContainer("iprp", {mp4::makeContainer("ipco", properties), mp4::makeBox("ipma", ipma)})},
                heiftest::fullBox(0)));
        EXPECT_EQ(internal::heifPrimaryItemOrientation(file), c.orientation) << c.name;
    }
}

// Files whose items do not hold together: refused with a reason, nothing written, no crash.
TEST(HeifBadInput, BrokenItemStructureIsRefusedWithAReason)
{
    const auto valid = [] {
        heiftest::File f;
        f.items.append({1, "hvc1", {}, QByteArray(200, 'P')});
        f.items.append({2, "Exif", {}, heiftest::exifItemData(heiftest::tiffWithMake("Maker")), 0, true});
        f.references.append({"cdsc", 2, {1}});
        return f;
    };
    struct Case
    {
        const char *name;
        std::function<QByteArray()> make;
        const char *reason;
    };
    const Case cases[] = {
        {"meta cut off", [&] {
             const QByteArray b = valid().bytes();
             const auto s = heif::parse(b);
             return b.left(s->topLevel.at(s->metaIndex).offset + 60);
         }, "cut off"},
        {"extent past the end", [&] {
             heiftest::File f = valid();
             f.items[0].length = 100000;
             return f.bytes();
         }, "past the end"},
        {"overlapping extents", [&] {
             heiftest::File f = valid();
             const auto s = heif::parse(f.bytes());
             f.items[1].offset = s->location(1)->extents.first().offset + 10;
             return f.bytes();
         }, "overlap"},
        {"reference to a missing item", [&] {
             heiftest::File f = valid();
             f.references.append({"thmb", 1, {99}});
             return f.bytes();
         }, "does not exist"},
        {"missing primary item", [&] {
             heiftest::File f = valid();
             f.primary = 7;
             return f.bytes();
         }, "does not exist"},
        {"reference loop", [&] {
             heiftest::File f = valid();
             f.items.append({3, "hvc1", {}, QByteArray(20, 'T')});
             f.references.append({"dimg", 1, {3}});
             f.references.append({"dimg", 3, {1}});
             return f.bytes();
         }, "loop"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QByteArray bytes = c.make();
        const auto refused = heif::rewrite(bytes, {QByteArray(), std::nullopt});
        const QString reason = refused.error();
        EXPECT_FALSE(refused) << c.name;
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << c.name << ": " << reason.toStdString();

        // Through the destination: finalize fails with the reason and the output path stays empty.
        if (const auto source = ImageSource::createWithData(bytes)) {
            const QString path = dir.filePath(QString::fromLatin1(c.name));
            files::AtomicFile out(path);
            ASSERT_TRUE(out.open().ok());
            auto destination = ImageDestination::createWithFile(&out, source->type(), source->count());
            ASSERT_TRUE(destination) << c.name;
            destination->addImageFromSource(*source, 0, removal({keys::ExifDictionary}));
            EXPECT_FALSE(destination->finalize()) << c.name;
            EXPECT_FALSE(destination->failureReason().isEmpty()) << c.name;
            out.abort();
            EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
        }
    }

    // Every cut of a valid file, and every byte of its meta box forced to 0xff in turn: never a crash,
    // and a rewrite that succeeds always parses.
    const QByteArray whole = valid().bytes();
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const QByteArray cut = whole.left(n);
        EXPECT_FALSE(heif::rewrite(cut, {QByteArray(), std::nullopt})) << n;
        QByteArray forged = whole;
        forged[n] = char(0xff);
        if (const auto out = heif::rewrite(forged, {heiftest::tiffWithMake("X"), std::nullopt}))
            EXPECT_TRUE(heif::parse(*out)) << n;
    }
}

// An EXIF item whose extent is the mdat box's header (a forged location): the zeros written over
// an edited item's old data would take the box with it, and the file would lose its media data.
TEST(HeifBadInput, MetadataLyingOverTheFilesStructureIsRefused)
{
    heiftest::File f;
    f.items.append({1, "hvc1", {}, QByteArray(200, 'P')});
    f.items.append({2, "Exif", {}, heiftest::exifItemData(heiftest::tiffWithMake("Maker")), 0, true});
    f.references.append({"cdsc", 2, {1}});
    const auto s = heif::parse(f.bytes());
    ASSERT_TRUE(s);
    f.items[1].offset = s->location(1)->extents.first().offset - 8;
    f.items[1].length = 8;
    const auto refused = heif::rewrite(f.bytes(), {QByteArray(), std::nullopt}); // the EXIF removed
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains(QLatin1String("outside the media data"))) << refused.error().toStdString();
}

} // namespace
