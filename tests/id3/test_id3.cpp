/*
 * Checks the ID3 writer on real MP3 files made by ffmpeg. The tests write tags in place or into a
 * copy, then read the result back with TagLib, exiftool and FFmpeg and walk the raw bytes,
 * comparing the audio before and after. Further tests cover refused requests, output files and
 * links that already exist, and parallel writes. The second half builds foreign tags byte by byte,
 * sound and broken, puts them around bare audio and checks what the tagged copy keeps or why it is
 * refused.
 */
#include "platform/id3/Id3Writer.h"
#include "support/QtPrinters.h"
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

// The check mark is not in Latin-1, so in an ID3v2.3 tag this text can only be stored as UTF-16.
const QString kNonAscii = QStringLiteral("Grüße ✓");
// Outside the BMP: a surrogate pair. exiftool reads 2.3 UTF-16 as UCS-2, so only TagLib and
// FFmpeg check it.
const QString kBeyondBmp = QStringLiteral("Sub \U0001F3B5 ✓");

QString fromTagLib(const TagLib::String &s)
{
    // The argument true asks TagLib for UTF-8, which is what fromStdString expects.
    return QString::fromStdString(s.to8Bit(true));
}

// A one-second MP3; extra ffmpeg options add tags before the output name.
QString makeMp3(const QTemporaryDir &dir, const QString &name, const QStringList &tagOptions = {})
{
    const QString path = dir.filePath(name);
    // The sound comes from ffmpeg's own sine generator, so the tests need no sample file. The tag
    // options must stay ahead of the path, since ffmpeg applies options to the output that follows
    // them.
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame"};
    args += tagOptions;
    args << path;
    const ToolResult r = runTool("ffmpeg", args);
    EXPECT_TRUE(r.ok()) << r.err.constData();
    return path;
}

// Writes an ID3v2.4 tag and an ID3v1 tag, so that leftovers of either can be told from the 2.3 tag
// the writer makes.
QStringList oldTags()
{
    return {"-id3v2_version", "4", "-write_id3v1", "1", "-metadata", "title=Old title", "-metadata",
            "artist=Old artist", "-metadata", "comment=Old comment", "-metadata", "date=1999"};
}

QByteArray audioMd5(const QString &path)
{
    // Copying without decoding hashes the compressed audio packets themselves. The map option
    // leaves an attached picture out, so adding one does not change the hash.
    return runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"}).out.trimmed();
}

QJsonObject ffprobeFormatTags(const QString &path)
{
    const ToolResult r = runTool("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
    // Broken or empty output falls through the chain as an empty object, so a caller that expects
    // no tags cannot tell it from a failed run.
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
    // The tag size has seven bits in each byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257. It leaves out
    // the 10-byte header, so the tag ends at 10 + size.
    const int size = (b[6] << 21) | (b[7] << 14) | (b[8] << 7) | b[9];
    QStringList ids;
    int pos = 10;
    while (pos < 10 + size) {
        // A frame ID cannot start with a zero byte, so a zero here means that padding has begun.
        if (b[pos] == 0) {
            ADD_FAILURE() << "padding at " << pos;
            return ids;
        }
        // Frame sizes in version 2.3 use all eight bits, unlike the tag size. The casts keep a
        // byte of 0x80 or more from being widened as a negative number.
        const quint32 frameSize = (quint8(b[pos + 4]) << 24) | (quint8(b[pos + 5]) << 16)
                                  | (quint8(b[pos + 6]) << 8) | quint8(b[pos + 7]);
        ids << QString::fromLatin1(b.mid(pos, 4));
        pos += 10 + int(frameSize);
    }
    // A last frame with too large a size would carry the walk past the end of the tag, and this
    // catches it.
    EXPECT_EQ(pos, 10 + size);
    // An MPEG audio frame opens with sync bits that are all set, so its first byte is 0xFF.
    EXPECT_EQ(quint8(b[pos]), 0xFF) << "no MPEG frame right after the tag";
    return ids;
}

bool hasId3v1(const QString &path)
{
    // An ID3v1 tag is the last 128 bytes of a file and starts with "TAG". The size check comes
    // first so that a shorter file is not cut at a negative position.
    const QByteArray b = readAll(path);
    return b.size() >= 128 && b.mid(b.size() - 128, 3) == "TAG";
}

// The order counts, as the layout check expects the frames in the file in this same order. The
// list copies the two strings defined above, which must stay ahead of it to be initialised first.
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
    // Without an old ID3v1 tag at the start, the later check that none is left would prove
    // nothing.
    ASSERT_TRUE(hasId3v1(path));
    const QByteArray audioBefore = audioMd5(path);
    // If ffmpeg failed both times, two empty hashes would compare as equal.
    ASSERT_FALSE(audioBefore.isEmpty());

    const QByteArray jpeg = smallJpeg();
    id3::TagContent content{kPanelFrames, id3::Picture{jpeg, "image/jpeg"}};
    const files::FileResult r = id3::writeTag(path, content);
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
        // The second argument opens the file read-only, so this reader cannot alter what the other
        // readers see next.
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
        // The year comes from the date frame that TagLib put together, which covers the TYER frame
        // skipped in the loop.
        EXPECT_EQ(tag->year(), 2019u);
        // The cast gives null if TagLib parsed the frame as some other type, hence the ASSERT
        // before its fields are read.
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
    // Goes over all the keys, since an old tag could have left a field that is not named above.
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
    // FFmpeg shows the attached picture as a video stream. Copying that stream gives back the
    // stored JPEG bytes without encoding them again.
    const ToolResult art = runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "image2pipe", "-"});
    EXPECT_EQ(art.out, jpeg) << art.err.constData();
}

TEST(Id3Writer, TextIsWrittenAsGivenIncludingSpaces)
{
    QTemporaryDir dir;
    const QString path = makeMp3(dir, "spaces.mp3");
    // The braces build a tag content: first the list of frames, then an empty value for no
    // picture.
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
    // The first byte already belongs to the audio, so not even an empty ID3v2 header is left.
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
    // At the warning level ffprobe reports frames it cannot read, so the error output must be
    // empty for the test to pass.
    const ToolResult probe = runTool("ffprobe", {"-v", "warning", "-show_entries", "format_tags", "-of", "json", path});
    EXPECT_TRUE(probe.err.isEmpty()) << probe.err.constData();
    const QJsonObject tags = QJsonDocument::fromJson(probe.out).object().value("format").toObject().value("tags").toObject();
    EXPECT_TRUE(tags.value("title").toString().isEmpty()); // FFmpeg drops empty text frames
    // Compares with an empty JSON string and not through toString, because an absent key would
    // also turn into empty text. This way the comment has to be present.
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
    // In order: an unknown ID after a good frame, a picture ID given as text, an ID that id3lib
    // lacks, and a picture without data. The first and last hold a valid title, which must not be
    // written on its own.
    const id3::TagContent cases[] = {
        {{{"TIT2", "ok"}, {"XXXX", "no such frame"}}, {}},
        {{{"APIC", "not a text frame"}}, {}},
        {{{"SEEK", "a frame id3lib does not know"}}, {}},
        {{{"TIT2", "ok"}}, id3::Picture{{}, "image/jpeg"}},
    };
    for (const auto &content : cases) {
        EXPECT_FALSE(id3::writeTag(path, content).ok());
        EXPECT_EQ(sha256Of(path), before);
    }
    EXPECT_FALSE(id3::writeTag(dir.filePath("missing.mp3"), {{{"TIT2", "x"}}, {}}).ok());
    // A failed write must not create the file it was asked to tag.
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.mp3")));
}

TEST(Id3Writer, TaggedCopyReplacesTheOutputAndLeavesTheSourceAndNoTemporaries)
{
    // Two folders keep the source out of the output listing, so a stray file in either one shows
    // up.
    QTemporaryDir sourceDir, storage;
    const QString source = makeMp3(sourceDir, "song.mp3", oldTags());
    // Gives the source a known mode, read and write for the owner and read for others, which the
    // output is later compared with.
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray sourceHash = sha256Of(source);
    const QString output = storage.filePath("song.mp3");
    ASSERT_TRUE(writeAll(output, "an earlier output"));

    // The first copy replaces bytes that are no MP3 at all, the second replaces a finished output.
    ASSERT_TRUE(id3::writeTaggedCopy(source, output, {{{"TIT2", "first"}}, {}}).ok());
    ASSERT_TRUE(id3::writeTaggedCopy(source, output, {{{"TIT2", kNonAscii}}, {}}).ok());

    EXPECT_EQ(sha256Of(source), sourceHash);
    EXPECT_EQ(ffprobeFormatTags(output).value("title").toString(), kNonAscii);
    EXPECT_EQ(QFile::permissions(output), QFile::permissions(source));
    // Hidden files are listed too, or a temporary file whose name starts with a dot would go
    // unnoticed.
    EXPECT_EQ(QDir(storage.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"song.mp3"}));

    // A failing request leaves the previous output whole and no temporary file.
    const QByteArray outputHash = sha256Of(output);
    // One request fails on its frame ID, the other on a source that does not exist. Both aim at an
    // output that is already there.
    EXPECT_FALSE(id3::writeTaggedCopy(source, output, {{{"ZZZZ", "x"}}, {}}).ok());
    EXPECT_FALSE(id3::writeTaggedCopy(sourceDir.filePath("gone.mp3"), output, {{{"TIT2", "x"}}, {}}).ok());
    EXPECT_EQ(sha256Of(output), outputHash);
    EXPECT_EQ(QDir(storage.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"song.mp3"}));

    // A link to the source at the output name is replaced by the output, never written through.
    const QString link = storage.filePath("link.mp3");
    ASSERT_TRUE(QFile::link(source, link));
    EXPECT_TRUE(id3::writeTaggedCopy(source, link, {{{"TIT2", "x"}}, {}}).ok());
    EXPECT_EQ(sha256Of(source), sourceHash);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ffprobeFormatTags(link).value("title").toString(), "x");
    EXPECT_EQ(QDir(sourceDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"song.mp3"}));
}

// Media exports finish on several threads at once; each write must still come out whole.
TEST(Id3Writer, ConcurrentWritesStayIndependent)
{
    QTemporaryDir dir;
    const QString source = makeMp3(dir, "source.mp3");
    constexpr int kCount = 6;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // moves. That is why no lock is needed.
    std::vector<files::FileResult> results(kCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCount; ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and must outlive the threads.
        threads.emplace_back([&, i] {
            const QString text = QStringLiteral("Titel %1 ✓").arg(i);
            results[i] = id3::writeTaggedCopy(source, dir.filePath(QStringLiteral("out%1.mp3").arg(i)),
                                              {{{"TIT2", text}, {"COMM", text}}, {}});
        });
    }
    // The joins come before any ASSERT, which would leave the function, and destroying a thread
    // that is not joined ends the program.
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(results[i].ok()) << results[i].error.toStdString();
        const QJsonObject tags = ffprobeFormatTags(dir.filePath(QStringLiteral("out%1.mp3").arg(i)));
        EXPECT_EQ(tags.value("title").toString(), QStringLiteral("Titel %1 ✓").arg(i));
        EXPECT_EQ(tags.value("comment").toString(), QStringLiteral("Titel %1 ✓").arg(i));
    }
}

namespace {

// Splits the number into four groups of seven bits, highest first: 257 becomes 0, 0, 2, 1. Only
// values below 2^28 fit.
QByteArray syncsafe(int n)
{
    const char b[] = {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)};
    return QByteArray(b, 4);
}

QByteArray be32(quint32 n)
{
    const char b[] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(b, 4);
}

QByteArray le32(quint32 n)
{
    const char b[] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    return QByteArray(b, 4);
}

// An ID3v2.3 frame; flags2 0x80 marks it compressed (the body then starts with the 4-byte size).
QByteArray frame23(const QByteArray &id, const QByteArray &body, char flags2 = 0)
{
    // The size counts the body alone, without the 10 bytes of ID, size and flags. For a compressed
    // frame it includes the four size bytes at the start of the body.
    return id + be32(quint32(body.size())) + char(0) + flags2 + body;
}

QByteArray tag23(const QByteArray &frames)
{
    // The length 6 is given because the literal holds zero bytes, at which a plain C string would
    // end.
    return QByteArray("ID3\x03\x00\x00", 6) + syncsafe(int(frames.size())) + frames;
}

QByteArray apeTag(bool withHeader)
{
    // An item is its value length, its flags, the key ended by a zero byte, and the value: 4 + 4 +
    // 5 + 1 + 5 = 19 bytes.
    const QByteArray item = le32(5) + le32(0) + "Title" + char(0) + "Apple";
    // The stored size covers the items and the 32-byte footer but not the header: 19 + 32 = 51.
    // The top bit of the flags says whether a header exists.
    const QByteArray footer = QByteArray("APETAGEX") + le32(2000) + le32(quint32(item.size() + 32)) + le32(1)
                              + le32(withHeader ? 0x80000000u : 0u) + QByteArray(8, '\0');
    QByteArray header = footer;
    // The flags start at offset 20 with the lowest byte first, so byte 23 is the highest and 0xA0
    // sets bits 31 and 29.
    header[23] = char(0xA0); // header flag set, "this is the header"
    return (withHeader ? header : QByteArray()) + item + footer;
}

QByteArray lyrics3v2()
{
    const QByteArray body = QByteArray("LYRICSBEGIN") + "LYR00005hello";
    // The six digits count the body from LYRICSBEGIN on, 11 + 13 = 24, so the block ends in
    // "000024LYRICS200".
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray id3v1()
{
    QByteArray t = QByteArray("TAG") + QByteArray("V1 title").leftJustified(30, '\0');
    // The remaining fields are left as zeros, up to the fixed length of 128 bytes.
    return t.leftJustified(128, '\0');
}

QByteArray appendedId3v24()
{
    const QByteArray frames = QByteArray("TIT2") + syncsafe(5) + QByteArray(2, '\0') + QByteArray("\x03tail", 5);
    // The flag 0x10 announces a footer. The size counts just the frames, here 4 + 4 + 2 + 5 = 15
    // bytes, and neither the header nor the footer.
    const QByteArray header = QByteArray("ID3\x04\x00\x10", 6) + syncsafe(int(frames.size()));
    QByteArray footer = header;
    // The footer repeats the header with its three letters reversed, so that a reader coming from
    // the end of the file can find the tag.
    footer.replace(0, 3, "3DI");
    return header + frames + footer;
}

QByteArray audioOf(const QString &plainMp3)
{
    return readAll(plainMp3);
}

} // namespace

// id3lib never sees the tags of the file: ours are the only ones in the output whatever the
// source had around its audio, and the audio is byte for byte the source's.
TEST(Id3Shield, EveryTagAroundTheAudioIsLeftOut)
{
    QTemporaryDir dir;
    // With the Xing frame and ffmpeg's own tag turned off, the file holds nothing but audio
    // frames, and its bytes can be compared directly later.
    const QByteArray audio = audioOf(makeMp3(dir, "plain.mp3", {"-write_xing", "0", "-id3v2_version", "0"}));
    ASSERT_EQ(quint8(audio[0]), 0xFF);
    // The leading zero byte is the encoding mark for Latin-1, so the length must be passed along.
    const QByteArray leading = tag23(frame23("TIT2", QByteArray("\0old", 4)));
    // A tag without frames has size 0 and still takes 20 bytes, header and footer. A reader that
    // skipped only 10 would stop at the footer and miss the tag that follows.
    QByteArray leadingWithFooter = QByteArray("ID3\x04\x00\x10", 6) + syncsafe(0);
    leadingWithFooter += QByteArray("3DI\x04\x00\x10", 6) + syncsafe(0);
    const struct
    {
        const char *name;
        QByteArray before, after;
    } cases[] = {
        {"leading ID3v2 and ID3v1", leading, id3v1()},
        {"two leading tags, one with footer", leadingWithFooter + leading, {}},
        {"APE with header, then ID3v1", {}, apeTag(true) + id3v1()},
        {"APE without header", leading, apeTag(false)},
        {"Lyrics3 v2 then ID3v1", {}, lyrics3v2() + id3v1()},
        {"Lyrics3 v1", {}, QByteArray("LYRICSBEGINsome words") + "LYRICSEND"},
        {"appended ID3v2.4 with footer", {}, appendedId3v24()},
        {"all of them", leading, appendedId3v24() + apeTag(true) + lyrics3v2() + id3v1()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath("source.mp3");
        ASSERT_TRUE(writeAll(source, c.before + audio + c.after));
        const QString output = dir.filePath("out.mp3");
        ASSERT_TRUE(id3::writeTaggedCopy(source, output, {{{"TIT2", "new"}}, {}}).ok());
        const QByteArray written = readAll(output);
        ASSERT_TRUE(written.startsWith("ID3\x03"));
        const int tagEnd = 10 + ((written[6] << 21) | (written[7] << 14) | (written[8] << 7) | written[9]);
        // Comparing all that follows the new tag finds remains of old tags both before and after
        // the audio.
        EXPECT_EQ(written.mid(tagEnd), audio);
        EXPECT_EQ(frameIdsWithoutPadding(output), QStringList{"TIT2"});
    }
}

// Lengths that run past the file are refused before anything is written; a compressed frame,
// sound or forged, is decoded by our reader or refused, never handed to id3lib.
TEST(Id3Shield, BrokenAndCompressedTagsNeverReachId3lib)
{
    QTemporaryDir dir;
    const QByteArray audio = audioOf(makeMp3(dir, "plain.mp3", {"-write_xing", "0", "-id3v2_version", "0"}));
    const QByteArray title = QByteArray("\0Compressed title", 17);
    // The four-byte length that qCompress puts first, highest byte first, is just what a
    // compressed 2.3 frame needs before its zlib data.
    const QByteArray compressed = qCompress(title); // 4-byte size, then the zlib stream
    QByteArray forged = compressed;
    // Claims nearly 2 GiB of unpacked text, and the next line also damages the fifth byte of the
    // zlib stream.
    forged.replace(0, 4, be32(0x7FFFFFF0));
    forged[8] = char(forged[8] ^ 0x55);
    QByteArray longApe = apeTag(false);
    // The size field lies 12 bytes into the 32-byte footer, so it starts 20 bytes before the end.
    // It now claims 1 GiB, far more than the file holds.
    longApe.replace(longApe.size() - 20, 4, le32(1 << 30));
    // The flag tells whether the copy must succeed. A forged frame does not stop it, as the old
    // frames are not needed for the new tag, while a wrong overall length leaves no way to tell
    // where the audio lies.
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"compressed frame", tag23(frame23("TIT2", compressed, char(0x80)) + frame23("TPE1", QByteArray("\0Artist", 7))) + audio, true},
        {"forged compressed frame", tag23(frame23("TIT2", forged, char(0x80))) + audio, true},
        {"ID3v2 size past the end", QByteArray("ID3\x03\x00\x00", 6) + syncsafe(1 << 20) + frame23("TIT2", QByteArray("\0x", 2)) + audio.left(40), false},
        {"APE size past the start", audio + longApe, false},
        {"Lyrics3 size past the start", audio.left(100) + QByteArray("LYRICSBEGIN") + "999999LYRICS200", false},
        {"nothing but a tag", id3v1(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so an output left by one cannot hide a failure in the next.
        QTemporaryDir storage;
        const QString source = dir.filePath("source.mp3");
        ASSERT_TRUE(writeAll(source, c.bytes));
        const QString output = storage.filePath("out.mp3");
        const files::FileResult r = id3::writeTaggedCopy(source, output, {{{"TIT3", "new"}}, {}});
        EXPECT_EQ(r.ok(), c.ok) << r.error.toStdString();
        EXPECT_EQ(QFile::exists(output), c.ok);
        if (!c.ok)
            EXPECT_FALSE(r.error.isEmpty());
        // A refusal must leave the folder empty, without an output or a temporary file.
        EXPECT_EQ(QDir(storage.path()).entryList(QDir::Files | QDir::Hidden), c.ok ? QStringList{"out.mp3"} : QStringList{});
    }
}
