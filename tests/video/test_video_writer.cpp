#include "media/MediaFileStep.h"
#include "media/VideoReader.h"
#include "platform/files/FileDates.h"
#include "platform/mediaasset/MetadataKeys.h"
#include "platform/mediaasset/Mp4Boxes.h"
#include "platform/mediaasset/Mp4Metadata.h"
#include "support/CliRunner.h"
#include "support/MediaFixtures.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"
#include "support/StorageWorkspace.h"
#include "support/Tools.h"
#include "video/VideoDateActions.h"
#include "video/VideoMetadataWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace video;
using mediawriters::videoPanelShowing;
namespace ma = mediaasset;

static const bool zonePinned = testsupport::pinTimeZone();

namespace {

QStringList identifiersAndValues(const ma::MetadataItems &items)
{
    QStringList out;
    for (const ma::MetadataItem &m : items)
        out << ma::effectiveIdentifier(m) + QLatin1Char('=') + m.stringValue();
    return out;
}

IKImageItemPtr itemOf(const QString &path)
{
    return media::readMediaFile(path, media::ImportOrigin::Chosen, *media::defaultVideoReader()).value_or(nullptr);
}

// ffmpeg's hash of every stream's packets (stream copy), one line per stream.
QByteArray streamHashes(const QString &path)
{
    const testsupport::ToolResult r = testsupport::runTool(
        "ffmpeg", {"-v", "error", "-i", path, "-map", "0", "-c", "copy", "-f", "streamhash", "-"});
    return r.ok() ? r.out : QByteArray("unreadable: ") + r.err;
}

ma::MetadataItems readBack(const QString &path)
{
    const auto items = ma::mp4::readItems(path);
    return items ? *items : ma::MetadataItems{};
}

QString valueOf(const ma::MetadataItems &items, const QString &identifier)
{
    for (const ma::MetadataItem &m : items)
        if (m.identifier == identifier)
            return m.stringValue();
    return QStringLiteral("<absent>");
}

// Where the file's mdat box starts, -1 when it has none.
qint64 mdatOffset(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const ma::mp4::BoxHeader &box : ma::mp4::scanTopLevel(file).value_or(QList<ma::mp4::BoxHeader>()))
        if (box.type == "mdat")
            return box.offset;
    return -1;
}

} // namespace

// The change gates: a group's rows only with its flag, and within it only the fields that
// differ from what the panel showed; location and artwork whatever the flags.
TEST(VideoSaveItems, GroupsFieldsLocationAndArtwork)
{
    IKImageItem item;
    item.fileTitle = "T";
    item.fileDirector = "D";
    item.filePublisher = "P";
    item.latitudeFormat = "+";
    item.filelatitude = 37.3349;
    item.longtitudeFormat = "-";
    item.filelongtitude = 122.009;
    item.AtitudeFormat = "+";
    item.fileAtitude = 30;
    const VideoPanel shown = videoPanelShowing(item);
    EXPECT_EQ(shown.longitude, "-122.009000");

    struct Case
    {
        const char *name;
        std::function<void(VideoPanel &)> edit;
        QStringList expected;
    };
    const QString loci = "uiso/loci=+37.334900-122.009000+30.000000";
    const Case cases[] = {
        {"nothing edited: the location only", [](VideoPanel &) {}, {loci}},
        {"title edited: the basic fields that differ", [](VideoPanel &p) {
             p.basicInfoChange = true;
             p.title.text = "New";
             p.producer.text = "Prod";
             p.publisher.text = "not written: its group is closed";
         },
         {"itsk/%A9nam=New", "mdta/com.apple.quicktime.producer=Prod", loci}},
        {"second group", [](VideoPanel &p) {
             p.cameraInfoChange = true;
             p.publisher.text = "Pub";
             p.copyright.text = "C";
             p.keywords.text = "a,b";
             p.description.text = "Desc";
             p.recordingDate.text = "2021-07-04 18:30:15";
             p.title.text = "not written: its group is closed";
         },
         {"common/publisher=Pub", "common/copyrights=C", "mdta/com.apple.quicktime.keywords=a,b", "common/description=Desc",
          "uiso/date=2021-07-04 18:30:15", loci}},
        {"empty altitude leaves a lone +", [](VideoPanel &p) { p.altitude.clear(); }, {"uiso/loci=+37.334900-122.009000+"}},
        {"no longitude, no location", [](VideoPanel &p) { p.longitude.clear(); }, {}},
    };
    for (const Case &c : cases) {
        VideoPanel panel = shown;
        c.edit(panel);
        EXPECT_EQ(identifiersAndValues(savedItems(item, panel)), c.expected) << c.name;
    }

    VideoPanel keywords = shown;
    keywords.cameraInfoChange = true;
    keywords.keywords.text = "x";
    const ma::MetadataItem k = savedItems(item, keywords).first();
    EXPECT_EQ(k.value.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(k.dataType, ma::keys::DataTypeRawData);
    EXPECT_EQ(k.extendedLanguageTag, "und");
}

// An item that says what the source already says keeps the source's box; the source's other
// items of the same field take the new value in their own form.
TEST(VideoSaveItems, ReconcilesWithTheSourcesItemsOfTheSameField)
{
    const ma::MetadataItems source{
        ma::makeItem("mdta", "com.apple.quicktime.creationdate", "2019-01-01T10:00:00+0100"),
        ma::makeItem("mdta", "com.apple.quicktime.location.ISO6709", "+37.3349-122.0090+030.000/"),
        ma::makeItem("uiso", "loci", "+37.3349-122.0090+030.000/"),
        ma::makeItem("udta", "\xA9nam", "Old"),
    };
    const ma::MetadataItems saved{
        ma::makeItem("itsk", "\xA9nam", "New"),
        ma::makeItem("uiso", "date", "2021-07-04 18:30:15"),
        ma::makeItem("uiso", "loci", "+37.334900-122.009000+30.000000"),
    };
    EXPECT_EQ(identifiersAndValues(reconciledItems(saved, source)),
              (QStringList{"itsk/%A9nam=New", "uiso/date=2021-07-04 18:30:15", "udta/%A9nam=New",
                           "mdta/com.apple.quicktime.creationdate=2021-07-04T18:30:15+0200"}));

    const ma::MetadataItems moved{ma::makeItem("uiso", "loci", "-33.856800+151.215300+5")};
    EXPECT_EQ(identifiersAndValues(reconciledItems(moved, source)),
              (QStringList{"uiso/loci=-33.856800+151.215300+5",
                           "mdta/com.apple.quicktime.location.ISO6709=-33.856800+151.215300+5.000/"}));
}

// The removal table: an empty item per field that holds text, the location only when both
// magnitudes are above 0.
TEST(VideoRemovalItems, OneEmptyItemPerFieldHeld)
{
    IKImageItem item;
    item.fileTitle = "T";
    item.fileKeyWords = "a,b";
    item.filelatitude = 0;
    item.filelongtitude = 122.009;
    EXPECT_EQ(identifiersAndValues(removalItems(item)), (QStringList{"itsk/%A9nam=", "uiso/kywd="}));
    item.filelatitude = 37.3;
    item.fileImage = QImage(2, 2, QImage::Format_RGB32);
    EXPECT_EQ(identifiersAndValues(removalItems(item)),
              (QStringList{"itsk/%A9nam=", "uiso/kywd=", "uiso/loci=", "common/artwork="}));
}

namespace {

struct Fixture
{
    const char *name;
    QStringList ffmpegArguments;
    QStringList extraInputs; // CHAPTERS and SUBTITLES stand for the files below
};

const char *const ChapterList = ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=One\n"
                                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=Two\n";
const char *const SubtitleList = "1\n00:00:00,000 --> 00:00:00,800\nHello\n";

// Movies as cameras, phones and editors leave them: moov at the front or the end, a timecode
// track, a chapter track with a subtitle track, QuickTime metadata keys already there.
const Fixture Movies[] = {
    {"front.mov", {"-movflags", "+faststart", "-timecode", "01:00:00:00", "-metadata", "title=Old"}},
    {"end.mp4", {"-metadata", "title=Old", "-metadata", "comment=kept comment"}},
    {"phone.mov", {"-movflags", "use_metadata_tags+faststart", "-metadata", "com.apple.quicktime.make=Apple",
                   "-metadata", "com.apple.quicktime.creationdate=2019-01-01T10:00:00+0100",
                   "-metadata", "com.apple.quicktime.location.ISO6709=+48.8566+002.3522+035.000/"}},
    {"edited.mov",
     {"-map", "0:v", "-map", "1:a", "-map", "3:s", "-map_chapters", "2", "-c:s", "mov_text", "-metadata", "title=Old"},
     {"-f", "ffmetadata", "-i", "CHAPTERS", "-i", "SUBTITLES"}},
};

// The clip of a fixture, its chapter and subtitle inputs written beside it.
bool makeMovie(const Fixture &f, const QString &path)
{
    QStringList inputs = f.extraInputs;
    const QString chapters = path + QStringLiteral(".chapters.txt"), subtitles = path + QStringLiteral(".srt");
    for (QString &a : inputs) {
        if (a == QLatin1String("CHAPTERS") || a == QLatin1String("SUBTITLES")) {
            const bool isChapters = a == QLatin1String("CHAPTERS");
            a = isChapters ? chapters : subtitles;
            QFile file(a);
            if (!file.open(QIODevice::WriteOnly) || file.write(isChapters ? ChapterList : SubtitleList) < 0)
                return false;
        }
    }
    const bool made = testsupport::makeClip(path, f.ffmpegArguments, inputs);
    QFile::remove(chapters);
    QFile::remove(subtitles);
    return made;
}

} // namespace

// A save over real movies: exiftool and our reader find the new items under their places, the
// items not edited stay, every stream is byte-identical, the source is untouched.
TEST(VideoSave, WritesTheItemsAndKeepsEveryStream)
{
    for (const Fixture &f : Movies) {
        SCOPED_TRACE(f.name);
        testsupport::StorageWorkspace ws;
        const QString src = ws.source(f.name);
        ASSERT_TRUE(makeMovie(f, src));
        const QByteArray before = testsupport::sha256Of(src);
        const IKImageItemPtr item = itemOf(src);

        VideoPanel panel = videoPanelShowing(*item);
        panel.basicInfoChange = panel.cameraInfoChange = true;
        panel.title.text = "Nouveau titre";
        panel.director.text = "Agnès";
        panel.keywords.text = "sea,sun";
        panel.publisher.text = "Pub";
        panel.recordingDate.text = "2021-07-04 18:30:15";
        panel.latitude = "37.334900";
        panel.longitude = "-122.009000";
        panel.altitude = "30.000000";
        panel.createdDate.text = "2020:01:02 03:04:05";

        const mediawriters::ItemResult r = saveChangedVideo(*item, panel, ws.storage());
        const QString out = ws.output(f.name);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.output, out);
        EXPECT_EQ(testsupport::sha256Of(src), before);
        EXPECT_EQ(streamHashes(out), streamHashes(src));
        EXPECT_EQ(ws.storageEntries(), QStringList{f.name});

        const QJsonObject x = testsupport::exiftoolTags(out);
        EXPECT_EQ(x.value("ItemList:Title").toString(), "Nouveau titre");
        EXPECT_EQ(x.value("ItemList:Publisher").toString(), "Pub");
        EXPECT_EQ(x.value("Keys:Director").toString(), "Agnès");
        EXPECT_EQ(x.value("UserData:DateTimeOriginal").toString(), "2021:07:04 18:30:15");
        EXPECT_NEAR(x.value("Composite:GPSLongitude").toDouble(), -122.009, 1e-4);
        EXPECT_NEAR(x.value("Composite:GPSLatitude").toDouble(), 37.3349, 1e-4);
        // The 3GPP boxes by their box ids (exiftool lists them in its UserData group): the location
        // with its fields as 3GPP defines them, the recording date.
        const QJsonObject boxes = testsupport::exiftoolTags(out, {"-D", "-UserData:all"});
        const QJsonObject loci = boxes.value("UserData:LocationInformation").toObject();
        EXPECT_EQ(loci.value("id").toString(), "loci");
        for (const char *part : {"Role=shooting", "Lat=37.33490", "Lon=-122.00900", "Alt=30.00", "Body=earth"})
            EXPECT_TRUE(loci.value("val").toString().contains(QLatin1String(part))) << part << " in " << loci.value("val").toString().toStdString();
        const QJsonObject date = boxes.value("UserData:DateTimeOriginal").toObject();
        EXPECT_EQ(date.value("id").toString(), "date");
        EXPECT_EQ(date.value("val").toString(), "2021:07:04 18:30:15");

        const ma::MetadataItems items = readBack(out);
        EXPECT_EQ(valueOf(items, "itsk/%A9nam"), "Nouveau titre");
        EXPECT_EQ(valueOf(items, "mdta/com.apple.quicktime.director"), "Agnès");
        EXPECT_EQ(valueOf(items, "mdta/com.apple.quicktime.keywords"), "sea,sun");
        EXPECT_EQ(valueOf(items, "itsk/%A9pub"), "Pub");
        EXPECT_EQ(valueOf(items, "uiso/date"), "2021-07-04 18:30:15");
        EXPECT_EQ(valueOf(items, "uiso/loci"), "+37.3349-122.0090+030.000/");

        const IKImageItemPtr again = itemOf(out);
        EXPECT_EQ(again->fileTitle, "Nouveau titre");
        EXPECT_EQ(again->fileDirector, "Agnès");
        EXPECT_EQ(again->shootDateStr, "2021-07-04 18:30:15");
        EXPECT_EQ(again->longtitudeFormat, "-");
        EXPECT_NEAR(again->filelongtitude, 122.009, 1e-4);
        EXPECT_EQ(files::FileDates::read(out)->modification, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));

        if (QLatin1String(f.name) == QLatin1String("end.mp4"))
            EXPECT_EQ(x.value("ItemList:Comment").toString(), "kept comment");
        if (QLatin1String(f.name) == QLatin1String("phone.mov")) {
            // The phone's own items take the edit too, in their own forms; its make stays.
            EXPECT_EQ(valueOf(items, "mdta/com.apple.quicktime.make"), "Apple");
            EXPECT_EQ(valueOf(items, "mdta/com.apple.quicktime.creationdate"), "2021-07-04T18:30:15+0200");
            EXPECT_EQ(valueOf(items, "mdta/com.apple.quicktime.location.ISO6709"), "+37.334900-122.009000+30.000/");
        }
    }
}

// Saving right after showing, nothing edited: no text item changes, the moov keeps its size
// and the output is the source byte for byte (the location reads the same, its box stays).
TEST(VideoSave, NothingEditedGivesTheSameBytes)
{
    testsupport::StorageWorkspace ws;
    const QString src = ws.source("phone.mov");
    ASSERT_TRUE(testsupport::makeClip(src, Movies[2].ffmpegArguments));
    const IKImageItemPtr item = itemOf(src);
    ASSERT_FALSE(videoPanelShowing(*item).longitude.isEmpty());
    const mediawriters::ItemResult r = saveChangedVideo(*item, videoPanelShowing(*item), ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(testsupport::readAll(r.output), testsupport::readAll(src));
}

// With the moov before the media data, the data moves by whole 4 KiB pages (the moov ends in a
// free box), which the kernel copies fastest; saving the output again resizes that padding
// rather than adding more, and saving it unedited gives its bytes back.
TEST(VideoSave, MediaDataAfterTheMoovMovesByWholePages)
{
    testsupport::StorageWorkspace ws;
    const QString src = ws.source("phone.mov");
    ASSERT_TRUE(testsupport::makeClip(src, Movies[2].ffmpegArguments));
    const qint64 sourceData = mdatOffset(src);
    VideoPanel panel = videoPanelShowing(*itemOf(src));
    panel.basicInfoChange = panel.cameraInfoChange = true;
    panel.title.text = "A title";
    panel.keywords.text = "sea,sun";
    ASSERT_TRUE(saveChangedVideo(*itemOf(src), panel, ws.storage()).ok());
    const QString out = ws.output("phone.mov");
    const qint64 outData = mdatOffset(out);
    ASSERT_GT(sourceData, 0);
    EXPECT_GT(outData, sourceData);
    EXPECT_EQ((outData - sourceData) % 4096, 0);
    EXPECT_EQ(streamHashes(out), streamHashes(src));

    panel = videoPanelShowing(*itemOf(out));
    panel.basicInfoChange = true;
    panel.title.text = "A longer title than the one before";
    const mediawriters::ItemResult again = saveChangedVideo(*itemOf(out), panel, ws.storage());
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(mdatOffset(out), outData);
    EXPECT_EQ(valueOf(readBack(out), "itsk/%A9nam"), "A longer title than the one before");
    EXPECT_EQ(streamHashes(out), streamHashes(src));

    const QByteArray padded = testsupport::readAll(out);
    const mediawriters::ItemResult unedited = saveChangedVideo(*itemOf(out), videoPanelShowing(*itemOf(out)), ws.storage());
    ASSERT_TRUE(unedited.ok()) << unedited.error.toStdString();
    EXPECT_EQ(testsupport::readAll(out), padded);
}

// A removal leaves exactly the empty items of the fields the video had; boxes of the user data
// that carry no items stay, and so does every stream.
TEST(VideoRemove, LeavesOnlyTheEmptyItems)
{
    testsupport::StorageWorkspace ws;
    const QString src = ws.source("clip.mp4");
    ASSERT_TRUE(testsupport::makeClip(src, {"-movflags", "+faststart", "-metadata", "title=T", "-metadata",
                                            "comment=C", "-metadata", "copyright=Me"}));
    IKImageItemPtr item = itemOf(src);
    item->fileKeyWords = "a,b"; // as if it had keywords
    const mediawriters::ItemResult r = removeVideoMetadata(*item, videoPanelShowing(*item), ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(identifiersAndValues(readBack(r.output)),
              (QStringList{"itsk/%A9nam=", "itsk/cprt=", "uiso/kywd="}));
    EXPECT_EQ(streamHashes(r.output), streamHashes(src));
    EXPECT_FALSE(testsupport::exiftoolTags(r.output).contains("ItemList:Comment"));
}

// The storage folder is the video's own: the new file replaces the source by a rename, and a
// file that cannot be rewritten leaves the source as it was.
TEST(VideoSave, OwnFolderReplacesTheSourceWhole)
{
    testsupport::StorageWorkspace ws;
    const QString src = ws.source("clip.mov");
    ASSERT_TRUE(testsupport::makeClip(src, {"-movflags", "+faststart"}));
    const QByteArray streams = streamHashes(src);
    const IKImageItemPtr item = itemOf(src);
    VideoPanel panel = videoPanelShowing(*item);
    panel.basicInfoChange = true;
    panel.title.text = "Here";
    const mediawriters::ItemResult r = saveChangedVideo(*item, panel, ws.sources());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.output, src);
    EXPECT_EQ(valueOf(readBack(src), "itsk/%A9nam"), "Here");
    EXPECT_EQ(streamHashes(src), streams);
    EXPECT_EQ(QDir(ws.sources()).entryList(QDir::Files | QDir::Hidden), QStringList{"clip.mov"});

    // A fragmented movie cannot be rewritten: the source stays byte for byte, and the result says
    // why and that the source was kept.
    const QString fragmented = ws.source("fragmented.mp4");
    ASSERT_TRUE(testsupport::makeClip(fragmented, {"-movflags", "frag_keyframe+empty_moov"}));
    const QByteArray before = testsupport::sha256Of(fragmented);
    const IKImageItemPtr fragment = itemOf(fragmented);
    VideoPanel edited = videoPanelShowing(*fragment);
    edited.basicInfoChange = true;
    edited.title.text = "Here";
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "removal" : "save");
        const mediawriters::ItemResult refused = removal ? removeVideoMetadata(*fragment, edited, ws.sources())
                                                         : saveChangedVideo(*fragment, edited, ws.sources());
        EXPECT_TRUE(refused.copied());
        EXPECT_EQ(refused.output, fragmented);
        EXPECT_TRUE(refused.error.contains("a fragmented movie")) << refused.error.toStdString();
        EXPECT_TRUE(refused.error.contains("the source is kept as it was")) << refused.error.toStdString();
        EXPECT_EQ(testsupport::sha256Of(fragmented), before);
        EXPECT_EQ(QDir(ws.sources()).entryList(QDir::Files | QDir::Hidden), (QStringList{"clip.mov", "fragmented.mp4"}));
    }
}

namespace {

// A fragmented MP4, a cut-off MOV, a moov that claims more than the file holds, a moov whose
// children overrun it, a file that is no movie.
struct BadInput
{
    const char *name;
    std::function<bool(const QString &)> make;
    const char *reason;
};

bool patchMoovSize(const QString &path, qint64 by)
{
    QByteArray b = testsupport::readAll(path);
    const qsizetype at = b.indexOf("moov") - 4;
    if (at < 0)
        return false;
    const quint32 size = quint32(uchar(b[at])) << 24 | uchar(b[at + 1]) << 16 | uchar(b[at + 2]) << 8 | uchar(b[at + 3]);
    const quint32 patched = quint32(qint64(size) + by);
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(patched >> (24 - 8 * i));
    return testsupport::writeAll(path, b);
}

const BadInput BadInputs[] = {
    {"fragmented.mp4", [](const QString &p) {
         return testsupport::makeClip(p, {"-movflags", "frag_keyframe+empty_moov"});
     }, "fragmented"},
    {"truncated.mov", [](const QString &p) {
         if (!testsupport::makeClip(p))
             return false;
         QFile f(p);
         return f.resize(f.size() - 300);
     }, "cut off"},
    {"moov-too-long.mp4", [](const QString &p) {
         return testsupport::makeClip(p) && patchMoovSize(p, 4096);
     }, "cut off"},
    {"moov-too-short.mp4", [](const QString &p) {
         return testsupport::makeClip(p, {"-movflags", "+faststart"}) && patchMoovSize(p, -40);
     }, "fit"},
    {"text.mp4", [](const QString &p) { return testsupport::writeAll(p, "not a movie at all\n"); }, "movie"},
};

} // namespace

// What cannot be rewritten exactly is refused with its reason: the output is an unchanged copy
// of the source (listed as such), the source is untouched, nothing else is left behind.
TEST(VideoSaveBadInput, RefusedWithAReasonAndCopiedUnchanged)
{
    for (const BadInput &b : BadInputs) {
        SCOPED_TRACE(b.name);
        testsupport::StorageWorkspace ws;
        const QString src = ws.source(b.name);
        ASSERT_TRUE(b.make(src));
        const QByteArray before = testsupport::sha256Of(src);
        const IKImageItemPtr item = itemOf(src);
        ASSERT_TRUE(item);
        VideoPanel panel = videoPanelShowing(*item);
        panel.basicInfoChange = true;
        panel.title.text = "New";
        for (const bool removal : {false, true}) {
            const mediawriters::ItemResult r = removal ? removeVideoMetadata(*item, panel, ws.storage())
                                                       : saveChangedVideo(*item, panel, ws.storage());
            EXPECT_TRUE(r.copied()) << r.error.toStdString();
            EXPECT_TRUE(r.error.startsWith("copied unchanged: ")) << r.error.toStdString();
            EXPECT_TRUE(r.error.contains(QLatin1String(b.reason))) << r.error.toStdString();
            EXPECT_EQ(testsupport::sha256Of(r.output), before);
            EXPECT_EQ(testsupport::sha256Of(src), before);
            EXPECT_EQ(ws.storageEntries(), QStringList{b.name});
        }
    }
}

// A file with no video stream is still a movie the rewrite handles exactly.
TEST(VideoSaveBadInput, AudioOnlyMovieIsWritten)
{
    testsupport::StorageWorkspace ws;
    const QString src = ws.source("voice.mp4");
    ASSERT_TRUE(testsupport::makeTone(src));
    const IKImageItemPtr item = itemOf(src);
    VideoPanel panel = videoPanelShowing(*item);
    panel.basicInfoChange = true;
    panel.title.text = "Memo";
    const mediawriters::ItemResult r = saveChangedVideo(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(streamHashes(r.output), streamHashes(src));
    EXPECT_EQ(testsupport::exiftoolTags(r.output).value("ItemList:Title").toString(), "Memo");
}

namespace {

quint32 be32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) << 24 | uchar(b[at + 1]) << 16 | uchar(b[at + 2]) << 8 | uchar(b[at + 3]);
}

void putBe32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

} // namespace

// Media data just under 4 GiB behind a moov at the front (a sparse free box in between): the
// save's larger moov pushes chunk offsets past 4 GiB, so the tables become 64-bit ones and the
// streams still read the same.
TEST(VideoSaveLargeFile, OffsetsPast4GiBBecome64Bit)
{
    testsupport::StorageWorkspace ws;
    const QString seed = ws.source("seed.mp4");
    ASSERT_TRUE(testsupport::makeClip(seed, {"-movflags", "+faststart"}));
    QByteArray file = testsupport::readAll(seed);
    const qsizetype moov = file.indexOf("moov") - 4;
    qsizetype mdat = moov;
    while (mdat + 8 <= file.size() && file.mid(mdat + 4, 4) != "mdat")
        mdat += be32(file, mdat);
    ASSERT_EQ(file.mid(mdat + 4, 4), "mdat");
    QList<qsizetype> tables;
    quint32 last = 0;
    for (qsizetype at = file.indexOf("stco", moov); at > 0 && at < mdat; at = file.indexOf("stco", at + 4)) {
        tables << at;
        for (quint32 i = 0; i < be32(file, at + 8); ++i)
            last = std::max(last, be32(file, at + 12 + 4 * i));
    }
    ASSERT_FALSE(tables.isEmpty());
    // Every chunk offset moves by the gap; the last chunk ends up 64 bytes short of 4 GiB.
    const qint64 gap = (qint64(1) << 32) - last - 64;
    for (qsizetype at : tables) {
        const quint32 count = be32(file, at + 8);
        for (quint32 i = 0; i < count; ++i)
            putBe32(file, at + 12 + 4 * i, quint32(be32(file, at + 12 + 4 * i) + gap));
    }
    const QString big = ws.source("big.mp4");
    {
        QFile out(big);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QByteArray freeHeader(8, '\0');
        putBe32(freeHeader, 0, quint32(gap));
        freeHeader.replace(4, 4, "free");
        out.write(file.left(mdat));
        out.write(freeHeader);
        ASSERT_TRUE(out.seek(mdat + gap));
        out.write(file.mid(mdat));
    }
    if (QFileInfo(big).size() < gap)
        GTEST_SKIP() << "no sparse file";
    const QByteArray streams = streamHashes(big);
    ASSERT_FALSE(streams.startsWith("unreadable"));
    auto ends = [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray b = f.read(1 << 16);
        f.seek(f.size() - (1 << 16));
        return b + f.read(1 << 16) + QByteArray::number(f.size());
    };
    const QByteArray before = ends(big);

    const IKImageItemPtr item = itemOf(big);
    VideoPanel panel = videoPanelShowing(*item);
    panel.basicInfoChange = panel.cameraInfoChange = true;
    panel.title.text = "A title long enough to push the media data past the 4 GiB mark";
    panel.description.text = "and a description";
    const mediawriters::ItemResult r = saveChangedVideo(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(streamHashes(r.output), streams);
    EXPECT_EQ(ends(big), before);
    QFile out(r.output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray head = out.read(mdat + 4096);
    EXPECT_GT(head.indexOf("co64"), 0);
    EXPECT_LT(head.indexOf("stco"), 0);
}

// The command: a folder with a good video and a fragmented one; the outputs on stdout, the
// unchanged copy on stderr with its reason, exit 1.
TEST(VideoSaveCli, FolderWithARefusedFileExitsOne)
{
    testsupport::StorageWorkspace ws;
    ASSERT_TRUE(testsupport::makeClip(ws.source("good.mov")));
    ASSERT_TRUE(testsupport::makeClip(ws.source("frag.mp4"), {"-movflags", "frag_keyframe+empty_moov"}));
    const testsupport::CliRun run = testsupport::runCli(
        {"--storage", ws.storage(), "video", "save", "--title", "Both", "--lat", "48.8566", "--lon", "-2.3522", ws.sources()});
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    EXPECT_EQ(run.outLines().size(), 2) << run.out.constData();
    EXPECT_TRUE(run.errText().contains("frag.mp4: copied unchanged: a fragmented movie")) << run.err.constData();
    const QJsonObject x = testsupport::exiftoolTags(ws.output("good.mov"));
    EXPECT_EQ(x.value("ItemList:Title").toString(), "Both");
    EXPECT_NEAR(x.value("Composite:GPSLongitude").toDouble(), -2.3522, 1e-4);

    // Stripping the output in its own folder replaces it.
    const testsupport::CliRun strip = testsupport::runCli({"--storage", ws.storage(), "video", "strip", ws.output("good.mov")});
    EXPECT_EQ(strip.exitCode, 0) << strip.err.constData();
    EXPECT_EQ(testsupport::exiftoolTags(ws.output("good.mov")).value("ItemList:Title").toString(), "");
}

// A video save needs no media library (it probes no streams and its rewrite checks its own
// output), nor a GUI application for its artwork: loading FFmpeg's libraries took longer than
// saving a small clip.
TEST(VideoSaveCli, WritesWithoutLoadingTheMediaLibrary)
{
    testsupport::StorageWorkspace ws;
    ASSERT_TRUE(testsupport::makeClip(ws.source("clip.mov"), {"-movflags", "+faststart"}));
    QImage cover(64, 48, QImage::Format_RGB32);
    cover.fill(Qt::darkCyan);
    ASSERT_TRUE(cover.save(ws.source("cover.png")));
    QTemporaryDir loads;
    testsupport::CliOptions options;
    options.extra.insert("LD_DEBUG", "files");
    options.extra.insert("LD_DEBUG_OUTPUT", loads.filePath("ld"));
    const testsupport::CliRun run = testsupport::runCli(
        {"--storage", ws.storage(), "video", "save", "--title", "Light", "--artwork", ws.source("cover.png"),
         ws.source("clip.mov")}, options);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject x = testsupport::exiftoolTags(ws.output("clip.mov"));
    EXPECT_EQ(x.value("ItemList:Title").toString(), "Light");
    EXPECT_TRUE(x.value("ItemList:CoverArt").toString().contains("Binary data")) << x.value("ItemList:CoverArt").toString().toStdString();
    const QStringList logs = QDir(loads.path()).entryList(QDir::Files);
    ASSERT_FALSE(logs.isEmpty());
    for (const QString &log : logs)
        EXPECT_FALSE(testsupport::readAll(loads.filePath(log)).contains("libavformat")) << log.toStdString();
}

// The date actions rewrite the same way: a timecode track reaches the output as it is.
TEST(VideoDateFromNameAction, KeepsEveryTrack)
{
    testsupport::StorageWorkspace ws;
    const QString src = ws.source("VID_20210704_183015.mov");
    ASSERT_TRUE(testsupport::makeClip(src, {"-timecode", "01:00:00:00"}));
    reveal::NullRevealer revealer;
    const auto outcome = setVideoDateFromFileName({itemOf(src)}, ws.storage(), revealer);
    ASSERT_EQ(outcome.written, QStringList{ws.output("VID_20210704_183015.mov")});
    EXPECT_TRUE(outcome.skipped.isEmpty());
    EXPECT_EQ(streamHashes(ws.output("VID_20210704_183015.mov")), streamHashes(src));
    EXPECT_EQ(streamHashes(src).count('\n'), 3);
}
