/*
 * Checks how audio tags and cover pictures are read and written, using short tones made on the
 * spot in a temporary folder. The tests read a file with readAudioFileInfo, or write a copy with
 * the FLAC and Ogg writers and read that copy back. exiftool serves as a second reader, so an
 * error shared by the program's own reader and writer still shows. A hash of the decoded samples
 * tells whether a write touched the sound. Layouts that ffmpeg does not write, such as a repeated
 * field or a second comment block, are put together byte by byte.
 */
#include "platform/audioinfo/AudioInfo.h"
#include "platform/audioinfo/InfoKeys.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace audioinfo;
using namespace testsupport;

namespace {

// Turns each "name=value" into the two arguments ffmpeg expects, so "title=Tt" becomes "-metadata"
// followed by "title=Tt".
QStringList tags(const QStringList &pairs)
{
    QStringList out;
    for (const QString &p : pairs)
        out << "-metadata" << p;
    return out;
}

// The one date given here is expected back under two keys: RecordedDate holds 2019-05-01 and Year
// holds 2019.
const QStringList Tagged = tags({"title=Tt", "artist=Ar", "album=Al", "comment=Cm", "copyright=Cp",
                                 "date=2019-05-01", "track=7", "genre=Jazz"});

// The decoded samples: unchanged audio whatever the tags.
QByteArray audioHash(const QString &path)
{
    // Mapping only the audio streams leaves an attached cover out, so adding a picture does not
    // change the hash. The md5 output covers the decoded samples and not the bytes of the file.
    return runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"}).out.trimmed();
}

class AudioInfo : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder
    // that is removed afterwards.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(AudioInfo, KeysFromEachFormatsOwnTags)
{
    struct Case
    {
        const char *name;
        // Further ffmpeg options for formats that need them to store the tags.
        QStringList extra;
        // Only the keys listed are compared; other keys the reader returns do not fail the case.
        QMap<QString, QString> expected;
    };
    const QList<Case> cases{
        {"a.wav", {}, {{keys::Title, "Tt"}, {keys::Artist, "Ar"}, {keys::Album, "Al"}, {keys::Comments, "Cm"},
                       {keys::Copyright, "Cp"}, {keys::RecordedDate, "2019-05-01"}, {keys::Year, "2019"},
                       {keys::Genre, "Jazz"}, {keys::TrackNumber, "7"}}},
        {"a.flac", {}, {{keys::Title, "Tt"}, {keys::Album, "Al"}, {keys::TrackNumber, "7"}, {keys::Comments, "Cm"},
                        {keys::RecordedDate, "2019-05-01"}, {keys::Year, "2019"}}},
        {"a.aiff", {}, {{keys::Title, "Tt"}, {keys::Copyright, "Cp"}, {keys::Comments, "Cm"}}},
        // ffmpeg writes the AIFF artist and track only into the ID3 chunk.
        {"b.aiff", {"-write_id3v2", "1"}, {{keys::Artist, "Ar"}, {keys::TrackNumber, "7"}, {keys::Year, "2019"}}},
        {"a.caf", {}, {{keys::Title, "Tt"}, {keys::Artist, "Ar"}, {keys::TrackNumber, "7"}}},
        {"a.au", {}, {{keys::Title, "Tt"}, {keys::Artist, "Ar"}, {keys::Album, "Al"}}},
        {"a.mp3", {"-id3v2_version", "3"}, {{keys::Title, "Tt"}, {keys::Year, "2019"}, {keys::TrackNumber, "7"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(makeTone(file, Tagged + c.extra, 0.3));
        const auto info = readAudioFileInfo(file);
        ASSERT_TRUE(info) << info.error().toStdString();
        // The inner info is optional in its own right: a file can be read successfully and still
        // carry no tags, as the bare Ogg file further down does.
        ASSERT_TRUE(info->info);
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(info->info->value(it.key(), "<missing>"), it.value()) << it.key().toStdString();
    }
    // The WAV values as an independent reader sees them.
    const QJsonObject oracle = exiftoolTags(path("a.wav"));
    EXPECT_EQ(oracle.value("RIFF:Title").toString(), "Tt");
    // RIFF has no album field of that name; exiftool shows the album under Product.
    EXPECT_EQ(oracle.value("RIFF:Product").toString(), "Al");
}

TEST_F(AudioInfo, ArtworkFromFlacPictureAndApic)
{
    const QString cover = path("cover.png");
    const QByteArray png = makePng();
    ASSERT_TRUE(writeAll(cover, png));
    const QString plain = path("plain.flac");
    ASSERT_TRUE(makeTone(plain, {}, 0.3));
    for (const QString &name : {"art.flac", "art.mp3"}) {
        SCOPED_TRACE(name.toStdString());
        const QString out = path(name);
        // Copying the video stream keeps the PNG bytes as they are, which allows the artwork to be
        // compared byte for byte. The attached_pic setting marks the stream as a cover and not as
        // a film.
        ASSERT_TRUE(runFfmpeg({"-i", plain, "-i", cover, "-map", "0:a", "-map", "1", "-c:v", "copy", "-disposition:v",
                               "attached_pic", "-metadata:s:v", "comment=Cover (front)", out}));
        const auto info = readAudioFileInfo(out);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->artwork, png);
    }
    const auto none = readAudioFileInfo(plain);
    ASSERT_TRUE(none);
    // A file without a picture is a successful read with empty bytes, not an error.
    EXPECT_TRUE(none->artwork.isEmpty());
}

TEST_F(AudioInfo, FlacWriteSetsKeysKeepsTheRestAndLeavesTheSource)
{
    const QString source = path("src.flac");
    ASSERT_TRUE(makeTone(source, Tagged, 0.5));
    // Taken before the write, so that any change to the source, even in its tags alone, shows
    // afterwards.
    const QByteArray sourceHash = sha256Of(source);
    const QString out = path("out.flac");
    const QByteArray png = makePng();
    // Year and RecordedDate get different years, 2001 and 2020, so the year read back must come
    // from its own field and not from the date. The empty text for Comments asks for that field to
    // be cleared.
    const InfoDictionary changes{{keys::Title, "New title"}, {keys::TrackNumber, "9"}, {keys::Year, "2001"},
                                 {keys::RecordedDate, "2020:01:02 03:04:05"}, {keys::Comments, ""},
                                 {keys::Lyricist, "Poet"}};
    const files::FileResult r = writeFlacInfo(source, out, changes, png);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(sha256Of(source), sourceHash);
    EXPECT_EQ(audioHash(out), audioHash(source));

    const auto info = readAudioFileInfo(out);
    ASSERT_TRUE(info && info->info);
    // A cleared field reads back empty (the Vorbis field is gone, so the old text is too).
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        EXPECT_EQ(info->info->value(it.key(), it.value().isEmpty() ? "" : "<missing>"), it.value())
            << it.key().toStdString();
    EXPECT_EQ(info->info->value(keys::Album), "Al");    // untouched
    EXPECT_EQ(info->info->value(keys::Artist), "Ar");
    EXPECT_EQ(info->artwork, png);

    // The same output through exiftool: the album was not among the changes and must still be
    // there for other readers too.
    const QJsonObject oracle = exiftoolTags(out);
    EXPECT_EQ(oracle.value("Vorbis:Title").toString(), "New title");
    EXPECT_EQ(oracle.value("Vorbis:Album").toString(), "Al");
    EXPECT_TRUE(oracle.contains("FLAC:Picture"));

    // Writing on top of an existing output adds to what it already has.
    ASSERT_TRUE(writeFlacInfo(out, out, {{keys::Composer, "Maker"}}, std::nullopt).ok());
    const auto again = readAudioFileInfo(out);
    EXPECT_EQ(again->info->value(keys::Composer), "Maker");
    EXPECT_EQ(again->info->value(keys::Title), "New title");
    // Passing std::nullopt for the artwork means no change, so the picture from the first write is
    // still there after source and output were the same file.
    EXPECT_EQ(again->artwork, png);
}

TEST_F(AudioInfo, BrokenInputsGiveErrors)
{
    const QString wav = path("t.wav");
    ASSERT_TRUE(makeTone(wav, Tagged, 0.3));
    const QByteArray bytes = readAll(wav);

    const auto missing = readAudioFileInfo(path("missing.wav"));
    EXPECT_FALSE(missing);
    // A failed read has to bring a reason along, because the caller has nothing else to show.
    EXPECT_FALSE(missing.error().isEmpty());
    ASSERT_TRUE(writeAll(path("text.wav"), "just some text"));
    EXPECT_FALSE(readAudioFileInfo(path("text.wav")));

    // A cut-off WAV keeps what came before the cut.
    ASSERT_TRUE(writeAll(path("cut.wav"), bytes.left(bytes.size() - 20)));
    // With the last 20 bytes gone, the size in the RIFF header promises more than the file holds.
    // The reader has to work with what is there and not reject the file.
    const auto cut = readAudioFileInfo(path("cut.wav"));
    ASSERT_TRUE(cut);

    // Writing FLAC tags into something that is not FLAC leaves no output.
    const files::FileResult r = writeFlacInfo(wav, path("no.flac"), {{keys::Title, "x"}}, std::nullopt);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(QFile::exists(path("no.flac")));

    // A FLAC behind bytes that are no whole ID3v2 tag: TagLib finds the stream marker further
    // on and takes the file, and its save wrote a copy that starts with those bytes, which no
    // reader takes, and said it had succeeded.
    const QString flac = path("t.flac");
    ASSERT_TRUE(makeTone(flac, Tagged, 0.1));
    // The first front begins like an ID3v2 tag, the second is "junk" 25 times over, 100 bytes of
    // plain text. Both put the real stream marker behind bytes that do not belong to a FLAC file.
    for (const QByteArray &front : {QByteArray("ID3\x03\0\0\xff\xff\xff\x7f", 10) + QByteArray(100, '\0'),
                                    QByteArray("junk").repeated(25)}) {
        ASSERT_TRUE(writeAll(path("hidden.flac"), front + readAll(flac)));
        EXPECT_FALSE(writeFlacInfo(path("hidden.flac"), path("out.flac"), {{keys::Title, "x"}}, std::nullopt).ok());
        // Both rounds use the same output name, which works because neither may leave a file
        // behind.
        EXPECT_FALSE(QFile::exists(path("out.flac")));
    }
}

namespace {

// Gives the number's four bytes with the lowest first, as Vorbis comments store their lengths: 6
// becomes 06 00 00 00. The lengths in FLAC block headers run the other way, highest byte first.
QByteArray le32(quint32 n)
{
    const char b[] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    return QByteArray(b, 4);
}

// Builds a whole metadata block: a four-byte header, then the writer's name, the number of fields,
// and each field behind its own length. Names may repeat, since the fields are written just as
// they are given.
QByteArray commentBlock(const QList<QByteArray> &fields, bool last)
{
    // The 6 is the length of "tester", so the two have to change together.
    QByteArray body = le32(6) + "tester" + le32(quint32(fields.size()));
    for (const QByteArray &f : fields)
        body += le32(quint32(f.size())) + f;
    // The first byte holds type 4, with the top bit added (0x84) when no further block follows.
    // The length has three bytes, so a body of 300 gives 00 01 2C and one of 16 MiB or more would
    // not fit.
    const char header[] = {char(last ? 0x84 : 0x04), char(body.size() >> 16), char(body.size() >> 8), char(body.size())};
    return QByteArray(header, 4) + body;
}

// A FLAC file whose Vorbis comment block is replaced by blocks holding these fields, several of a
// name allowed (ffmpeg writes each name once, in one block).
QByteArray flacWithComments(const QByteArray &flac, const QList<QByteArray> &fields,
                            const QList<QByteArray> &secondBlock = {})
{
    // The first four bytes are the marker every FLAC stream begins with; the metadata blocks start
    // right after it.
    QByteArray out = flac.left(4);
    qsizetype pos = 4;
    bool last = false;
    // Runs up to and including the block marked as last. The size test keeps a file that ends too
    // early from being read past its end.
    while (!last && pos + 4 <= flac.size()) {
        last = quint8(flac[pos]) & 0x80;
        const int type = quint8(flac[pos]) & 0x7F;
        // The length does not count the block's own header, which is why both the copy and the
        // step forward use 4 + length.
        const qsizetype length = (quint8(flac[pos + 1]) << 16) | (quint8(flac[pos + 2]) << 8) | quint8(flac[pos + 3]);
        // Type 4 is the existing Vorbis comment. It is left out of the copy, because the new
        // blocks take its place at the end.
        if (type != 4) {
            QByteArray block = flac.mid(pos, 4 + length);
            block[0] = char(type); // never the last: the comment follows
            out += block;
        }
        pos += 4 + length;
    }
    // Exactly one block may carry the last mark: this one if it stands alone, otherwise the second
    // one.
    out += commentBlock(fields, secondBlock.isEmpty());
    if (!secondBlock.isEmpty())
        out += commentBlock(secondBlock, true);
    // pos now stands just behind the old metadata, so the audio frames are appended unchanged.
    return out + flac.mid(pos);
}

} // namespace

// Two ARTIST fields show as one joined text and, once changed, go back as two fields.
TEST_F(AudioInfo, SeveralValuesOfAFieldAreJoinedAndWrittenBackSeparately)
{
    const QString plain = path("plain.flac");
    ASSERT_TRUE(makeTone(plain, {"-map_metadata", "-1"}, 0.3));
    const QString source = path("multi.flac");
    // TITLE stands between the two artists, so joining them must not depend on the fields being
    // neighbours.
    ASSERT_TRUE(writeAll(source, flacWithComments(readAll(plain), {"ARTIST=Ann", "TITLE=Duet", "ARTIST=Bob"})));
    const auto info = readAudioFileInfo(source);
    ASSERT_TRUE(info && info->info);
    EXPECT_EQ(info->info->value(keys::Artist), "Ann; Bob");
    EXPECT_EQ(info->info->value(keys::Title), "Duet");

    const QString out = path("out.flac");
    // How a text is split depends on the source. Artist had two fields there, so "Ann; Cleo" goes
    // back as two; Title had one, so "A; B" stays whole.
    ASSERT_TRUE(writeFlacInfo(source, out, {{keys::Artist, "Ann; Cleo"}, {keys::Title, "A; B"}}, std::nullopt).ok());
    // With -a exiftool also lists repeated tags; without it only one of the artists would be
    // reported.
    const QJsonObject x = exiftoolTags(out, {"-a"});
    EXPECT_EQ(x.value("Vorbis:Artist").toArray(), (QJsonArray{"Ann", "Cleo"}));
    EXPECT_EQ(x.value("Vorbis:Title").toString(), "A; B"); // one field stays one field
    EXPECT_EQ(audioHash(out), audioHash(source));

    // A second comment block (TagLib reads and keeps only the first) still counts and is kept.
    const QString twoBlocks = path("two-blocks.flac");
    ASSERT_TRUE(writeAll(twoBlocks, flacWithComments(readAll(plain), {"ARTIST=Ann"}, {"ARTIST=Bob", "GENRE=Jazz", "ARTIST=Ann"})));
    const auto both = readAudioFileInfo(twoBlocks);
    ASSERT_TRUE(both && both->info);
    // Ann stands in both blocks but is shown once, so the joined text is "Ann; Bob" and not "Ann;
    // Bob; Ann".
    EXPECT_EQ(both->info->value(keys::Artist), "Ann; Bob");
    EXPECT_EQ(both->info->value(keys::Genre), "Jazz");
    const QString merged = path("merged.flac");
    ASSERT_TRUE(writeFlacInfo(twoBlocks, merged, {{keys::Title, "One block"}}, std::nullopt).ok());
    const QJsonObject y = exiftoolTags(merged, {"-a"});
    // Only the title was changed, so Bob and Jazz, which stood in the second block, prove that the
    // write carries over the fields of both.
    EXPECT_EQ(y.value("Vorbis:Artist").toArray(), (QJsonArray{"Ann", "Bob"}));
    EXPECT_EQ(y.value("Vorbis:Genre").toString(), "Jazz");
    EXPECT_EQ(y.value("Vorbis:Title").toString(), "One block");
}

// Vorbis and Opus comments and their picture read into the same keys as FLAC's, and are
// written in their own container with the audio unchanged.
TEST_F(AudioInfo, OggVorbisAndOpusCommentsAndPicture)
{
    for (const char *codec : {"libvorbis", "libopus"}) {
        SCOPED_TRACE(codec);
        const QString ext = QString::fromLatin1(codec) == "libopus" ? "opus" : "ogg";
        const QString source = path(QStringLiteral("src.%1").arg(ext));
        ASSERT_TRUE(makeTone(source, QStringList{"-c:a", codec} + Tagged, 0.5));
        const auto info = readAudioFileInfo(source);
        ASSERT_TRUE(info && info->info);
        // The format names the container and not the codec, so the Opus file reports "ogg" too.
        EXPECT_EQ(info->format, "ogg");
        EXPECT_EQ(info->info->value(keys::Title), "Tt");
        EXPECT_EQ(info->info->value(keys::Artist), "Ar");
        EXPECT_EQ(info->info->value(keys::TrackNumber), "7");
        EXPECT_EQ(info->info->value(keys::Year), "2019");
        EXPECT_TRUE(info->artwork.isEmpty());

        const QString out = path(QStringLiteral("out.%1").arg(ext));
        const QByteArray png = makePng(10, 6);
        // The check mark lies outside Latin-1, so the title survives only if it is written as
        // UTF-8, the encoding of Vorbis comments.
        ASSERT_TRUE(writeOggInfo(source, out, {{keys::Title, "Ogg title ✓"}, {keys::Comments, ""}}, png).ok());
        const auto written = readAudioFileInfo(out);
        ASSERT_TRUE(written && written->info);
        EXPECT_EQ(written->info->value(keys::Title), "Ogg title ✓");
        EXPECT_EQ(written->info->value(keys::Album), "Al");
        EXPECT_EQ(written->info->value(keys::Comments), "");
        EXPECT_EQ(written->artwork, png);
        EXPECT_EQ(audioHash(out), audioHash(source));
        const QJsonObject x = exiftoolTags(out);
        EXPECT_EQ(x.value("Vorbis:Title").toString(), "Ogg title ✓");
        EXPECT_EQ(x.value("Vorbis:Album").toString(), "Al");
        // Ogg files carry a cover as a FLAC picture block inside a comment, which is why exiftool
        // lists it under FLAC.
        EXPECT_EQ(x.value("FLAC:PictureMIMEType").toString(), "image/png");

        // Starts from the file that was just given tags and a picture, so there is something of
        // both kinds to remove.
        ASSERT_TRUE(writeOggWithoutTags(out, path("bare.ogg")).ok());
        const auto bare = readAudioFileInfo(path("bare.ogg"));
        ASSERT_TRUE(bare);
        // With the tags removed the dictionary is absent altogether, not present and empty.
        EXPECT_FALSE(bare->info);
        EXPECT_TRUE(bare->artwork.isEmpty());
        EXPECT_EQ(audioHash(path("bare.ogg")), audioHash(source));
    }
    EXPECT_FALSE(writeOggInfo(path("src.ogg") + ".missing", path("x.ogg"), {}, std::nullopt).ok());
    const QString wav = path("t.wav");
    ASSERT_TRUE(makeTone(wav, {}, 0.2));
    EXPECT_FALSE(writeOggInfo(wav, path("x.ogg"), {{keys::Title, "x"}}, std::nullopt).ok());
    // Both refused writes, from a missing source and from a WAV file, were aimed at this name, and
    // neither may leave a file there.
    EXPECT_FALSE(QFile::exists(path("x.ogg")));
}
