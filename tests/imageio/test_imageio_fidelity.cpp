// What a write keeps and what a removal takes, on small generated files that show the faults real
// camera files showed: maker notes moved away from the offsets their readers expect, blocks the
// operation did not touch re-encoded (IPTC times, unparseable XMP), new EXIF directories without
// their version, XMP mirrors outliving a removal; and values read wrong (unsigned rationals, HEIF size).
#include "ImageioTestUtil.h"

#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/ExifBlockEdit.h"
#include "platform/imageio/HeifItems.h"
#include "platform/imageio/PngText.h"
#include "platform/imageio/PropertyKeys.h"
#include "support/ImageFixtures.h"

#include <QColorSpace>
#include <QImage>
#include <QJsonArray>

#include <atomic>
#include <thread>
#include <vector>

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
QByteArray withXmpSegment(const QByteArray &jpeg, const QByteArray &packet, QByteArray *segment)
{
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + packet;
    *segment = QByteArray("\xFF\xE1", 2);
    segment->append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff));
    *segment += payload;
    return jpeg.left(2) + *segment + jpeg.mid(2);
}

QByteArray withBrokenXmp(const QByteArray &jpeg, QByteArray *segment)
{
    return withXmpSegment(jpeg, "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><broken attr=</x:xmpmeta>", segment);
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

// IFD0 written anew lands after the thumbnail directory; a thumbnail table longer than IFD0's must
// follow it, or readers that measure a directory from the one before it find it cut short (a Kodak
// DC210's uncompressed thumbnail has twelve entries).
TEST_F(ImageioFidelity, ALongThumbnailDirectoryFollowsTheRewrittenIfd0)
{
    const QString path = file("thumb.jpg"), thumb = file("t.jpg");
    ASSERT_TRUE(makeImage(path, "jpg") && makeImage(thumb, "jpg", QSize(16, 12)));
    ASSERT_TRUE(exiftoolSet(path, {"-ThumbnailImage<=" + thumb, "-IFD1:Make=Cam", "-IFD1:Model=One", "-IFD1:Software=S",
                                   "-IFD1:Artist=A", "-IFD1:Copyright=C", "-IFD1:ImageDescription=D"}));
    const QJsonObject before = exiftoolTags(path);
    const auto out = rewrite(readAll(path), {{keys::TIFFDictionary, QVariantMap{{keys::TIFFArtist, "Ann"}}}});
    ASSERT_TRUE(out);
    const QString copy = written("out.jpg", *out);
    EXPECT_EQ(newWarnings(copy, path).join(QStringLiteral("; ")).toStdString(), "");
    const QJsonObject after = exiftoolTags(copy);
    EXPECT_EQ(after.value("IFD0:Artist").toString(), "Ann");
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key().startsWith(u"IFD1:") && it.key() != u"IFD1:ThumbnailOffset")
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(exiftoolBinary(copy, "-ThumbnailImage"), readAll(thumb));
}

// A JPEG with a second picture after its own, which its MPF segment points at by an offset from
// the segment's header (as phones and cameras store a large preview or a depth map). An edit adds
// segments after the MPF segment: the offset and the first picture's length move with them.
QByteArray withMpfPicture(const QByteArray &jpeg, const QByteArray &second)
{
    const auto be = [](quint32 v, int n) {
        QByteArray o;
        for (int i = n - 1; i >= 0; --i)
            o.append(char(v >> (8 * i)));
        return o;
    };
    const auto segment = [&](quint32 firstSize, quint32 secondAt) {
        QByteArray tiff = QByteArray("MM\0*", 4) + be(8, 4) + be(3, 2);
        tiff += be(0xB000, 2) + be(7, 2) + be(4, 4) + "0100";
        tiff += be(0xB001, 2) + be(4, 2) + be(1, 4) + be(2, 4);
        tiff += be(0xB002, 2) + be(7, 2) + be(32, 4) + be(50, 4) + be(0, 4);
        tiff += be(0x20030000, 4) + be(firstSize, 4) + be(0, 4) + be(0, 4);
        tiff += be(0, 4) + be(quint32(second.size()), 4) + be(secondAt, 4) + be(0, 4);
        const QByteArray payload = "MPF" + QByteArray(1, '\0') + tiff;
        return QByteArray("\xFF\xE2", 2) + be(quint32(payload.size() + 2), 2) + payload;
    };
    const qsizetype at = 2; // right after SOI, before the segments an edit changes
    const qsizetype size = jpeg.size() + segment(0, 0).size();
    const QByteArray first = jpeg.left(at) + segment(quint32(size), quint32(size - at - 8)) + jpeg.mid(at);
    return first + second;
}

TEST_F(ImageioFidelity, MpfPicturesAfterTheFirstAreFoundAfterAnEdit)
{
    const QString path = file("mpf.jpg"), secondPath = file("second.jpg");
    ASSERT_TRUE(makeImage(path, "jpg") && makeImage(secondPath, "jpg", QSize(16, 12)));
    const QByteArray second = readAll(secondPath);
    const QString source = written("mpo.jpg", withMpfPicture(readAll(path), second));
    ASSERT_EQ(exiftoolBinary(source, "-MPImage2"), second);
    const PropertySet overlay{{keys::IPTCDictionary, QVariantMap{{keys::IPTCKeywords, QStringList{"one", "two"}}}},
                              {keys::TIFFDictionary, QVariantMap{{keys::TIFFArtist, "Ann"}}}};
    const auto out = rewrite(readAll(source), overlay);
    ASSERT_TRUE(out);
    ASSERT_GT(out->size(), readAll(source).size());
    const QString copy = written("mpo-out.jpg", *out);
    EXPECT_EQ(exiftoolBinary(copy, "-MPImage2"), second);
    EXPECT_EQ(exiftoolTags(copy, {"-a", "-MPImage1:MPImageLength"}).value("MPImage1:MPImageLength").toInt(),
              out->size() - second.size());
    EXPECT_EQ(newWarnings(copy, source).join(QStringLiteral("; ")).toStdString(), "");
}

// The TIFF format exiftool finds for IFD0's ImageWidth ("int32u", "int16u", …); empty when there is none.
QString imageWidthFormat(const QString &path)
{
    const QString dump = QString::fromUtf8(runTool(QStringLiteral("exiftool"), {"-v3", path}).out);
    const QRegularExpression rx(QStringLiteral(R"(ImageWidth = \d+\s*\n[|\s]*- Tag 0x0100 \(\d+ bytes, (\w+)\[)"));
    const auto m = rx.match(dump);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A PNG's IFD0 ImageWidth is unsigned, as the standard has it, whether its EXIF came in a standard
// chunk or a legacy text chunk that the write turns into one.
TEST_F(ImageioFidelity, PngImageWidthStaysUnsigned)
{
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "text chunk" : "eXIf chunk");
        const QString path = file(QStringLiteral("width-%1.png").arg(legacy));
        ASSERT_TRUE(makeImage(path, "png"));
        if (legacy) // exiv2 writes PNG EXIF as a "Raw profile type exif" text chunk
            ASSERT_TRUE(runTool("exiv2", {"-M", "set Exif.Image.ImageWidth Long 64", "-M", "set Exif.Image.Artist Ann", path}).ok());
        else
            ASSERT_TRUE(exiftoolSet(path, {"-IFD0:ImageWidth=64", "-IFD0:Artist=Ann"}));
        const auto out = rewrite(readAll(path), withOriginalDate(readAll(path), "2021:03:04 05:06:07"), kGpsOverlay);
        ASSERT_TRUE(out);
        const QString copy = written(QStringLiteral("width-out-%1.png").arg(legacy), *out);
        EXPECT_EQ(imageWidthFormat(copy), "int32u");
        EXPECT_EQ(exiftoolTags(copy).value("IFD0:Artist").toString(), "Ann");
        EXPECT_EQ(newWarnings(copy, path).join(QStringLiteral("; ")).toStdString(), "");
    }
}

// A PNG without image data (an animation of no frames) still gets the EXIF an edit gives it, before
// its end, rather than an unchanged copy reported as written.
TEST_F(ImageioFidelity, APngWithoutImageDataGetsItsExifBeforeItsEnd)
{
    const QString made = file(QStringLiteral("frames.png"));
    ASSERT_TRUE(makeImage(made, "png"));
    const QByteArray png = readAll(made);
    QByteArray noData = png.left(8);
    for (const auto &c : internal::pngChunks(png).value_or(QList<internal::PngChunk>()))
        if (c.type != "IDAT")
            noData += png.mid(c.offset, c.dataLength + 12);
    const auto out = rewrite(noData, kGpsOverlay);
    ASSERT_TRUE(out);
    const QString copy = written(QStringLiteral("frames-out.png"), *out);
    EXPECT_TRUE(exiftoolTags(copy).contains("GPS:GPSLatitude")) << exiftoolTags(copy).keys().join(u' ').toStdString();
    QByteArrayList types;
    for (const auto &c : internal::pngChunks(*out).value_or(QList<internal::PngChunk>()))
        types << c.type;
    ASSERT_GE(types.size(), 2);
    EXPECT_EQ(types.mid(types.size() - 2), (QByteArrayList{"eXIf", "IEND"}));
}

// A PNG whose XMP changes keeps every other chunk (Exiv2's writer re-encoded its ICC profile), and
// two writes give the same bytes.
TEST_F(ImageioFidelity, APngXmpEditKeepsTheOtherChunks)
{
    QImage picture(32, 24, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QString path = file("icc.png");
    ASSERT_TRUE(picture.save(path));
    ASSERT_TRUE(exiftoolSet(path, {"-XMP-dc:Title=Old title", "-XMP-xmpMM:DocumentID=doc1"}));
    const QByteArray icc = exiftoolBinary(path, "-ICC_Profile");
    ASSERT_FALSE(icc.isEmpty());
    // The auxiliary set lives in XMP only.
    const PropertySet overlay{{keys::ExifAuxDictionary, QVariantMap{{"OwnerName", "Ann"}}}};
    const auto first = rewrite(readAll(path), overlay);
    const auto second = rewrite(readAll(path), overlay);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    const QString copy = written("icc-out.png", *first);
    EXPECT_EQ(exiftoolBinary(copy, "-ICC_Profile"), icc);
    const QJsonObject tags = exiftoolTags(copy);
    EXPECT_EQ(tags.value("XMP-xmpMM:DocumentID").toString(), "doc1");
    EXPECT_EQ(tags.value("XMP-aux:OwnerName").toString(), "Ann");
    EXPECT_EQ(newWarnings(copy, path).join(QStringLiteral("; ")).toStdString(), "");
}

// The chunks of a PNG other than its IPTC profile, as they are in the file.
QList<QByteArray> chunksBesidesIptc(const QByteArray &png)
{
    QList<QByteArray> out;
    for (const auto &c : internal::pngChunks(png).value_or(QList<internal::PngChunk>()))
        if (!c.data().startsWith(QByteArray("Raw profile type iptc\0", 22)))
            out << png.mid(c.offset, c.dataLength + 12);
    return out;
}

// A PNG whose IPTC changes gets its IPTC profile chunk anew and keeps every other chunk (Exiv2's
// writer re-encoded the ICC profile), a dataset the edit left alone its bytes, and two writes give
// the same bytes; a PNG without IPTC gets a profile that exiftool reads.
TEST_F(ImageioFidelity, APngIptcEditKeepsTheOtherChunks)
{
    QImage picture(32, 24, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QString plain = file("iptc-none.png"), tagged = file("iptc.png");
    ASSERT_TRUE(picture.save(plain));
    // An uncompressed profile chunk with a time without a zone, which a re-encoding gives one.
    const QByteArray time("\x1c\x02\x3c\x00\x06" "095434", 11);
    const QByteArray datasets = time + QByteArray("\x1c\x02\x05\x00\x03" "Old", 8);
    const QByteArray resource = QByteArray("8BIM\x04\x04\0\0\0\0\0", 11) + char(datasets.size()) + datasets + '\0';
    const QByteArray text = "\niptc\n" + QByteArray::number(resource.size()).rightJustified(8, ' ') + "\n"
                            + resource.toHex() + "\n";
    const QByteArray body = QByteArray("tEXtRaw profile type iptc\0", 26) + text;
    const auto be32 = [](quint32 v) { return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v); };
    const QByteArray chunk = be32(quint32(body.size() - 4)) + body + be32(internal::pngCrc(body));
    const QByteArray png = readAll(plain);
    const qsizetype idat = png.indexOf("IDAT") - 4;
    ASSERT_TRUE(writeAll(tagged, png.left(idat) + chunk + png.mid(idat)));
    ASSERT_EQ(internal::pngIptcBlock(readAll(tagged)), datasets);
    for (const QString &path : {plain, tagged}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray source = readAll(path);
        // The file's own set with the keywords added, as the operations hand it.
        QVariantMap iptc = subset(ImageSource::createWithData(source)->propertiesAtIndex(0), keys::IPTCDictionary);
        iptc.insert(keys::IPTCKeywords, QStringList{"one", "two"});
        const PropertySet set{{keys::IPTCDictionary, iptc}};
        const auto first = rewrite(source, set);
        const auto second = rewrite(source, set);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(*first, *second);
        EXPECT_EQ(chunksBesidesIptc(*first), chunksBesidesIptc(source));
        const QString copy = written("iptc-out.png", *first);
        const QJsonObject tags = exiftoolTags(copy);
        EXPECT_EQ(tags.value("IPTC:Keywords").toArray(), QJsonArray({"one", "two"}));
        if (path == tagged) {
            EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), "Old");
            EXPECT_TRUE(internal::pngIptcBlock(*first).value_or(QByteArray()).contains(time));
        }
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

// An edited title, description or capture date whose XMP twin the file has sets the twin too
// (readers that prefer XMP showed the old value): its other languages stay, and a file without XMP
// gains none.
TEST_F(ImageioFidelity, AnEditSetsTheXmpTwinsTheFileHas)
{
    const QString twinned = file("twins.jpg"), plain = file("plain.jpg");
    ASSERT_TRUE(makeImage(twinned, "jpg") && makeImage(plain, "jpg"));
    const QStringList iim{"-IPTC:ObjectName=Old", "-IFD0:ImageDescription=Old text",
                          "-ExifIFD:DateTimeOriginal=2001:02:03 04:05:06"};
    ASSERT_TRUE(exiftoolSet(plain, iim));
    ASSERT_TRUE(exiftoolSet(twinned, iim + QStringList{"-XMP-dc:Title=Old", "-XMP-dc:Title-de-DE=Alt",
                                                       "-XMP-dc:Description=Old text", "-XMP-dc:Rights=Kept",
                                                       "-XMP-photoshop:DateCreated=2001:02:03 04:05:06+01:00",
                                                       "-XMP-exif:DateTimeOriginal=2001:02:03 04:05:06"}));
    for (const QString &path : {twinned, plain}) {
        SCOPED_TRACE(path.toStdString());
        const PropertySet read = ImageSource::createWithData(readAll(path))->propertiesAtIndex(0);
        QVariantMap iptc = subset(read, keys::IPTCDictionary), tiff = subset(read, keys::TIFFDictionary);
        iptc.insert(keys::IPTCObjectName, "New");
        tiff.insert(keys::TIFFImageDescription, "New text");
        const PropertySet exif = withOriginalDate(readAll(path), "2021:03:04 05:06:07");
        const auto out = rewrite(readAll(path), {{keys::IPTCDictionary, iptc}, {keys::TIFFDictionary, tiff},
                                                 {keys::ExifDictionary, exif.value(keys::ExifDictionary)}});
        ASSERT_TRUE(out);
        const QJsonObject tags = exiftoolTags(written(QFileInfo(path).baseName() + "-out.jpg", *out), {"-a"});
        EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), "New");
        EXPECT_EQ(tags.value("IFD0:ImageDescription").toString(), "New text");
        if (path == plain) {
            EXPECT_TRUE(keysWithPrefix(tags, "XMP-").isEmpty());
            continue;
        }
        EXPECT_EQ(tags.value("XMP-dc:Title").toString(), "New");
        EXPECT_EQ(tags.value("XMP-dc:Title-de-DE").toString(), "Alt");
        EXPECT_EQ(tags.value("XMP-dc:Description").toString(), "New text");
        EXPECT_EQ(tags.value("XMP-dc:Rights").toString(), "Kept");
        EXPECT_TRUE(tags.value("XMP-photoshop:DateCreated").toString().startsWith("2021:03:04 05:06:07"));
        EXPECT_TRUE(tags.value("XMP-exif:DateTimeOriginal").toString().startsWith("2021:03:04 05:06:07"));
    }
}

// The XMP toolkit reads an empty array as a bag whatever it was: a packet written anew writes an
// editor's empty keyword sequence as the sequence it was.
TEST_F(ImageioFidelity, ARewrittenXmpPacketKeepsEmptyArraysAsTheyWere)
{
    const QString path = file("plain.jpg");
    ASSERT_TRUE(makeImage(path, "jpg"));
    const QByteArray packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/' "
        "xmlns:stEvt='http://ns.adobe.com/xap/1.0/sType/ResourceEvent#'>"
        "<exif:ExposureTime>1/60</exif:ExposureTime><dc:subject><rdf:Seq/></dc:subject>"
        "<xmpMM:History><rdf:Seq><rdf:li rdf:parseType='Resource'><stEvt:action>saved</stEvt:action></rdf:li>"
        "</rdf:Seq></xmpMM:History></rdf:Description></rdf:RDF></x:xmpmeta>";
    QByteArray segment;
    const QString source = written("empty-bag.jpg", withXmpSegment(readAll(path), packet, &segment));
    const auto out = rewrite(readAll(source), {{keys::ExifDictionary, nullMarker()}});
    ASSERT_TRUE(out);
    const QString copy = written("out.jpg", *out);
    EXPECT_FALSE(out->contains("ExposureTime"));
    EXPECT_TRUE(QString::fromUtf8(*out).contains(QRegularExpression(QStringLiteral("<dc:subject>\\s*<rdf:Seq/>"))));
    const QJsonObject tags = exiftoolTags(copy);
    EXPECT_TRUE(tags.contains("XMP-dc:Subject"));
    EXPECT_EQ(tags.value("XMP-xmpMM:HistoryAction").toString(), "saved");
    EXPECT_EQ(newWarnings(copy, source).join(QStringLiteral("; ")).toStdString(), "");
}

// The XMP toolkit writes a namespace with the prefix the last packet it read gave it, from any
// thread. One photo names the media-management namespace xapMM, one xmpMM, and one uses it without
// declaring it (the toolkit turns its uuid about into xmpMM:InstanceID): whatever was read before and
// beside it, each is written with the same bytes, its own prefixes, and the standard one otherwise.
TEST_F(ImageioFidelity, ARewrittenPacketsPrefixesDoNotDependOnWhatElseWasRead)
{
    const QString path = file("plain.jpg");
    ASSERT_TRUE(makeImage(path, "jpg"));
    const auto photo = [&](const QByteArray &about, const QByteArray &mm, const QByteArray &xmp) {
        QByteArray declarations = "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/'";
        QByteArray properties = "<exif:ExposureTime>1/60</exif:ExposureTime><dc:format>image/jpeg</dc:format>";
        if (!mm.isEmpty()) {
            declarations += " xmlns:" + mm + "='http://ns.adobe.com/xap/1.0/mm/' xmlns:" + xmp
                            + "='http://ns.adobe.com/xap/1.0/'";
            properties += "<" + mm + ":DocumentID>doc</" + mm + ":DocumentID><" + xmp + ":Rating>3</" + xmp + ":Rating>";
        }
        const QByteArray packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                  "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                                  "rdf:about='" + about + "' " + declarations + ">" + properties
                                  + "</rdf:Description></rdf:RDF></x:xmpmeta>";
        QByteArray segment;
        return withXmpSegment(readAll(path), packet, &segment);
    };
    const QByteArray sources[] = {photo("", "xmpMM", "xmp"), photo("", "xapMM", "xap"),
                                  photo("uuid:e61b1e9d-b8e4-6a17-a443-74b51849baaf", "", "")};
    // Removing EXIF takes the packet's exif: mirror, so the packet is encoded anew.
    const auto stripped = [](const QByteArray &bytes) {
        return rewrite(bytes, {{keys::ExifDictionary, nullMarker()}}).value_or(QByteArray());
    };
    QByteArray first[3];
    for (const std::vector<int> &order : std::vector<std::vector<int>>{{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}}) {
        for (const int i : order) {
            const QByteArray out = stripped(sources[i]);
            ASSERT_FALSE(out.isEmpty());
            if (first[i].isEmpty())
                first[i] = out;
            EXPECT_TRUE(out == first[i]) << "photo " << i << " after " << order[0] << order[1] << order[2];
        }
    }
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 12; ++n)
                if (stripped(sources[(t + n) % 3]) != first[(t + n) % 3])
                    ++differing;
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(differing, 0) << "outputs of rewrites on several threads";

    EXPECT_TRUE(first[0].contains("xmpMM:DocumentID") && first[0].contains("xmp:Rating"));
    EXPECT_TRUE(first[1].contains("xapMM:DocumentID") && first[1].contains("xap:Rating"));
    EXPECT_TRUE(first[2].contains("xmpMM:InstanceID")) << first[2].toStdString();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject tags = exiftoolTags(written(QStringLiteral("out%1.jpg").arg(i), first[i]));
        EXPECT_EQ(tags.value("XMP-dc:Format").toString(), "image/jpeg") << i;
        EXPECT_FALSE(tags.contains("XMP-exif:ExposureTime")) << i;
        if (i < 2)
            EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 3) << i;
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

QByteArray be32(quint32 v)
{
    return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
}

// The tags of a file that an edit of its dates and position must leave as they are.
QJsonObject keptTags(const QString &path)
{
    QJsonObject tags = contentTags(path);
    for (const QString &key : tags.keys()) {
        if (key.startsWith(u"GPS:") || key.startsWith(u"Composite:") || key == u"ExifIFD:DateTimeOriginal"
            || key == u"IPTC:ObjectName" || key == u"Photoshop:IPTCDigest" || key.startsWith(u"RIFF:")
            || key == u"XMP-x:XMPToolkit")
            tags.remove(key);
    }
    return tags;
}

// PSD and WebP keep their resources and chunks: an edit writes only what it changes (Exiv2's own
// writers lost the XMP of a PSD and entries of a WebP's IFD0), a removal takes the XMP too.
TEST_F(ImageioFidelity, PsdAndWebpKeepWhatTheEditDoesNotChange)
{
    for (const char *format : {"psd", "webp"}) {
        SCOPED_TRACE(format);
        const bool psd = QByteArray(format) == "psd";
        const QString path = file(QStringLiteral("source.%1").arg(format));
        ASSERT_TRUE(runTool(imageMagickConvert(), {"-size", "16x12", "gradient:red-blue", path}).ok());
        QStringList tags{"-XMP-rdf:About=uuid:kept", "-XMP-dc:Title=Kept title", "-XMP-xmpMM:DocumentID=doc1",
                         "-IFD0:Artist=Ann", "-IFD0:PhotometricInterpretation#=2",
                         "-EXIF:DateTimeOriginal=2020:01:02 03:04:05"};
        if (psd)
            tags << "-IPTC:ObjectName=Old" << "-IPTC:Credit=Kept credit" << "-IPTCDigest=new";
        ASSERT_TRUE(exiftoolSet(path, tags));
        PropertySet overlay = kGpsOverlay;
        if (psd) {
            QVariantMap iptc = subset(ImageSource::createWithData(readAll(path))->propertiesAtIndex(0), keys::IPTCDictionary);
            iptc.insert(keys::IPTCObjectName, "New");
            overlay.insert(keys::IPTCDictionary, iptc);
        }
        const PropertySet exif = withOriginalDate(readAll(path), "2021:03:04 05:06:07");
        overlay.insert(keys::ExifDictionary, exif.value(keys::ExifDictionary));
        const auto out = rewrite(readAll(path), overlay);
        ASSERT_TRUE(out);
        const QString copy = written(QStringLiteral("out.%1").arg(format), *out);

        const QJsonObject before = keptTags(path), after = keptTags(copy);
        for (const QString &key : before.keys())
            if (!(psd && key == "XMP-dc:Title")) // the IPTC title's twin, below
                EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
        const QJsonObject all = exiftoolTags(copy);
        EXPECT_EQ(all.value("ExifIFD:DateTimeOriginal").toString(), "2021:03:04 05:06:07");
        EXPECT_NEAR(all.value("GPS:GPSLongitude").toDouble(), 151.2153, 1e-9);
        if (psd) {
            EXPECT_EQ(all.value("IPTC:ObjectName").toString(), "New");
            EXPECT_EQ(all.value("XMP-dc:Title").toString(), "New") << "readers that prefer XMP see the edit";
        }
        // The IPTC digest follows the IPTC (exiftool warns of a stale one).
        EXPECT_EQ(newWarnings(copy, path).join(QStringLiteral("; ")).toStdString(), "");

        const PropertySet everything{{keys::ExifDictionary, nullMarker()}, {keys::GPSDictionary, nullMarker()},
                                     {keys::TIFFDictionary, nullMarker()}, {keys::IPTCDictionary, nullMarker()}};
        const auto stripped = rewrite(*out, everything);
        ASSERT_TRUE(stripped);
        const QString bare = written(QStringLiteral("bare.%1").arg(format), *stripped);
        const QJsonObject left = contentTags(bare);
        for (const char *prefix : {"XMP-", "IPTC:", "ExifIFD:", "GPS:", "IFD0:Artist"})
            EXPECT_TRUE(keysWithPrefix(left, prefix).isEmpty()) << prefix << " left";
        EXPECT_EQ(newWarnings(bare, path).join(QStringLiteral("; ")).toStdString(), "");
    }
}

// A WebP has no place for an IPTC block: its IPTC set is the XMP that mirrors it. The title and
// keywords an edit sets land there (they were dropped, with exit 0), one it clears goes, and the
// XMP the set does not mirror stays.
TEST_F(ImageioFidelity, AWebpKeepsItsIptcSetInTheXmpMirror)
{
    const QString path = file("mirror.webp");
    ASSERT_TRUE(runTool(imageMagickConvert(), {"-size", "16x12", "gradient:red-blue", path}).ok());
    ASSERT_TRUE(exiftoolSet(path, {"-XMP-dc:Title=Old title", "-XMP-dc:Subject=old", "-XMP-xmpMM:DocumentID=doc1"}));
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    QVariantMap iptc = subset(source->propertiesAtIndex(0), keys::IPTCDictionary);
    EXPECT_EQ(iptc.value(keys::IPTCObjectName).toString(), "Old title") << "read from the mirror";

    iptc.insert(keys::IPTCObjectName, "New title");
    iptc.insert(keys::IPTCKeywords, QStringList{"one", "two"});
    const auto edited = rewrite(readAll(path), {{keys::IPTCDictionary, iptc}});
    ASSERT_TRUE(edited);
    const QString copy = written("mirror-out.webp", *edited);
    QJsonObject tags = exiftoolTags(copy);
    EXPECT_EQ(tags.value("XMP-dc:Title").toString(), "New title");
    EXPECT_EQ(tags.value("XMP-dc:Subject").toArray(), QJsonArray({"one", "two"}));
    EXPECT_EQ(tags.value("XMP-xmpMM:DocumentID").toString(), "doc1");
    EXPECT_EQ(subset(ImageSource::createWithData(*edited)->propertiesAtIndex(0), keys::IPTCDictionary)
                  .value(keys::IPTCObjectName).toString(), "New title");

    iptc.remove(keys::IPTCObjectName);
    const auto cleared = rewrite(*edited, {{keys::IPTCDictionary, iptc}});
    ASSERT_TRUE(cleared);
    tags = exiftoolTags(written("mirror-cleared.webp", *cleared));
    EXPECT_FALSE(tags.contains("XMP-dc:Title"));
    EXPECT_EQ(tags.value("XMP-dc:Subject").toArray(), QJsonArray({"one", "two"}));
}

// A simple WebP (one VP8 chunk) that gains EXIF becomes an extended one, announcing it.
TEST_F(ImageioFidelity, ASimpleWebpGainsTheHeaderItsMetadataNeeds)
{
    const QString path = file("simple.webp");
    ASSERT_TRUE(runTool(imageMagickConvert(), {"-size", "20x10", "gradient:red-blue", path}).ok());
    ASSERT_FALSE(readAll(path).contains("VP8X"));
    const auto out = rewrite(readAll(path), kGpsOverlay);
    ASSERT_TRUE(out);
    const QString copy = written("extended.webp", *out);
    const QJsonObject tags = exiftoolTags(copy, {"-validate", "-warning", "-all"});
    EXPECT_EQ(tags.value("File:FileType").toString(), "Extended WEBP");
    EXPECT_EQ(tags.value("RIFF:WebP_Flags").toInt() & 0x08, 0x08);
    EXPECT_EQ(tags.value("ExifTool:Validate").toString(), "0 0 0"); // errors, warnings, minor warnings
    EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 33.8568, 1e-9);
    EXPECT_EQ(QImage(copy), QImage(path)) << "the same pixels";
}

// IPTC that a file spreads over two Photoshop APP13 segments is read, edited and removed whole;
// the datasets the edit leaves alone keep their bytes (a time without a zone stays so).
TEST_F(ImageioFidelity, IptcInEveryPhotoshopSegmentIsEditedAndRemoved)
{
    const QString path = file("two-app13.jpg");
    ASSERT_TRUE(makeImage(path, "jpg"));
    ASSERT_TRUE(exiftoolSet(path, {"-IPTC:ObjectName=Old", "-IPTCDigest=new"}));
    // A second segment with its own IPTC resource: Credit (2:110) and a time without a zone (2:60),
    // which a re-encoding turns into 09:54:34+00:00.
    const QByteArray dataset = QByteArray("\x1c\x02\x6e\x00\x0b", 5) + "Kept credit" + QByteArray("\x1c\x02\x3c\x00\x06", 5) + "095434";
    QByteArray resource = QByteArray("8BIM\x04\x04\0\0", 8) + be32(quint32(dataset.size())) + dataset;
    if (resource.size() & 1)
        resource.append('\0');
    const QByteArray payload = QByteArray("Photoshop 3.0\0", 14) + resource;
    const QByteArray segment = QByteArray("\xFF\xED", 2) + char((payload.size() + 2) >> 8) + char((payload.size() + 2) & 0xff);
    const QByteArray jpeg = readAll(path);
    const qsizetype tables = jpeg.indexOf("\xFF\xDB"); // after the application segments
    ASSERT_GT(tables, 0);
    const QByteArray source = jpeg.left(tables) + segment + payload + jpeg.mid(tables);
    const QString sourcePath = written("source.jpg", source);
    const QJsonObject before = exiftoolTags(sourcePath);
    ASSERT_EQ(before.value("IPTC:ObjectName").toString(), "Old");
    ASSERT_EQ(before.value("IPTC2:Credit").toString(), "Kept credit");

    const auto read = ImageSource::createWithData(source);
    ASSERT_TRUE(read);
    QVariantMap iptc = subset(read->propertiesAtIndex(0), keys::IPTCDictionary);
    EXPECT_EQ(iptc.value("Credit").toString(), "Kept credit") << "read from the second segment too";
    iptc.insert(keys::IPTCObjectName, "New");
    const auto out = rewrite(source, {{keys::IPTCDictionary, iptc}});
    ASSERT_TRUE(out);
    const QString copy = written("edited.jpg", *out);
    const QJsonObject after = exiftoolTags(copy);
    EXPECT_EQ(after.value("IPTC:ObjectName").toString(), "New");
    EXPECT_EQ(after.value("IPTC:Credit").toString(), "Kept credit");
    EXPECT_EQ(after.value("IPTC:TimeCreated").toString(), "09:54:34");
    EXPECT_EQ(newWarnings(copy, sourcePath).join(QStringLiteral("; ")).toStdString(), "");

    const auto stripped = rewrite(source, {{keys::IPTCDictionary, nullMarker()}});
    ASSERT_TRUE(stripped);
    const QJsonObject left = exiftoolTags(written("stripped.jpg", *stripped));
    EXPECT_TRUE(keysWithPrefix(left, "IPTC").isEmpty()) << keysWithPrefix(left, "IPTC").join(u' ').toStdString();
}

// Boxes of a HEIF file, enough for the primary item's size: ftyp, then meta with pitm and iprp.
QByteArray box(const char *type, const QByteArray &payload)
{
    QByteArray out(4, '\0');
    const quint32 size = quint32(payload.size() + 8);
    out[0] = char(size >> 24), out[1] = char(size >> 16), out[2] = char(size >> 8), out[3] = char(size);
    return out + type + payload;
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
