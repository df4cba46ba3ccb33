/*
 * Runs rewrite::run on generated photos and checks what lands in the storage folder, what is
 * skipped and why, and what the revealer was told. A test makes its photos, builds a request from
 * the choices and the operation of one removal, runs it, and reads the outputs back with exiftool
 * or as raw bytes. Some tests change the request before the run: the storage folder, the thread
 * count, the memory budget, the progress callback or the operation itself. Hashes of photos that
 * must stay untouched are taken before the run, since afterwards there would be nothing to compare
 * with.
 */
#include <stdexcept>
#include "RewriteTestUtil.h"

#include "photo/MetadataRemoval.h"
#include "support/DngWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

using removal::What;
using Call = reveal::RecordingRevealer::Call;

namespace {

// The entropy-coded image data of a baseline JPEG: from its start-of-scan marker to the end.
QByteArray scanData(const QString &path)
{
    // The last marker is taken because a thumbnail embedded in the metadata is a JPEG with a scan
    // of its own and comes earlier. Inside baseline scan data an FF byte is followed by 00 or a
    // restart marker, so FF DA cannot turn up there by chance.
    const QByteArray bytes = testsupport::readAll(path);
    const qsizetype sos = bytes.lastIndexOf(QByteArrayLiteral("\xFF\xDA"));
    return sos < 0 ? QByteArray() : bytes.mid(sos);
}

} // namespace

// One removal and the sets expected to be left in the output after it.
struct RemovalCase
{
    What what;
    bool exif, gps, tiff, iptc; // which sets survive
};

// Joins the workspace of the fixture with the parameter, so each case starts with folders of its
// own.
class RemovalTest : public RewriteFixture, public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(RemovalTest, DropsOnlyTheNamedSetsAndKeepsTheImageData)
{
    const RemovalCase c = GetParam();
    // The photo carries all four sets, so a tag absent from the output was taken out by the
    // removal.
    const QString photo = taggedJpeg(QStringLiteral("IMG_0001.JPG"));
    const QByteArray sourceHash = testsupport::sha256Of(photo);

    const rewrite::Result result = rewrite::run(request({photo}, removal::choicesFor(c.what), removal::operationFor(c.what)));
    // This has to stop the test on failure, because the first written path is used below.
    ASSERT_EQ(result.written, QStringList{out(QStringLiteral("IMG_0001.JPG"))});
    EXPECT_TRUE(result.skipped.isEmpty());
    EXPECT_EQ(testsupport::sha256Of(photo), sourceHash) << "the source must not change";

    const QString output = result.written.first();
    const QJsonObject tags = testsupport::exiftoolTags(output);
    // One tag stands for each set. Make lives in IFD0 and DateTimeOriginal in ExifIFD, so removing
    // EXIF must leave the camera make in place.
    EXPECT_EQ(hasTag(tags, "ExifIFD:DateTimeOriginal"), c.exif);
    EXPECT_EQ(hasTag(tags, "GPS:GPSLatitude"), c.gps);
    EXPECT_EQ(hasTag(tags, "IFD0:Make"), c.tiff);
    EXPECT_EQ(hasTag(tags, "IPTC:ObjectName"), c.iptc);
    // A surviving set must keep its content too: the hemisphere letter, both keywords in their
    // order, and the artist.
    if (c.gps)
        EXPECT_EQ(tagText(tags, "GPS:GPSLatitudeRef"), QStringLiteral("S"));
    if (c.iptc)
        EXPECT_EQ(tags.value(QStringLiteral("IPTC:Keywords")).toVariant().toStringList(), (QStringList{"sea", "boat"}));
    if (c.tiff)
        EXPECT_EQ(tagText(tags, "IFD0:Artist"), QStringLiteral("Ann"));
    // Equal scan bytes show that the picture was not decoded and encoded again.
    EXPECT_EQ(scanData(output), scanData(photo));
    EXPECT_EQ(tags.value(QStringLiteral("File:ImageWidth")).toInt(), 64);
}

// The flags are in the order exif, gps, tiff, iptc. TIFF tags go only with What::All; the other
// four removals leave them.
INSTANTIATE_TEST_SUITE_P(EveryRemoval, RemovalTest,
                         ::testing::Values(RemovalCase{What::Exif, false, true, true, true},
                                           RemovalCase{What::Gps, true, false, true, true},
                                           RemovalCase{What::Iptc, true, true, true, false},
                                           RemovalCase{What::ExifAndGps, false, false, true, true},
                                           RemovalCase{What::All, false, false, false, false}));

// Removing EXIF reveals the files one by one, removing GPS or IPTC does so and then opens the
// folder, and removing everything opens the folder once. The calls are compared as a list, so
// their order counts as well.
TEST_F(RewriteFixture, RevealsAsEachRemovalSays)
{
    const QString a = taggedJpeg(QStringLiteral("a.jpg"));
    const QString b = taggedJpeg(QStringLiteral("b.jpg"));
    const struct {
        What what;
        QList<Call> calls;
    } cases[] = {
        {What::Exif, {{Call::FileInFolder, {out("a.jpg")}, storage}, {Call::FileInFolder, {out("b.jpg")}, storage}}},
        {What::Gps, {{Call::FileInFolder, {out("a.jpg")}, storage}, {Call::FileInFolder, {out("b.jpg")}, storage},
                     {Call::Folder, {storage}, {}}}},
        {What::Iptc, {{Call::FileInFolder, {out("a.jpg")}, storage}, {Call::FileInFolder, {out("b.jpg")}, storage},
                      {Call::Folder, {storage}, {}}}},
        {What::All, {{Call::Folder, {storage}, {}}}},
    };
    for (const auto &c : cases) {
        // The recorder is shared by the rounds, so calls of the previous removal must go first.
        // The outputs of that round stay in storage and are written over.
        revealer.clear();
        rewrite::run(request({a, b}, removal::choicesFor(c.what), removal::operationFor(c.what)));
        EXPECT_EQ(revealer.calls(), c.calls) << removal::actionName(c.what).toStdString();
    }
}

TEST_F(RewriteFixture, StripAllLeavesNoMetadataSetsBehind)
{
    const QString photo = taggedJpeg(QStringLiteral("p.jpg"));
    const rewrite::Result result = rewrite::run(request({photo}, removal::choicesFor(What::All), removal::operationFor(What::All)));
    ASSERT_EQ(result.written.size(), 1);
    const QJsonObject tags = testsupport::exiftoolTags(result.written.first());
    // The check walks over all tags found instead of asking for known ones, so a tag the fixture
    // never set is caught as well.
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        // Keys have the form group:tag, so the part before the first colon is the group. Groups
        // such as File describe the file itself and may remain.
        const QString group = it.key().section(QLatin1Char(':'), 0, 0);
        EXPECT_FALSE(group == "IFD0" || group == "ExifIFD" || group == "GPS" || group == "IPTC" || group == "JFIF"
                     || group.startsWith("MakerNotes"))
            << it.key().toStdString();
    }
}

// A removal that cannot take out everything it names writes nothing and says why: an XMP packet the
// toolkit cannot parse still holds the XMP copies, an AFCP trailer after the picture holds IPTC
// (removing everything takes the trailer, unless bytes of no known kind lie before it). What the
// removal can reach it takes, and the trailer it leaves alone stays, its footer naming where it now
// starts.
TEST_F(RewriteFixture, ARemovalThatCannotTakeEverythingItNamesIsRefused)
{
    const QString plain = taggedJpeg(QStringLiteral("plain.jpg"));
    const QByteArray jpeg = testsupport::readAll(plain);

    // The length of 29 takes in the zero byte that ends the 28-character XMP identifier. The
    // attribute value without quotes makes the XML malformed, so the packet is recognised as XMP
    // but cannot be parsed.
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/", 29)
                           + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><broken attr=</x:xmpmeta>";
    // The segment length is big-endian and counts its own two bytes but not the marker, hence size
    // + 2.
    const QByteArray app1 = QByteArray("\xFF\xE1", 2) + char((xmp.size() + 2) >> 8) + char((xmp.size() + 2) & 0xff) + xmp;
    const QString brokenXmp = sources + QStringLiteral("/broken-xmp.jpg");
    // The first two bytes are the start-of-image marker; the new segment goes right behind it,
    // before the other segments.
    ASSERT_TRUE(testsupport::writeAll(brokenXmp, jpeg.left(2) + app1 + jpeg.mid(2)));

    // An AFCP trailer: header, no entries, and the footer that names where it starts.
    const auto be32 = [](quint32 v) { return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v); };
    // The trailer is 24 bytes: a 12-byte header, then a 12-byte footer with the tag, the start
    // offset and four zero bytes. The explicit length of 8 is needed because the text contains
    // zero bytes. As the trailer follows the picture directly, a JPEG of 1000 bytes gives a start
    // offset of 1000.
    const QByteArray trailer = QByteArray("AXS!\0\1\0\0", 8) + be32(0) + "AXS!" + be32(quint32(jpeg.size())) + be32(0);
    const QString withTrailer = sources + QStringLiteral("/afcp.jpg");
    ASSERT_TRUE(testsupport::writeAll(withTrailer, jpeg + trailer));
    // The same after bytes of no known kind: what they are nobody can tell, so nothing can take them.
    const QByteArray afterJunk = QByteArray("AXS!\0\1\0\0", 8) + be32(0) + "AXS!" + be32(quint32(jpeg.size() + 5)) + be32(0);
    const QString withJunk = sources + QStringLiteral("/junk.jpg");
    // The five bytes of JUNK! push the trailer back, which is why its footer names the JPEG size
    // plus 5.
    ASSERT_TRUE(testsupport::writeAll(withJunk, jpeg + "JUNK!" + afterJunk));

    struct Case
    {
        QString photo;
        What what;
        const char *reason; // empty: written
    };
    // The same photo can be refused for one removal and written for another. Removing GPS must
    // look inside the broken packet, while removing everything drops it whole; the AFCP trailer
    // stands in the way of removing IPTC but not of removing GPS.
    const Case cases[] = {
        {brokenXmp, What::Gps, "XMP packet cannot be read"},
        {brokenXmp, What::All, ""},
        {withTrailer, What::Iptc, "AFCP trailer"},
        {withTrailer, What::All, ""},
        {withTrailer, What::Gps, ""},
        {withJunk, What::All, "AFCP trailer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.photo.toStdString() + " " + std::to_string(int(c.what)));
        const QString output = out(QFileInfo(c.photo).fileName());
        // Cases on the same photo share an output name, so a leftover from an earlier case would
        // spoil the check that a refusal leaves no file.
        QFile::remove(output);
        const rewrite::Result result = rewrite::run(request({c.photo}, removal::choicesFor(c.what), removal::operationFor(c.what)));
        // An empty reason begins with the terminating zero, so this branch is taken only for the
        // cases expected to be refused.
        if (*c.reason) {
            ASSERT_EQ(result.skipped.size(), 1);
            EXPECT_TRUE(result.skipped.first().reason.contains(QLatin1String(c.reason)))
                << result.skipped.first().reason.toStdString();
            EXPECT_FALSE(QFileInfo::exists(output));
            continue;
        }
        ASSERT_EQ(result.written, QStringList{output});
        const QJsonObject tags = testsupport::exiftoolTags(output);
        // The cases that reach this point remove either GPS or everything, so the position must be
        // gone in all of them.
        EXPECT_FALSE(hasTag(tags, "GPS:GPSLatitude"));
        const QByteArray written = testsupport::readAll(output);
        if (c.photo == withTrailer && c.what == What::All) {
            // FF D9 is the end-of-image marker; ending with it means that nothing follows the
            // picture.
            EXPECT_TRUE(written.endsWith("\xFF\xD9")) << "removing everything takes the trailer";
        } else if (c.photo == withTrailer) {
            // Taking out GPS changes the size of the picture, so the trailer starts elsewhere than
            // before. The first 16 bytes, the header and the footer's tag, stay as they were, and
            // the offset after them must be the new start: if the picture ends at 900, it reads
            // 900.
            const qsizetype at = written.size() - trailer.size();
            EXPECT_EQ(written.sliced(at), trailer.left(16) + be32(quint32(at)) + be32(0)) << "the trailer stays";
        }
        else
            EXPECT_FALSE(testsupport::readAll(output).contains("broken attr")) << "removing everything takes the packet";
    }
}

TEST_F(RewriteFixture, WalksTheSelectionInCatalogueOrderAndReportsEverySkip)
{
    const QString good1 = taggedJpeg(QStringLiteral("one.jpg"));
    // This path is never created, so it stands for a photo that vanished after it was catalogued.
    const QString missing = sources + QStringLiteral("/vanished.jpg");
    const QString empty = sources + QStringLiteral("/empty.jpg");
    const QString text = sources + QStringLiteral("/notes.jpg");
    const QString good2 = taggedJpeg(QStringLiteral("two.jpg"));
    const QString unselected = taggedJpeg(QStringLiteral("three.jpg"));
    testsupport::writeAll(empty, {});
    testsupport::writeAll(text, "just some text, not a picture\n");

    // The last argument selects photos by their index in the list. Index 5 is left out, so
    // three.jpg must be neither written nor reported as skipped.
    const rewrite::Result result = rewrite::run(request({good1, missing, empty, text, good2, unselected},
                                                        removal::choicesFor(What::Gps), removal::operationFor(What::Gps),
                                                        {0, 1, 2, 3, 4}));
    EXPECT_EQ(result.written, (QStringList{out("one.jpg"), out("two.jpg")}));
    ASSERT_EQ(result.skipped.size(), 3);
    // Skips are expected in the order of the list, with the good photos passed over.
    EXPECT_EQ(result.skipped[0].path, missing);
    EXPECT_EQ(result.skipped[1].path, empty);
    EXPECT_EQ(result.skipped[2].path, text);
    for (const auto &skip : result.skipped)
        EXPECT_FALSE(skip.reason.isEmpty());
    // A failed photo must leave nothing under its output name, not even an empty file.
    EXPECT_FALSE(QFileInfo::exists(out("vanished.jpg")));
    EXPECT_FALSE(QFileInfo::exists(out("empty.jpg")));
    EXPECT_FALSE(QFileInfo::exists(out("notes.jpg")));
    EXPECT_FALSE(QFileInfo::exists(out("three.jpg")));
}

// Both photos are called same.jpg and go to the same storage folder. The second one is 32 pixels
// wide and the tagged one 64, so the width tells whose output is there at the end.
TEST_F(RewriteFixture, TheLaterPhotoWinsASharedOutputName)
{
    const QString first = taggedJpeg(QStringLiteral("same.jpg"), dir.filePath(QStringLiteral("x")));
    const QString second = dir.filePath(QStringLiteral("y/same.jpg"));
    QDir().mkpath(dir.filePath(QStringLiteral("y")));
    ASSERT_TRUE(testsupport::makeImage(second, "jpg", QSize(32, 16)));
    for (int round = 0; round < 5; ++round) { // the walk runs on several threads: the order must hold every time
        const rewrite::Result result = rewrite::run(request({first, second}, removal::choicesFor(What::Exif),
                                                            removal::operationFor(What::Exif)));
        // Both writes count as written, although only one file remains.
        EXPECT_EQ(result.written.size(), 2);
        EXPECT_EQ(testsupport::exiftoolTags(out("same.jpg")).value("File:ImageWidth").toInt(), 32);
    }
}

// The storage folder is the photos' own folder: each photo is replaced by its rewritten self, a
// raw one too, still raw (never by rendered pixels).
TEST_F(RewriteFixture, InItsOwnFolderThePhotoIsReplacedByItsRewrittenSelf)
{
    const QString photo = taggedJpeg(QStringLiteral("own.jpg"));
    const QString raw = sources + QStringLiteral("/own.dng");
    ASSERT_TRUE(testsupport::writeDng(raw));
    // The position is added to the raw file as well, so its absence afterwards shows that the raw
    // file really was rewritten.
    ASSERT_TRUE(testsupport::exiftoolSet(raw, {QStringLiteral("-GPSLatitude=10"), QStringLiteral("-GPSLatitudeRef=N")}));
    rewrite::Request r = request({photo, raw}, removal::choicesFor(What::Gps), removal::operationFor(What::Gps));
    // With the storage folder set to the source folder, the output path of a photo is the photo
    // itself.
    r.storageFolder = sources;
    const rewrite::Result result = rewrite::run(r);
    EXPECT_EQ(result.written, (QStringList{photo, raw}));
    EXPECT_FALSE(hasTag(testsupport::exiftoolTags(photo), "GPS:GPSLatitude"));
    const QJsonObject rawTags = testsupport::exiftoolTags(raw);
    EXPECT_FALSE(hasTag(rawTags, "GPS:GPSLatitude"));
    // Losing the position is not enough: a file of rendered pixels would lack it too, so the type
    // must still be DNG.
    EXPECT_EQ(rawTags.value("File:FileType").toString(), QStringLiteral("DNG"));
    // Hidden files are listed too, so a temporary file left over from the replacement would raise
    // the count above two.
    EXPECT_EQ(QDir(sources).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A raw type without a writer of its own (a Panasonic RW2: TIFF with its own magic number) would be
// rewritten only by the TIFF fallback, with rendered pixels: in its own folder it is skipped with
// the reason and keeps its bytes.
TEST_F(RewriteFixture, InItsOwnFolderARawPhotoWithoutWriterIsSkippedWithTheReason)
{
    const QString tiff = sources + QStringLiteral("/base.tif"), raw = sources + QStringLiteral("/own.rw2");
    ASSERT_TRUE(testsupport::runTool(testsupport::imageMagickConvert(),
                                     {"-size", "16x12", "gradient:red-blue", "-compress", "none", tiff}).ok());
    // The tags go in while the file is still an ordinary TIFF, before its magic number is changed.
    ASSERT_TRUE(testsupport::exiftoolSet(tiff, {QStringLiteral("-GPSLatitude=10"), QStringLiteral("-GPSLatitudeRef=N")}));
    QByteArray bytes = testsupport::readAll(tiff);
    // II means little-endian, so byte 2 is the low byte of the magic number. It changes from 0x2A,
    // the asterisk, to 0x55, and the rest of the file stays a valid TIFF layout.
    ASSERT_TRUE(bytes.startsWith("II*"));
    bytes[2] = 0x55;
    ASSERT_TRUE(testsupport::writeAll(raw, bytes));
    // The folder listing at the end expects the raw file alone.
    QFile::remove(tiff);
    const QByteArray before = testsupport::sha256Of(raw);

    rewrite::Request r = request({raw}, removal::choicesFor(What::Gps), removal::operationFor(What::Gps));
    r.storageFolder = sources;
    const rewrite::Result result = rewrite::run(r);
    EXPECT_TRUE(result.written.isEmpty());
    ASSERT_EQ(result.skipped.size(), 1);
    EXPECT_EQ(result.skipped.first().reason, QStringLiteral("a raw photo is not replaced by a rendered copy in its own folder"));
    EXPECT_EQ(testsupport::sha256Of(raw), before);
    EXPECT_EQ(QDir(sources).entryList(QDir::Files | QDir::Hidden), QStringList{"own.rw2"});
}

// Only index 1 is selected, and its output would be a.jpg in storage, where the catalogued but
// unselected photo already lies. The selected photo must be skipped and the other one keep its
// bytes. A photo may be replaced only by its own rewritten self.
TEST_F(RewriteFixture, NeverReplacesAnotherCataloguedPhotoInTheStorageFolder)
{
    const QString inStorage = taggedJpeg(QStringLiteral("a.jpg"), storage);
    const QString elsewhere = taggedJpeg(QStringLiteral("a.jpg"));
    const QByteArray before = testsupport::sha256Of(inStorage);
    const rewrite::Result result = rewrite::run(request({inStorage, elsewhere}, removal::choicesFor(What::Gps),
                                                        removal::operationFor(What::Gps), {1}));
    EXPECT_TRUE(result.written.isEmpty());
    ASSERT_EQ(result.skipped.size(), 1);
    EXPECT_EQ(result.skipped.first().path, elsewhere);
    EXPECT_EQ(testsupport::sha256Of(inStorage), before);
}

TEST_F(RewriteFixture, MultiPageTiffKeepsEveryPage)
{
    const QString tiff = sources + QStringLiteral("/pages.tif");
    ASSERT_TRUE(testsupport::makeMultiPageTiff(tiff, 3));
    // One tag goes to the EXIF set, which the removal takes, and one to IFD0, which it must leave.
    ASSERT_TRUE(testsupport::exiftoolSet(tiff, {QStringLiteral("-Artist=Ann"), QStringLiteral("-DateTimeOriginal=2018:01:01 00:00:00")}));
    const rewrite::Result result = rewrite::run(request({tiff}, removal::choicesFor(What::Exif), removal::operationFor(What::Exif)));
    ASSERT_EQ(result.written.size(), 1);
    const testsupport::ToolResult identify = testsupport::runTool(QStringLiteral("identify"), {result.written.first()});
    // The tool prints one line for each page, so three line ends mean three pages.
    EXPECT_EQ(identify.out.count('\n'), 3) << identify.out.constData();
    const QJsonObject tags = testsupport::exiftoolTags(result.written.first());
    EXPECT_FALSE(hasTag(tags, "ExifIFD:DateTimeOriginal"));
    EXPECT_EQ(tagText(tags, "IFD0:Artist"), QStringLiteral("Ann"));
}

TEST_F(RewriteFixture, ATypeWithoutWriterIsCopiedUnderTheFallbackAndSkippedWithoutIt)
{
    const QString bmp = sources + QStringLiteral("/picture.bmp");
    ASSERT_TRUE(testsupport::runTool(testsupport::imageMagickConvert(), {QStringLiteral("-size"), QStringLiteral("8x8"),
                                                                          QStringLiteral("xc:red"), bmp}).ok());
    rewrite::Result withFallback = rewrite::run(request({bmp}, removal::choicesFor(What::Exif), removal::operationFor(What::Exif)));
    // Removing EXIF allows the fallback copy. The copy counts as written and is also listed as
    // copied unchanged, which tells the caller that nothing was removed from it.
    ASSERT_EQ(withFallback.written, QStringList{out("picture.bmp")})
        << (withFallback.skipped.isEmpty() ? "" : withFallback.skipped.first().reason.toStdString());
    EXPECT_EQ(withFallback.copiedUnchanged, QStringList{out("picture.bmp")});
    EXPECT_EQ(testsupport::sha256Of(out("picture.bmp")), testsupport::sha256Of(bmp));

    // Without this the copy from the first run would still be there, and the check for a missing
    // output would fail.
    QFile::remove(out("picture.bmp"));
    // Removing IPTC has no such fallback, so the same picture is skipped.
    rewrite::Result without = rewrite::run(request({bmp}, removal::choicesFor(What::Iptc), removal::operationFor(What::Iptc)));
    EXPECT_TRUE(without.written.isEmpty());
    ASSERT_EQ(without.skipped.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(out("picture.bmp"))) << "no empty file may stand where nothing was written";

    // A variant the metadata library cannot open (BigTIFF) is a type that cannot be written, not "not
    // an image".
    const QString big = sources + QStringLiteral("/big.tif");
    // The TIFF64 prefix makes ImageMagick write BigTIFF whatever the file extension says.
    ASSERT_TRUE(testsupport::runTool(testsupport::imageMagickConvert(), {QStringLiteral("-size"), QStringLiteral("8x8"),
                                                                          QStringLiteral("xc:red"), "TIFF64:" + big}).ok());
    rewrite::Result bigTiff = rewrite::run(request({big}, removal::choicesFor(What::Iptc), removal::operationFor(What::Iptc)));
    ASSERT_EQ(bigTiff.skipped.size(), 1);
    EXPECT_TRUE(bigTiff.skipped.first().reason.startsWith(QStringLiteral("this file type cannot be written")))
        << bigTiff.skipped.first().reason.toStdString();
}

// Photos in flight are bounded by bytes as well as by threads: with a budget smaller than any one
// photo, each still goes through, one at a time.
TEST_F(RewriteFixture, AMemoryBudgetSmallerThanAPhotoLetsThemThroughOneAtATime)
{
    QStringList photos;
    for (int i = 0; i < 4; ++i)
        photos << taggedJpeg(QStringLiteral("p%1.jpg").arg(i));
    rewrite::Request r = request(photos, removal::choicesFor(What::Gps), {});
    const rewrite::Operation strip = removal::operationFor(What::Gps);
    // The operation runs on the worker threads, so the counters are atomic. The first holds the
    // photos being worked on now, the second the highest number seen.
    std::atomic<int> inFlight{0}, most{0};
    // Wraps the real removal to count overlaps; the empty operation given to the request above is
    // only a placeholder for it.
    r.operation = [&](const rewrite::PhotoInput &input) {
        const int now = ++inFlight;
        most.store(std::max(most.load(), now));
        // The pause keeps a photo in the operation long enough for another thread to enter it, if
        // the budget let one in.
        QThread::msleep(20);
        const rewrite::PhotoPlan plan = strip(input);
        --inFlight;
        return plan;
    };
    r.threads = 4;
    // Four threads alone would allow four photos at once, so the budget has to be what holds them
    // back. A photo over the budget must still be let in when no other is in flight, or the walk
    // would wait for ever.
    r.memoryBudget = 1;
    const rewrite::Result result = rewrite::run(r);
    EXPECT_EQ(result.written.size(), photos.size());
    EXPECT_EQ(most.load(), 1);
}

TEST_F(RewriteFixture, ProgressCanStopTheWalk)
{
    QStringList photos;
    for (int i = 0; i < 6; ++i)
        photos << taggedJpeg(QStringLiteral("p%1.jpg").arg(i));
    rewrite::Request r = request(photos, removal::choicesFor(What::Gps), removal::operationFor(What::Gps));
    // With one thread no other photo is under way when the callback says stop, so the counts below
    // are exact.
    r.threads = 1;
    int calls = 0;
    // Returning false stops the walk. The callback gets 1 and goes on, gets 2 and stops, which
    // gives two calls and two written photos out of six.
    r.progress = [&](int done, int total, const QString &) {
        ++calls;
        EXPECT_EQ(total, 6);
        return done < 2;
    };
    const rewrite::Result result = rewrite::run(r);
    // A stopped walk still returns what it had finished, marked as cancelled.
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.written.size(), 2);
    EXPECT_EQ(calls, 2);
}

// An error that escapes a library while one photo is written ends that photo only: the photos
// after it are written and the summary names it with the library's text.
TEST_F(RewriteFixture, ALibraryFailureEndsOnlyThatPhoto)
{
    // The failing photo is in the middle, so the run has to get past it to write the last one.
    const QStringList photos{taggedJpeg(QStringLiteral("one.jpg")), taggedJpeg(QStringLiteral("bad.jpg")),
                             taggedJpeg(QStringLiteral("two.jpg"))};
    const rewrite::Operation strip = removal::operationFor(What::Gps);
    // The exception leaves the operation in the midst of the walk. It must be caught for that
    // photo; escaping from a worker thread it would end the whole process.
    rewrite::Request r = request(photos, removal::choicesFor(What::Gps), [strip](const rewrite::PhotoInput &input) {
        if (input.sourcePath.endsWith(QLatin1String("bad.jpg")))
            throw std::runtime_error("library gave up");
        return strip(input);
    });
    r.threads = 2;
    const rewrite::Result result = rewrite::run(r);
    EXPECT_EQ(result.written, (QStringList{out("one.jpg"), out("two.jpg")}));
    ASSERT_EQ(result.skipped.size(), 1);
    EXPECT_EQ(result.skipped[0].path, photos[1]);
    // The reason is the exception's own text behind a fixed prefix.
    EXPECT_EQ(result.skipped[0].reason, QStringLiteral("failed: library gave up"));
    EXPECT_FALSE(QFileInfo::exists(out("bad.jpg")));
}
