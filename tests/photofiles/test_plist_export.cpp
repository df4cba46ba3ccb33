// Export files: their three shapes, the template's typed values and exact reals, the single-photo
// file, and what is revealed.
#include "PhotofilesTestUtil.h"

#include "photofiles/PlistExport.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/plist/PropertyList.h"

#include <QFileInfo>

using namespace plistexport;
namespace keys = imageio::keys;

namespace {

// An unopenable file and data that yields no image source both come back as an empty set, with no
// test failure recorded. Callers therefore have to check that the result holds something before
// they use it as the expected value.
imageio::PropertySet propertiesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto source = imageio::ImageSource::createWithData(file.readAll());
    return source ? source->propertiesAtIndex(0) : imageio::PropertySet{};
}

// A failed read is recorded as a test failure but does not stop the caller, which goes on with an
// empty map. Tests that expect an empty dictionary therefore still fail when the file could not be
// read.
QVariantMap readBack(const QString &path)
{
    const files::Result<QVariantMap> r = plist::readDictionaryFile(path);
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    return r.value_or(QVariantMap());
}

} // namespace

// Tests pick photos by their index in this list: 0 and 1 share a file name, 2 is the PNG. A test
// that needs more files appends to a copy, so these positions stay fixed.
struct PlistExportTest : PhotofilesFixture
{
    QStringList photos;

    void SetUp() override
    {
        // The override hides the base version, so the base set-up runs only because it is called
        // here.
        PhotofilesFixture::SetUp();
        // Two photos of one name from different folders, then a PNG without EXIF.
        photos << taggedJpeg(QStringLiteral("IMG_0001.JPG"), dir.filePath(QStringLiteral("a")));
        photos << taggedJpeg(QStringLiteral("IMG_0001.JPG"), dir.filePath(QStringLiteral("b")));
        // Different values on the second photo make the two namesakes distinguishable; otherwise
        // no test could tell which one ended up in the file. A fatal failure here also keeps the
        // test body from running.
        ASSERT_TRUE(testsupport::exiftoolSet(photos[1], {QStringLiteral("-Artist=Bob"), QStringLiteral("-ISO=800")}));
        photos << plainImage(QStringLiteral("holiday.png"), "png");
    }
};

TEST_F(PlistExportTest, EachLayoutHoldsItsShapePerFileNameAndTheLaterPhotoWins)
{
    const imageio::PropertySet later = propertiesOf(photos[1]);
    const imageio::PropertySet png = propertiesOf(photos[2]);
    // The empty PNG entries expected below would mean nothing if the PNG had gained an EXIF set,
    // so this is settled first.
    ASSERT_FALSE(png.contains(keys::ExifDictionary));

    // The expected JPEG entry differs in depth. A layout with one set puts that set's keys
    // straight under the file name, a layout with two keeps the set names as a level between, and
    // the complete layout takes the reader's whole result.
    struct Case
    {
        Layout layout;
        const char *file;
        QVariantMap jpegEntry;
    };
    const QList<Case> cases{
        {Layout::Tiff, "ExportTiffInfo.plist", imageio::subset(later, keys::TIFFDictionary)},
        {Layout::Exif, "ExportExifInfo.plist", imageio::subset(later, keys::ExifDictionary)},
        {Layout::ExifAndTiff, "ExportExifandTiffInfo.plist",
         {{keys::ExifDictionary, later.value(keys::ExifDictionary)}, {keys::TIFFDictionary, later.value(keys::TIFFDictionary)}}},
        {Layout::ExifAndGps, "ExportExifandGPSInfo.plist",
         {{keys::ExifDictionary, later.value(keys::ExifDictionary)}, {keys::GPSDictionary, later.value(keys::GPSDictionary)}}},
        {Layout::All, "ExportAllMetadataInfo.plist", later},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The recorder collects calls across passes, so without clearing it the count of one below
        // would fail from the second layout on.
        revealer.clear();
        const ExportResult r = exportSelected(c.layout, items(photos), all(photos), storage, &revealer);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.path, out(QLatin1String(c.file)));
        EXPECT_TRUE(r.skipped.isEmpty());
        const QVariantMap file = readBack(r.path);
        EXPECT_EQ(file.keys(), (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("holiday.png")}));
        const QVariantMap entry = file.value(QStringLiteral("IMG_0001.JPG")).toMap();
        // The entry is what the reader gave for the later photo (both through the same XML form).
        EXPECT_EQ(entry, plist::parse(plist::toXml(c.jpegEntry).value()).value().toMap());
        // Two empty maps would also compare equal, so the comparison above proves something only
        // together with this check.
        EXPECT_FALSE(entry.isEmpty());
        if (c.layout != Layout::All) {
            EXPECT_EQ(file.value(QStringLiteral("holiday.png")).toMap(), QVariantMap{})
                << "a PNG without those sets gets an empty dictionary";
        }
        // One export reveals once, however many photos went into it, and names the written file
        // rather than the photos.
        ASSERT_EQ(revealer.calls().size(), 1);
        EXPECT_EQ(revealer.calls().at(0), (reveal::RecordingRevealer::Call{
            reveal::RecordingRevealer::Call::FileInFolder, {r.path}, dir.path()}));
    }

    // Each layout has its own file name, so this file is still there after the later passes. The
    // check on Bob, a value set by hand in the set-up, does not depend on the property reader
    // agreeing with itself.
    const QVariantMap both = readBack(out(QStringLiteral("ExportExifandTiffInfo.plist")));
    const QVariantMap jpeg = both.value(QStringLiteral("IMG_0001.JPG")).toMap();
    EXPECT_EQ(imageio::subset(jpeg, keys::TIFFDictionary).value(keys::TIFFArtist).toString(), QStringLiteral("Bob"));
}

// Only index 1 is selected, so the ISO to look for is 800. The raw bytes are searched because
// reading the file back would not show how the values were spelled or indented.
TEST_F(PlistExportTest, ValuesKeepTheirTypesInTheXml)
{
    const ExportResult r = exportSelected(Layout::ExifAndGps, items(photos), {1}, storage, nullptr);
    ASSERT_TRUE(r.ok());
    const QByteArray xml = testsupport::readAll(r.path);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.left(80).toStdString();
    EXPECT_TRUE(xml.contains("<plist version=\"1.0\">"));
    // Latitude 33.5 is a real, the ISO list an array of integers.
    EXPECT_TRUE(xml.contains("<key>Latitude</key>\n\t\t\t<real>33.5</real>")) << xml.toStdString();
    // The tabs follow the nesting: top dictionary, photo and set give three for a key, and an
    // array element gets a fourth.
    EXPECT_TRUE(xml.contains("<key>ISOSpeedRatings</key>\n\t\t\t<array>\n\t\t\t\t<integer>800</integer>"))
        << xml.toStdString();
    const QVariantMap gps = imageio::subset(readBack(r.path).value(QStringLiteral("IMG_0001.JPG")).toMap(), keys::GPSDictionary);
    EXPECT_EQ(gps.value(keys::GPSLatitude).metaType().id(), QMetaType::Double);
}

TEST_F(PlistExportTest, UnreadablePhotosAreLeftOutAndAnEmptySelectionStillWritesTheFile)
{
    QStringList paths = photos;
    paths << dir.filePath(QStringLiteral("gone.jpg"));
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    testsupport::writeAll(text, "not an image");
    paths << text;
    // Index 0 is a good photo, 3 does not exist and 4 exists but holds plain text, so both ways of
    // failing are covered. The skipped list keeps this order.
    const ExportResult r = exportSelected(Layout::Exif, items(paths), {0, 3, 4}, storage, nullptr);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(readBack(r.path).keys(), QStringList{QStringLiteral("IMG_0001.JPG")});
    ASSERT_EQ(r.skipped.size(), 2);
    EXPECT_EQ(r.skipped.at(0).path, paths[3]);
    EXPECT_EQ(r.skipped.at(1).path, paths[4]);

    // This writes to the same path as the export above, so the empty dictionary also shows that
    // the earlier entry is gone.
    const ExportResult none = exportSelected(Layout::Exif, items(paths), {}, storage, nullptr);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(readBack(none.path), QVariantMap{});
}

// Exporting a selection needs a storage folder that exists and does not create one, unlike the
// single-photo and template exports tested below.
TEST_F(PlistExportTest, AMissingStorageFolderIsAnErrorAndNothingIsRevealed)
{
    const QString missing = dir.filePath(QStringLiteral("nowhere"));
    const ExportResult r = exportSelected(Layout::Tiff, items(photos), all(photos), missing, &revealer);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.path.isEmpty());
    EXPECT_TRUE(revealer.calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(PlistExportTest, TheCurrentPhotoIsWrittenUnderItsOwnNameIntoACreatedFolder)
{
    const imageio::PropertySet current = propertiesOf(photos[0]);
    const QString folder = dir.filePath(QStringLiteral("new/storage"));
    const ExportResult r = exportCurrent(QStringLiteral("IMG_0001.JPG"), current, folder, &revealer);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The photo's extension is replaced, not extended, and the properties sit at the top level of
    // the file without a file name above them.
    EXPECT_EQ(r.path, folder + QStringLiteral("/IMG_0001.plist"));
    EXPECT_EQ(readBack(r.path), plist::parse(plist::toXml(current).value()).value().toMap());
    ASSERT_EQ(revealer.calls().size(), 1);
    EXPECT_EQ(revealer.calls().at(0).rootFolder, dir.filePath(QStringLiteral("new")));

    // Only the last suffix goes: a.b.jpg becomes a.b.plist.
    EXPECT_EQ(currentExportPath(storage, QStringLiteral("a.b.jpg")), out(QStringLiteral("a.b.plist")));
    const ExportResult none = exportCurrent(QString(), current, storage, nullptr);
    EXPECT_FALSE(none.ok());
    // The successful export went to another folder, so the shared one must still be empty after
    // the refused empty name.
    EXPECT_TRUE(QDir(storage).isEmpty());
}

TEST(TemplateExport, EveryKeyIsWrittenWithTheSignedCoordinatesAsTyped)
{
    QTemporaryDir dir;
    TemplateFields fields;
    fields.artist = QStringLiteral("Ann");
    fields.cameraMake = QStringLiteral("Acme");
    fields.cameraModel = QStringLiteral("Snap 1");
    fields.keywords = QStringLiteral("sea, boat");
    fields.latitude = QStringLiteral("-33.8688");
    fields.longitude = QStringLiteral("151.2093");
    const ExportResult r = exportTemplate(fields, dir.filePath(QStringLiteral("storage")), nullptr);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(QFileInfo(r.path).fileName(), QStringLiteral("templatefile.plist"));

    const QByteArray xml = testsupport::readAll(r.path);
    // Doubles: a single-precision real wrote -33.8688 as -33.86880111694336.
    EXPECT_TRUE(xml.contains("<key>Latitude</key>\n\t<real>-33.8688</real>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<key>Longitude</key>\n\t<real>151.2093</real>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<key>Altitude</key>\n\t<string></string>")) << "an empty field is an empty text";

    const QVariantMap read = plist::readDictionaryFile(r.path).value();
    // The template is one flat dictionary, and the count includes the keys whose fields were left
    // empty.
    EXPECT_EQ(read.size(), 18);
    // The letter comes from the sign while the number keeps it: -33.8688 gives S and 151.2093
    // gives E. The lens keys below are filled from the camera make and model, as the template
    // fields set here include no lens.
    EXPECT_EQ(read.value(keys::GPSLatitudeRef), QStringLiteral("S"));
    EXPECT_EQ(read.value(keys::GPSLongitudeRef), QStringLiteral("E"));
    EXPECT_EQ(read.value(keys::ExifLensMake), QStringLiteral("Acme"));
    EXPECT_EQ(read.value(keys::ExifLensModel), QStringLiteral("Snap 1"));
    EXPECT_EQ(read.value(keys::IPTCKeywords), QStringLiteral("sea, boat"));
    EXPECT_EQ(read.value(keys::TIFFCopyright), QString());

    // A second export replaces the first; a field that is no number gives 0 with the positive letters.
    fields.latitude = QStringLiteral("north");
    fields.longitude = QString();
    ASSERT_TRUE(exportTemplate(fields, dir.filePath(QStringLiteral("storage")), nullptr).ok());
    const QVariantMap again = plist::readDictionaryFile(r.path).value();
    EXPECT_EQ(again.value(keys::GPSLatitude).toDouble(), 0.0);
    EXPECT_EQ(again.value(keys::GPSLatitudeRef), QStringLiteral("N"));
    EXPECT_EQ(again.value(keys::GPSLongitudeRef), QStringLiteral("E"));
    // The file name is fixed, so the second export must leave one file and not a numbered sibling.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("storage"))).entryList(QDir::Files).size(), 1);
}
