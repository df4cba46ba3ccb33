// What a write keeps and what a removal takes, on small generated files that show the faults real
// camera files showed: maker notes moved away from the offsets their readers expect, blocks the
// operation did not touch re-encoded (IPTC times, unparseable XMP), new EXIF directories without
// their version, XMP mirrors outliving a removal; and values read wrong (unsigned rationals, HEIF size).
#include "ImageioTestUtil.h"

#include "platform/imageio/ExifBlockEdit.h"
#include "platform/imageio/HeifItems.h"
#include "platform/imageio/PropertyKeys.h"
#include "support/ImageFixtures.h"

#include <QJsonArray>

using namespace imageio;
using namespace imageiotest;
using namespace testsupport;

namespace {

class ImageioFidelity : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }

    QString written(const QString &name, const QByteArray &bytes)
    {
        const QString path = file(name);
        EXPECT_TRUE(writeAll(path, bytes));
        return path;
    }

    // exiftool's warnings (-validate) with their numbers folded, so moved offsets compare equal.
    static QStringList newWarnings(const QString &after, const QString &before)
    {
        QStringList out = (warnings(after) - warnings(before)).values();
        out.sort();
        return out;
    }

    static QSet<QString> warnings(const QString &path)
    {
        const QJsonObject tags = exiftoolTags(path, {"-a", "-G1:4", "-validate", "-warning"});
        QSet<QString> out;
        for (auto it = tags.begin(); it != tags.end(); ++it)
            if (it.key().endsWith(u":Warning"))
                out << it.value().toString().replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("N"));
        return out;
    }

    static QByteArray exiftoolBinary(const QString &path, const QString &tag)
    {
        return runTool(QStringLiteral("exiftool"), {"-b", tag, path}).out;
    }
};

// The file's own EXIF set with DateTimeOriginal changed: a given set replaces the whole set, as the
// operations hand it.
PropertySet withOriginalDate(const QByteArray &bytes, const QString &date)
{
    const auto source = ImageSource::createWithData(bytes);
    QVariantMap exif = source ? subset(source->propertiesAtIndex(0), keys::ExifDictionary) : QVariantMap();
    exif.insert(keys::ExifDateTimeOriginal, date);
    return {{keys::ExifDictionary, exif}};
}

const PropertySet kGpsOverlay{
    {keys::GPSDictionary, QVariantMap{{keys::GPSLatitude, 33.8568}, {keys::GPSLatitudeRef, "S"},
                                      {keys::GPSLongitude, 151.2153}, {keys::GPSLongitudeRef, "E"}}}};

// A JPEG of the given byte order with a Canon maker note, whose entries point at their data by
// offsets from the TIFF header: a write that moves the note breaks them.
TEST_F(ImageioFidelity, MakerNotesStayByteExactWhereTheirReadersLook)
{
    for (const char *order : {"II", "MM"}) {
        SCOPED_TRACE(order);
        const QString path = file(QStringLiteral("canon-%1.jpg").arg(order));
        ASSERT_TRUE(makeImage(path, "jpg"));
        ASSERT_TRUE(exiftoolSet(path, {QStringLiteral("-ExifByteOrder=%1").arg(order), "-IFD0:Make=Canon",
                                       "-IFD0:Model=Canon EOS 20D", "-EXIF:DateTimeOriginal=2020:01:02 03:04:05"}));
        ASSERT_TRUE(runTool("exiv2", {"-M", "set Exif.Canon.OwnerName Bob", "-M", "set Exif.Canon.FirmwareVersion Firmware 1.0.2", path}).ok());
        const QByteArray note = exiftoolBinary(path, "-MakerNotes");
        ASSERT_FALSE(note.isEmpty());

        // Adding a GPS directory and changing a date: the two edits that used to re-encode the block.
        const auto out = rewrite(readAll(path), withOriginalDate(readAll(path), "2021:03:04 05:06:07"), kGpsOverlay);
        ASSERT_TRUE(out);
        const QString copy = written(QStringLiteral("out-%1.jpg").arg(order), *out);
        EXPECT_EQ(exiftoolBinary(copy, "-MakerNotes"), note);
        const QJsonObject before = exiftoolTags(path, {"-Canon:all", "-ExifByteOrder"});
        const QJsonObject after = exiftoolTags(copy, {"-Canon:all", "-ExifByteOrder"});
        EXPECT_EQ(after.value("Canon:OwnerName").toString(), "Bob");
        for (const QString &key : before.keys())
            if (key.startsWith(u"Canon:"))
                EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
        EXPECT_EQ(after.value("File:ExifByteOrder"), before.value("File:ExifByteOrder"));
        EXPECT_EQ(newWarnings(copy, path).join(QStringLiteral("; ")).toStdString(), "");
        const QJsonObject tags = exiftoolTags(copy);
        EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), "2021:03:04 05:06:07");
        EXPECT_NEAR(tags.value("GPS:GPSLongitude").toDouble(), 151.2153, 1e-9); // doubles all the way
    }
}

// An APP1 XMP segment whose packet no XML parser accepts, placed after SOI.
QByteArray withBrokenXmp(const QByteArray &jpeg, QByteArray *segment)
{
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29)
                               + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><broken attr=</x:xmpmeta>";
    *segment = QByteArray("\xFF\xE1", 2);
    segment->append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff));
    *segment += payload;
    return jpeg.left(2) + *segment + jpeg.mid(2);
}

TEST_F(ImageioFidelity, BlocksTheOperationDoesNotChangeKeepTheirBytes)
{
    const QString path = file("kept.jpg");
    ASSERT_TRUE(makeImage(path, "jpg"));
    // An IPTC time without a zone, which a re-encoding turns into 09:54:34+00:00, and a comment.
    ASSERT_TRUE(exiftoolSet(path, {"-IPTC:TimeCreated=09:54:34", "-IPTC:ObjectName=Kept", "-Comment=a comment",
                                   "-EXIF:DateTimeOriginal=2020:01:02 03:04:05"}));
    // exiftool writes the zone unless told the bytes; set the raw dataset through exiv2.
    ASSERT_TRUE(runTool("exiv2", {"-M", "set Iptc.Application2.TimeCreated 09:54:34", path}).ok());
    QByteArray segment;
    const QByteArray source = withBrokenXmp(readAll(path), &segment);
    const QString withXmp = written("xmp.jpg", source);
    const QJsonObject before = exiftoolTags(withXmp);

    const auto out = rewrite(source, {}, kGpsOverlay);
    ASSERT_TRUE(out);
    const QString copy = written("out.jpg", *out);
    EXPECT_TRUE(out->contains(segment)) << "the XMP packet nobody changed is kept as it was";
    const QJsonObject after = exiftoolTags(copy);
    for (const char *key : {"IPTC:TimeCreated", "IPTC:ObjectName", "File:Comment", "ExifIFD:DateTimeOriginal"})
        EXPECT_EQ(after.value(key), before.value(key)) << key;
    EXPECT_TRUE(after.contains("GPS:GPSLatitude"));
}

// A file without EXIF gets a new block whose directories state what readers require.
TEST_F(ImageioFidelity, NewExifDirectoriesStateTheirVersion)
{
    for (const char *format : {"jpg", "png", "tif"}) {
        SCOPED_TRACE(format);
        const QString path = file(QStringLiteral("plain.%1").arg(format));
        ASSERT_TRUE(makeImage(path, format));
        const auto out = rewrite(readAll(path), withOriginalDate(readAll(path), "2021:03:04 05:06:07"), kGpsOverlay);
        ASSERT_TRUE(out);
        const QString copy = written(QStringLiteral("out.%1").arg(format), *out);
        const QJsonObject tags = exiftoolTags(copy);
        EXPECT_EQ(tags.value("ExifIFD:ExifVersion").toString(), "0232");
        EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), "2021:03:04 05:06:07");
        EXPECT_EQ(newWarnings(copy, path).join(QStringLiteral("; ")).toStdString(), "");
    }
}

TEST_F(ImageioFidelity, RemovalsTakeTheXmpMirrorsOfWhatTheyRemove)
{
    const QString path = file("xmp-only.jpg");
    ASSERT_TRUE(makeImage(path, "jpg"));
    // XMP alone: the file has none of the sets the XMP restates.
    ASSERT_TRUE(exiftoolSet(path, {"-XMP-exif:GPSLatitude=33.8568", "-XMP-exif:GPSLongitude=151.2153",
                                   "-XMP-exif:ExposureTime=1/60", "-XMP-photoshop:City=Sydney",
                                   "-XMP-iptcCore:Location=Harbour", "-XMP-dc:Title=Kept title",
                                   "-XMP-aux:SerialNumber=12345", "-XMP-photoshop:ICCProfileName=sRGB"}));
    struct Case
    {
        PropertySet overlay;
        QStringList gone, kept;
    };
    const PropertySet all{{keys::ExifDictionary, nullMarker()}, {keys::GPSDictionary, nullMarker()},
                          {keys::TIFFDictionary, nullMarker()}, {keys::IPTCDictionary, nullMarker()}};
    const QList<Case> cases{
        {{{keys::GPSDictionary, nullMarker()}}, {"XMP-exif:GPSLatitude", "XMP-exif:GPSLongitude"},
         {"XMP-exif:ExposureTime", "XMP-photoshop:City"}},
        {{{keys::ExifDictionary, nullMarker()}}, {"XMP-exif:ExposureTime"}, {"XMP-exif:GPSLatitude", "XMP-dc:Title"}},
        {{{keys::IPTCDictionary, nullMarker()}}, {"XMP-photoshop:City", "XMP-iptcCore:Location"},
         {"XMP-dc:Title", "XMP-photoshop:ICCProfileName"}},
        {all, {"XMP-exif:GPSLatitude", "XMP-dc:Title", "XMP-aux:SerialNumber", "XMP-photoshop:ICCProfileName"}, {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const auto out = rewrite(readAll(path), c.overlay);
        ASSERT_TRUE(out);
        const QJsonObject tags = exiftoolTags(written(QStringLiteral("out%1.jpg").arg(n++), *out));
        for (const QString &key : c.gone)
            EXPECT_FALSE(tags.contains(key)) << key.toStdString() << " left";
        for (const QString &key : c.kept)
            EXPECT_TRUE(tags.contains(key)) << key.toStdString() << " missing";
    }
}

TEST_F(ImageioFidelity, StrippingGpsZeroesItsBytes)
{
    const QString path = file("gps.jpg");
    ASSERT_TRUE(makeImage(path, "jpg"));
    ASSERT_TRUE(exiftoolSet(path, {"-GPSLatitude=33.8568", "-GPSLatitudeRef=S", "-GPSLongitude=151.2153",
                                   "-GPSLongitudeRef=E", "-GPSMapDatum=WGS-84 secret datum",
                                   "-EXIF:DateTimeOriginal=2020:01:02 03:04:05"}));
    ASSERT_TRUE(readAll(path).contains("secret datum"));
    const auto out = rewrite(readAll(path), {{keys::GPSDictionary, nullMarker()}});
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->contains("secret datum")) << "removed values are gone, not just unlinked";
    const QJsonObject tags = exiftoolTags(written("nogps.jpg", *out));
    EXPECT_TRUE(keysWithPrefix(tags, "GPS:").isEmpty());
    EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), "2020:01:02 03:04:05");
}

TEST_F(ImageioFidelity, RationalsAboveTwoToThe31AreReadUnsigned)
{
    const QString path = file("big-seconds.jpg");
    ASSERT_TRUE(makeImage(path, "jpg"));
    ASSERT_TRUE(runTool("exiv2", {"-M", "set Exif.GPSInfo.GPSLatitude 33/1 52/1 3000000000/100000000",
                                  "-M", "set Exif.GPSInfo.GPSLatitudeRef S",
                                  "-M", "set Exif.Photo.ExposureTime 4294967295/1", path}).ok());
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    const PropertySet p = source->propertiesAtIndex(0);
    EXPECT_DOUBLE_EQ(subset(p, keys::GPSDictionary).value(keys::GPSLatitude).toDouble(), 33.0 + 52.0 / 60 + 30.0 / 3600);
    EXPECT_DOUBLE_EQ(subset(p, keys::ExifDictionary).value("ExposureTime").toDouble(), 4294967295.0);
}

TEST_F(ImageioFidelity, AnEmptyGpsCoordinateIsNoValue)
{
    const QString path = file("empty-gps.jpg");
    ASSERT_TRUE(makeImage(path, "jpg"));
    ASSERT_TRUE(runTool("exiv2", {"-M", "set Exif.GPSInfo.GPSLatitude 0/0 0/0 0/0", "-M", "set Exif.GPSInfo.GPSLatitudeRef N",
                                  "-M", "set Exif.GPSInfo.GPSVersionID 2 2 0 0", path}).ok());
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    const PropertySet gps = subset(source->propertiesAtIndex(0), keys::GPSDictionary);
    EXPECT_FALSE(gps.isEmpty()) << "the set is there";
    EXPECT_FALSE(gps.contains(keys::GPSLatitude)) << "but holds no latitude";
}

// Boxes of a HEIF file, enough for the primary item's size: ftyp, then meta with pitm and iprp.
QByteArray box(const char *type, const QByteArray &payload)
{
    QByteArray out(4, '\0');
    const quint32 size = quint32(payload.size() + 8);
    out[0] = char(size >> 24), out[1] = char(size >> 16), out[2] = char(size >> 8), out[3] = char(size);
    return out + type + payload;
}

QByteArray be32(quint32 v)
{
    return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
}

QByteArray heif(quint32 width, quint32 height, quint16 primary)
{
    const QByteArray fullBox(4, '\0');
    const QByteArray ispeOther = box("ispe", fullBox + be32(6000) + be32(4000)); // item 1: a thumbnail of sorts
    const QByteArray ispe = box("ispe", fullBox + be32(width) + be32(height));
    const QByteArray ipco = box("ipco", ispeOther + ispe);
    // ipma v0: two entries; item 1 → property 1, item 2 → property 2 (essential bit set).
    const QByteArray ipma = box("ipma", fullBox + be32(2) + QByteArray("\0\1\1\1", 4) + QByteArray("\0\2\1\x82", 4));
    const QByteArray pitm = box("pitm", fullBox + QByteArray(1, char(primary >> 8)) + char(primary & 0xff));
    const QByteArray meta = box("meta", fullBox + box("hdlr", fullBox + QByteArray(4, '\0') + "pict" + QByteArray(13, '\0'))
                                            + pitm + box("iprp", ipco + ipma));
    return box("ftyp", QByteArray("heic") + QByteArray(4, '\0') + "mif1heic") + meta;
}

TEST(HeifItems, PrimaryItemSizeComesFromItsOwnExtent)
{
    EXPECT_EQ(internal::heifPrimaryItemSize(heif(300, 200, 2)), QSize(300, 200));
    EXPECT_EQ(internal::heifPrimaryItemSize(heif(300, 200, 1)), QSize(6000, 4000));
    EXPECT_FALSE(internal::heifPrimaryItemSize(heif(300, 200, 3))); // no such item
    // Cut anywhere, the boxes give no size rather than a wrong one (or a crash).
    const QByteArray whole = heif(300, 200, 2);
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const auto size = internal::heifPrimaryItemSize(whole.left(n));
        EXPECT_TRUE(!size || *size == QSize(300, 200)) << n;
    }
}

} // namespace
