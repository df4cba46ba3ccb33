/*
 * Checks what the readers take from sound and video files. Most samples are made on the spot by
 * ffmpeg with known tags, read into an item, and compared with the values put in and often with
 * exiftool's view of the same file, so that a misread tag is not confirmed by the code that
 * misread it. Layouts that need exact control, such as old tags, WAV info chunks and damaged
 * files, are put together from bytes. The fixture gives a test its own temporary folder, so file
 * names can repeat from one test to the next.
 */
#include "MediaTestFiles.h"
#include "catalogue/SizeText.h"
#include "media/MediaFileStep.h"
#include "platform/dates/DateText.h"
#include "platform/files/FileDates.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <utility>

using namespace media;
using testsupport::makeTone;

namespace {

class MediaReaders : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Made on first use and then shared within a test. Its sides differ, 16 by 12, so swapped
    // width and height would be noticed.
    QString cover()
    {
        const QString p = path("cover.png");
        if (!QFile::exists(p))
            testsupport::writeAll(p, testsupport::makePng(16, 12));
        return p;
    }
    // A tone with artwork attached, as a picture stream ffmpeg turns into the format's picture tag.
    bool toneWithCover(const QString &out, const QStringList &args)
    {
        // The two maps take the sound from the first input and the picture from the second, and
        // the picture is copied without recoding. Dropping inherited metadata leaves only the tags
        // in args, which must come before the output name to apply to it.
        return testsupport::runFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-i", cover(),
                                                  "-map", "0", "-map", "1", "-c:v", "copy", "-disposition:v",
                                                  "attached_pic", "-map_metadata", "-1"}
                                      + args + QStringList{out});
    }
    static IKImageItemPtr read(const QString &p, ImportOrigin origin = ImportOrigin::Chosen)
    {
        // A file that is not taken as media gives no value, which becomes a null pointer here, so
        // tests have one kind of "nothing" to check.
        return readMediaFile(p, origin, *defaultVideoReader()).value_or(nullptr);
    }

    QTemporaryDir dir;
};

QStringList tags(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QStringList args;
    // Builds pairs such as -metadata and title=Four. Both markers are filled in one call, so a
    // percent sign inside a value is not taken for a marker, and the value is read as UTF-8 to
    // keep accented letters.
    for (const auto &[k, v] : pairs)
        args << "-metadata" << QStringLiteral("%1=%2").arg(QLatin1String(k), QString::fromUtf8(v));
    return args;
}

QString tag(const QJsonObject &tags, const char *name)
{
    // Goes through a variant because a tag that looks like a number may arrive as a JSON number:
    // 2019 becomes "2019". A missing tag becomes an empty string.
    return tags.value(QLatin1String(name)).toVariant().toString();
}

} // namespace

TEST_F(MediaReaders, Id3v23FramesAgreeWithExiftool)
{
    const QString mp3 = path("v23.mp3");
    ASSERT_TRUE(toneWithCover(mp3, QStringList{"-id3v2_version", "3"}
                                       + tags({{"title", "Tïtle ünicode"}, {"artist", "Artist"}, {"album", "Album"},
                                               {"track", "3/12"}, {"composer", "Composer"}, {"copyright", "(c) Us"},
                                               {"publisher", "Label"}, {"date", "2019"}, {"album_artist", "Band"},
                                               {"TIT3", "Sub"}, {"TEXT", "Lyricist"},
                                               {"TRDA", "2019-05-01T10:20:30+0800"}})));
    const IKImageItemPtr item = read(mp3);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileTitle, "Tïtle ünicode");
    EXPECT_EQ(item->fileArist, "Artist");
    EXPECT_EQ(item->fileAblumName, "Album");
    // In spite of its name, this field carries the track number here and in the other formats
    // below, with the total kept as written.
    EXPECT_EQ(item->fileAlbumArist, "3/12");
    EXPECT_EQ(item->fileComposer, "Composer");
    EXPECT_EQ(item->fileCopyright, "(c) Us");
    EXPECT_EQ(item->filePublisher, "Label");
    EXPECT_EQ(item->fileReleasedYear, "2019");
    EXPECT_EQ(item->fileBand, "Band");
    EXPECT_EQ(item->fileSubTitle, "Sub");
    EXPECT_EQ(item->fileLyricist, "Lyricist");
    // The clock time is kept as the file states it and the +0800 offset is dropped, not converted.
    // The same digits then become the date value in the next check.
    EXPECT_EQ(item->shootDateStr, "2019-05-01 10:20:30");
    EXPECT_EQ(item->shootDate, QDateTime(QDate(2019, 5, 1), QTime(10, 20, 30)));
    EXPECT_EQ(item->fileImage.size(), QSize(16, 12));

    // The second half repeats the main fields against exiftool, under the names of the ID3v2.3
    // group. This also shows that the sample really holds that version of the tag.
    const QJsonObject x = testsupport::exiftoolTags(mp3);
    EXPECT_EQ(item->fileTitle, tag(x, "ID3v2_3:Title"));
    EXPECT_EQ(item->fileArist, tag(x, "ID3v2_3:Artist"));
    EXPECT_EQ(item->fileAblumName, tag(x, "ID3v2_3:Album"));
    EXPECT_EQ(item->fileAlbumArist, tag(x, "ID3v2_3:Track"));
    EXPECT_EQ(item->fileComposer, tag(x, "ID3v2_3:Composer"));
    EXPECT_EQ(item->fileReleasedYear, tag(x, "ID3v2_3:Year"));
    EXPECT_EQ(item->fileBand, tag(x, "ID3v2_3:Band"));
    EXPECT_EQ(item->fileSubTitle, tag(x, "ID3v2_3:Subtitle"));
}

// ID3v2.4 keeps its year at the start of TDRC and ID3v2.2 in TYE; neither has the TYER that the
// table names, and both must still show the year.
TEST_F(MediaReaders, Id3v24AndV22YearsAreRead)
{
    const QString mp3 = path("v24.mp3");
    ASSERT_TRUE(makeTone(mp3, QStringList{"-id3v2_version", "4"}
                                  + tags({{"title", "Four"}, {"album", "Album4"}, {"track", "9"}, {"date", "2019-05-01"}})));
    const IKImageItemPtr item = read(mp3);
    const QJsonObject x = testsupport::exiftoolTags(mp3);
    EXPECT_EQ(item->fileTitle, tag(x, "ID3v2_4:Title"));
    EXPECT_EQ(item->fileAblumName, tag(x, "ID3v2_4:Album"));
    EXPECT_EQ(item->fileAlbumArist, "9");
    // Makes sure the file does hold a full date, so that the year below is known to be cut from
    // its start.
    EXPECT_EQ(tag(x, "ID3v2_4:RecordingTime"), "2019:05:01");
    EXPECT_EQ(item->fileReleasedYear, "2019");
    // The date that supplies the year does not count as a recording date, so that field stays
    // empty.
    EXPECT_EQ(item->shootDateStr, "");
    EXPECT_TRUE(item->fileImage.isNull());

    // An ID3v2.2 tag (three-letter frames, three-byte sizes) in front of the same audio.
    const auto frame22 = [](const QByteArray &id, const QByteArray &text) {
        // A text frame starts with one byte for its encoding; zero means Latin-1.
        const QByteArray body = '\0' + text;
        // The size takes three bytes, highest first, and the first is zero for such short texts.
        // "1987" with its encoding byte gives 0, 0, 5.
        return id + char(0) + char(body.size() >> 8) + char(body.size() & 0xFF) + body;
    };
    const QByteArray frames = frame22("TT2", "Two") + frame22("TYE", "1987");
    // The literal contains zero bytes, so its length of six has to be stated or it would end
    // early. The tag size uses seven bits per byte: the two frames take 10 and 11 bytes, so the
    // last size byte is 21.
    QByteArray v22 = QByteArray("ID3\x02\x00\x00", 6) + char(0) + char(0) + char(frames.size() >> 7)
                     + char(frames.size() & 0x7F) + frames;
    const QByteArray tone = testsupport::readAll(mp3);
    // Reads the size of the existing tag, seven bits per byte, and adds its ten-byte header.
    // Cutting there leaves the bare audio, so the old tag cannot supply the title or year.
    const int audioAt = int(10 + ((tone[6] << 21) | (tone[7] << 14) | (tone[8] << 7) | tone[9]));
    const QString old = path("v22.mp3");
    ASSERT_TRUE(testsupport::writeAll(old, v22 + tone.mid(audioAt)));
    // If exiftool cannot find the year, the hand-made tag is at fault and not the reader, so the
    // test stops here.
    ASSERT_EQ(tag(testsupport::exiftoolTags(old), "ID3v2_2:Year"), "1987");
    const IKImageItemPtr item22 = read(old);
    EXPECT_EQ(item22->fileTitle, "Two");
    EXPECT_EQ(item22->fileReleasedYear, "1987");
}

TEST_F(MediaReaders, Mp4AtomsAndCoverAgreeWithExiftool)
{
    const QString m4a = path("a.m4a");
    ASSERT_TRUE(toneWithCover(m4a, QStringList{"-c:a", "aac"}
                                       + tags({{"title", "M4 title"}, {"artist", "Artist"}, {"album", "Album"},
                                               {"track", "3/12"}, {"composer", "Composer"}, {"date", "2019"},
                                               {"comment", "Comment"}, {"copyright", "(c) Us"}, {"lyrics", "La la"}})));
    const IKImageItemPtr item = read(m4a);
    EXPECT_EQ(item->fileTitle, "M4 title");
    EXPECT_EQ(item->fileAlbumArist, "3/12");
    EXPECT_EQ(item->fileComments, "Comment");
    EXPECT_EQ(item->fileImage.size(), QSize(16, 12));
    const QJsonObject x = testsupport::exiftoolTags(m4a);
    EXPECT_EQ(item->fileTitle, tag(x, "ItemList:Title"));
    EXPECT_EQ(item->fileArist, tag(x, "ItemList:Artist"));
    EXPECT_EQ(item->fileAblumName, tag(x, "ItemList:Album"));
    EXPECT_EQ(item->fileComposer, tag(x, "ItemList:Composer"));
    EXPECT_EQ(item->fileReleasedYear, tag(x, "ItemList:ContentCreateDate"));
    EXPECT_EQ(item->fileCopyright, tag(x, "ItemList:Copyright"));
    // For this format the lyrics themselves land in the field that the ID3 test fills with the
    // lyricist's name.
    EXPECT_EQ(item->fileLyricist, tag(x, "ItemList:Lyrics"));
    // exiftool writes the pair as "3 of 12", so the slash is replaced before comparing.
    EXPECT_EQ(tag(x, "ItemList:TrackNumber"), QString(item->fileAlbumArist).replace("/", " of "));
}

TEST_F(MediaReaders, QuickTimeKeysGiveRecordingDateAndPlace)
{
    const QString m4a = path("keys.m4a");
    // The movflags option makes ffmpeg write these long names as they are, as metadata keys.
    ASSERT_TRUE(makeTone(m4a, QStringList{"-c:a", "aac", "-movflags", "use_metadata_tags"}
                                  + tags({{"com.apple.quicktime.location.ISO6709", "+37.3349-122.0090+010.000/"},
                                          {"com.apple.quicktime.creationdate", "2019-05-01T10:20:30+0800"}})));
    const IKImageItemPtr item = read(m4a);
    EXPECT_EQ(item->latitudeFormat, "+");
    EXPECT_DOUBLE_EQ(item->filelatitude, 37.3349);
    // The sign and the size of a coordinate are kept apart: "-122.0090" is stored as "-" and
    // 122.009. Code that needs the real longitude has to put the two together, as the comparison
    // with exiftool below does.
    EXPECT_EQ(item->longtitudeFormat, "-");
    EXPECT_DOUBLE_EQ(item->filelongtitude, 122.009);
    EXPECT_EQ(item->AtitudeFormat, "+");
    EXPECT_DOUBLE_EQ(item->fileAtitude, 10);
    EXPECT_EQ(item->shootDateStr, "2019-05-01 10:20:30");
    const QJsonObject x = testsupport::exiftoolTags(m4a);
    EXPECT_NEAR(x.value("Composite:GPSLatitude").toDouble(), item->filelatitude, 1e-4);
    EXPECT_NEAR(x.value("Composite:GPSLongitude").toDouble(), -item->filelongtitude, 1e-4);
}

TEST_F(MediaReaders, FlacVorbisCommentsAndPicture)
{
    const QString flac = path("a.flac");
    ASSERT_TRUE(toneWithCover(flac, tags({{"title", "Flac title"}, {"artist", "Artist"}, {"album", "Album"},
                                          {"track", "4"}, {"date", "2019-05-01"}, {"composer", "Composer"}})));
    const IKImageItemPtr item = read(flac);
    const QJsonObject x = testsupport::exiftoolTags(flac);
    EXPECT_EQ(item->fileTitle, tag(x, "Vorbis:Title"));
    EXPECT_EQ(item->fileArist, tag(x, "Vorbis:Artist"));
    EXPECT_EQ(item->fileAblumName, tag(x, "Vorbis:Album"));
    EXPECT_EQ(item->fileAlbumArist, tag(x, "Vorbis:TrackNumber"));
    EXPECT_EQ(item->fileComposer, "Composer");
    // A date without a time is shown as text, but no date value is made from it, so code that
    // sorts or filters by date must expect an invalid one.
    EXPECT_EQ(item->shootDateStr, "2019-05-01");
    EXPECT_FALSE(item->shootDate.isValid());
    EXPECT_EQ(item->fileReleasedYear, "2019");
    EXPECT_EQ(item->fileImage.width(), x.value("FLAC:PictureWidth").toInt());
    EXPECT_EQ(item->fileImage.height(), 12);
}

// Ogg files go to the general reader; their comments fill the fields FLAC's do.
TEST_F(MediaReaders, OggVorbisAndOpusComments)
{
    for (const auto &[name, codec] : {std::pair{"a.ogg", "libvorbis"}, std::pair{"a.opus", "libopus"}}) {
        SCOPED_TRACE(name);
        const QString file = path(name);
        ASSERT_TRUE(makeTone(file, QStringList{"-c:a", codec}
                                       + tags({{"title", "Ogg title ✓"}, {"artist", "Artist"}, {"album", "Album"},
                                               {"track", "4"}, {"date", "2019-05-01"}, {"composer", "Composer"},
                                               {"comment", "Words"}})));
        const IKImageItemPtr item = read(file);
        const QJsonObject x = testsupport::exiftoolTags(file);
        EXPECT_EQ(item->fileTitle, tag(x, "Vorbis:Title"));
        // The check mark lies outside Latin-1, so it would come out wrong if the comment were not
        // decoded as UTF-8.
        EXPECT_EQ(item->fileTitle, "Ogg title ✓");
        EXPECT_EQ(item->fileArist, tag(x, "Vorbis:Artist"));
        EXPECT_EQ(item->fileAblumName, tag(x, "Vorbis:Album"));
        EXPECT_EQ(item->fileAlbumArist, "4");
        EXPECT_EQ(item->fileComposer, "Composer");
        EXPECT_EQ(item->fileComments, "Words");
        EXPECT_EQ(item->fileReleasedYear, "2019");
        EXPECT_EQ(item->shootDateStr, "2019-05-01");
        EXPECT_FALSE(item->fileduratStr.isEmpty());
    }
}

// A video's recording date: the QuickTime creation date when there is one, else a whole ©day
// date, else the movie header's creation time (UTC, in local time), else a ©day year.
TEST_F(MediaReaders, VideoRecordingDateFromItemsOrTheMovieHeader)
{
    const QString utc = "2021-07-04T16:30:15Z";
    // The header's time is in UTC while the item shows local time. Working out the expected text
    // here lets the test pass in any time zone.
    const QString local = QDateTime::fromString(utc, Qt::ISODate).toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    // The first four cases carry the same header time, so taking the sources in the wrong order
    // shows up as that time in keys.mp4 or day.mov. In year.mov it is the right answer, because a
    // year alone ranks below it.
    const struct
    {
        const char *name;
        QStringList args;
        QString shown;
        // Whether a real date value is expected next to the text: "2010" alone is shown but gives
        // none.
        bool dated;
    } cases[] = {
        {"keys.mp4", {"-movflags", "use_metadata_tags", "-metadata", "com.apple.quicktime.creationdate=2020-01-02T03:04:05+0800",
                      "-metadata", "creation_time=" + utc}, "2020-01-02 03:04:05", true},
        {"header.mp4", {"-metadata", "creation_time=" + utc}, local, true},
        {"day.mov", {"-metadata", "date=2019-05-01T10:20:30", "-metadata", "creation_time=" + utc}, "2019-05-01 10:20:30", true},
        {"year.mov", {"-metadata", "date=2010", "-metadata", "creation_time=" + utc}, local, true},
        {"year-only.mov", {"-metadata", "date=2010", "-fflags", "+bitexact"}, "2010", false},
        {"none.mp4", {"-fflags", "+bitexact"}, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(testsupport::makeClip(file, c.args));
        const IKImageItemPtr item = read(file);
        EXPECT_EQ(item->fileType.isEmpty(), false);
        EXPECT_EQ(item->shootDateStr, c.shown);
        EXPECT_EQ(item->shootDate.isValid(), c.dated);
    }
}

TEST_F(MediaReaders, WavRiffInfoAndTrackNumber)
{
    const QString wav = path("info.wav");
    ASSERT_TRUE(testsupport::writeAll(wav, mediatest::wavWithInfo({{"INAM", "Wave title"}, {"IART", "Artist"},
                                                                    {"IPRD", "Album"}, {"ITRK", "7"},
                                                                    {"ICRD", "2019-05-01T10:20:30Z"},
                                                                    {"ICMT", "Comment"}, {"ICOP", "(c) Us"}})));
    const IKImageItemPtr item = read(wav);
    EXPECT_EQ(item->fileAlbumArist, "7");
    // The time marked Z is kept digit for digit, unlike a movie header's time, which is changed to
    // local time.
    EXPECT_EQ(item->shootDateStr, "2019-05-01 10:20:30");
    EXPECT_EQ(item->shootDate, QDateTime(QDate(2019, 5, 1), QTime(10, 20, 30)));
    EXPECT_EQ(item->fileReleasedYear, "2019");
    const QJsonObject x = testsupport::exiftoolTags(wav);
    EXPECT_EQ(item->fileTitle, tag(x, "RIFF:Title"));
    EXPECT_EQ(item->fileArist, tag(x, "RIFF:Artist"));
    EXPECT_EQ(item->fileAblumName, tag(x, "RIFF:Product"));
    EXPECT_EQ(item->fileAlbumArist, tag(x, "RIFF:TrackNumber"));
    EXPECT_EQ(item->fileComments, tag(x, "RIFF:Comment"));
    EXPECT_EQ(item->fileCopyright, tag(x, "RIFF:Copyright"));
    EXPECT_EQ(item->fileSampleRate, "8000 Hz");
    EXPECT_EQ(item->fileChannels, "1");
    // The default 800 samples at 8000 Hz last a tenth of a second, and the text shows whole
    // seconds only.
    EXPECT_EQ(item->fileduratStr, "0s");
}

TEST_F(MediaReaders, AiffId3Chunk)
{
    const QString aiff = path("a.aiff");
    // Asks ffmpeg to put an ID3 tag into the AIFF file, with a track and a year in it that the
    // checks below expect not to be picked up.
    ASSERT_TRUE(makeTone(aiff, QStringList{"-write_id3v2", "1", "-id3v2_version", "3"}
                                   + tags({{"title", "Aiff title"}, {"artist", "Artist"}, {"album", "Album"},
                                           {"track", "5"}, {"date", "2019"}})));
    const IKImageItemPtr item = read(aiff);
    const QJsonObject x = testsupport::exiftoolTags(aiff);
    EXPECT_EQ(item->fileTitle, tag(x, "ID3v2_3:Title"));
    EXPECT_EQ(item->fileArist, tag(x, "ID3v2_3:Artist"));
    EXPECT_EQ(item->fileAblumName, tag(x, "ID3v2_3:Album"));
    // The AIFF reader takes the track and year from the file's own chunks only.
    EXPECT_EQ(item->fileAlbumArist, "");
    EXPECT_EQ(item->fileReleasedYear, "");
}

TEST_F(MediaReaders, CommonFactsFromTheFileAndTheProbe)
{
    const QString mp3 = path("long.mp3");
    ASSERT_TRUE(makeTone(mp3, {"-ar", "44100", "-ac", "2", "-b:a", "128k"}, 61.5));
    const IKImageItemPtr item = read(mp3);
    EXPECT_EQ(item->fileName, "long.mp3");
    EXPECT_EQ(item->filePath, mp3);
    EXPECT_EQ(item->fileSize, sizeText(quint64(QFileInfo(mp3).size())));
    // 61.5 seconds are one minute and one second; the half is cut off, not rounded up to two.
    EXPECT_EQ(item->fileduratStr, "1m:1s");
    // MP3 stores sound in frames of fixed length, so the real duration may differ slightly from
    // the one asked for.
    EXPECT_NEAR(item->fileduration, 61.5, 0.1);
    EXPECT_EQ(item->fileSampleRate, "44100 Hz");
    EXPECT_EQ(item->fileChannels, "2");
    EXPECT_EQ(item->fileBitRate, "128000 bps");
    EXPECT_FALSE(item->fileType.isEmpty());
    EXPECT_NE(item->fileType, "Audio"); // the probe's kind replaces the initial one
    const auto dates = files::FileDates::read(mp3);
    EXPECT_EQ(item->fileCreateDate, dates->creation);
    // The expected text is built from the date the file system reports, as the test cannot choose
    // a file's creation date.
    EXPECT_EQ(item->fileCreateDateStr, dates::colonText(dates->creation));
}

// Broken files are still listed, with whatever could be read, and never crash the reader.
TEST_F(MediaReaders, BadInputStillGivesAnItem)
{
    const QString tagged = path("tagged.mp3");
    ASSERT_TRUE(makeTone(tagged, QStringList{"-id3v2_version", "3"} + tags({{"title", "Survivor"}}), 3));
    QByteArray bytes = testsupport::readAll(tagged);
    // The tag sits at the front of the file, so the first third still holds the whole title
    // although most of the sound is gone.
    testsupport::writeAll(path("truncated.mp3"), bytes.left(bytes.size() / 3));
    testsupport::writeAll(path("text.mp3"), "this is no audio at all\n");
    testsupport::writeAll(path("empty.flac"), QByteArray());
    QByteArray wav = mediatest::wavWithInfo({{"INAM", "Broken"}});
    // Overwrites the four size bytes behind "data" with 7fffffff, lowest byte first. The chunk
    // then claims about 2 GiB, far past the end of the file, and a reader that trusted it would
    // read or reserve too much.
    wav.replace(wav.indexOf("data") + 4, 4, QByteArray("\xff\xff\xff\x7f", 4));
    testsupport::writeAll(path("brokensize.wav"), wav);
    // These bytes stop right after a length of 7fffffff and a box name, with no contents behind
    // them.
    QByteArray m4a = QByteArray::fromHex("0000001c66747970") + QByteArray("M4A ") + QByteArray(12, '\0')
                     + QByteArray::fromHex("7fffffff6d6f6f76");
    testsupport::writeAll(path("brokenbox.m4a"), m4a);

    // An empty title means that the title is not checked, only that an item exists with a name, a
    // path and a type. vanished.mp3 is never written, so it stands for a file that goes away
    // between the scan and the reading.
    const struct { const char *name; const char *title; } cases[] = {
        {"truncated.mp3", "Survivor"}, {"text.mp3", ""}, {"empty.flac", ""}, {"brokensize.wav", ""},
        {"brokenbox.m4a", ""}, {"vanished.mp3", ""},
    };
    for (const auto &c : cases) {
        const IKImageItemPtr item = read(path(c.name));
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->fileName, c.name);
        EXPECT_EQ(item->filePath, path(c.name));
        EXPECT_FALSE(item->fileType.isEmpty()) << c.name;
        if (*c.title)
            EXPECT_EQ(item->fileTitle, c.title) << c.name;
    }
    const IKImageItemPtr gone = read(path("vanished.mp3"));
    // With no file to probe, the initial type stays, and the size and date are left empty instead
    // of showing a zero or a made-up day.
    EXPECT_EQ(gone->fileType, "Audio");
    EXPECT_EQ(gone->fileSize, "");
    EXPECT_EQ(gone->fileCreateDateStr, "");
    // This file does not exist either, yet it gives no item where vanished.mp3 does. The name
    // alone decides whether a path counts as media.
    EXPECT_EQ(read(path("notes.txt")), nullptr);
}
