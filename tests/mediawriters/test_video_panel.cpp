/*
 * Checks how an item's stored values turn into the texts of the video panel, and which panel the
 * media walk hands to the writers of video rows. The first two tests call the conversion functions
 * directly and compare texts. The last one replaces the save and remove writers with lambdas that
 * record their calls, so it needs no real video: the paths under /nowhere only supply file names.
 * Those lambdas share one list, which a mutex guards.
 */
#include "media/writers/MediaSave.h"
#include "media/writers/VideoPanel.h"
#include "platform/reveal/RecordingRevealer.h"

#include <QMutex>

#include <gtest/gtest.h>

using namespace mediawriters;

namespace {

// The sign text and the magnitude are stored apart and joined here with six decimals. A plus or an
// empty sign adds no character, so 30 gives "30.000000", while a zero magnitude gives an empty
// field even with a minus, never "-0.000000".
TEST(VideoPanelSnapshot, PositionFieldsShowTheSignedValueOrNothing)
{
    const struct
    {
        const char *sign;
        double magnitude;
        const char *text;
    } cases[] = {
        {"+", 37.3349, "37.334900"}, {"-", 122.009, "-122.009000"}, {"", 30, "30.000000"},
        {"-", 0, ""},                
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(coordinateFieldText(QLatin1String(c.sign), c.magnitude), QLatin1String(c.text));
    }
}

TEST(VideoPanelSnapshot, ShowingAnItemRemembersEveryFieldAndLeavesTheFlagsClear)
{
    IKImageItem item;
    item.fileTitle = "Harbour";
    item.fileAblumName = "Summer";
    item.fileArist = "Ana";
    item.fileDirector = "Director";
    item.fileActor = "Performer";
    item.fileproducer = "Producer";
    item.fileCreateDateStr = "2021:07:04 18:30:15"; // no fileCreateDate: the field stays empty
    item.shootDateStr = "2021-07-04 18:30:15";
    item.filePublisher = "Publisher";
    item.fileCopyright = "(c) Ana";
    item.fileKeyWords = "sea,boats";
    item.fileDescription = "Evening";
    item.latitudeFormat = "+";
    item.filelatitude = 48.8566;
    item.longtitudeFormat = "-";
    item.filelongtitude = 2.3522;

    const VideoPanel p = videoPanelShowing(item);
    const std::pair<PanelField, const char *> fields[] = {
        {p.title, "Harbour"},        {p.album, "Summer"},          {p.artist, "Ana"},
        {p.director, "Director"},    {p.performer, "Performer"},   {p.producer, "Producer"},
        {p.createdDate, ""},         {p.recordingDate, "2021-07-04 18:30:15"},
        {p.publisher, "Publisher"},  {p.copyright, "(c) Ana"},     {p.keywords, "sea,boats"},
        {p.description, "Evening"},
    };
    // A field holds its text beside the remembered one, so changed() must be false straight after
    // showing, also for the empty created date.
    for (const auto &[field, value] : fields) {
        SCOPED_TRACE(value);
        EXPECT_EQ(field.text, QLatin1String(value));
        EXPECT_FALSE(field.changed());
    }
    EXPECT_EQ(p.latitude, "48.856600");
    EXPECT_EQ(p.longitude, "-2.352200");
    EXPECT_EQ(p.altitude, "");
    EXPECT_FALSE(p.basicInfoChange || p.cameraInfoChange || p.gpsInfoChange);
    EXPECT_FALSE(p.showsArtwork());

    // The created date comes from the QDateTime, not from the string beside it: the same item
    // showed nothing until this was set.
    item.fileCreateDate = QDateTime(QDate(2021, 7, 4), QTime(18, 30, 15));
    EXPECT_EQ(videoPanelShowing(item).createdDate.text, "2021:07:04 18:30:15");
}

// The media walk gives video rows the video panel and audio rows the audio panel.
TEST(MediaSaveWalk, VideoRowsAreWrittenWithTheVideoPanel)
{
    AudioPanel audio;
    audio.title = {"audio title", ""};
    VideoPanel shown;
    shown.title = {"video title", ""};
    shown.basicInfoChange = true;
    // Video rows are written side by side: the writers are called from several threads at once,
    // in no fixed order, while the outcome keeps row order.
    QStringList seen;
    // Appending to a QStringList from several threads is a data race, so both lambdas take this
    // lock before they touch the list.
    QMutex seenLock;
    VideoWriters writers;
    writers.save = [&](const IKImageItem &item, const VideoPanel &panel, const QString &storage) {
        const QMutexLocker locked(&seenLock);
        seen << item.fileName + ":" + panel.title.text;
        return ItemResult::written(storage + "/" + item.fileName);
    };
    writers.remove = [&](const IKImageItem &item, const VideoPanel &panel, const QString &) {
        const QMutexLocker locked(&seenLock);
        seen << "removed " + item.fileName + (panel.basicInfoChange ? " with the panel" : " without");
        return ItemResult::skipped("refused");
    };
    reveal::RecordingRevealer revealer;
    const QList<IKImageItemPtr> items{IKImageItem::fromPath("/nowhere/a.mov"), IKImageItem::fromPath("/nowhere/b.mp4")};
    const Outcome saved = saveMediaChanges(items, audio, "/out", revealer, writers, shown);
    EXPECT_EQ(saved.written, (QStringList{"/out/a.mov", "/out/b.mp4"}));
    // The remove writer refuses, and its reason has to arrive unchanged in the skipped entry.
    const Outcome removed = removeMediaMetadata({items[0]}, audio, "/out", revealer, writers, shown);
    ASSERT_EQ(removed.skipped.size(), 1);
    EXPECT_EQ(removed.skipped[0].reason, "refused");
    // Calls arrive in any order, so the record is sorted before comparing; saved.written above is
    // compared unsorted because its order is guaranteed.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"a.mov:video title", "b.mp4:video title", "removed a.mov with the panel"}));
}

} // namespace
