#include "platform/id3/Id3Writer.h"
#include "support/Tools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QTemporaryDir>

#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tfilestream.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace testsupport;

namespace {

const QString kNonAscii = QStringLiteral("Grüße ✓");
// Outside the BMP: a surrogate pair. exiftool reads 2.3 UTF-16 as UCS-2, so only TagLib and
// FFmpeg check it.
const QString kBeyondBmp = QStringLiteral("Sub \U0001F3B5 ✓");

QString fromTagLib(const TagLib::String &s)
{
    return QString::fromStdString(s.to8Bit(true));
}

// A one-second MP3; extra ffmpeg options add tags before the output name.
QString makeMp3(const QTemporaryDir &dir, const QString &name, const QStringList &tagOptions = {})
{
    const QString path = dir.filePath(name);
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame"};
    args += tagOptions;
    args << path;
    const ToolResult r = runTool("ffmpeg", args);
    EXPECT_TRUE(r.ok()) << r.err.constData();
    return path;
}

QStringList oldTags()
{
    return {"-id3v2_version", "4", "-write_id3v1", "1", "-metadata", "title=Old title", "-metadata",
            "artist=Old artist", "-metadata", "comment=Old comment", "-metadata", "date=1999"};
}

QByteArray audioMd5(const QString &path)
{
    return runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"}).out.trimmed();
}

QJsonObject ffprobeFormatTags(const QString &path)
{
    const ToolResult r = runTool("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
    return QJsonDocument::fromJson(r.out).object().value("format").toObject().value("tags").toObject();
}

QByteArray smallJpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The frame IDs of the ID3v2 tag at the file start, walked by their sizes; fails when the walk
// does not end exactly at the tag's end (padding or a broken size) or audio does not follow.
QStringList frameIdsWithoutPadding(const QString &path)
{
    const QByteArray b = readAll(path);
    if (!b.startsWith("ID3"))
        return {};
    const int size = (b[6] << 21) | (b[7] << 14) | (b[8] << 7) | b[9];
    QStringList ids;
    int pos = 10;
    while (pos < 10 + size) {
        if (b[pos] == 0) {
            ADD_FAILURE() << "padding at " << pos;
            return ids;
        }
        const quint32 frameSize = (quint8(b[pos + 4]) << 24) | (quint8(b[pos + 5]) << 16)
                                  | (quint8(b[pos + 6]) << 8) | quint8(b[pos + 7]);
        ids << QString::fromLatin1(b.mid(pos, 4));
        pos += 10 + int(frameSize);
    }
    EXPECT_EQ(pos, 10 + size);
    EXPECT_EQ(quint8(b[pos]), 0xFF) << "no MPEG frame right after the tag";
    return ids;
}

bool hasId3v1(const QString &path)
{
    const QByteArray b = readAll(path);
    return b.size() >= 128 && b.mid(b.size() - 128, 3) == "TAG";
}

const QList<id3::TextFrame> kPanelFrames = {
    {"TIT2", kNonAscii},         {"TIT3", kBeyondBmp},       {"TPE1", "Künstlerin"},
    {"TALB", "Album ä"},         {"TRCK", "7/12"},        {"TCOM", "Komponist ö"},
    {"TRDA", "2019-05-01 10:20:30"}, {"TYER", "2019"},    {"TCOP", "© 2019 Ü"},
    {"TPUB", "Verlag ß"},        {"TPE2", "Band ✓"},      {"COMM", "Kommentar " + kNonAscii},
    {"TEXT", "Texter é"},
};

} // namespace

TEST(Id3Writer, NewTagReadsIntactInEveryReaderAndReplacesOldTags)
{
    QTemporaryDir dir;
    const QString path = makeMp3(dir, "tagged.mp3", oldTags());
    ASSERT_TRUE(hasId3v1(path));
    const QByteArray audioBefore = audioMd5(path);
    ASSERT_FALSE(audioBefore.isEmpty());

    const QByteArray jpeg = smallJpeg();
    id3::TagContent content{kPanelFrames, id3::Picture{jpeg, "image/jpeg"}};
    const id3::Result r = id3::writeTag(path, content);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();

    // Layout: frames in the given order, then the picture, no padding, no ID3v1, audio untouched.
    QStringList expectedIds;
    for (const auto &f : kPanelFrames)
        expectedIds << f.id;
    expectedIds << "APIC";
    EXPECT_EQ(frameIdsWithoutPadding(path), expectedIds);
    EXPECT_FALSE(hasId3v1(path));
    EXPECT_EQ(audioMd5(path), audioBefore);

    // TagLib
    {
        TagLib::FileStream stream(QFile::encodeName(path).constData(), true);
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance());
        ASSERT_TRUE(file.isValid());
        EXPECT_FALSE(file.hasID3v1Tag());
        ASSERT_TRUE(file.hasID3v2Tag());
        TagLib::ID3v2::Tag *tag = file.ID3v2Tag();
        EXPECT_EQ(tag->header()->majorVersion(), 3u);
        for (const auto &f : kPanelFrames) {
            // TagLib turns the 2.3 date frames into a 2.4 TDRC when it reads: checked below.
            if (f.id == "TYER" || f.id == "TRDA")
                continue;
            const auto &list = tag->frameListMap()[f.id.toLatin1().constData()];
            ASSERT_EQ(list.size(), 1u) << f.id.toStdString();
            EXPECT_EQ(fromTagLib(list.front()->toString()), f.text) << f.id.toStdString();
        }
        EXPECT_EQ(tag->year(), 2019u);
        auto *comment = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(tag->frameListMap()["COMM"].front());
        ASSERT_NE(comment, nullptr);
        EXPECT_EQ(comment->language(), TagLib::ByteVector("eng"));
        EXPECT_TRUE(comment->description().isEmpty());
        auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(tag->frameListMap()["APIC"].front());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->type(), TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        EXPECT_EQ(fromTagLib(picture->mimeType()), "image/jpeg");
        EXPECT_EQ(QByteArray(picture->picture().data(), int(picture->picture().size())), jpeg);
    }

    // exiftool
    const QJsonObject exif = exiftoolTags(path);
    EXPECT_EQ(exif.value("ID3v2_3:Title").toString(), kNonAscii);
    EXPECT_EQ(exif.value("ID3v2_3:Artist").toString(), "Künstlerin");
    EXPECT_EQ(exif.value("ID3v2_3:Album").toString(), "Album ä");
    EXPECT_EQ(exif.value("ID3v2_3:Track").toString(), "7/12");
    EXPECT_EQ(exif.value("ID3v2_3:Comment").toString(), "Kommentar " + kNonAscii);
    EXPECT_EQ(exif.value("ID3v2_3:Copyright").toString(), "© 2019 Ü");
    EXPECT_EQ(exif.value("ID3v2_3:RecordingDates").toString(), "2019-05-01 10:20:30");
    EXPECT_EQ(exif.value("ID3v2_3:Year").toVariant().toString(), "2019");
    EXPECT_EQ(exif.value("ID3v2_3:PictureMIMEType").toString(), "image/jpeg");
    for (const QString &key : exif.keys())
        EXPECT_FALSE(key.startsWith("ID3v1:") || key.startsWith("ID3v2_4:")) << key.toStdString();

    // FFmpeg: text tags, and the picture as an attached stream with the same bytes
    const QJsonObject tags = ffprobeFormatTags(path);
    EXPECT_EQ(tags.value("title").toString(), kNonAscii);
    EXPECT_EQ(tags.value("artist").toString(), "Künstlerin");
    EXPECT_EQ(tags.value("album").toString(), "Album ä");
    EXPECT_EQ(tags.value("track").toString(), "7/12");
    EXPECT_EQ(tags.value("composer").toString(), "Komponist ö");
    EXPECT_EQ(tags.value("TIT3").toString(), kBeyondBmp);
    EXPECT_EQ(tags.value("comment").toString(), "Kommentar " + kNonAscii);
    const ToolResult art = runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "image2pipe", "-"});
    EXPECT_EQ(art.out, jpeg) << art.err.constData();
}

TEST(Id3Writer, TextIsWrittenAsGivenIncludingSpaces)
{
    QTemporaryDir dir;
    const QString path = makeMp3(dir, "spaces.mp3");
    ASSERT_TRUE(id3::writeTag(path, {{{"TIT2", "   "}, {"TPE1", " a  b "}}, {}}).ok());
    const QJsonObject tags = ffprobeFormatTags(path);
    EXPECT_EQ(tags.value("title").toString(), "   ");
    EXPECT_EQ(tags.value("artist").toString(), " a  b ");
}

// Nothing to write: the old tags still go, and no empty tag is left behind.
TEST(Id3Writer, EmptyContentStripsEveryTag)
{
    QTemporaryDir dir;
    const QString path = makeMp3(dir, "strip.mp3", oldTags());
    const QByteArray audioBefore = audioMd5(path);
    ASSERT_TRUE(id3::writeTag(path, {}).ok());
    const QByteArray bytes = readAll(path);
    EXPECT_EQ(quint8(bytes[0]), 0xFF);
    EXPECT_FALSE(hasId3v1(path));
    EXPECT_TRUE(ffprobeFormatTags(path).isEmpty());
    EXPECT_EQ(audioMd5(path), audioBefore);
}

// Empty UTF-16 strings must still carry a byte-order mark, or FFmpeg drops the frame with an error.
TEST(Id3Writer, RemovalWritesEmptyFramesEveryReaderAccepts)
{
    QTemporaryDir dir;
    const QString path = makeMp3(dir, "removed.mp3", oldTags());
    ASSERT_TRUE(id3::writeTag(path, id3::emptyFrames({"TIT2", "TPE1", "COMM", "TEXT"})).ok());

    EXPECT_EQ(frameIdsWithoutPadding(path), QStringList({"TIT2", "TPE1", "COMM", "TEXT"}));
    const ToolResult probe = runTool("ffprobe", {"-v", "warning", "-show_entries", "format_tags", "-of", "json", path});
    EXPECT_TRUE(probe.err.isEmpty()) << probe.err.constData();
    const QJsonObject tags = QJsonDocument::fromJson(probe.out).object().value("format").toObject().value("tags").toObject();
    EXPECT_TRUE(tags.value("title").toString().isEmpty()); // FFmpeg drops empty text frames
    EXPECT_EQ(tags.value("comment"), QJsonValue(""));

    TagLib::FileStream stream(QFile::encodeName(path).constData(), true);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance());
    ASSERT_TRUE(file.hasID3v2Tag());
    EXPECT_TRUE(file.ID3v2Tag()->title().isEmpty());
    EXPECT_FALSE(file.hasID3v1Tag());
    EXPECT_EQ(exiftoolTags(path).value("ID3v2_3:Comment"), QJsonValue(""));
}

TEST(Id3Writer, BadRequestsFailAndLeaveTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = makeMp3(dir, "bad.mp3", oldTags());
    const QByteArray before = sha256Of(path);
    const id3::TagContent cases[] = {
        {{{"TIT2", "ok"}, {"XXXX", "no such frame"}}, {}},
        {{{"APIC", "not a text frame"}}, {}},
        {{{"WXXX", "a link frame"}}, {}},
        {{{"TIT2", "ok"}}, id3::Picture{{}, "image/jpeg"}},
    };
    for (const auto &content : cases) {
        EXPECT_FALSE(id3::writeTag(path, content).ok());
        EXPECT_EQ(sha256Of(path), before);
    }
    EXPECT_FALSE(id3::writeTag(dir.filePath("missing.mp3"), {{{"TIT2", "x"}}, {}}).ok());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.mp3")));
}

TEST(Id3Writer, TaggedCopyReplacesTheOutputAndLeavesTheSourceAndNoTemporaries)
{
    QTemporaryDir sourceDir, storage;
    const QString source = makeMp3(sourceDir, "song.mp3", oldTags());
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray sourceHash = sha256Of(source);
    const QString output = storage.filePath("song.mp3");
    ASSERT_TRUE(writeAll(output, "an earlier output"));

    ASSERT_TRUE(id3::writeTaggedCopy(source, output, {{{"TIT2", "first"}}, {}}).ok());
    ASSERT_TRUE(id3::writeTaggedCopy(source, output, {{{"TIT2", kNonAscii}}, {}}).ok());

    EXPECT_EQ(sha256Of(source), sourceHash);
    EXPECT_EQ(ffprobeFormatTags(output).value("title").toString(), kNonAscii);
    EXPECT_EQ(QFile::permissions(output), QFile::permissions(source));
    EXPECT_EQ(QDir(storage.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"song.mp3"}));

    // A failing request leaves the previous output whole and no temporary file.
    const QByteArray outputHash = sha256Of(output);
    EXPECT_FALSE(id3::writeTaggedCopy(source, output, {{{"ZZZZ", "x"}}, {}}).ok());
    EXPECT_FALSE(id3::writeTaggedCopy(sourceDir.filePath("gone.mp3"), output, {{{"TIT2", "x"}}, {}}).ok());
    EXPECT_EQ(sha256Of(output), outputHash);
    EXPECT_EQ(QDir(storage.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"song.mp3"}));

    // The copy never lands on its own source, by its path or through a link to it.
    const QString link = storage.filePath("link.mp3");
    ASSERT_TRUE(QFile::link(source, link));
    EXPECT_FALSE(id3::writeTaggedCopy(source, source, {{{"TIT2", "x"}}, {}}).ok());
    EXPECT_FALSE(id3::writeTaggedCopy(source, link, {{{"TIT2", "x"}}, {}}).ok());
    EXPECT_EQ(sha256Of(source), sourceHash);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(source).absoluteFilePath());
    EXPECT_EQ(QDir(sourceDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"song.mp3"}));
}

// Media exports finish on several threads at once; each write must still come out whole.
TEST(Id3Writer, ConcurrentWritesStayIndependent)
{
    QTemporaryDir dir;
    const QString source = makeMp3(dir, "source.mp3");
    constexpr int kCount = 6;
    std::vector<id3::Result> results(kCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCount; ++i) {
        threads.emplace_back([&, i] {
            const QString text = QStringLiteral("Titel %1 ✓").arg(i);
            results[i] = id3::writeTaggedCopy(source, dir.filePath(QStringLiteral("out%1.mp3").arg(i)),
                                              {{{"TIT2", text}, {"COMM", text}}, {}});
        });
    }
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(results[i].ok()) << results[i].error.toStdString();
        const QJsonObject tags = ffprobeFormatTags(dir.filePath(QStringLiteral("out%1.mp3").arg(i)));
        EXPECT_EQ(tags.value("title").toString(), QStringLiteral("Titel %1 ✓").arg(i));
        EXPECT_EQ(tags.value("comment").toString(), QStringLiteral("Titel %1 ✓").arg(i));
    }
}
