/*
 * Drives the MP3 writer from panel to output file and checks which ID3 frames survive, change or
 * go. SetUp encodes a tagged tone and fills an item to match; a test may then rewrite the source's
 * tag with TagLib or by hand, builds a panel from the item, edits it and calls mp3::save or
 * mp3::removeMetadata. Outputs are read back by the project's frame reader, exiftool, ffprobe and
 * TagLib, so a tag only one reader accepts is caught. The last tests cover routing by extension
 * and the naming of outputs.
 */
#include "WriterFixtures.h"

#include "media/writers/ArtworkData.h"
#include "media/writers/MediaOutput.h"
#include "media/writers/MediaSave.h"
#include "media/writers/Mp3Writer.h"
#include "platform/audioinfo/Id3Frames.h"
#include "platform/files/FileDates.h"
#include "platform/reveal/RecordingRevealer.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <tuple>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mediawriters;
using namespace testsupport;
using namespace writertests;

namespace {

// The check mark is outside Latin-1, so this text survives only if the writer picks a Unicode
// encoding for the frame.
const QString NonAscii = QStringLiteral("Grüße ✓");

// Big-endian 32-bit size, as ID3v2.3 uses for its frames: 300 gives 00 00 01 2C. Contrast
// syncsafe, which the tag header needs.
QByteArray be32(qsizetype n)
{
    const char b[] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(b, 4);
}

// Size with seven bits in each byte and the top bit clear, as the ID3v2 tag header stores it: 300
// is 2 * 128 + 44 and gives 00 00 02 2C. It holds at most 28 bits; higher bits of n are dropped.
QByteArray syncsafe(int n)
{
    const char b[] = {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)};
    return QByteArray(b, 4);
}

// Fixture with a fresh workspace and a tagged MP3 for each test. The item repeats what the tag
// says, so a panel made from it starts out unchanged against the source.
class Mp3Writer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        src = ws.source("song.mp3");
        ASSERT_TRUE(makeTone(src, {"-c:a", "libmp3lame", "-b:a", "64k", "-metadata", "title=Old title",
                                   "-metadata", "artist=The Artist", "-metadata", "album=The Album",
                                   "-metadata", "copyright=Old Copyright", "-metadata", "comment=Old comment",
                                   "-metadata", "date=2001"}));
        item = itemAt(src);
        item->fileTitle = "Old title";
        item->fileArist = "The Artist";
        item->fileAblumName = "The Album";
        item->fileCopyright = "Old Copyright";
        item->fileComments = "Old comment";
        item->fileReleasedYear = "2001";
        srcHash = sha256Of(src);
        srcStreams = streamHash(src);
    }

    // A tag that can't be read and a file without a tag both come back as an empty list, so a test
    // that loops over the result also has to check that something was in it.
    QList<audioinfo::Id3Frame> framesOf(const QString &path)
    {
        const auto frames = audioinfo::readId3Frames(audioinfo::leadingId3Tag(path));
        return frames.value_or(QList<audioinfo::Id3Frame>{});
    }

    // A small one-colour JPEG, made once per call; tests keep the returned bytes and compare them
    // with the picture in the output.
    static QByteArray jpegBytes(Qt::GlobalColor colour)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        return encodeImage(image, "jpg");
    }

    // Frames the panel does not show, written into the source with TagLib as ID3v2.4.
    void addSourceFrames(const QByteArray &front, const QByteArray &back)
    {
        namespace v2 = TagLib::ID3v2;
        TagLib::MPEG::File file(QFile::encodeName(src).constData());
        // Passing true creates the ID3v2 tag if the file has none, so the pointer can be used
        // without a check. The tag belongs to file and lives only as long as it does.
        v2::Tag *tag = file.ID3v2Tag(true);
        // Sets one text frame, removing frames with the same id first so that a value written by
        // ffmpeg does not stay beside the new one. The tag takes ownership of the frame on
        // addFrame, which is why nothing here is deleted.
        const auto text = [tag](const char *id, const char *value) {
            auto *f = new v2::TextIdentificationFrame(id, TagLib::String::UTF8);
            f->setText(TagLib::String(value, TagLib::String::UTF8));
            tag->removeFrames(id);
            tag->addFrame(f);
        };
        text("TDRC", "2001-05-06");
        text("TCON", "Jazz");
        text("TPOS", "2/3");
        text("TSOP", "Artist, The");
        auto *lyrics = new v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        lyrics->setLanguage("eng");
        lyrics->setText("la la la");
        tag->addFrame(lyrics);
        auto *gain = new v2::UserTextIdentificationFrame("REPLAYGAIN_TRACK_GAIN", {"-3.20 dB"});
        tag->addFrame(gain);
        if (auto *old = v2::UserTextIdentificationFrame::find(tag, "comment"))
            tag->removeFrame(old); // ffmpeg's ID3v2.4 comment; a real COMM instead
        auto *comment = new v2::CommentsFrame(TagLib::String::UTF8);
        comment->setLanguage("eng");
        comment->setText("Old comment");
        tag->addFrame(comment);
        auto *norm = new v2::CommentsFrame(TagLib::String::UTF8);
        norm->setDescription("iTunNORM");
        norm->setText(" 0000021C 00000210");
        tag->addFrame(norm);
        // The front cover goes in first and the back cover second; tests that index the pictures
        // of the output rely on that order.
        for (const auto &[bytes, mime, type] : {std::tuple{front, "image/jpeg", v2::AttachedPictureFrame::FrontCover},
                                                std::tuple{back, "image/png", v2::AttachedPictureFrame::BackCover}}) {
            auto *pic = new v2::AttachedPictureFrame;
            pic->setMimeType(mime);
            pic->setType(type);
            pic->setPicture(TagLib::ByteVector(bytes.constData(), uint(bytes.size())));
            tag->addFrame(pic);
        }
        // StripOthers leaves ID3v2.4 as the only tag in the source. A failed ASSERT ends this
        // helper but not the calling test, which would go on with the old frames. The save also
        // changes the source file, so hashes of the whole file taken earlier no longer match.
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4));
    }

    // Frame ids in the order they stand in the tag, repeats included, so tests can check position
    // and count as well as presence.
    QStringList idsOf(const QString &path)
    {
        QStringList ids;
        for (const auto &f : framesOf(path))
            ids << QString::fromLatin1(f.id);
        return ids;
    }

    Workspace ws;
    QString src;
    IKImageItemPtr item;
    QByteArray srcHash, srcStreams;
};

// A title-only save writes the basic group from the panel and keeps every other frame of the
// source: the second group's fields, frames the panel does not show, and both pictures with
// their own bytes. The ID3v2.4 recording time comes out as the ID3v2.3 year and date.
TEST_F(Mp3Writer, AFrameTheSaveDoesNotWriteKeepsItsValue)
{
    const QByteArray front = jpegBytes(Qt::red), back = makePng(6, 4);
    addSourceFrames(front, back);
    // Hashed again because addSourceFrames has just rewritten the file that SetUp hashed.
    const QByteArray sourceHash = sha256Of(src);
    // The decoded front cover is what the panel will show, which marks the picture as the source's
    // own and not as a new one to write.
    item->fileImage = QImage::fromData(front);
    AudioPanel panel = panelShowing(*item);
    panel.title.text = NonAscii;
    panel.basicInfoChange = true;

    const ItemResult r = mp3::save(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString out = ws.output("song.mp3");
    EXPECT_EQ(r.output, out);
    EXPECT_TRUE(r.note.isEmpty()) << r.note.toStdString();

    const QJsonObject tags = exiftoolTags(out);
    // The source's 2001-05-06 has to be split for ID3v2.3: the year frame takes 2001 and the date
    // frame takes day then month, hence 0605.
    const struct { const char *tag, *value; } kept[] = {
        {"ID3v2_3:Title", "Grüße ✓"}, {"ID3v2_3:Artist", "The Artist"}, {"ID3v2_3:Album", "The Album"},
        {"ID3v2_3:Copyright", "Old Copyright"}, {"ID3v2_3:Comment", "Old comment"}, {"ID3v2_3:Year", "2001"},
        {"ID3v2_3:Date", "0605"}, {"ID3v2_3:Genre", "Jazz"}, {"ID3v2_3:PartOfSet", "2/3"},
        {"ID3v2_3:Lyrics", "la la la"},
    };
    for (const auto &k : kept)
        EXPECT_EQ(tags.value(k.tag).toVariant().toString(), QString::fromUtf8(k.value)) << k.tag;
    // The output carries one tag version only; a leftover ID3v2.4 or ID3v1 value could disagree
    // with the new one.
    for (const QString &key : tags.keys())
        EXPECT_FALSE(key.startsWith("ID3v2_4:") || key.startsWith("ID3v1:")) << key.toStdString();

    // Both pictures, byte for byte, with their types; the comment players keep for themselves too.
    const auto frames = framesOf(out);
    QList<QVariantMap> pictures;
    QStringList comments;
    // Pictures and comments may occur several times in a tag, so they are gathered from the frames
    // themselves instead of from a map with one value per name.
    for (const auto &f : frames) {
        if (f.id == "APIC")
            pictures << f.value.toMap();
        if (f.id == "COMM")
            comments << f.value.toString();
    }
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0].value("data").toByteArray(), front);
    EXPECT_EQ(pictures[0].value("MIME").toString(), "image/jpeg");
    // ID3 picture type 3 is the front cover and 4, checked below, the back cover.
    EXPECT_EQ(pictures[0].value("picturetype").toInt(), 3);
    EXPECT_EQ(pictures[1].value("data").toByteArray(), back);
    EXPECT_EQ(pictures[1].value("picturetype").toInt(), 4);
    EXPECT_TRUE(comments.contains(" 0000021C 00000210")) << comments.join("|").toStdString();

    EXPECT_EQ(ffprobeTags(out).value("title").toString(), NonAscii);
    EXPECT_EQ(ffprobeTags(out).value("date").toString(), "2001-05-06"); // TYER and TDAT together
    EXPECT_EQ(ffprobeTags(out).value("artist-sort").toString(), "Artist, The"); // ID3v2.4's, kept as it is
    TagLib::MPEG::File tl(QFile::encodeName(out).constData());
    ASSERT_TRUE(tl.isValid());
    EXPECT_EQ(tl.tag()->year(), 2001u);
    EXPECT_EQ(QString::fromStdString(tl.tag()->genre().to8Bit(true)), "Jazz");
    auto *gain = TagLib::ID3v2::UserTextIdentificationFrame::find(tl.ID3v2Tag(), "REPLAYGAIN_TRACK_GAIN");
    ASSERT_NE(gain, nullptr);
    // The field list of a user text frame starts with its description, so the value is the last
    // entry and not the first.
    EXPECT_EQ(QString::fromStdString(gain->fieldList().back().to8Bit(true)), "-3.20 dB");

    // Saving into the storage folder must leave the source as it was, byte for byte, and storage
    // must hold the output alone with no working file beside it.
    EXPECT_EQ(sha256Of(src), sourceHash);
    EXPECT_EQ(streamHash(out), streamHash(src));
    EXPECT_EQ(ws.storageEntries(), QStringList{"song.mp3"});
}

// Rows of an open group are written from the panel, unless unchanged and showing the source's
// own frame; a field the user cleared takes its frame away; a picture dropped on the panel
// replaces only the front cover.
TEST_F(Mp3Writer, OpenGroupsAreWrittenClearedFieldsRemovedDroppedPictureReplacesTheFrontCover)
{
    const QByteArray front = jpegBytes(Qt::red), back = makePng(6, 4);
    addSourceFrames(front, back);
    item->fileImage = QImage::fromData(front);
    AudioPanel panel = panelShowing(*item);
    panel.cameraInfoChange = true;
    panel.comments.text = "   "; // only spaces: not empty
    panel.copyright.text = "";   // cleared
    panel.track.text = "7/12";  // basic group closed: not written
    const QString dropped = ws.source("new.png");
    const QByteArray newCover = makePng(9, 9);
    ASSERT_TRUE(writeAll(dropped, newCover));
    // The item's image, its path and the panel's artwork change together, which is how a dropped
    // picture differs from one read out of the source.
    item->fileImage = QImage::fromData(newCover);
    item->fileImagePath = dropped;
    panel.artwork = item->fileImage;

    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    const QString out = ws.output("song.mp3");
    const QStringList ids = idsOf(out);
    // value(0) gives an empty string for an empty list, so a missing tag fails the check instead
    // of indexing out of range.
    EXPECT_EQ(ids.value(0), "COMM"); // written from the panel
    // The unchanged year shows what the source's recording time says: that frame stays whole
    // (as ID3v2.3 year and date) rather than being cut to the year the panel shows.
    EXPECT_TRUE(ids.contains("TYER") && ids.contains("TDAT")) << ids.join(",").toStdString();
    EXPECT_FALSE(ids.contains("TCOP"));
    EXPECT_FALSE(ids.contains("TRCK"));
    const QJsonObject tags = exiftoolTags(out);
    EXPECT_EQ(tags.value("ID3v2_3:Comment").toString(), "   ");
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), "Old title");
    QList<QByteArray> pictures;
    for (const auto &f : framesOf(out))
        if (f.id == "APIC")
            pictures << f.value.toMap().value("data").toByteArray();
    // The old front cover is gone, the back cover is kept as it was, and the new front cover
    // follows it.
    EXPECT_EQ(pictures, (QList<QByteArray>{back, newCover}));
}

// With no source picture the shown one is written as a PNG front cover; with both flags clear
// and the placeholder showing, the copy keeps the source's tag as it is (minus ID3v1).
TEST_F(Mp3Writer, BothFlagsClearKeepTheSourceFramesAndAShownPictureIsAdded)
{
    // Nothing is edited and no flag is set, so this first save shows what a plain copy keeps.
    AudioPanel panel = panelShowing(*item);
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    const QJsonObject tags = exiftoolTags(ws.output("song.mp3"));
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), "Old title");
    EXPECT_EQ(tags.value("ID3v2_3:Copyright").toString(), "Old Copyright");

    // This picture is in neither the source nor a dropped file; the item and the panel simply show
    // it. The second save replaces the output of the first.
    item->fileImage = QImage::fromData(makePng(20, 10));
    panel.artwork = item->fileImage;
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    const auto frames = framesOf(ws.output("song.mp3"));
    ASSERT_FALSE(frames.isEmpty());
    // The added picture comes after the frames kept from the source.
    EXPECT_EQ(frames.last().id, "APIC");
    const QVariantMap picture = frames.last().value.toMap();
    EXPECT_EQ(picture.value("picturetype").toInt(), 3);
    EXPECT_EQ(picture.value("MIME").toString(), "image/png");
    EXPECT_EQ(QImage::fromData(picture.value("data").toByteArray()).size(), QSize(20, 10));
}

// An ID3v2.3 frame stored compressed crashed id3lib when it parsed the file; our reader
// decodes it and the value is written again.
TEST_F(Mp3Writer, CompressedFrameOfTheSourceIsKeptWithoutId3libReadingIt)
{
    // The length is given because the text starts with a zero byte, the Latin-1 encoding mark,
    // which would otherwise end the string: 1 + 13 letters and spaces make 14.
    const QByteArray artist = QByteArray("\0Packed artist", 14);
    const QByteArray body = qCompress(artist); // 4-byte size, then the zlib stream
    // The second flag byte, 0x80, marks an ID3v2.3 frame as compressed. Such a frame has its
    // unpacked size as four big-endian bytes before the zlib data, which is just what qCompress
    // puts there.
    QByteArray frames = QByteArray("TPE1") + be32(body.size()) + char(0) + char(0x80) + body;
    // The ten-byte header is the ID3 mark, version 3, revision 0, no flags and the syncsafe size;
    // that size does not count the header itself.
    const QByteArray tag = QByteArray("ID3\x03\x00\x00", 6) + syncsafe(int(frames.size())) + frames;
    const QByteArray plain = readAll(src);
    // Finds where the tag made by ffmpeg ends: bytes 6 to 9 hold its syncsafe size, and 10 is
    // added for the header. With 00 00 02 2C the size is 300 and the audio starts at 310.
    const int audioAt = int(10 + ((plain[6] << 21) | (plain[7] << 14) | (plain[8] << 7) | plain[9]));
    ASSERT_TRUE(writeAll(src, tag + plain.mid(audioAt)));
    AudioPanel panel = panelShowing(*item);
    panel.title.text = "New";
    // Text and shown are both blank, so the artist counts as an unchanged field the panel never
    // showed. Blanking the text alone would look like the user clearing it, and the source's frame
    // would go.
    panel.artist.text = "";
    panel.artist.shown = "";
    panel.basicInfoChange = true;
    const ItemResult r = mp3::save(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QJsonObject tags = exiftoolTags(ws.output("song.mp3"));
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), "New");
    EXPECT_EQ(tags.value("ID3v2_3:Artist").toString(), "Packed artist");
    EXPECT_EQ(ws.storageEntries(), QStringList{"song.mp3"});
}

// Some writers put a new tag in front of an old one; the old tag's frames that the first lacks
// are kept too (as FFmpeg shows them), not only the first tag's; so are ID3v1-only values.
TEST_F(Mp3Writer, FramesOfEveryLeadingTagAndTheId3v1TagAreKept)
{
    // Builds an ID3v2.3 text frame: id, size, two zero flag bytes, then the Latin-1 mark and the
    // text. "New tag" gives a body of 8 bytes and a frame of 18.
    const auto frame = [](const QByteArray &id, const QByteArray &text) {
        const QByteArray body = '\0' + text;
        return id + be32(body.size()) + QByteArray(2, '\0') + body;
    };
    const auto tag = [](const QByteArray &frames) {
        return QByteArray("ID3\x03\x00\x00", 6) + syncsafe(int(frames.size())) + frames;
    };
    // Read before the source is overwritten; the same bytes supply the audio for the ID3v1 case
    // further down.
    const QByteArray plain = readAll(src);
    const int audioAt = int(10 + ((plain[6] << 21) | (plain[7] << 14) | (plain[8] << 7) | plain[9]));
    // Title and artist occur in both tags, so the first tag's values should win, while the genre
    // occurs only in the second and should still come through.
    ASSERT_TRUE(writeAll(src, tag(frame("TIT2", "New tag") + frame("TPE1", "Front artist"))
                                  + tag(frame("TIT2", "Old tag") + frame("TCON", "Jazz") + frame("TPE1", "Back artist"))
                                  + plain.mid(audioAt)));
    AudioPanel panel = panelShowing(*item);
    panel.title.text = "Saved";
    // The edited title sits in a closed group, so "Saved" must not reach the file and "New tag" is
    // expected below.
    panel.basicInfoChange = false;
    panel.cameraInfoChange = true;
    // The item still has SetUp's values for these three, though the rewritten tags hold no such
    // frames. Blanking them keeps the open group from adding those values to the output.
    panel.copyright.text = "";
    panel.comments.text = "";
    panel.releaseYear.text = "";
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    const QJsonObject tags = exiftoolTags(ws.output("song.mp3"));
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), "New tag");
    EXPECT_EQ(tags.value("ID3v2_3:Artist").toString(), "Front artist");
    EXPECT_EQ(tags.value("ID3v2_3:Genre").toString(), "Jazz");
    // Merging two tags must not leave two title frames.
    EXPECT_EQ(idsOf(ws.output("song.mp3")).count("TIT2"), 1);

    // What only an ID3v1 tag holds is kept in the new tag (the ID3v1 tag itself goes).
    const QString v1 = ws.source("v1.mp3");
    // Pads a value with zero bytes to its fixed ID3v1 width. Longer text would not be cut, so the
    // values passed in have to fit.
    const auto field = [](const char *text, int length) { return QByteArray(text).leftJustified(length, '\0'); };
    // The parts add up to the 128 bytes of an ID3v1 tag: 3 + 30 + 30 + 30 + 4 + 28 + 1 + 1 + 1.
    // The zero byte before the track number marks the last comment byte as a track.
    const QByteArray id3v1 = "TAG" + field("V1 title", 30) + field("V1 artist", 30) + field("", 30) + field("1999", 4)
                             + field("", 28) + char(0) + char(5) + char(8); // track 5, genre 8: Jazz
    // The audio is written without its leading tag, so the ID3v1 block at the end is the only
    // source of values.
    ASSERT_TRUE(writeAll(v1, plain.mid(audioAt) + id3v1));
    const IKImageItemPtr old = itemAt(v1);
    // The item's fields were not filled from the tag, so the panel shows blanks for artist, genre
    // and track. Blank and unchanged is not the same as cleared, and the old values are kept.
    AudioPanel oldPanel = panelShowing(*old);
    oldPanel.title.text = "New title";
    oldPanel.basicInfoChange = true;
    ASSERT_TRUE(mp3::save(*old, oldPanel, ws.storage()).ok());
    const QJsonObject v1tags = exiftoolTags(ws.output("v1.mp3"));
    EXPECT_EQ(v1tags.value("ID3v2_3:Title").toString(), "New title");
    EXPECT_EQ(v1tags.value("ID3v2_3:Artist").toString(), "V1 artist");
    EXPECT_EQ(v1tags.value("ID3v2_3:Genre").toVariant().toString(), "(8)"); // the ID3v2.3 reference form
    EXPECT_EQ(v1tags.value("ID3v2_3:Track").toVariant().toString(), "5");
    EXPECT_EQ(ffprobeTags(ws.output("v1.mp3")).value("genre").toString(), "Jazz");
    EXPECT_FALSE(v1tags.contains("ID3v1:Title"));
}

// An open group whose fields are unchanged writes nothing over the source's own frames: the
// recording date keeps its offset (the panel shows it without), and the comment the panel shows
// from a player's described comment does not replace the real one.
TEST_F(Mp3Writer, UnchangedFieldsShowingTheSourcesFramesKeepThem)
{
    // Takes the body ready-made, unlike the text-only helper in the test above, because a comment
    // has a language and a description before its text.
    const auto frame = [](const QByteArray &id, const QByteArray &body) {
        return id + be32(body.size()) + QByteArray(2, '\0') + body;
    };
    // Lengths are given since the prefixes contain zero bytes. The first comment's five bytes are
    // encoding, "eng" and an empty, ended description; the second's thirteen are 1 + 3 + 8 for
    // "iTunNORM" + 1.
    const QByteArray frames = frame("TRDA", QByteArray("\0", 1) + "2019-05-01T10:20:30+0800")
                              + frame("COMM", QByteArray("\0eng\0", 5) + "Real comment")
                              + frame("COMM", QByteArray("\0engiTunNORM\0", 13) + " 0000021C");
    const QByteArray plain = readAll(src);
    const int audioAt = int(10 + ((plain[6] << 21) | (plain[7] << 14) | (plain[8] << 7) | plain[9]));
    ASSERT_TRUE(writeAll(src, QByteArray("ID3\x03\x00\x00", 6) + syncsafe(int(frames.size())) + frames
                                  + plain.mid(audioAt)));
    item->fileComments = " 0000021C"; // the last comment, as the reader shows it
    // The date as the panel shows it, with a space for the T and no offset. Writing it back from
    // the panel would lose the +0800.
    item->shootDateStr = "2019-05-01 10:20:30";
    item->fileCopyright.clear();
    item->fileReleasedYear.clear();
    AudioPanel panel = panelShowing(*item);
    // One real change in the open group proves that the group was written while the date and
    // comments beside it were left alone.
    panel.copyright.text = "New copyright";
    panel.cameraInfoChange = true;
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    QStringList comments, dates;
    for (const auto &f : framesOf(ws.output("song.mp3"))) {
        if (f.id == "COMM")
            comments << f.value.toString();
        if (f.id == "TRDA")
            dates << f.value.toString();
    }
    // One date with its offset, and both comments in their first order: neither doubled by the
    // panel's text nor replaced by it.
    EXPECT_EQ(dates, QStringList{"2019-05-01T10:20:30+0800"});
    EXPECT_EQ(comments, (QStringList{"Real comment", " 0000021C"}));
    EXPECT_EQ(exiftoolTags(ws.output("song.mp3")).value("ID3v2_3:Copyright").toString(), "New copyright");
}

TEST_F(Mp3Writer, RemovalWritesEmptyFramesForTheNonEmptyFields)
{
    AudioPanel panel = panelShowing(*item);
    panel.basicInfoChange = false; // the flags play no part
    const ItemResult r = mp3::removeMetadata(*item, panel, ws.storage());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString out = ws.output("song.mp3");
    const auto frames = framesOf(out);
    QStringList ids;
    for (const auto &f : frames) {
        ids << QString::fromLatin1(f.id);
        // Removal leaves the frame in place with an empty value, so each frame is checked for
        // emptiness and the ids are compared afterwards.
        EXPECT_TRUE(f.value.toString().isEmpty()) << f.id.constData();
    }
    // One frame for each of the six fields filled in SetUp, in the writer's own order; fields that
    // were blank on the panel get none.
    EXPECT_EQ(ids, (QStringList{"TIT2", "TPE1", "TALB", "TYER", "TCOP", "COMM"}));
    const QJsonObject tags = exiftoolTags(out);
    EXPECT_EQ(tags.value("ID3v2_3:Title").toString(), "");
    EXPECT_FALSE(tags.contains("ID3v2_4:Title"));
    EXPECT_EQ(streamHash(out), srcStreams);

    // An empty panel without artwork leaves no frame at all.
    IKImageItem bare = *item;
    const AudioPanel empty;
    // Writes to the same output path again, so the six empty frames of the first removal must be
    // gone as well.
    ASSERT_TRUE(mp3::removeMetadata(bare, empty, ws.storage()).ok());
    EXPECT_TRUE(idsOf(out).isEmpty());

    // The picture the panel shows goes in again with the source's own bytes, not re-encoded.
    const QByteArray front = jpegBytes(Qt::red), back = makePng(6, 4);
    // The source now holds two pictures and many frames the panel does not show; out still names
    // the output that the next removal replaces.
    addSourceFrames(front, back);
    item->fileImage = QImage::fromData(back); // the last picture is the one readers show
    AudioPanel showing = panelShowing(*item);
    ASSERT_TRUE(mp3::removeMetadata(*item, showing, ws.storage()).ok());
    QList<QVariantMap> pictures;
    for (const auto &f : framesOf(out))
        if (f.id == "APIC")
            pictures << f.value.toMap();
    // Only the picture on the panel returns. The front cover is also in the source but not shown,
    // so it is dropped.
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].value("data").toByteArray(), back);
    EXPECT_EQ(pictures[0].value("MIME").toString(), "image/png");
}

TEST_F(Mp3Writer, CreatedDateRuleGivesTheOutputTheTypedDateOrTheSourceDates)
{
    const auto source = files::FileDates::read(src);
    ASSERT_TRUE(source);
    AudioPanel panel = panelShowing(*item);
    // The first value is the text now in the field and the second what it showed at first; they
    // differ, so the typed date counts as a change.
    panel.createdDate = {"2020:01:02 03:04:05", "2019:01:01 00:00:00"};
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    // Typed dates are read as local time, which is also what QDateTime assumes when given no zone.
    EXPECT_EQ(files::FileDates::read(ws.output("song.mp3"))->modification,
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));

    // Text that can't be read as a date does not fail the save; the output falls back to the
    // source's own modification time.
    panel.createdDate.text = "not a date";
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    EXPECT_EQ(files::FileDates::read(ws.output("song.mp3"))->modification.toSecsSinceEpoch(),
              source->modification.toSecsSinceEpoch());

    panel.createdDate.text = "2019-06-07 08:09:10"; // the dash form reads too
    ASSERT_TRUE(mp3::save(*item, panel, ws.storage()).ok());
    EXPECT_EQ(files::FileDates::read(ws.output("song.mp3"))->modification,
              QDateTime(QDate(2019, 6, 7), QTime(8, 9, 10)));
}

TEST_F(Mp3Writer, BadInputIsSkippedWithAReasonAndLeavesNothing)
{
    const QByteArray good = readAll(src);
    // One bad file: its name, its content and a word the error text has to contain.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    };
    QByteArray tagged = good;
    // An ID3v2 header claiming far more bytes than the file has.
    const QByteArray hugeTag = QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + QByteArray(100, '\0');
    // The four 7F size bytes decode to 268435455, while that file is 110 bytes long. The cut file
    // takes just over half of the good one, so it still begins like a real MP3.
    const Case cases[] = {
        {"cut.mp3", good.left(good.size() / 2 + 3), "truncated"},
        {"text.mp3", QByteArray("just some words in a text file\n").repeated(50), "not an MP3"},
        {"tagcut.mp3", hugeTag, "truncated"},
        {"empty.mp3", QByteArray(), "empty"},
    };
    for (const Case &c : cases) {
        // The names end in .mp3 in every case, so the refusal has to come from the content.
        const QString path = ws.source(c.name);
        ASSERT_TRUE(writeAll(path, c.bytes));
        const IKImageItemPtr bad = itemAt(path);
        AudioPanel panel;
        panel.title = {"New", ""};
        panel.basicInfoChange = true;
        const ItemResult r = mp3::save(*bad, panel, ws.storage());
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << c.name << ": " << r.error.toStdString();
        // A refused file must be left exactly as it was found.
        EXPECT_EQ(readAll(path), c.bytes) << c.name;
    }
    // Checked once after the loop, so a partial output or working file left by any of the cases
    // would show.
    EXPECT_TRUE(ws.storageEntries().isEmpty()) << ws.storageEntries().join(", ").toStdString();
}

TEST_F(Mp3Writer, InItsOwnFolderTheSourceIsReplacedWithItsAudioKept)
{
    // Taken before the save, because here the output takes the source's place and there is nothing
    // to compare with afterwards.
    const QByteArray audio = testsupport::streamHash(src);
    AudioPanel panel = panelShowing(*item);
    panel.title.text = "Own";
    panel.basicInfoChange = true;
    const ItemResult r = mp3::save(*item, panel, QFileInfo(src).absolutePath());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Absolute paths are compared, so the result does not depend on how the writer spells the
    // path.
    EXPECT_EQ(QFileInfo(r.output).absoluteFilePath(), QFileInfo(src).absoluteFilePath());
    EXPECT_EQ(ffprobeTags(src).value("title").toString(), "Own");
    EXPECT_EQ(testsupport::streamHash(src), audio);
}

TEST_F(Mp3Writer, TheMediaSaveRevealsEachOutputAndReportsSkips)
{
    // The name routes to the MP3 writer but the content is plain text, so it is that writer that
    // has to turn it down.
    const QString text = ws.source("notes.mp3");
    ASSERT_TRUE(writeAll(text, "hello"));
    reveal::RecordingRevealer revealer;
    AudioPanel panel = panelShowing(*item);
    panel.title.text = "Twice";
    panel.basicInfoChange = true;
    // One panel is applied to both items; the failure of the second does not undo or hide the
    // first.
    const Outcome o = saveMediaChanges({item, itemAt(text)}, panel, ws.storage(), revealer);
    EXPECT_EQ(o.written, QStringList{ws.output("song.mp3")});
    ASSERT_EQ(o.skipped.size(), 1);
    EXPECT_EQ(o.skipped[0].path, text);
    // One call for the whole run, listing only what was written; the skipped file is not revealed.
    ASSERT_EQ(revealer.calls().size(), 1);
    EXPECT_EQ(revealer.calls()[0].paths, QStringList{ws.output("song.mp3")});
    EXPECT_EQ(revealer.calls()[0].rootFolder, ws.storage());
}

// Routes are chosen from the path alone, so none of these files has to exist.
TEST(MediaRoutes, ByExtensionLettersFolded)
{
    EXPECT_EQ(routeFor("/a/b.MP3"), AudioRoute::Mp3);
    EXPECT_EQ(routeFor("/a/b.Flac"), AudioRoute::Flac);
    EXPECT_EQ(routeFor("/a/b.wav"), AudioRoute::Export);
    EXPECT_EQ(routeFor("/a/b.m4a"), AudioRoute::Export);
    EXPECT_EQ(routeFor("/a/b.mov"), AudioRoute::Video);
    EXPECT_EQ(routeFor("/a/b.txt"), AudioRoute::None);
    EXPECT_EQ(routeFor("/a/b.Au"), AudioRoute::Export);
    EXPECT_EQ(routeFor("/a/b.caf"), AudioRoute::Export);
    EXPECT_EQ(routeFor("/a/b.MXF"), AudioRoute::Video);
    // The dot belongs to a folder name, so the last part has no extension and gets no route.
    EXPECT_EQ(routeFor("/m.mp3/noext"), AudioRoute::None);
}

TEST(MediaRoutes, OutputNamesNeverLeaveTheStorageFolder)
{
    QTemporaryDir storage;
    // Only the two name fields are set and the source path does not exist; working out the output
    // path does not depend on the file.
    IKImageItem item;
    item.filePath = QStringLiteral("/nowhere/song.mp3");
    item.fileName = QStringLiteral("song.mp3");
    EXPECT_EQ(mediaOutputPath(item, storage.path())->path, storage.filePath(QStringLiteral("song.mp3")));
    // Any name with a folder part is refused, even "a/b.mp3", which would stay below the storage
    // folder; so is the bare parent name. The name is rejected as a whole rather than shortened to
    // its last part.
    for (const char *name : {"../../etc/passwd", "..", "a/b.mp3"}) {
        item.fileName = QString::fromUtf8(name);
        EXPECT_FALSE(mediaOutputPath(item, storage.path()).ok()) << name;
    }
}

} // namespace
