#include "platform/mediaasset/StreamFacts.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace mediaasset;
using namespace testsupport;

namespace {

struct Probed
{
    double duration = 0;
    qint64 bitRate = 0; // the audio stream's, else the container's
    int sampleRate = 0;
    int channels = 0;
};

// What ffprobe, which always reads the stream info, says of the first audio stream.
std::optional<Probed> ffprobeFacts(const QString &path)
{
    const ToolResult r = runTool("ffprobe", {"-v", "error", "-of", "json", "-show_format", "-show_streams", path});
    if (!r.ok())
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    Probed p;
    const QJsonObject format = root.value("format").toObject();
    p.duration = format.value("duration").toString().toDouble();
    p.bitRate = format.value("bit_rate").toString().toLongLong();
    for (const QJsonValue &v : root.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("codec_type").toString() != "audio")
            continue;
        p.sampleRate = s.value("sample_rate").toString().toInt();
        p.channels = s.value("channels").toInt();
        if (const qint64 rate = s.value("bit_rate").toString().toLongLong(); rate > 0)
            p.bitRate = rate;
        break;
    }
    return p;
}

// A cover that does not compress: the tag that holds it is large, as with real artwork.
QByteArray noisyPng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 x = 2463534242u;
    for (int y = 0; y < side; ++y)
        for (int i = 0; i < side; ++i) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            image.setPixel(i, y, x);
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bytes of the first ID3v2 tag of an MP3, to put in front of other streams.
QByteArray leadingTag(const QByteArray &mp3)
{
    if (!mp3.startsWith("ID3") || mp3.size() < 10)
        return {};
    const auto b = [&](int i) { return qint64(uchar(mp3[i])); };
    return mp3.left(10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9)));
}

} // namespace

// The probe takes shortcuts: PCM files take their facts from the header alone, and files behind
// an ID3 tag skip the generic format probe. Both must say what the full probe says.
class StreamFactsAgree : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    bool make(const QString &name, const QStringList &arguments) const
    {
        return runFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=2.5"} + arguments
                         + QStringList{path(name)});
    }

    void expectAgreesWithFfprobe(const QString &name) const
    {
        SCOPED_TRACE(name.toStdString());
        const auto expected = ffprobeFacts(path(name));
        ASSERT_TRUE(expected);
        const auto facts = probeStreamFacts(path(name));
        ASSERT_TRUE(facts);
        ASSERT_TRUE(facts->durationSeconds);
        EXPECT_NEAR(*facts->durationSeconds, expected->duration, 0.0005);
        EXPECT_EQ(facts->audioSampleRate.value_or(0), expected->sampleRate);
        EXPECT_EQ(facts->audioChannelCount.value_or(0), expected->channels);
        EXPECT_EQ(facts->audioBitRate.value_or(0), expected->bitRate);
        EXPECT_FALSE(facts->pixelWidth); // covers are no video
    }

    const QStringList tags{"-metadata", "title=Probe", "-metadata", "album=Facts", "-metadata", "date=2019"};
};

TEST_F(StreamFactsAgree, PcmFromTheHeaderAlone)
{
    const QList<QPair<QString, QStringList>> cases{
        {"s16.wav", {}},
        {"s24-stereo.wav", {"-ac", "2", "-c:a", "pcm_s24le"}},
        {"float.wav", {"-c:a", "pcm_f32le", "-ar", "48000"}},
        {"tagged.wav", tags},
        {"plain.aiff", {"-metadata", "title=Probe"}},
        {"ulaw.au", {}},
        {"pcm.caf", {"-c:a", "pcm_s16be"}},
    };
    for (const auto &[name, arguments] : cases)
        ASSERT_TRUE(make(name, arguments)) << name.toStdString();
    // As written to a pipe: the header gives no data size.
    QByteArray streamed = readAll(path("s16.wav"));
    const qsizetype data = streamed.indexOf("data");
    ASSERT_GT(data, 0);
    qToLittleEndian(quint32(0xFFFFFFFF), streamed.data() + data + 4);
    qToLittleEndian(quint32(0xFFFFFFFF), streamed.data() + 4);
    ASSERT_TRUE(writeAll(path("streamed.wav"), streamed));

    for (const auto &c : cases)
        expectAgreesWithFfprobe(c.first);
    expectAgreesWithFfprobe("streamed.wav");
    EXPECT_EQ(probeStreamFacts(path("tagged.wav"))->album, "Facts");
}

// A wrong demuxer choice shows here: a tag in front of AAC or FLAC is no MP3.
TEST_F(StreamFactsAgree, TaggedFilesGetTheDemuxerTheFullProbeChooses)
{
    const QString cover = path("cover.png");
    ASSERT_TRUE(writeAll(cover, noisyPng(200)));
    const QStringList withCover{"-i", cover, "-map", "0", "-map", "1", "-c:v", "copy", "-disposition:v", "attached_pic"};
    const QList<QPair<QString, QStringList>> cases{
        {"cover-v23.mp3", withCover + tags + QStringList{"-id3v2_version", "3"}},
        {"vbr-v24.mp3", tags + QStringList{"-q:a", "4", "-ac", "2"}},
        {"untagged.mp3", {"-write_id3v2", "0", "-b:a", "96k"}},
        {"cover.m4a", withCover + QStringList{"-c:a", "aac"} + tags},
        {"cover.flac", withCover + tags},
        {"adts.aac", {"-c:a", "aac"}},
    };
    for (const auto &[name, arguments] : cases)
        ASSERT_TRUE(make(name, arguments)) << name.toStdString();
    const QByteArray tag = leadingTag(readAll(path("cover-v23.mp3")));
    ASSERT_GT(tag.size(), 100000);
    ASSERT_TRUE(writeAll(path("id3-adts.aac"), tag + readAll(path("adts.aac"))));
    ASSERT_TRUE(writeAll(path("id3.flac"), tag + readAll(path("cover.flac"))));

    for (const auto &c : cases)
        expectAgreesWithFfprobe(c.first);
    expectAgreesWithFfprobe("id3-adts.aac");
    expectAgreesWithFfprobe("id3.flac");
    EXPECT_EQ(probeStreamFacts(path("cover-v23.mp3"))->recordingYear.value_or(0), 2019);
}

// MP4 and QuickTime files take their facts from the header when it gives them all; each fact
// must be what the streams' decoders say. Low-rate AAC (which the decoder may double) and a
// track without a bit rate are decoded as before.
TEST_F(StreamFactsAgree, MoviesFromTheHeaderSayWhatTheDecodersSay)
{
    const QString cover = path("cover.png");
    ASSERT_TRUE(writeAll(cover, noisyPng(64)));
    const QStringList video{"-f", "lavfi", "-i", "testsrc=duration=2.5:size=320x240:rate=25", "-map", "1:v", "-map", "0:a",
                            "-c:v", "libx264", "-pix_fmt", "yuv420p"};
    const QList<QPair<QString, QStringList>> cases{
        {"phone.mov", video + QStringList{"-c:a", "aac", "-movflags", "use_metadata_tags", "-metadata",
                                          "com.apple.quicktime.make=Apple"}},
        {"front.mp4", video + QStringList{"-c:a", "aac", "-ac", "2", "-movflags", "+faststart"}},
        {"timecode.mov", video + QStringList{"-c:a", "aac", "-timecode", "01:00:00:00"}},
        {"low-rate.mp4", video + QStringList{"-c:a", "aac", "-ar", "22050"}},
        {"pcm.mov", video + QStringList{"-c:a", "pcm_s16le"}},
        {"mute.mp4", {"-f", "lavfi", "-i", "testsrc=duration=2:size=160x90:rate=25", "-map", "1:v", "-c:v", "libx264"}},
        {"song.m4a", QStringList{"-i", cover, "-map", "0", "-map", "1", "-c:v", "copy", "-disposition:v", "attached_pic",
                                 "-c:a", "aac"} + tags},
        {"lossless.m4a", {"-c:a", "alac"}},
    };
    for (const auto &[name, arguments] : cases) {
        ASSERT_TRUE(make(name, arguments)) << name.toStdString();
        SCOPED_TRACE(name.toStdString());
        const auto header = probeStreamFacts(path(name), ProbeDepth::Header);
        const auto decoded = probeStreamFacts(path(name), ProbeDepth::Decode);
        ASSERT_TRUE(header && decoded);
        EXPECT_EQ(header->durationSeconds, decoded->durationSeconds);
        EXPECT_EQ(header->audioBitRate, decoded->audioBitRate);
        EXPECT_EQ(header->audioSampleRate, decoded->audioSampleRate);
        EXPECT_EQ(header->audioChannelCount, decoded->audioChannelCount);
        EXPECT_EQ(header->pixelWidth, decoded->pixelWidth);
        EXPECT_EQ(header->pixelHeight, decoded->pixelHeight);
        EXPECT_EQ(header->audioStreams, decoded->audioStreams);
        EXPECT_EQ(header->videoStreams, decoded->videoStreams);
        EXPECT_EQ(header->durationEstimated, decoded->durationEstimated);
        EXPECT_EQ(header->album, decoded->album);
        EXPECT_EQ(header->recordingYear, decoded->recordingYear);
        if (name.endsWith(".m4a"))
            expectAgreesWithFfprobe(name);
    }
}

// Facts are remembered per file as it is: a file written again under the same name is probed
// again, whether it was replaced by a rename or overwritten in place.
TEST_F(StreamFactsAgree, AFileWrittenAgainIsProbedAgain)
{
    const QString clip = path("clip.mp4");
    ASSERT_TRUE(make("one.mp4", {"-t", "1", "-c:a", "aac"}));
    ASSERT_TRUE(make("two.mp4", {"-t", "2", "-c:a", "aac"}));
    ASSERT_TRUE(QFile::copy(path("one.mp4"), clip));
    EXPECT_NEAR(probeStreamFacts(clip)->durationSeconds.value_or(0), 1.0, 0.05);
    ASSERT_TRUE(QFile::remove(clip) && QFile::copy(path("two.mp4"), clip));
    EXPECT_NEAR(probeStreamFacts(clip)->durationSeconds.value_or(0), 2.0, 0.05);
    ASSERT_TRUE(writeAll(clip, readAll(path("one.mp4"))));
    EXPECT_NEAR(probeStreamFacts(clip)->durationSeconds.value_or(0), 1.0, 0.05);
}

// A file that only looks like a tagged MP3, or is no media at all, gives no facts and no crash.
TEST(StreamFacts, TagWithoutMediaGivesNone)
{
    QTemporaryDir dir;
    QByteArray tagOnly("ID3\x03\x00\x00\x00\x00\x10\x00", 10);
    tagOnly += QByteArray(2048, '\0');
    ASSERT_TRUE(writeAll(dir.filePath("tag-only.mp3"), tagOnly));
    ASSERT_TRUE(writeAll(dir.filePath("text.wav"), QByteArray("just some text, no RIFF header at all\n").repeated(20)));
    // A tag size that points far past the end.
    ASSERT_TRUE(writeAll(dir.filePath("huge-tag.mp3"), QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + "xyz"));
    for (const char *name : {"tag-only.mp3", "text.wav", "huge-tag.mp3"}) {
        const auto facts = probeStreamFacts(dir.filePath(name));
        EXPECT_FALSE(facts) << name;
        EXPECT_FALSE(facts.error().isEmpty()) << name;
    }
    // The reason carries the library's own words, not a fixed line of ours.
    EXPECT_TRUE(probeStreamFacts(dir.filePath("text.wav")).error().contains("Invalid data found when processing input"))
        << probeStreamFacts(dir.filePath("text.wav")).error().toStdString();
}

// FFmpeg takes "name:rest" for a protocol address; a file called so is still probed as itself.
TEST(StreamFacts, FileNamesThatLookLikeProtocolAddressesAreProbedAsFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makeTone(dir.filePath("decoy.wav"), {}, 3.0));
    ASSERT_TRUE(makeTone(dir.filePath("named.wav"), {}, 1.0));
    const QString odd = QStringLiteral("subfile,,start,0,end,0,,:decoy.wav");
    ASSERT_TRUE(QFile::rename(dir.filePath("named.wav"), dir.filePath(odd)));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const files::Result<StreamFacts> facts = probeStreamFacts(odd);
    QDir::setCurrent(previous);
    ASSERT_TRUE(facts);
    ASSERT_TRUE(facts->durationSeconds);
    EXPECT_NEAR(*facts->durationSeconds, 1.0, 0.05);
}
