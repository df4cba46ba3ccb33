/*
 * Tests the three video date actions: file name to recording date, recording date to file dates,
 * and creation date to recording date. Each test puts sources in a workspace, runs an action on
 * items for them and checks the outcome's written and skipped lists. It then reads the files back
 * with exiftool, stream hashes or FileDates. Values of a source that an output is compared with
 * are taken before the action runs where the action could disturb them. One test goes through the
 * command line instead.
 */
#include "media/MediaFileStep.h"
#include "platform/dates/DateText.h"
#include "platform/files/FileDates.h"
#include "platform/mediaasset/MediaAsset.h"
#include "support/CliRunner.h"
#include "support/MediaFixtures.h"
#include "support/PinnedTimeZone.h"
#include "support/QtPrinters.h"
#include "support/StorageWorkspace.h"
#include "support/Tools.h"
#include "video/VideoDateActions.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace video;
namespace ma = mediaasset;

// Initialised before main() runs the tests, so the local times they expect do not depend on the
// machine's zone.
static const bool zonePinned = testsupport::pinTimeZone();

namespace {

// A read that yields no item becomes a null pointer, so a test that dereferences the result relies
// on the read having worked.
IKImageItemPtr itemOf(const QString &path)
{
    return media::readMediaFile(path, media::ImportOrigin::Chosen, *media::defaultVideoReader()).value_or(nullptr);
}

} // namespace

// Two videos, the first named with a date and the second without: each output carries its own
// recording date (the second none), its streams unchanged; the sources stay as they were.
TEST(VideoDateFromNameAction, WritesTheNameDateAndFileDates)
{
    testsupport::StorageWorkspace ws;
    const QString dated = ws.source("VID_20210704_183015.mp4");
    const QString plain = ws.source("holiday.mov");
    // The clip starts with a rival date from 2019 and a title, to show that the action replaces
    // the one and leaves the other alone.
    ASSERT_TRUE(testsupport::makeClip(dated, {"-movflags", "use_metadata_tags", "-metadata",
                                              "com.apple.quicktime.creationdate=2019-01-01T00:00:00+0000",
                                              "-metadata", "title=Kept"}));
    // This one holds a date although its name has none, so the output shows whether the old date
    // is removed.
    ASSERT_TRUE(testsupport::makeClip(plain, {"-metadata", "date=2018-02-03"}));
    const auto plainDates = files::FileDates::read(plain);
    const QByteArray datedHash = testsupport::sha256Of(dated);

    reveal::NullRevealer revealer;
    const auto outcome = setVideoDateFromFileName({itemOf(dated), itemOf(plain)}, ws.storage(), revealer);
    EXPECT_EQ(outcome.written, (QStringList{ws.output("VID_20210704_183015.mp4"), ws.output("holiday.mov")}));
    EXPECT_TRUE(outcome.skipped.isEmpty());
    EXPECT_EQ(testsupport::sha256Of(dated), datedHash);

    const QString out1 = ws.output("VID_20210704_183015.mp4");
    const QJsonObject x = testsupport::exiftoolTags(out1);
    // From the name, 20210704 becomes 2021:07:04 and 183015 becomes 18:30:15.
    EXPECT_EQ(x.value("UserData:DateTimeOriginal").toString(), "2021:07:04 18:30:15");
    EXPECT_EQ(x.value("Keys:Title").toString(), "Kept");
    // Left in place, the 2019 key would give the output two recording dates that disagree.
    EXPECT_FALSE(x.contains("Keys:CreationDate"));
    EXPECT_EQ(testsupport::streamHash(out1), testsupport::streamHash(dated));
    EXPECT_EQ(files::FileDates::read(out1)->modification, QDateTime(QDate(2021, 7, 4), QTime(18, 30, 15)));
    // The project's own reader has to find the new date too, not just exiftool.
    EXPECT_EQ(itemOf(out1)->shootDateStr, "2021:07:04 18:30:15");

    const QString out2 = ws.output("holiday.mov");
    const auto read2 = ma::MediaAsset::open(out2);
    ASSERT_TRUE(read2);
    // Both identifiers are checked, so the 2018 date cannot survive under the other one.
    EXPECT_TRUE(read2->itemsWithIdentifier("uiso/date").isEmpty());
    EXPECT_TRUE(read2->itemsWithIdentifier("udta/date").isEmpty());
    // Without a date in the name, the output takes the source's modification date instead of the
    // time of writing.
    EXPECT_EQ(files::FileDates::read(out2)->modification, plainDates->modification);
    EXPECT_EQ(testsupport::streamHash(out2), testsupport::streamHash(plain));
}

// A file the export cannot rewrite gets an unchanged copy with the name's date, and the outcome
// says so.
TEST(VideoDateFromNameAction, FailedExportLeavesAnUnchangedCopyAndSaysSo)
{
    testsupport::StorageWorkspace ws;
    const QString broken = ws.source("VID_20210704_183015.mp4");
    // Plain text under a movie's name: the name still gives a date, but there is no movie to
    // export.
    ASSERT_TRUE(testsupport::writeAll(broken, "no movie here\n"));
    reveal::NullRevealer revealer;
    const auto outcome = setVideoDateFromFileName({itemOf(broken)}, ws.storage(), revealer);
    const QString out = ws.output("VID_20210704_183015.mp4");
    // The same file counts in both lists: written because a copy exists, skipped because the
    // recording date did not get into it.
    EXPECT_EQ(outcome.written, QStringList{out});
    ASSERT_EQ(outcome.skipped.size(), 1);
    EXPECT_TRUE(outcome.skipped[0].reason.startsWith("copied unchanged: ")) << outcome.skipped[0].reason.toStdString();
    EXPECT_EQ(testsupport::readAll(out), "no movie here\n");
    EXPECT_EQ(files::FileDates::read(out)->modification, QDateTime(QDate(2021, 7, 4), QTime(18, 30, 15)));
    // The copy is the only entry, so nothing of the failed export stays behind in the storage
    // folder.
    EXPECT_EQ(ws.storageEntries(), QStringList{"VID_20210704_183015.mp4"});
}

// The command: a folder of videos; the outputs on stdout, the unchanged copy on stderr, exit 1.
TEST(VideoDateFromNameCli, FolderWithAFailedExportExitsOne)
{
    testsupport::StorageWorkspace ws;
    ASSERT_TRUE(testsupport::makeClip(ws.source("20210704-183015.mov")));
    ASSERT_TRUE(testsupport::writeAll(ws.source("broken_20200101_000000.mp4"), "no movie\n"));
    const testsupport::CliRun run =
        testsupport::runCli({"--storage", ws.storage(), "video", "date-from-name", ws.sources()});
    // One failed export is enough for exit code 1, even though both outputs exist and are printed.
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    EXPECT_EQ(run.outLines().size(), 2) << run.out.constData();
    EXPECT_TRUE(run.errText().contains("broken_20200101_000000.mp4: copied unchanged")) << run.err.constData();
    EXPECT_EQ(testsupport::exiftoolTags(ws.output("20210704-183015.mov")).value("UserData:DateTimeOriginal").toString(),
              "2021:07:04 18:30:15");
}

namespace {

// Every override adds to the same list, so a test sees which paths were shown, and in what order,
// whichever call the action makes. The folder argument of revealFileInFolder is dropped.
class RecordingRevealer final : public reveal::Revealer
{
public:
    QStringList shown;
    void revealFile(const QString &p) override { shown << p; }
    void revealFileInFolder(const QString &p, const QString &) override { shown << p; }
    void revealFiles(const QStringList &p) override { shown << p; }
    void revealFolder(const QString &p) override { shown << p; }
};

// Builds an item by hand instead of reading the file, so the file can hold arbitrary bytes and the
// date and its text can be set, or left empty, independently.
IKImageItemPtr recorded(const QString &path, const QDateTime &shootDate, const QString &shootDateStr)
{
    auto item = std::make_shared<IKImageItem>();
    item->filePath = path;
    item->fileName = QFileInfo(path).fileName();
    item->shootDate = shootDate;
    item->shootDateStr = shootDateStr;
    return item;
}

} // namespace

// The recording date becomes both file dates of an unchanged copy: shootDate itself, else the
// detector over the text without its "Z"; a video with neither is copied and not shown.
TEST(VideoRecordingToFileDates, CopiesTakeTheRecordingDate)
{
    testsupport::StorageWorkspace ws;
    // Each file's content names the file, so a copy made from the wrong source would show.
    for (const char *name : {"a.mp4", "b.mov", "c.mp4"})
        ASSERT_TRUE(testsupport::writeAll(ws.source(name), QByteArray("bytes of ") + name));
    const QDateTime wall(QDate(2021, 7, 4), QTime(18, 30, 15));
    RecordingRevealer revealer;
    // The first item has both a date and a text, the second only a text, the third neither. Read
    // as UTC, the second's "Z" would move 18:30:15 by the pinned zone's offset; the expected
    // result is 18:30:15 itself.
    const auto outcome = copyRecordingDateToFileDates(
        {recorded(ws.source("a.mp4"), wall, "2021-07-04T18:30:15Z"), recorded(ws.source("b.mov"), {}, "2021-07-04T18:30:15Z"),
         recorded(ws.source("c.mp4"), {}, {})},
        ws.storage(), revealer);
    EXPECT_EQ(outcome.written, (QStringList{ws.output("a.mp4"), ws.output("b.mov"), ws.output("c.mp4")}));
    EXPECT_EQ(revealer.shown, (QStringList{ws.output("a.mp4"), ws.output("b.mov")}));
    EXPECT_EQ(files::FileDates::read(ws.output("a.mp4"))->modification, wall);
    EXPECT_EQ(files::FileDates::read(ws.output("b.mov"))->modification, wall);
    // With no date to apply, the copy keeps a time from around this test run, which is later than
    // 2021.
    EXPECT_GT(files::FileDates::read(ws.output("c.mp4"))->modification, wall);
    EXPECT_EQ(testsupport::readAll(ws.output("b.mov")), "bytes of b.mov");
}

// A recording date before 1970 with a part of a second is set as it is: the system refused the
// negative nanoseconds the date once became, and the detector's whole second stood in for it.
TEST(VideoRecordingToFileDates, DatesBefore1970KeepTheirPartOfASecond)
{
    testsupport::StorageWorkspace ws;
    // Half a second, a whole second and the last millisecond before a full second. A system file
    // time wants nanoseconds from 0 to 999,999,999, so an instant of -1.5 s has to be given as -2
    // s plus 500,000,000 ns.
    const QDateTime dates[] = {QDateTime(QDate(1965, 5, 1), QTime(12, 0, 0, 500)), QDateTime(QDate(1904, 1, 1), QTime(0, 0)),
                               QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999))};
    for (const QDateTime &date : dates) {
        // The name is the same in each round, and so is the expected output path, although the
        // second and third rounds find an output already there.
        const QString clip = ws.source("old.mp4");
        ASSERT_TRUE(testsupport::writeAll(clip, "bytes"));
        reveal::NullRevealer revealer;
        const auto outcome =
            copyRecordingDateToFileDates({recorded(clip, date, dates::colonText(date) + "Z")}, ws.storage(), revealer);
        EXPECT_EQ(outcome.written, QStringList{ws.output("old.mp4")});
        EXPECT_TRUE(outcome.skipped.isEmpty()) << outcome.skipped.value(0).reason.toStdString();
        EXPECT_EQ(files::FileDates::read(ws.output("old.mp4"))->modification, date);
    }
}

// A file that refuses new dates (here an immutable one in its own folder, which even the
// superuser cannot change) is not counted as done: the reason is given, the file left as it was.
TEST(VideoRecordingToFileDates, AFileThatRefusesItsDatesIsSkippedWithTheReason)
{
    testsupport::StorageWorkspace ws;
    const QString clip = ws.source("locked.mp4");
    ASSERT_TRUE(testsupport::writeAll(clip, "bytes"));
    const auto before = files::FileDates::read(clip);
    // Setting the flag needs both the privilege and a file system that supports it, so the test is
    // skipped where either is lacking.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), clip}) != 0)
        GTEST_SKIP() << "no immutable files here (chattr +i failed)";
    // Clears the flag on every way out, including the early return of a failed ASSERT. It is
    // declared after ws and so destroyed before it, while the path still exists; an immutable file
    // could not be deleted.
    struct Unlock
    {
        QString path;
        ~Unlock() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path}); }
    } unlock{clip};
    RecordingRevealer revealer;
    const QDateTime wall(QDate(2021, 7, 4), QTime(18, 30, 15));
    // The storage folder passed here is the sources folder, so the output would be the source
    // itself and the dates have to be set on the locked file.
    const auto outcome =
        copyRecordingDateToFileDates({recorded(clip, wall, "2021:07:04 18:30:15Z")}, ws.sources(), revealer);
    EXPECT_TRUE(outcome.written.isEmpty());
    // An ASSERT, because the lines below read element 0.
    ASSERT_EQ(outcome.skipped.size(), 1);
    EXPECT_EQ(outcome.skipped[0].path, clip);
    EXPECT_TRUE(outcome.skipped[0].reason.startsWith(QLatin1String("the file dates could not be set: ")))
        << outcome.skipped[0].reason.toStdString();
    EXPECT_TRUE(outcome.skipped[0].reason.endsWith(QLatin1String("(the source is kept as it was)")));
    EXPECT_TRUE(revealer.shown.isEmpty());
    EXPECT_EQ(files::FileDates::read(clip)->modification, before->modification);
}

// The file's creation date becomes the recording date; the copy keeps the source's file dates.
TEST(VideoCreatedToRecording, CreationDateBecomesTheRecordingDate)
{
    testsupport::StorageWorkspace ws;
    const QString clip = ws.source("clip.mp4");
    // The 2019 date in the clip differs from the file's own dates, so the output shows which of
    // the two was used.
    ASSERT_TRUE(testsupport::makeClip(clip, {"-metadata", "date=2019-01-01"}));
    const QDateTime wall(QDate(2021, 7, 4), QTime(18, 30, 15));
    ASSERT_TRUE(files::setFileDates(clip, wall, wall).ok);
    // The dates are read back instead of assumed to be wall: a system may not let the creation
    // date be set, and the expectation below follows whatever the file really has.
    const auto source = files::FileDates::read(clip);
    reveal::NullRevealer revealer;
    const auto outcome = copyCreatedDateToRecordingDate({itemOf(clip)}, ws.storage(), revealer);
    ASSERT_EQ(outcome.written, QStringList{ws.output("clip.mp4")});
    const QJsonObject x = testsupport::exiftoolTags(ws.output("clip.mp4"));
    EXPECT_EQ(x.value("UserData:DateTimeOriginal").toString(), dates::colonText(source->creation));
    const auto out = files::FileDates::read(ws.output("clip.mp4"));
    EXPECT_EQ(out->modification, source->modification);
    // Only the metadata may change; the audio and video data must match the source.
    EXPECT_EQ(testsupport::streamHash(ws.output("clip.mp4")), testsupport::streamHash(clip));
}
