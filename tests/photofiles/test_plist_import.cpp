// Applying export files and templates onto photos: sets transplanted whole, the template's merge
// rules, files from other writers (hand-made XML, binary), and refused input that writes nothing.
#include "PhotofilesTestUtil.h"

#include "photofiles/PlistExport.h"
#include "photofiles/PlistImport.h"
#include "photofiles/TemplateMerge.h"
#include "platform/files/FileDates.h"
#include "platform/imageio/PropertyKeys.h"
#include "platform/plist/PropertyList.h"

#include <QFileInfo>

using namespace plistimport;
namespace keys = imageio::keys;

namespace {

// The result is a variant, and the pointer is null when it holds something other than a refusal.
// An empty text therefore means the file was accepted, or that a refusal came without a reason;
// the tests below reject both.
QString reasonOf(const PrepareResult &r)
{
    const Refusal *refusal = std::get_if<Refusal>(&r);
    return refusal ? refusal->reason : QString();
}

} // namespace

// The tests run the whole import through one helper that acts as a confirmed chooser with a single
// file and selects every photo given. Results land in the storage folder under the photo's own
// name, and the shared recorder notes what gets revealed.
struct PlistImportTest : PhotofilesFixture
{
    Outcome apply(Kind kind, const QString &plistPath, const QStringList &photos)
    {
        Selection selection{items(photos), all(photos), storage, &revealer};
        return completeImport(kind, ChooserConfirmed, {plistPath}, selection);
    }

    // A photo with other values than the tagged one, and sets of its own.
    QString otherJpeg(const QString &name)
    {
        // The exposure time, map datum and software are here because the tagged photo lacks them.
        // They show whether an import replaced a set, in which case they vanish, or merged into
        // it, in which case they stay.
        const QString path = plainImage(name);
        // A fatal assertion cannot be used in a function that returns a value, so a failed tagging
        // is recorded and the path is returned all the same.
        EXPECT_TRUE(testsupport::exiftoolSet(path, {
            QStringLiteral("-DateTimeOriginal=2001:02:03 04:05:06"), QStringLiteral("-ISO=100"),
            QStringLiteral("-ExposureTime=0.01"), QStringLiteral("-Artist=Zed"), QStringLiteral("-Software=Paint 3"),
            QStringLiteral("-GPSLatitude=10"), QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSMapDatum=WGS-84"),
            QStringLiteral("-IPTC:ObjectName=Other"),
        }));
        return path;
    }
};

TEST_F(PlistImportTest, ExifAndGpsExportedFromOnePhotoGiveAnotherPhotoTheSameSets)
{
    const QString first = taggedJpeg(QStringLiteral("first.jpg"));
    const QString second = otherJpeg(QStringLiteral("second.jpg"));
    // The hash is taken before the import so that the last check can prove the photo itself was
    // left alone and only the copy in storage changed.
    const QByteArray before = testsupport::sha256Of(second);
    const auto exported = plistexport::exportSelected(plistexport::Layout::ExifAndGps, items({first}), {0}, storage, nullptr);
    ASSERT_TRUE(exported.ok());

    const Outcome outcome = apply(Kind::ExifAndGps, exported.path, {second});
    // A refused import has no written list worth checking, so the test stops here and prints the
    // reason.
    ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
    ASSERT_EQ(outcome.result.written, QStringList{out(QStringLiteral("second.jpg"))});

    // Both photos are read with ExifTool, so an error shared by the project's own reader and
    // writer cannot hide behind matching results.
    const QJsonObject want = testsupport::exiftoolTags(first);
    const QJsonObject got = testsupport::exiftoolTags(out(QStringLiteral("second.jpg")));
    // Two empty groups would compare equal. These checks make sure the source photo really has
    // EXIF and GPS values before the groups are compared.
    ASSERT_TRUE(groupOf(want, QStringLiteral("ExifIFD")).contains(QStringLiteral("ISO")));
    ASSERT_TRUE(groupOf(want, QStringLiteral("GPS")).contains(QStringLiteral("GPSLatitude")));
    EXPECT_EQ(groupOf(got, QStringLiteral("ExifIFD")), groupOf(want, QStringLiteral("ExifIFD")));
    EXPECT_EQ(groupOf(got, QStringLiteral("GPS")), groupOf(want, QStringLiteral("GPS")));
    EXPECT_FALSE(got.contains(QStringLiteral("ExifIFD:ExposureTime"))) << "keys the file's set lacks are gone";
    EXPECT_FALSE(got.contains(QStringLiteral("GPS:GPSMapDatum")));
    // Sets the file does not carry stay the photo's own.
    EXPECT_EQ(tagText(got, "IFD0:Artist"), QStringLiteral("Zed"));
    EXPECT_EQ(tagText(got, "IPTC:ObjectName"), QStringLiteral("Other"));
    EXPECT_EQ(testsupport::sha256Of(second), before) << "the source is never written";
}

// The export holds a single entry, named tagged.jpg, and none of the target photos has that name.
// The entry is applied to each of them without matching names, and every output keeps the name of
// its own photo.
TEST_F(PlistImportTest, OneTiffEntryGoesOntoEveryPhotoUnderItsOwnName)
{
    const QString tagged = taggedJpeg(QStringLiteral("tagged.jpg"));
    // The third photo gets none of the extra tags, so it covers a target whose TIFF values have to
    // come from the file alone.
    const QStringList photos{otherJpeg(QStringLiteral("p1.jpg")), otherJpeg(QStringLiteral("p2.jpg")),
                             plainImage(QStringLiteral("p3.jpg"))};
    const QByteArray before = testsupport::sha256Of(photos[0]);
    const auto exported = plistexport::exportSelected(plistexport::Layout::Tiff, items({tagged}), {0}, storage, nullptr);
    ASSERT_TRUE(exported.ok());

    const Outcome outcome = apply(Kind::Tiff, exported.path, photos);
    ASSERT_TRUE(outcome.ran);
    ASSERT_EQ(outcome.result.written.size(), 3);
    for (const QString &name : {QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg"), QStringLiteral("p3.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject tags = testsupport::exiftoolTags(out(name));
        EXPECT_EQ(tagText(tags, "IFD0:Artist"), QStringLiteral("Ann"));
        EXPECT_EQ(tagText(tags, "IFD0:Make"), QStringLiteral("Acme"));
        // The software tag came from the target photos and is absent from the imported set. Its
        // loss shows that the TIFF set is replaced as a whole, not merged key by key.
        EXPECT_FALSE(tags.contains(QStringLiteral("IFD0:Software")));
    }
    EXPECT_EQ(testsupport::sha256Of(photos[0]), before);
    // An import reveals once per written photo, with the storage folder itself as root, whereas an
    // export reveals one file for the whole selection.
    ASSERT_EQ(revealer.calls().size(), 3);
    EXPECT_EQ(revealer.calls().at(0).rootFolder, storage);
    // The five set imports leave the dates of writing.
    const auto dates = files::FileDates::read(out(QStringLiteral("p1.jpg")));
    ASSERT_TRUE(dates);
    // Two minutes leave room for a slow run while still ruling out a date copied from somewhere
    // far in the past.
    EXPECT_GT(dates->modification, QDateTime::currentDateTime().addSecs(-120));
}

TEST_F(PlistImportTest, TheCompleteImportHandsOverTopLevelEntriesAndLeavesOtherSets)
{
    const QString first = taggedJpeg(QStringLiteral("first.jpg"));
    // The # makes ExifTool take 6 as the raw number instead of looking for a matching description.
    ASSERT_TRUE(testsupport::exiftoolSet(first, {QStringLiteral("-Orientation#=6")}));
    const QString second = otherJpeg(QStringLiteral("second.jpg"));
    // With its IPTC data removed, the second photo can only get an object name from the imported
    // file, so finding Harbour at the end proves that the set was carried over.
    ASSERT_TRUE(testsupport::exiftoolSet(second, {QStringLiteral("-IPTC:all=")}));
    const auto exported = plistexport::exportSelected(plistexport::Layout::All, items({first}), {0}, storage, nullptr);
    ASSERT_TRUE(exported.ok());

    const Outcome outcome = apply(Kind::All, exported.path, {second});
    ASSERT_TRUE(outcome.ran);
    // The message reads the first skip reason only when there is one, since taking the first
    // element of an empty list would abort the test run.
    ASSERT_EQ(outcome.result.written.size(), 1) << (outcome.result.skipped.isEmpty() ? std::string()
                                                    : outcome.result.skipped.at(0).reason.toStdString());
    const QJsonObject got = testsupport::exiftoolTags(out(QStringLiteral("second.jpg")));
    EXPECT_EQ(got.value(QStringLiteral("IFD0:Orientation")).toInt(), 6);
    EXPECT_EQ(got.value(QStringLiteral("ExifIFD:ISO")).toInt(), 400);
    EXPECT_EQ(tagText(got, "IFD0:Artist"), QStringLiteral("Ann"));
    EXPECT_EQ(tagText(got, "IPTC:ObjectName"), QStringLiteral("Harbour"));
}

// The merge is tested on plain maps, without image files, so each rule can be seen apart from what
// an image format can store. The first part merges into a photo with sets of its own, the second
// into one with none, and the third varies the numbers.
TEST(TemplateMerge, RulesPerSet)
{
    // Each set holds one key that the template also knows and one that it does not, or only the
    // latter for GPS. This separates what the template overwrites from what it must leave alone.
    const imageio::PropertySet withExif{
        {keys::ExifDictionary, QVariantMap{{keys::ExifLensMake, QStringLiteral("LensCo")}, {QStringLiteral("ISOSpeedRatings"), QVariantList{400}}}},
        {keys::TIFFDictionary, QVariantMap{{keys::TIFFArtist, QStringLiteral("Ann")}, {QStringLiteral("Software"), QStringLiteral("Paint")}}},
        {keys::GPSDictionary, QVariantMap{{QStringLiteral("MapDatum"), QStringLiteral("WGS-84")}}},
    };
    plistexport::TemplateFields empty;
    const QVariantMap blank = plistexport::templateDictionary(empty);

    // Empty fields: TIFF keys blank the photo's, an empty lens make leaves the photo's, and the
    // GPS set is complete with zeros.
    const imageio::PropertySet merged = templatemerge::mergedSets(withExif, blank);
    const QVariantMap exif = imageio::subset(merged, keys::ExifDictionary);
    const QVariantMap tiff = imageio::subset(merged, keys::TIFFDictionary);
    const QVariantMap gps = imageio::subset(merged, keys::GPSDictionary);
    EXPECT_EQ(exif.value(keys::ExifLensMake), QStringLiteral("LensCo"));
    // When the photo already has an EXIF set, an empty template text is skipped altogether, so no
    // empty comment key is added either.
    EXPECT_FALSE(exif.contains(keys::ExifUserComment));
    EXPECT_EQ(exif.value(QStringLiteral("ISOSpeedRatings")), QVariantList{400});
    EXPECT_EQ(tiff.value(keys::TIFFArtist), QString());
    // The template merges key by key: keys it does not know survive, unlike in the set imports,
    // where the same software tag disappears.
    EXPECT_EQ(tiff.value(QStringLiteral("Software")), QStringLiteral("Paint"));
    EXPECT_EQ(gps.value(keys::GPSVersion), (QVariantList{2, 2, 0, 0}));
    EXPECT_EQ(gps.value(keys::GPSLatitude).toFloat(), 0.0f);
    EXPECT_EQ(gps.value(keys::GPSLatitudeRef), QStringLiteral("N"));
    EXPECT_EQ(gps.value(keys::GPSLongitudeRef), QStringLiteral("E"));
    EXPECT_EQ(gps.value(keys::GPSAltitude).toFloat(), 0.0f);
    EXPECT_EQ(gps.value(keys::GPSAltitudeRef).toInt(), 0);
    EXPECT_EQ(gps.value(keys::GPSSpeedRef), QStringLiteral("K"));
    EXPECT_EQ(gps.value(keys::GPSTrackRef), QStringLiteral("T"));
    // Speed is held in single precision, while the coordinates checked further down must be
    // doubles.
    EXPECT_EQ(gps.value(keys::GPSSpeed).metaType().id(), QMetaType::Float);
    EXPECT_EQ(gps.value(keys::GPSDateStamp), QString());
    EXPECT_EQ(gps.value(QStringLiteral("MapDatum")), QStringLiteral("WGS-84"));

    // A photo without EXIF gets all four keys, empty texts included.
    const imageio::PropertySet noExif = templatemerge::mergedSets({}, blank);
    // The rule for empty texts depends on the photo. With an existing EXIF set they are dropped,
    // as the lens make above shows; without one, all four keys are written. The list is in sorted
    // order because the map returns its keys that way.
    EXPECT_EQ(imageio::subset(noExif, keys::ExifDictionary).keys(),
              (QStringList{keys::ExifDateTimeDigitized, keys::ExifLensMake, keys::ExifLensModel, keys::ExifUserComment}));

    // Signs decide the letters, the template's own letters are not read; numbers may be texts.
    // Coordinates stay doubles: -33.8688 is written as it was typed.
    struct Case
    {
        // The inputs are variants so that the rows can mix reals, texts and a plain integer, the
        // forms in which a number may arrive from a file.
        QVariant latitude, altitude;
        double wantLatitude, wantAltitude;
        const char *latitudeRef;
        int altitudeRef;
    };
    // In the first row the latitude -33.86880111694336 becomes its positive value with S, and the
    // altitude text -12.5 becomes 12.5 with reference 1. The last row has no minus sign, so it
    // gives N and 0.
    const QList<Case> cases{
        {-33.86880111694336, QStringLiteral("-12.5"), 33.86880111694336, 12.5, "S", 1},
        {QStringLiteral("-33.8688"), QStringLiteral("12.5"), 33.8688, 12.5, "S", 0},
        {51.5, 3, 51.5, 3.0, "N", 0},
    };
    for (const Case &c : cases) {
        QVariantMap templ = blank;
        templ.insert(keys::GPSLatitude, c.latitude);
        // The letter N is put in for every row, also for the southern ones. Those still have to
        // come out as S, which shows that the sign decides.
        templ.insert(keys::GPSLatitudeRef, QStringLiteral("N"));
        templ.insert(keys::GPSAltitude, c.altitude);
        const QVariantMap g = imageio::subset(templatemerge::mergedSets({}, templ), keys::GPSDictionary);
        EXPECT_EQ(g.value(keys::GPSLatitude).metaType().id(), QMetaType::Double);
        // The comparison is exact on purpose: a detour through single precision would change
        // 33.8688 and fail here. The altitude 12.5 has an exact binary form, so it would pass in
        // either precision.
        EXPECT_EQ(g.value(keys::GPSLatitude).toDouble(), c.wantLatitude);
        EXPECT_EQ(g.value(keys::GPSLatitudeRef), QLatin1String(c.latitudeRef));
        EXPECT_EQ(g.value(keys::GPSAltitude).toDouble(), c.wantAltitude);
        EXPECT_EQ(g.value(keys::GPSAltitudeRef).toInt(), c.altitudeRef);
    }
    // A real read from a file prints back exactly.
    QVariantMap templ = blank;
    // This is the double nearest to what single precision makes of -33.8688. All its digits must
    // come out again, less the sign, which has moved into the reference letter.
    templ.insert(keys::GPSLatitude, -33.86880111694336);
    const QVariantMap g = imageio::subset(templatemerge::mergedSets({}, templ), keys::GPSDictionary);
    EXPECT_TRUE(plist::toXml(g).value().contains("<real>33.86880111694336</real>"));
}

TEST_F(PlistImportTest, ATemplateFromTheEditorLandsInThePhotoAndKeepsItsFileDates)
{
    const QString photo = taggedJpeg(QStringLiteral("photo.jpg"));
    const QDateTime past = QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9));
    // The dates are set after the photo has been tagged, because tagging writes the file and would
    // move the modification date to the present.
    ASSERT_TRUE(files::setFileDates(photo, past, past).ok);

    // The artist is left empty on purpose, as the template clears that tag in the photo. Title and
    // keywords are set because they end up in IPTC, outside the sets an image of this kind is
    // mostly described by.
    plistexport::TemplateFields fields;
    fields.cameraMake = QStringLiteral("Other Make");
    fields.title = QStringLiteral("Bridge");
    fields.keywords = QStringLiteral("river");
    fields.latitude = QStringLiteral("-33.8688");
    fields.longitude = QStringLiteral("-70.5");
    fields.altitude = QStringLiteral("-12.5");
    fields.gpsTime = QStringLiteral("10:11:12");
    // The template goes through a real file here, so the test covers the export's spelling and the
    // import's reading together.
    const auto exported = plistexport::exportTemplate(fields, storage, nullptr);
    ASSERT_TRUE(exported.ok());

    const Outcome outcome = apply(Kind::Template, exported.path, {photo});
    ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
    ASSERT_EQ(outcome.result.written.size(), 1);
    const QString output = out(QStringLiteral("photo.jpg"));
    const QJsonObject tags = testsupport::exiftoolTags(output);
    EXPECT_EQ(tagText(tags, "IFD0:Make"), QStringLiteral("Other Make"));
    EXPECT_NE(tagText(tags, "IFD0:Artist"), QStringLiteral("Ann")) << "an empty artist field blanks the artist";
    // The lens make follows the camera make from the editor.
    EXPECT_EQ(tagText(tags, "ExifIFD:LensMake"), QStringLiteral("Other Make"));
    // The time of taking is not among the EXIF keys a template writes, so the photo's own value
    // has to survive.
    EXPECT_EQ(tagText(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2018:07:08 09:10:11"));
    EXPECT_EQ(tagText(tags, "IPTC:ObjectName"), QStringLiteral("Bridge"));
    EXPECT_EQ(tagText(tags, "IPTC:Keywords"), QStringLiteral("river"));
    EXPECT_EQ(tagText(tags, "GPS:GPSVersionID"), QStringLiteral("2 2 0 0"));
    // EXIF stores coordinates as fractions, so a small tolerance is needed here, where the merge
    // test can demand equality.
    EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 33.8688, 1e-4);
    EXPECT_EQ(tagText(tags, "GPS:GPSLatitudeRef"), QStringLiteral("S"));
    EXPECT_EQ(tagText(tags, "GPS:GPSLongitudeRef"), QStringLiteral("W"));
    // The typed -12.5 is split up: the altitude is stored without its sign, and reference 1 marks
    // it as below sea level.
    EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSAltitude")).toDouble(), 12.5, 1e-6);
    EXPECT_EQ(tags.value(QStringLiteral("GPS:GPSAltitudeRef")).toInt(), 1);
    EXPECT_EQ(tagText(tags, "GPS:GPSSpeedRef"), QStringLiteral("K"));
    EXPECT_EQ(tagText(tags, "GPS:GPSTimeStamp"), QStringLiteral("10:11:12"));

    const auto dates = files::FileDates::read(output);
    ASSERT_TRUE(dates);
    // This is the difference from the set imports: the output carries the photo's old modification
    // date instead of the time of writing.
    EXPECT_EQ(dates->modification, past);
}

TEST_F(PlistImportTest, HandWrittenXmlAndBinaryListsImportAlike)
{
    // The platform's own XML layout, as another program writes it.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>IMG_0001.JPG</key>\n\t<dict>\n"
        "\t\t<key>DateTimeOriginal</key>\n\t\t<string>2020:01:02 03:04:05</string>\n"
        "\t\t<key>ISOSpeedRatings</key>\n\t\t<array>\n\t\t\t<integer>1600</integer>\n\t\t</array>\n"
        "\t\t<key>FNumber</key>\n\t\t<real>2.8</real>\n"
        "\t</dict>\n</dict>\n</plist>\n";
    // The entry is named IMG_0001.JPG while the photo below is photo.jpg; as with the TIFF import,
    // the name plays no part.
    const QString xmlPath = dir.filePath(QStringLiteral("hand.plist"));
    ASSERT_TRUE(testsupport::writeAll(xmlPath, xml));
    const QString binaryPath = dir.filePath(QStringLiteral("binary.plist"));
    // Python's plistlib turns the same XML into the binary form. Both files thus hold equal
    // content, and the binary one comes from a writer independent of this project.
    const auto made = testsupport::runTool(QStringLiteral("python3"), {QStringLiteral("-c"),
        QStringLiteral("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                       "plistlib.dump(d, open(sys.argv[2],'wb'), fmt=plistlib.FMT_BINARY)"), xmlPath, binaryPath});
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    // Without this check a conversion that produced XML again would let the test pass without
    // touching the binary reader.
    ASSERT_TRUE(testsupport::readAll(binaryPath).startsWith("bplist00"));

    QList<QJsonObject> results;
    // Both passes use the same photo and output names, so the tags are read and kept within the
    // loop before the next pass reuses the path.
    for (const QString &plistPath : {xmlPath, binaryPath}) {
        const QString photo = otherJpeg(QStringLiteral("photo.jpg"));
        const Outcome outcome = apply(Kind::Exif, plistPath, {photo});
        ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
        results << groupOf(testsupport::exiftoolTags(out(QStringLiteral("photo.jpg"))), QStringLiteral("ExifIFD"));
    }
    EXPECT_EQ(tagText(results[0], "DateTimeOriginal"), QStringLiteral("2020:01:02 03:04:05"));
    EXPECT_EQ(results[0].value(QStringLiteral("ISO")).toInt(), 1600);
    EXPECT_NEAR(results[0].value(QStringLiteral("FNumber")).toDouble(), 2.8, 1e-9);
    // The exposure time belonged to the target photo and is not in the list, so it must be gone
    // after the EXIF set is replaced.
    EXPECT_FALSE(results[0].contains(QStringLiteral("ExposureTime")));
    EXPECT_EQ(results[0], results[1]);
}

// Each case goes through the preparing step alone and then through the whole import. The first
// must give a reason, the second must pass one on, write no photo and reveal nothing.
TEST_F(PlistImportTest, BadInputEndsTheImportWithAReasonAndWritesNothing)
{
    const QString photo = taggedJpeg(QStringLiteral("photo.jpg"));
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    struct Case
    {
        const char *name;
        Kind kind;
        QByteArray bytes;
    };
    // A hundred thousand opened arrays check that nesting ends in an ordinary refusal; a parser
    // that recursed once per level without a limit could exhaust the stack and take the whole test
    // program down.
    QByteArray deep = head;
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    // The cases move inwards: bytes that cannot be parsed, a wrong or empty top level, a wrong
    // entry, then a wrong set inside an entry. The template cases differ because its values lie
    // directly at the top level, so there the type of a single value is at fault.
    const QList<Case> cases{
        {"not a property list", Kind::Exif, "just some text\n"},
        {"truncated binary", Kind::Exif, QByteArray("bplist00\xd1\x01\x02", 11)},
        {"top level not a dictionary", Kind::Exif, head + "<array><dict/></array></plist>"},
        {"empty dictionary", Kind::Tiff, head + "<dict/></plist>"},
        {"empty template", Kind::Template, head + "<dict/></plist>"},
        {"entry is no dictionary", Kind::Tiff, head + "<dict><key>a.jpg</key><string>x</string></dict></plist>"},
        {"set is no dictionary", Kind::ExifAndGps,
         head + "<dict><key>a.jpg</key><dict><key>{GPS}</key><integer>3</integer></dict></dict></plist>"},
        {"sub-set of the complete set is no dictionary", Kind::All,
         head + "<dict><key>a.jpg</key><dict><key>{Exif}</key><array/></dict></dict></plist>"},
        {"template text is a number", Kind::Template, head + "<dict><key>Artist</key><integer>7</integer></dict></plist>"},
        {"template latitude is a list", Kind::Template, head + "<dict><key>Latitude</key><array/></dict></plist>"},
        {"deeply nested", Kind::Exif, deep},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("bad.plist"));
        ASSERT_TRUE(testsupport::writeAll(path, c.bytes));
        EXPECT_FALSE(reasonOf(prepareFromFile(c.kind, path)).isEmpty());
        const Outcome outcome = apply(c.kind, path, {photo});
        EXPECT_FALSE(outcome.ran);
        EXPECT_FALSE(outcome.refusal.isEmpty());
        // Storage and recorder are never reset between cases, so a leftover from any case would
        // also fail the ones after it.
        EXPECT_TRUE(QDir(storage).isEmpty());
        EXPECT_TRUE(revealer.calls().isEmpty());
    }
    // A file that does not exist is refused with a reason in the same way as one with bad content.
    EXPECT_FALSE(reasonOf(prepareFromFile(Kind::Exif, dir.filePath(QStringLiteral("missing.plist")))).isEmpty());
}

TEST_F(PlistImportTest, AHugeFileIsRefusedBeforeItIsRead)
{
    const QString photo = taggedJpeg(QStringLiteral("photo.jpg"));
    const QString path = dir.filePath(QStringLiteral("huge.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The start is a proper XML list, so the header gives no cause for a refusal and the size is
    // what sets this file apart.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>a</key><string>");
    // Resizing takes the file 1024 bytes past the limit without the test having to build that much
    // data in memory.
    ASSERT_TRUE(file.resize(plist::kMaxFileBytes + 1024));
    // Closing comes before the import so that the file is complete on disk when it is opened again
    // by its path.
    file.close();
    const Outcome outcome = apply(Kind::Exif, path, {photo});
    EXPECT_FALSE(outcome.ran);
    EXPECT_FALSE(outcome.refusal.isEmpty());
    EXPECT_TRUE(QDir(storage).isEmpty());
}

TEST_F(PlistImportTest, ACancelledChooserDoesNothing)
{
    const QString photo = taggedJpeg(QStringLiteral("photo.jpg"));
    // A valid export is needed here: with a broken file the import might stop for another reason
    // than the chooser's answer.
    const auto exported = plistexport::exportSelected(plistexport::Layout::Tiff, items({photo}), {0}, storage, nullptr);
    Selection selection{items({photo}), {0}, storage, &revealer};
    // The two pairs are a code of 0 with a usable file and a code of 1 with no file at all. Either
    // one has to be enough to stop the import.
    for (const auto &[code, chosen] : {std::pair{0, QStringList{exported.path}}, std::pair{1, QStringList{}}}) {
        const Outcome outcome = completeImport(Kind::Tiff, code, chosen, selection);
        EXPECT_FALSE(outcome.ran);
        // Cancelling is not an error, so a caller can tell it from a refusal by the empty text and
        // has nothing to report.
        EXPECT_TRUE(outcome.refusal.isEmpty());
    }
    // The export file already lies in the storage folder, so the test looks for the photo's output
    // instead of expecting an empty folder.
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("photo.jpg"))));
}
