/*
 * Hands damaged input to the media readers and to the MP4 metadata rewriter and expects an error
 * text, not a crash. The first two tests build MP4 boxes by hand, so that one known field at a
 * time claims more than is there; the last damages generated fixtures at random for cases nobody
 * listed. The rewriter is held to a stricter rule than the readers: when it refuses, no output
 * file may exist.
 */
#include "platform/audioinfo/AudioInfo.h"
#include "platform/mediaasset/MediaAsset.h"
#include "platform/mediaasset/Mp4Boxes.h"
#include "platform/mediaasset/Mp4Metadata.h"
#include "support/MediaFixtures.h"
#include "support/Tools.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mediaasset;
using namespace testsupport;

namespace {

// A size of 0 means "work it out": payload plus the 8 header bytes, so "abc" gives 11. Any other
// value is written as given, which is how the tests make a box lie: "xxxx" with 0x7fffffff is 12
// bytes long but claims about 2 GiB.
QByteArray box(const QByteArray &type, const QByteArray &payload, quint32 size = 0)
{
    QByteArray out;
    mp4::putU32(out, size ? size : quint32(payload.size() + 8));
    return out + type + payload;
}

} // namespace

TEST(MediaRobustness, BrokenFilesGiveAnErrorValue)
{
    QTemporaryDir dir;
    const QByteArray ftyp = box("ftyp", "isom\0\0\0\0isom");
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // In child-past-parent only the innermost size is false: meta takes 8 bytes and claims 4000,
    // inside an honest udta of 16 and moov of 24. In size-below-header the 3 is less than the 8
    // bytes of the header itself, so a reader that steps by it would land inside the same header.
    const QList<Case> cases{
        {"empty.m4a", {}},
        {"moov-size-past-end.m4a", ftyp + box("moov", "xxxx", 0x7fffffff)},
        {"child-past-parent.m4a", ftyp + box("moov", box("udta", box("meta", "", 4000)))},
        {"size-below-header.m4a", ftyp + box("moov", "", 3)},
        {"no-moov.m4a", ftyp + box("mdat", "abc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = dir.filePath(c.name);
        ASSERT_TRUE(writeAll(p, c.bytes));
        const auto asset = MediaAsset::open(p);
        EXPECT_FALSE(asset);
        EXPECT_FALSE(asset.error().isEmpty());
        EXPECT_FALSE(mp4::rewriteMetadata(p, dir.filePath("out.m4a"), {}, mp4::Container::M4A).ok());
        // The output name is shared by all cases, so a file left by one refusal would also fail
        // the cases after it.
        EXPECT_FALSE(QFile::exists(dir.filePath("out.m4a")));
    }
    EXPECT_FALSE(MediaAsset::open(dir.filePath("does-not-exist.mp3")));
}

TEST(MediaRobustness, CountsAndLengthsInsideBoxesAreChecked)
{
    // keys says it has a million entries; loci and kywd claim more text than they hold.
    QByteArray keysPayload(4, '\0');
    mp4::putU32(keysPayload, 1000000);
    QByteArray hdlr(8, '\0');
    hdlr += "mdta" + QByteArray(13, '\0');
    // The ilst entry's type is the number 1, an index into keys, whose payload ends right after
    // its count. The lookup must find nothing there instead of reading on.
    const QByteArray meta = box("meta", QByteArray(4, '\0') + box("hdlr", hdlr) + box("keys", keysPayload)
                                            + box("ilst", box(QByteArray("\0\0\0\1", 4), box("data", QByteArray(8, '\0') + "v"))));
    // The loci name has no closing zero byte, kywd announces 5 keywords and a first length of 255
    // with two bytes left, and the name item claims 65535 bytes of text for two.
    const QByteArray udta = box("udta", box("loci", QByteArray(6, '\0') + "name-without-end")
                                            + box("kywd", QByteArray(6, '\0') + "\x05\xff" + "ab")
                                            + box(QByteArray("\xA9nam"), QByteArray("\xff\xff\x55\xc4" "ab")));
    const auto moov = mp4::parseBox("moov", meta + udta);
    // The box sizes are all honest here, so the tree must parse; the false counts are met only
    // when the items are read.
    ASSERT_TRUE(moov);
    const MetadataItems items = mp4::itemsFromMoov(*moov);
    for (const MetadataItem &i : items)
        EXPECT_NE(i.identifier, "uiso/loci");
    EXPECT_TRUE(mp4::lociToIso6709(QByteArray(3, '\0')).isEmpty());
}

// Random damage to real files: every reader answers, and a file it refuses gets a reason; the
// damaged file is never changed, a refused rewrite leaves no output, and a rewrite that claims
// success gives a file that opens again. Seeded, so a failure can be replayed.
TEST(MediaRobustness, MutatedFixturesNeverCrashTheReaders)
{
    QTemporaryDir dir;
    QStringList fixtures;
    const QStringList tags{"-metadata", "title=T", "-metadata", "artist=A", "-metadata", "track=2"};
    for (const QString &name : {"f.m4a", "f.mp3", "f.wav", "f.aiff", "f.flac", "f.caf", "f.au"}) {
        const QString p = dir.filePath(name);
        QStringList extra = tags;
        if (name == QLatin1String("f.aiff"))
            extra << "-write_id3v2" << "1";
        ASSERT_TRUE(makeTone(p, extra, 0.1)) << name.toStdString();
        fixtures << p;
    }
    const QString mov = dir.filePath("f.mov");
    ASSERT_TRUE(makeClip(mov, {"-metadata", "com.apple.quicktime.title=T", "-movflags", "use_metadata_tags"}));
    fixtures << mov;

    // All damage is drawn from this one generator, so adding a fixture or a round changes every
    // later file.
    QRandomGenerator rng(20240601);
    const QString victim = dir.filePath("victim");
    const QString rewritten = dir.filePath("rewritten.m4a");
    int refused = 0, read = 0;
    for (const QString &fixture : fixtures) {
        const QByteArray original = readAll(fixture);
        const QString ext = fixture.section('.', -1);
        for (int round = 0; round < 60; ++round) {
            QByteArray bytes = original;
            switch (round % 3) {
            case 0: // flip bytes, mostly near the start where headers and tags live
                for (int k = 0; k < 8; ++k)
                    bytes[rng.bounded(qMin<int>(bytes.size(), 4096))] = char(rng.bounded(256));
                break;
            case 1: // cut off
                // The bound is exclusive: at least one byte goes, and an empty file is possible.
                bytes.truncate(rng.bounded(bytes.size()));
                break;
            default: // overwrite a four-byte field with an extreme value
                if (bytes.size() > 8) {
                    const int at = rng.bounded(qMin<int>(bytes.size() - 4, 4096));
                    const quint32 v = rng.bounded(2) ? 0xFFFFFFFFu : rng.bounded(1u << 16);
                    // Written high byte first, as MP4 stores its sizes: 0x1234 becomes 00 00 12
                    // 34.
                    for (int k = 0; k < 4; ++k)
                        bytes[at + k] = char(v >> (24 - 8 * k));
                }
            }
            const QString p = victim + "." + ext;
            ASSERT_TRUE(writeAll(p, bytes));
            const std::string trace = QStringLiteral("%1 round %2").arg(QFileInfo(fixture).fileName()).arg(round).toStdString();
            SCOPED_TRACE(trace);

            if (const auto asset = MediaAsset::open(p))
                ++read;
            else {
                ++refused;
                EXPECT_FALSE(asset.error().isEmpty());
            }
            if (const auto info = audioinfo::readAudioFileInfo(p); !info)
                EXPECT_FALSE(info.error().isEmpty());
            if (ext == QLatin1String("m4a") || ext == QLatin1String("mov")) {
                // Without this, the output of an earlier round would look like one left by a
                // refused rewrite.
                QFile::remove(rewritten);
                const auto r = mp4::rewriteMetadata(p, rewritten, {}, mp4::Container::M4A);
                if (r)
                    EXPECT_TRUE(MediaAsset::open(rewritten));
                else {
                    EXPECT_FALSE(r.error().isEmpty());
                    EXPECT_FALSE(QFile::exists(rewritten));
                }
            }
            EXPECT_EQ(readAll(p), bytes);
        }
    }
    // The damage reaches both outcomes: a mutator that broke every file (or none) tests little.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}
