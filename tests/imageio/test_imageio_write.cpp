// Writing through the image-metadata layer, checked with exiftool and ImageMagick as independent
// readers: round trips change nothing, removals and replacements touch only what they name, pages
// and scan data survive, PNG EXIF stays standard, and RAW files fall back to a decoded TIFF.
#include "ImageioTestUtil.h"

#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/PropertyKeys.h"
#include "support/DngWriter.h"
#include "support/ImageFixtures.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>

#include <atomic>
#include <thread>

using namespace imageio;
using namespace imageiotest;
using namespace testsupport;

namespace {

// These are exiftool command-line assignments. The "#" in GPSAltitudeRef#=0 turns off exiftool's
// print conversion, so the raw value 0 (above sea level) is stored. Keywords is a list tag, so
// naming it twice stores two entries. Latitude and longitude are given unsigned, and the Ref tags
// carry the hemisphere. Several tests below compare against these exact strings, so a changed
// value here has to be changed there too.
const QStringList kTags = {
    QStringLiteral("-EXIF:DateTimeOriginal=2021:05:06 07:08:09"),
    QStringLiteral("-EXIF:CreateDate=2021:05:06 07:08:10"),
    QStringLiteral("-EXIF:ISO=400"),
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
    QStringLiteral("-GPSAltitudeRef#=0"),
    QStringLiteral("-IPTC:ObjectName=Harbour"),
    QStringLiteral("-IPTC:Keywords=boats"),
    QStringLiteral("-IPTC:Keywords=evening"),
};

// GoogleTest builds a new fixture object for each test, so each one works in its own directory and
// file names cannot collide between tests. The directory and its contents go when the fixture is
// destroyed.
class ImageioWrite : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }

    // The checks are EXPECT, not ASSERT, because ASSERT returns from the function without a value
    // and so does not compile in one that returns a QString. A failed setup therefore marks the
    // test as failed but still hands back the path.
    QString taggedFile(const QString &name, const char *format)
    {
        const QString path = file(name);
        EXPECT_TRUE(makeImage(path, format));
        EXPECT_TRUE(exiftoolSet(path, kTags));
        return path;
    }

    // The rewritten image exists only in memory; the external readers need a path, so the bytes
    // are put into the temporary directory first. As in taggedFile, a failed write is recorded
    // without stopping the test.
    QString written(const QString &name, const QByteArray &bytes)
    {
        const QString path = file(name);
        EXPECT_TRUE(writeAll(path, bytes));
        return path;
    }
};

// Feeds the properties the source reports straight back as the overlay. Anything the reader turns
// into a form the writer cannot turn back shows up as a difference between the two exiftool
// listings.
TEST_F(ImageioWrite, RoundTripChangesNoTag)
{
    for (const auto &[name, format] : {std::pair{"rt.jpg", "jpg"}, std::pair{"rt.tif", "tif"}, std::pair{"rt.png", "png"}}) {
        const QString path = taggedFile(QLatin1String(name), format);
        const QByteArray original = readAll(path);
        const auto source = ImageSource::createWithData(original);
        ASSERT_TRUE(source) << name;
        const auto out = rewrite(original, source->propertiesAtIndex(0));
        ASSERT_TRUE(out) << name;
        const QString copy = written(QStringLiteral("out-") + QLatin1String(name), *out);
        EXPECT_EQ(contentTags(copy), contentTags(path)) << name;
        if (QLatin1String(format) == "jpg") {
            // Checked before the comparison below, because two empty results would compare equal
            // and prove nothing about the picture data.
            EXPECT_FALSE(internal::jpegScanData(*out).isEmpty());
            EXPECT_EQ(internal::jpegScanData(*out), internal::jpegScanData(original));
        }
    }
}

TEST_F(ImageioWrite, RemovingGpsDropsEveryGpsTagAndKeepsTheRest)
{
    const QString path = taggedFile(QStringLiteral("gps.jpg"), "jpg");
    const QByteArray original = readAll(path);
    // A null marker in place of a group's map asks for the whole group to be removed; a group that
    // the overlay does not name is left as it is.
    const auto out = rewrite(original, {{keys::GPSDictionary, nullMarker()}});
    ASSERT_TRUE(out);
    const QString copy = written(QStringLiteral("nogps.jpg"), *out);

    QJsonObject before = contentTags(path), after = contentTags(copy);
    // Shows that the input really had GPS tags; without this the check on the output would also
    // pass for an untagged picture.
    EXPECT_FALSE(keysWithPrefix(before, QStringLiteral("GPS:")).isEmpty());
    EXPECT_TRUE(keysWithPrefix(after, QStringLiteral("GPS:")).isEmpty());
    for (const QString &key : keysWithPrefix(before, QStringLiteral("GPS:")))
        before.remove(key);
    // Composite tags are not stored in the file: exiftool computes them from other tags, so those
    // built on GPS vanish with it. They are taken out of both listings, and what remains must
    // match exactly.
    for (const QString &key : keysWithPrefix(before, QStringLiteral("Composite:GPS")))
        before.remove(key);
    for (const QString &key : keysWithPrefix(after, QStringLiteral("Composite:GPS")))
        after.remove(key);
    EXPECT_EQ(after, before);
    EXPECT_EQ(internal::jpegScanData(*out), internal::jpegScanData(original));
    // The layer's own reader must find the group absent altogether, not present with an empty map.
    EXPECT_FALSE(ImageSource::createWithData(*out)->propertiesAtIndex(0).contains(keys::GPSDictionary));
}

TEST_F(ImageioWrite, GivenSubsetReplacesTheWholeSubset)
{
    const QString path = taggedFile(QStringLiteral("tiff.jpg"), "jpg");
    // Only two of the five TIFF values set by kTags are given here. The artist has non-ASCII
    // letters, so the text encoding is checked on the way as well.
    const QVariantMap newTiff{{keys::TIFFMake, QStringLiteral("Other Make")}, {keys::TIFFArtist, QStringLiteral("Bö Ärtist")}};
    const auto out = rewrite(readAll(path), {{keys::TIFFDictionary, newTiff}});
    ASSERT_TRUE(out);
    const QJsonObject tags = contentTags(written(QStringLiteral("newtiff.jpg"), *out));
    EXPECT_EQ(tags.value("IFD0:Make").toString(), "Other Make");
    EXPECT_EQ(tags.value("IFD0:Artist").toString(), "Bö Ärtist");
    // These three were in the input but not in the new map. Since the map stands for the complete
    // group, leaving a key out deletes it.
    for (const char *gone : {"IFD0:Model", "IFD0:Copyright", "IFD0:ImageDescription"})
        EXPECT_FALSE(tags.contains(QLatin1String(gone))) << gone;
    // The EXIF, GPS and IPTC groups were not named in the overlay, so their values must come
    // through the TIFF replacement unharmed.
    EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), "2021:05:06 07:08:09");
    EXPECT_TRUE(tags.contains("GPS:GPSLatitude"));
    EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), "Harbour");
}

TEST_F(ImageioWrite, ChangedValuesReachTheFileInTheirStandardForm)
{
    const QString path = taggedFile(QStringLiteral("edit.jpg"), "jpg");
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    const PropertySet p = source->propertiesAtIndex(0);
    // Each edit starts from the group as read, because a given map replaces the whole group.
    // Passing only the changed keys would drop the others.
    QVariantMap exif = subset(p, keys::ExifDictionary);
    exif.insert(keys::ExifDateTimeOriginal, QStringLiteral("1999:12:31 23:59:58"));
    exif.insert(keys::ExifUserComment, QStringLiteral("Grüße"));
    QVariantMap gps = subset(p, keys::GPSDictionary);
    gps.insert(keys::GPSLatitude, 48.137154f);
    gps.insert(keys::GPSLatitudeRef, QStringLiteral("N"));
    gps.insert(keys::GPSAltitude, 519.25f);
    // Reference 1 means below sea level. The altitude itself stays a positive number, which is why
    // the check further down expects 519.25 and not -519.25.
    gps.insert(keys::GPSAltitudeRef, 1);
    gps.insert(keys::GPSTimeStamp, QStringLiteral("01:02:03"));
    QVariantMap iptc = subset(p, keys::IPTCDictionary);
    iptc.insert(keys::IPTCKeywords, QStringList{"one", "two", "three"});
    // Whole-file properties first, the per-image overlay on top: TIFF from the first, EXIF from both.
    const PropertySet wholeFile{{keys::TIFFDictionary, QVariantMap{{keys::TIFFArtist, QStringLiteral("Whole File")}}},
                                {keys::ExifDictionary, QVariantMap{{keys::ExifLensModel, QStringLiteral("lost")}}}};
    // The per-image overlay goes in as the second argument and the whole-file set as the third.
    // The overlay has no TIFF group, so the whole-file one applies; both have an EXIF group, and
    // there the overlay's wins.
    const auto out = rewrite(readAll(path), {{keys::ExifDictionary, exif}, {keys::GPSDictionary, gps},
                                             {keys::IPTCDictionary, iptc}},
                             wholeFile);
    ASSERT_TRUE(out);
    const QString copy = written(QStringLiteral("edited.jpg"), *out);
    const QJsonObject tags = contentTags(copy);
    EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), "1999:12:31 23:59:58");
    EXPECT_EQ(tags.value("ExifIFD:UserComment").toString(), "Grüße");
    // The overlay's EXIF map takes the place of the whole-file one instead of being merged with
    // it, so a key found only in the whole-file map does not reach the output.
    EXPECT_FALSE(tags.contains("ExifIFD:LensModel"));
    // The value was handed over as a float, whose neighbouring values near 48 lie about 0.000004
    // apart, so the tolerance of 0.00001 leaves room for that rounding.
    EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 48.137154, 1e-5);
    EXPECT_EQ(tags.value("GPS:GPSLatitudeRef").toString(), "N");
    EXPECT_NEAR(tags.value("GPS:GPSAltitude").toDouble(), 519.25, 1e-3);
    EXPECT_EQ(tags.value("GPS:GPSAltitudeRef").toInt(), 1);
    EXPECT_EQ(tags.value("GPS:GPSTimeStamp").toString(), "01:02:03");
    EXPECT_EQ(tags.value("IFD0:Artist").toString(), "Whole File");
    EXPECT_FALSE(tags.contains("IFD0:Make")); // the whole-file TIFF set replaced the image's
    // The three new keywords replace the two from kTags; appending would give five.
    EXPECT_EQ(tags.value("IPTC:Keywords").toArray().size(), 3);

    // Reads the result through the layer itself too, so the writer's stored form and the reader's
    // interpretation are checked against each other, including the order of the keywords.
    const PropertySet back = ImageSource::createWithData(*out)->propertiesAtIndex(0);
    EXPECT_EQ(subset(back, keys::ExifDictionary).value(keys::ExifUserComment).toString(), "Grüße");
    EXPECT_EQ(subset(back, keys::IPTCDictionary).value(keys::IPTCKeywords).toStringList(),
              (QStringList{"one", "two", "three"}));
}

TEST_F(ImageioWrite, RemovingEverySetKeepsTheImage)
{
    const QString path = taggedFile(QStringLiteral("all.jpg"), "jpg");
    PropertySet overlay;
    // Many of these groups do not occur in a tagged JPEG at all. Removing an absent group must be
    // accepted without making the rewrite fail.
    for (const QString &group : {keys::ExifDictionary, keys::GPSDictionary, keys::TIFFDictionary, keys::GIFDictionary,
                                 keys::JFIFDictionary, keys::PNGDictionary, keys::IPTCDictionary, keys::RawDictionary,
                                 keys::MakerCanonDictionary, keys::MakerNikonDictionary, keys::MakerMinoltaDictionary,
                                 keys::MakerFujiDictionary, keys::MakerOlympusDictionary, keys::MakerPentaxDictionary,
                                 keys::EightBIMDictionary, keys::ExifAuxDictionary, keys::OpenEXRDictionary})
        overlay.insert(group, nullMarker());
    const QByteArray original = readAll(path);
    const auto out = rewrite(original, overlay);
    ASSERT_TRUE(out);
    const QJsonObject tags = contentTags(written(QStringLiteral("bare.jpg"), *out));
    // IFD1 is the directory that describes an embedded thumbnail in EXIF data. It is expected to
    // be gone along with the groups named in the overlay.
    for (const char *group : {"IFD0:", "ExifIFD:", "GPS:", "IPTC:", "JFIF:", "IFD1:"})
        EXPECT_TRUE(keysWithPrefix(tags, QLatin1String(group)).isEmpty()) << group;
    // The compressed picture must be byte for byte the same, and the next check makes sure that a
    // decoder still accepts the file with its metadata segments gone.
    EXPECT_EQ(internal::jpegScanData(*out), internal::jpegScanData(original));
    EXPECT_FALSE(QImage::fromData(*out).isNull());
}

TEST_F(ImageioWrite, RemovingTheMakerGroupRemovesTheMakerNote)
{
    const QString path = file(QStringLiteral("canon.jpg"));
    ASSERT_TRUE(makeImage(path, "jpg"));
    // The Make value has to be in place before the next step, which adds a maker note entry
    // belonging to that make.
    ASSERT_TRUE(exiftoolSet(path, {QStringLiteral("-IFD0:Make=Canon"), QStringLiteral("-IFD0:Model=Canon EOS 5D"),
                                   QStringLiteral("-EXIF:DateTimeOriginal=2020:01:02 03:04:05")}));
    // exiftool cannot create a maker note; Exiv2's command line can for known makers.
    ASSERT_TRUE(runTool(QStringLiteral("exiv2"), {QStringLiteral("-M"), QStringLiteral("set Exif.Canon.OwnerName Bob"), path}).ok());
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    // Establishes that the note exists and that the layer can read it, so its absence after the
    // rewrite is the work of the removal.
    EXPECT_EQ(subset(source->propertiesAtIndex(0), keys::MakerCanonDictionary).value(QStringLiteral("OwnerName")).toString(), "Bob");

    const auto out = rewrite(readAll(path), {{keys::MakerCanonDictionary, nullMarker()}});
    ASSERT_TRUE(out);
    const QJsonObject tags = contentTags(written(QStringLiteral("nomaker.jpg"), *out));
    EXPECT_TRUE(keysWithPrefix(tags, QStringLiteral("Canon:")).isEmpty());
    // The first check covers the decoded entries, this one the tag that holds the note as a whole.
    // The note is stored inside the EXIF directory, so the date checked next shows that its
    // neighbours there were kept.
    EXPECT_FALSE(tags.contains("ExifIFD:MakerNoteCanon"));
    EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), "2020:01:02 03:04:05");
}

TEST_F(ImageioWrite, MultiPageTiffLosesTheSetOnEveryPageAndKeepsAllPages)
{
    const QString path = file(QStringLiteral("pages.tif"));
    ASSERT_TRUE(makeMultiPageTiff(path, 3));
    // In a multi-page TIFF the pages are chained directories, which exiftool names IFD0, IFD1 and
    // IFD2. The three artists differ so that a page can be told apart from its neighbours.
    ASSERT_TRUE(exiftoolSet(path, {QStringLiteral("-IFD0:Artist=Page One"), QStringLiteral("-IFD1:Artist=Page Two"),
                                   QStringLiteral("-IFD2:Artist=Page Three"), QStringLiteral("-IFD0:Make=Scanner"),
                                   QStringLiteral("-GPSLatitude=10"), QStringLiteral("-GPSLatitudeRef=N")}));
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    ASSERT_EQ(source->count(), 3);
    EXPECT_EQ(subset(source->propertiesAtIndex(1), keys::TIFFDictionary).value(keys::TIFFArtist).toString(), "Page Two");

    // The overlay is given once, without a page number, and has to act on all three pages.
    const auto out = rewrite(readAll(path), {{keys::TIFFDictionary, nullMarker()}, {keys::GPSDictionary, nullMarker()}});
    ASSERT_TRUE(out);
    const QString copy = written(QStringLiteral("stripped.tif"), *out);
    const QJsonObject tags = contentTags(copy);
    for (const char *gone : {"IFD0:Artist", "IFD1:Artist", "IFD2:Artist", "IFD0:Make"})
        EXPECT_FALSE(tags.contains(QLatin1String(gone))) << gone;
    EXPECT_TRUE(keysWithPrefix(tags, QStringLiteral("GPS:")).isEmpty());
    // The fallback of 3 lets this pass when the listing has no PageCount entry, so it only objects
    // to a reported count that differs. The identify call below counts the pages independently.
    EXPECT_EQ(tags.value("File:PageCount").toInt(3), 3);
    const ToolResult identify = runTool(QStringLiteral("identify"), {copy});
    ASSERT_TRUE(identify.ok()) << identify.err.toStdString();
    // ImageMagick's identify prints one line for each page, so the number of lines is the number
    // of pages it could read.
    EXPECT_EQ(identify.out.trimmed().split('\n').size(), 3);

    // A changed set reaches every page too.
    const auto changed = rewrite(readAll(path), {{keys::TIFFDictionary, QVariantMap{{keys::TIFFArtist, QStringLiteral("Everyone")}}}});
    ASSERT_TRUE(changed);
    const QString changedCopy = written(QStringLiteral("changed.tif"), *changed);
    const QJsonObject changedTags = contentTags(changedCopy);
    for (const char *key : {"IFD0:Artist", "IFD1:Artist", "IFD2:Artist"})
        EXPECT_EQ(changedTags.value(QLatin1String(key)).toString(), "Everyone") << key;
    // Make was in the first page's old set and is missing from the new one, which counts as a
    // deletion, while the GPS group was not named and stays.
    EXPECT_FALSE(changedTags.contains("IFD0:Make"));
    EXPECT_TRUE(changedTags.contains("GPS:GPSLatitude"));
    const ToolResult pages = runTool(QStringLiteral("identify"), {changedCopy});
    EXPECT_EQ(pages.out.trimmed().split('\n').size(), 3);
}

// Operations hand the first page's TIFF set, changed; a later page takes the change, not the first
// page's own values (its date, its name), and keeps the entries only it has.
TEST_F(ImageioWrite, LaterTiffPagesTakeTheChangeAndKeepTheirOwnEntries)
{
    const QString path = file(QStringLiteral("own.tif"));
    ASSERT_TRUE(makeMultiPageTiff(path, 3));
    // Page one gets an artist and a date, page two only a name, and page three only a date that
    // differs from page one's. Each outcome below can thus be traced to one page.
    ASSERT_TRUE(exiftoolSet(path, {"-IFD0:Artist=Page One", "-IFD0:ModifyDate=2020:01:01 00:00:00",
                                   "-IFD1:PageName=Second", "-IFD2:ModifyDate=2020:02:02 00:00:00"}));
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    // The set is read from page one and differs from it in the artist alone. That difference is
    // what the later pages should receive; the date of 2020:01:01 is unchanged and must not spread
    // to them.
    QVariantMap tiff = subset(source->propertiesAtIndex(0), keys::TIFFDictionary);
    tiff.insert(keys::TIFFArtist, QStringLiteral("Everyone"));
    const auto out = rewrite(readAll(path), {{keys::TIFFDictionary, tiff}});
    ASSERT_TRUE(out);
    const QJsonObject tags = contentTags(written(QStringLiteral("own-out.tif"), *out));
    for (const char *key : {"IFD0:Artist", "IFD1:Artist", "IFD2:Artist"})
        EXPECT_EQ(tags.value(QLatin1String(key)).toString(), "Everyone") << key;
    EXPECT_EQ(tags.value("IFD0:ModifyDate").toString(), "2020:01:01 00:00:00");
    EXPECT_EQ(tags.value("IFD2:ModifyDate").toString(), "2020:02:02 00:00:00");
    // Page two was given no date. Copying page one's set as a whole would have left 2020:01:01
    // here, and would have overwritten 2020:02:02 on page three.
    EXPECT_FALSE(tags.contains("IFD1:ModifyDate"));
    EXPECT_EQ(tags.value("IFD1:PageName").toString(), "Second");
}

TEST_F(ImageioWrite, PngExifGoesIntoAStandardChunk)
{
    const QString path = taggedFile(QStringLiteral("tagged.png"), "png");
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    QVariantMap tiff = subset(source->propertiesAtIndex(0), keys::TIFFDictionary);
    tiff.insert(keys::TIFFArtist, QStringLiteral("Changed Artist"));
    const auto out = rewrite(readAll(path), {{keys::TIFFDictionary, tiff}});
    ASSERT_TRUE(out);
    const QString copy = written(QStringLiteral("changed.png"), *out);

    const auto chunks = internal::pngChunks(*out);
    ASSERT_TRUE(chunks);
    // Both start at -1 for "not found". The loop keeps the position of the first IDAT, since image
    // data may be split over several such chunks.
    int exifAt = -1, idatAt = -1;
    for (int i = 0; i < chunks->size(); ++i) {
        if (chunks->at(i).type == "eXIf")
            exifAt = i;
        if (chunks->at(i).type == "IDAT" && idatAt < 0)
            idatAt = i;
        // Some tools store EXIF as hex text in a text chunk under this keyword. The keyword opens
        // the chunk's data, so a prefix test is enough to find one left over or newly written.
        EXPECT_FALSE(chunks->at(i).data().startsWith("Raw profile type exif"));
    }
    // Needed before the order check: a missing eXIf chunk would leave -1, which is less than any
    // IDAT position and would pass as being in front.
    EXPECT_GE(exifAt, 0);
    EXPECT_LT(exifAt, idatAt);

    // With -a exiftool also prints repeated tags, so several warnings are all listed and not just
    // one. The output is then searched for complaints about the EXIF data or a chunk checksum.
    const ToolResult validate = runTool(QStringLiteral("exiftool"), {QStringLiteral("-validate"), QStringLiteral("-warning"),
                                                                     QStringLiteral("-a"), copy});
    EXPECT_FALSE(validate.out.contains("EXIF")) << validate.out.toStdString();
    EXPECT_FALSE(validate.out.contains("CRC")) << validate.out.toStdString();
    const QJsonObject tags = contentTags(copy);
    EXPECT_EQ(tags.value("IFD0:Artist").toString(), "Changed Artist");
    EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), "2021:05:06 07:08:09");
    EXPECT_FALSE(QImage::fromData(*out).isNull());
}

TEST_F(ImageioWrite, RawFallsBackToADecodedTiffWithTheOverlaidSets)
{
    const QByteArray dng = makeDng();
    const auto source = ImageSource::createWithData(dng);
    ASSERT_TRUE(source);
    // The name ends in .DNG although TIFF data will be written, as when the result keeps the raw
    // photo's name. Later steps therefore must not rely on the suffix.
    const QString path = file(QStringLiteral("photo.DNG"));
    // Orientation 4 is passed in on purpose: the written tag is expected to be 1 all the same.
    const PropertySet options{{keys::LossyCompressionQuality, 1.0}, {keys::Orientation, 4}, {keys::HasAlpha, true}};
    auto destination = ImageDestination::createTiffWithPath(path, options);
    ASSERT_TRUE(destination);
    const PropertySet overlay{
        {keys::ExifDictionary, QVariantMap{{keys::ExifDateTimeOriginal, QStringLiteral("2001:02:03 04:05:06")},
                                           {keys::ExifLensModel, QStringLiteral("Test Lens")}}},
        {keys::GPSDictionary, QVariantMap{{keys::GPSLatitude, 12.5f}, {keys::GPSLatitudeRef, QStringLiteral("S")}}},
    };
    destination->addImageFromSource(*source, 0, overlay);
    ASSERT_TRUE(destination->finalize());

    // The format is named explicitly so that Qt uses its TIFF reader whatever the file name says.
    const QImage decoded(path, "tiff");
    ASSERT_FALSE(decoded.isNull());
    // With a width of 64 the colours meet at x = 32. The samples at x = 8 and x = 56 lie well
    // inside each half, away from the seam where interpolation mixes neighbouring sensor values.
    EXPECT_EQ(decoded.size(), QSize(64, 64));
    // Left half red, right half blue, as the Bayer data says.
    const QRgb left = decoded.pixel(8, 32), right = decoded.pixel(56, 32);
    // Only the order of the channels is compared, because exact values depend on how the raw data
    // is converted to colours.
    EXPECT_GT(qRed(left), qBlue(left));
    EXPECT_GT(qBlue(right), qRed(right));

    const QJsonObject tags = contentTags(path);
    EXPECT_EQ(tags.value("File:FileType").toString("TIFF"), "TIFF");
    EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal").toString(), "2001:02:03 04:05:06");
    EXPECT_EQ(tags.value("ExifIFD:LensModel").toString(), "Test Lens");
    EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 12.5, 1e-6);
    // Neither the options nor the overlay contains a Make, so this value has to be carried over
    // from the DNG.
    EXPECT_EQ(tags.value("IFD0:Make").toString(), "Lumetag");
    EXPECT_EQ(tags.value("IFD0:Orientation").toInt(), 1);
    // The source is made from bytes alone and never sees the .DNG name, so the type reported here
    // comes from the content.
    const auto back = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type(), "public.tiff");
}

TEST_F(ImageioWrite, FailedFallbackLeavesNothingBehind)
{
    // The DNG stays in memory and is not saved in the test directory, which the directory listing
    // at the end depends on.
    const auto source = ImageSource::createWithData(makeDng());
    ASSERT_TRUE(source);
    const QString missingFolder = file(QStringLiteral("no/such/folder/photo.dng"));
    auto destination = ImageDestination::createTiffWithPath(missingFolder, {});
    // Creating a destination for an unreachable path still succeeds; the failure is reported by
    // finalize, so callers have to check that result.
    ASSERT_TRUE(destination);
    destination->addImageFromSource(*source, 0, {});
    EXPECT_FALSE(destination->finalize());
    EXPECT_FALSE(QFile::exists(missingFolder));

    // An earlier file at the path stays untouched when the source cannot be decoded.
    const QString path = file(QStringLiteral("keep.dng"));
    ASSERT_TRUE(writeAll(path, "earlier"));
    QByteArray broken = makeDng();
    // Cutting from the end keeps the first half of the file, so opening works and the error
    // appears only when the pixels are needed.
    broken.chop(broken.size() / 2);
    const auto brokenSource = ImageSource::createWithData(broken);
    ASSERT_TRUE(brokenSource); // the header is intact, only the sensor data is cut short
    auto second = ImageDestination::createTiffWithPath(path, {});
    second->addImageFromSource(*brokenSource, 0, {});
    EXPECT_FALSE(second->finalize());
    EXPECT_EQ(readAll(path), "earlier");
    // A partly written helper file left beside the target would appear here as a second name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.dng"});
}

TEST_F(ImageioWrite, DestinationRejectsMismatchedUse)
{
    const QString path = taggedFile(QStringLiteral("m.jpg"), "jpg");
    const auto source = ImageSource::createWithData(readAll(path));
    ASSERT_TRUE(source);
    // Holds a recognisable value so that a failed finalize which cleared or partly filled the
    // buffer is noticed. It is declared before both destinations, which are given its address, and
    // so outlives them.
    QByteArray out("untouched");
    auto png = ImageDestination::createWithData(&out, QStringLiteral("public.png"), 1);
    png->addImageFromSource(*source, 0, {});
    EXPECT_FALSE(png->finalize()); // no transcoding
    // The destination was created for one image but receives none, so finalize must refuse instead
    // of producing an empty result.
    auto missing = ImageDestination::createWithData(&out, QStringLiteral("public.jpeg"), 1);
    EXPECT_FALSE(missing->finalize()); // no image added
    EXPECT_EQ(out, "untouched");
}

// One image object per thread: reading and writing (XMP included) in parallel stays correct.
TEST_F(ImageioWrite, OneImagePerThread)
{
    const QString path = taggedFile(QStringLiteral("t.jpg"), "jpg");
    // The lens is stored in XMP only, so each round below has to go through XMP reading as well as
    // EXIF writing.
    ASSERT_TRUE(exiftoolSet(path, {QStringLiteral("-XMP-aux:Lens=Xmp Lens"), QStringLiteral("-XMP-dc:Title=Shared")}));
    // All threads read this one array and none changes it. Qt counts references to the shared data
    // atomically, so copies may be taken from several threads at once.
    const QByteArray bytes = readAll(path);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // The thread number is captured by value because the loop goes on changing t. Everything
        // else is captured by reference and stays alive until the threads are joined.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                const auto source = ImageSource::createWithData(bytes);
                // Returning ends this thread's remaining rounds too, so the total falls short of
                // 30 and the test fails.
                if (!source)
                    return;
                // Each thread writes a different name, so a value leaking from one thread's image
                // into another's is seen as a mismatch.
                const QString artist = QStringLiteral("Thread %1").arg(t);
                const auto out = rewrite(bytes, {{keys::TIFFDictionary, QVariantMap{{keys::TIFFArtist, artist}}}});
                if (!out)
                    return;
                const auto back = ImageSource::createWithData(*out);
                // The lens must still be readable after the TIFF group was replaced, which shows
                // that the rewrite keeps the XMP data.
                if (back && subset(back->propertiesAtIndex(0), keys::TIFFDictionary).value(keys::TIFFArtist) == artist
                    && subset(back->propertiesAtIndex(0), keys::ExifAuxDictionary).value(QStringLiteral("LensModel")) == "Xmp Lens")
                    ++good;
            }
        });
    }
    // All threads must have finished before the count is read, and destroying a thread object that
    // was not joined would end the program.
    for (auto &thread : threads)
        thread.join();
    // Six threads with five rounds each give 30 successes.
    EXPECT_EQ(good.load(), 30);
}

} // namespace
