// The geotag window through its widgets: opened from the Dates & GPS menu, track logs chosen, the
// preview table and map, refused values, and the write: photos through the shared photo walk,
// videos of the media table through the video writer.
#include "support/AppFixture.h"
#include "support/MediaFixtures.h"
#include "support/QtPrinters.h"
#include "support/TextContrast.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QProgressDialog>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>

#include "ui/PRDragTableView.h"

namespace {

class GeotagWindowTest : public PhotoWindowTest
{
protected:
    // A GPX walk of 10 minutes in Berlin, on 1 June 2024 08:00–08:10 UTC (10:00–10:10 local).
    QString walkTrack(const QString &name = QStringLiteral("walk.gpx"))
    {
        const QString path = file(name);
        EXPECT_TRUE(testsupport::writeAll(
            path, "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
                  "<trkpt lat=\"52.500000\" lon=\"13.400000\"><ele>40</ele><time>2024-06-01T08:00:00Z</time></trkpt>"
                  "<trkpt lat=\"52.510000\" lon=\"13.420000\"><ele>50</ele><time>2024-06-01T08:10:00Z</time></trkpt>"
                  "</trkseg></trk></gpx>\n"));
        return path;
    }

    QString shot(const QString &name, const char *when)
    {
        const QString path = file(name);
        EXPECT_TRUE(testsupport::makeImage(path, "jpg", QSize(64, 48)));
        EXPECT_TRUE(testsupport::exiftoolSet(path, {QStringLiteral("-DateTimeOriginal=") + QLatin1String(when)}));
        return path;
    }

    // The photos opened and selected in the browser, the window opened. The videos join the
    // catalogue as a camera download into it joins them, and are selected where they are listed.
    std::unique_ptr<AppDelegate> openWith(const QStringList &photos, const QStringList &downloadedVideos = {})
    {
        auto app = launchWith(photos);
        widget<mapview::MapView>(*app, "geotagMapView")->setTileLoader(nullptr);
        if (!downloadedVideos.isEmpty()) {
            for (const QString &video : downloadedVideos)
                app->localPhotoItemArray.append(IKImageItem::fromPath(video));
            app->reloadLocalBrowser();
            settle();
            EXPECT_EQ(photoModel(*app)->rowCount(), photos.size()) << "the browser lists the photos alone";
            auto *media = widget<PRDragTableView>(*app, "dragtableView");
            EXPECT_EQ(media->model()->rowCount(), downloadedVideos.size());
            media->selectAll();
        }
        for (int i = 0; i < photos.size(); ++i)
            clickCell(*app, i, i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        settle();
        trigger(*app, "geotagMenuItem");
        return app;
    }

    static QString cell(AppDelegate &app, int row, int column)
    {
        const QTableWidgetItem *item = widget<QTableWidget>(app, "geotagPreviewTable")->item(row, column);
        return item ? item->text() : QString();
    }
};

} // namespace

TEST_F(GeotagWindowTest, PreviewShowsWherePhotosGoAndWriteGivesThemTheirPositions)
{
    const QString middle = shot(QStringLiteral("middle.jpg"), "2024:06:01 10:05:00");
    const QString late = shot(QStringLiteral("late.jpg"), "2024:06:01 11:30:00");
    auto app = openWith({middle, late});
    auto *window = widget<QDialog>(*app, "geotagWindow");
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(widget<QPushButton>(*app, "geotagWriteBtn")->isEnabled()) << "nothing to write before a track";

    chooser->answerCode = 1;
    chooser->answerPaths = {walkTrack()};
    QTest::mouseClick(widget<QPushButton>(*app, "geotagAddTrackBtn"), Qt::LeftButton);
    settle();
    EXPECT_EQ(widget<QListWidget>(*app, "geotagTrackList")->count(), 1);
    auto *table = widget<QTableWidget>(*app, "geotagPreviewTable");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(cell(*app, 0, 0), QStringLiteral("middle.jpg"));
    EXPECT_EQ(cell(*app, 0, 2), QStringLiteral("2024-06-01T08:05:00Z"));
    EXPECT_EQ(cell(*app, 0, 3), QStringLiteral("+02:00 (Europe/Berlin)"));
    EXPECT_EQ(cell(*app, 0, 4), QStringLiteral("52.505000, 13.410000, 45 m"));
    EXPECT_EQ(cell(*app, 1, 4), QString());
    EXPECT_EQ(cell(*app, 1, 5), QStringLiteral("80 min after the track ends"));
    auto *map = widget<mapview::MapView>(*app, "geotagMapView");
    EXPECT_EQ(map->trackPointCount(), 2);
    EXPECT_EQ(map->markerCount(), 1) << "a marker per placed photo";
    EXPECT_NEAR(map->center().latitude, 52.505, 0.01);
    EXPECT_TRUE(widget<QLabel>(*app, "geotagSummarylab")->text().startsWith(QStringLiteral("1 of 2 photos placed")));
    window->grab().save(screenshotPath(QStringLiteral("geotag-window.png")));

    // Were the camera's clock 85 minutes fast, the later photo would be on the track and the
    // earlier one before it.
    replaceText(widget<QLineEdit>(*app, "geotagClockOffsetlab"), QStringLiteral("-5100"));
    widget<QSpinBox>(*app, "geotagMaxExtrapolationBox")->setValue(3600);
    QTest::mouseClick(widget<QPushButton>(*app, "geotagPreviewBtn"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(cell(*app, 1, 4).startsWith(QStringLiteral("52.5"))) << cell(*app, 1, 5).toStdString();
    EXPECT_EQ(cell(*app, 0, 5), QStringLiteral("80 min before the track starts"));
    replaceText(widget<QLineEdit>(*app, "geotagClockOffsetlab"), QStringLiteral("0"));
    widget<QSpinBox>(*app, "geotagMaxExtrapolationBox")->setValue(1800);
    QTest::mouseClick(widget<QPushButton>(*app, "geotagPreviewBtn"), Qt::LeftButton);
    settle();

    QTest::mouseClick(widget<QPushButton>(*app, "geotagWriteBtn"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isWalkRunning(); }, 10000));
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(filesIn(storage), QStringList{QStringLiteral("middle.jpg")});
    const QJsonObject tags = testsupport::exiftoolTags(storage + QStringLiteral("/middle.jpg"));
    EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 52.505, 1e-7);
    EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLongitude")).toDouble(), 13.41, 1e-7);
    EXPECT_EQ(tags.value(QStringLiteral("GPS:GPSTimeStamp")).toString(), QStringLiteral("08:05:00"));
    const QString status = widget<QLabel>(*app, "walkStatuslab")->text();
    EXPECT_TRUE(status.contains(QStringLiteral("1 file written"))) << status.toStdString();
    EXPECT_FALSE(revealer->calls().isEmpty());
}

TEST_F(GeotagWindowTest, BadValuesAndLogsAreSaidAndNothingIsWritten)
{
    const QString middle = shot(QStringLiteral("middle.jpg"), "2024:06:01 10:05:00");
    auto app = openWith({middle});
    const QString broken = file(QStringLiteral("broken.gpx"));
    ASSERT_TRUE(testsupport::writeAll(broken, "<kml/>"));
    chooser->answerCode = 1;
    chooser->answerPaths = {broken};
    QTest::mouseClick(widget<QPushButton>(*app, "geotagAddTrackBtn"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(widget<QLabel>(*app, "geotagSummarylab")->text().contains(QStringLiteral("its first element is <kml>")))
        << widget<QLabel>(*app, "geotagSummarylab")->text().toStdString();
    EXPECT_FALSE(widget<QPushButton>(*app, "geotagWriteBtn")->isEnabled());
    QTest::mouseClick(widget<QPushButton>(*app, "geotagWriteBtn"), Qt::LeftButton); // disabled: nothing happens
    settle();

    // The broken log removed and a good one added; then an unknown zone.
    auto *list = widget<QListWidget>(*app, "geotagTrackList");
    list->setCurrentRow(0);
    QTest::mouseClick(widget<QPushButton>(*app, "geotagRemoveTrackBtn"), Qt::LeftButton);
    settle();
    EXPECT_EQ(list->count(), 0);
    chooser->answerPaths = {walkTrack()};
    QTest::mouseClick(widget<QPushButton>(*app, "geotagAddTrackBtn"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(widget<QPushButton>(*app, "geotagWriteBtn")->isEnabled());
    auto *zone = widget<QComboBox>(*app, "geotagZoneBox");
    zone->setCurrentText(QStringLiteral("Atlantis/Capital"));
    widget<QPushButton>(*app, "geotagWriteBtn")->click();
    settle();
    QMessageBox *alert = openAlert(widget<QDialog>(*app, "geotagWindow"), "geotagValueAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Invalid time zone"));
    dismiss(alert);
    EXPECT_TRUE(widget<QDialog>(*app, "geotagWindow")->isVisible()) << "the window stays for the value to be corrected";
    EXPECT_TRUE(filesIn(storage).isEmpty());

    // Cancel writes nothing either; the logs stay chosen for the next opening.
    zone->setCurrentText(QStringLiteral("local"));
    QTest::mouseClick(widget<QPushButton>(*app, "geotagCancelBtn"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(widget<QDialog>(*app, "geotagWindow")->isVisible());
    EXPECT_TRUE(filesIn(storage).isEmpty());
    trigger(*app, "geotagMenuItem");
    EXPECT_EQ(widget<QListWidget>(*app, "geotagTrackList")->count(), 1);
    EXPECT_EQ(widget<QTableWidget>(*app, "geotagPreviewTable")->rowCount(), 1);
}

TEST_F(GeotagWindowTest, APhotoOfAClockSetsTheCameraClockOffset)
{
    // The camera wrote 10:50:00 on a photo of a clock showing 10:04:30: 45 min 30 s fast.
    const QString clock = shot(QStringLiteral("clock.jpg"), "2024:06:01 10:50:00");
    const QString street = shot(QStringLiteral("street.jpg"), "2024:06:01 10:53:00");
    auto app = openWith({clock, street});
    chooser->answerCode = 1;
    chooser->answerPaths = {walkTrack()};
    QTest::mouseClick(widget<QPushButton>(*app, "geotagAddTrackBtn"), Qt::LeftButton);
    settle();
    EXPECT_EQ(cell(*app, 1, 4), QString()) << "40 min past the track's end on the camera's clock";

    QTest::mouseClick(widget<QPushButton>(*app, "geotagClockFromPhotoBtn"), Qt::LeftButton);
    settle();
    QMessageBox *alert = openAlert(widget<QDialog>(*app, "geotagWindow"), "geotagClockAlert");
    ASSERT_NE(alert, nullptr) << "no photo chosen yet";
    dismiss(alert);

    widget<QTableWidget>(*app, "geotagPreviewTable")->setCurrentCell(0, 0);
    replaceText(widget<QLineEdit>(*app, "geotagClockShowslab"), QStringLiteral("10:04:30"));
    QTest::mouseClick(widget<QPushButton>(*app, "geotagClockFromPhotoBtn"), Qt::LeftButton);
    settle();
    EXPECT_EQ(widget<QLineEdit>(*app, "geotagClockOffsetlab")->text(), QStringLiteral("-2730"));
    EXPECT_EQ(cell(*app, 0, 2), QStringLiteral("2024-06-01T08:04:30Z"));
    EXPECT_EQ(cell(*app, 1, 2), QStringLiteral("2024-06-01T08:07:30Z"));
    EXPECT_TRUE(cell(*app, 1, 4).startsWith(QStringLiteral("52.5"))) << cell(*app, 1, 5).toStdString();
}

// Read as a new user would: every text against its background before and after the preview, the
// table's headers whole while it is empty, every control reached by Tab, Escape closes it.
TEST_F(GeotagWindowTest, ReadableWholeAndReachedFromTheKeyboard)
{
    auto app = openWith({shot(QStringLiteral("middle.jpg"), "2024:06:01 10:05:00"),
                         shot(QStringLiteral("late.jpg"), "2024:06:01 11:30:00")});
    auto *window = widget<QDialog>(*app, "geotagWindow");
    ASSERT_TRUE(window->isVisible());
    settle();
    auto *table = widget<QTableWidget>(*app, "geotagPreviewTable");
    for (int column = 0; column < table->columnCount(); ++column) {
        const QString header = table->horizontalHeaderItem(column)->text();
        EXPECT_GE(table->horizontalHeader()->sectionSize(column),
                  table->horizontalHeader()->fontMetrics().horizontalAdvance(header))
            << header.toStdString();
    }
    EXPECT_EQ(testsupport::belowThreshold(testsupport::textContrasts(window), 4.5), QString());

    chooser->answerCode = 1;
    chooser->answerPaths = {walkTrack()};
    QTest::mouseClick(widget<QPushButton>(*app, "geotagAddTrackBtn"), Qt::LeftButton);
    settle();
    ASSERT_EQ(table->rowCount(), 2);
    window->resize(1500, 700); // every column in view, the reasons too
    settle();
    const QList<testsupport::TextContrast> filled = testsupport::textContrasts(window);
    EXPECT_EQ(testsupport::belowThreshold(filled, 4.5), QString());
    EXPECT_GE(filled.size(), 12);
    EXPECT_EQ(table->item(1, 4)->toolTip(), QStringLiteral("80 min after the track ends")) << "the reason where the position would be";
    // The view is measured as a whole: the reason's own colour against the cells' background.
    const QColor reason = table->item(1, 5)->foreground().color();
    EXPECT_GE(testsupport::contrastRatio(reason.rgb(), table->palette().color(QPalette::Base).rgb()), 4.5)
        << reason.name().toStdString();
    window->grab().save(screenshotPath(QStringLiteral("readable-geotagWindow.png")));
    EXPECT_EQ(controlsTabSkips(window), QString());

    QTest::keyClick(window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(filesIn(storage).isEmpty());
    // Opened again from the keyboard, with the logs still chosen.
    QApplication::setActiveWindow(app->mainWindow());
    QTest::keyClick(app->mainWindow(), Qt::Key_G, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(table->rowCount(), 2);
}

// A photo in the browser and an MP4 in the media table, both selected: the preview places each,
// Write gives the photo its GPS tags through the walk and the video its location item, every
// stream kept and the sources untouched, and the status line says both.
TEST_F(GeotagWindowTest, SelectedVideosOfTheMediaTableAreWrittenBesideThePhotos)
{
    // As the program's main does: the FFmpeg backend of this Qt crashes without an audio device.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    const QString photo = shot(QStringLiteral("middle.jpg"), "2024:06:01 10:05:00");
    const QString clip = file(QStringLiteral("ride.mp4"));
    ASSERT_TRUE(testsupport::makeClip(clip, {"-metadata", "creation_time=2024-06-01T08:07:00Z"}));
    const QByteArray photoBytes = testsupport::readAll(photo);
    const QByteArray clipBytes = testsupport::readAll(clip);

    auto app = launchWith({photo});
    widget<mapview::MapView>(*app, "geotagMapView")->setTileLoader(nullptr);
    app->setMediaImportStarter(nullptr); // the real import, into the media table
    QSignalSpy imported(app.get(), &AppDelegate::mediaImportEnded);
    app->handOverToMediaImporter({clip});
    ASSERT_TRUE(imported.count() > 0 || imported.wait(20000)) << "the import did not end";
    QCoreApplication::processEvents();
    auto *media = widget<PRDragTableView>(*app, "dragtableView");
    ASSERT_EQ(media->model()->rowCount(), 1);
    media->selectionModel()->select(media->model()->index(0, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    clickCell(*app, 0);
    settle();
    trigger(*app, "geotagMenuItem");

    chooser->answerCode = 1;
    chooser->answerPaths = {walkTrack()};
    QTest::mouseClick(widget<QPushButton>(*app, "geotagAddTrackBtn"), Qt::LeftButton);
    settle();
    ASSERT_EQ(widget<QTableWidget>(*app, "geotagPreviewTable")->rowCount(), 2);
    EXPECT_EQ(cell(*app, 0, 0), QStringLiteral("middle.jpg"));
    EXPECT_EQ(cell(*app, 1, 0), QStringLiteral("ride.mp4"));
    EXPECT_EQ(cell(*app, 1, 2), QStringLiteral("2024-06-01T08:07:00Z"));
    EXPECT_EQ(cell(*app, 1, 4), QStringLiteral("52.507000, 13.414000, 47 m"));
    EXPECT_EQ(widget<mapview::MapView>(*app, "geotagMapView")->markerCount(), 2);
    EXPECT_TRUE(widget<QLabel>(*app, "geotagSummarylab")->text().startsWith(QStringLiteral("2 of 2 photos and videos placed")))
        << widget<QLabel>(*app, "geotagSummarylab")->text().toStdString();

    // Its UTC header time is no camera clock reading: a clock read against it would shift every
    // photo by the zone.
    widget<QTableWidget>(*app, "geotagPreviewTable")->setCurrentCell(1, 0);
    replaceText(widget<QLineEdit>(*app, "geotagClockShowslab"), QStringLiteral("10:07:00"));
    QTest::mouseClick(widget<QPushButton>(*app, "geotagClockFromPhotoBtn"), Qt::LeftButton);
    settle();
    QMessageBox *clockAlert = openAlert(widget<QDialog>(*app, "geotagWindow"), "geotagClockAlert");
    ASSERT_NE(clockAlert, nullptr) << "a movie header's time taken as a clock photo";
    dismiss(clockAlert);
    EXPECT_EQ(widget<QLineEdit>(*app, "geotagClockOffsetlab")->text(), QStringLiteral("0"));

    QTest::mouseClick(widget<QPushButton>(*app, "geotagWriteBtn"), Qt::LeftButton);
    // The videos are written on a worker behind a progress dialog; the window waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isWalkRunning() && filesIn(storage).size() == 2; }, 30000))
        << filesIn(storage).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isWalkRunning(); }, 30000));
    settle();
    EXPECT_EQ(filesIn(storage), (QStringList{QStringLiteral("middle.jpg"), QStringLiteral("ride.mp4")}));

    const QJsonObject photoTags = testsupport::exiftoolTags(storage + QStringLiteral("/middle.jpg"));
    EXPECT_NEAR(photoTags.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 52.505, 1e-6);
    EXPECT_NEAR(photoTags.value(QStringLiteral("GPS:GPSLongitude")).toDouble(), 13.41, 1e-6);
    const QString out = storage + QStringLiteral("/ride.mp4");
    const QJsonObject videoTags = testsupport::exiftoolTags(out);
    // The 3GPP location box holds 16.16 fixed-point degrees.
    EXPECT_NEAR(videoTags.value(QStringLiteral("Composite:GPSLatitude")).toDouble(), 52.507, 2e-5);
    EXPECT_NEAR(videoTags.value(QStringLiteral("Composite:GPSLongitude")).toDouble(), 13.414, 2e-5);
    EXPECT_NEAR(videoTags.value(QStringLiteral("Composite:GPSAltitude")).toDouble(), 47, 0.01);
    const QStringList hash{"-v", "error", "-i", "", "-map", "0", "-c", "copy", "-f", "streamhash", "-"};
    QStringList hashSource = hash, hashOut = hash;
    hashSource[3] = clip;
    hashOut[3] = out;
    const testsupport::ToolResult before = testsupport::runTool(QStringLiteral("ffmpeg"), hashSource);
    const testsupport::ToolResult after = testsupport::runTool(QStringLiteral("ffmpeg"), hashOut);
    ASSERT_TRUE(before.ok() && after.ok()) << after.err.toStdString();
    EXPECT_EQ(after.out, before.out) << "every stream as it was";
    EXPECT_EQ(before.out.count('\n'), 2) << "video and sound";
    EXPECT_EQ(testsupport::readAll(photo), photoBytes);
    EXPECT_EQ(testsupport::readAll(clip), clipBytes);

    const QString status = widget<QLabel>(*app, "walkStatuslab")->text();
    EXPECT_TRUE(status.contains(QStringLiteral("Geotag photos: 1 file written; videos: 1 file written"))) << status.toStdString();
    bool revealedVideo = false;
    for (const auto &call : revealer->calls())
        revealedVideo = revealedVideo || call.paths.contains(out);
    EXPECT_TRUE(revealedVideo);
}

namespace {

// Keeps every thread of the global pool busy until released (or for ten seconds at most, should
// the test go wrong): work queued meanwhile waits its turn.
class PoolHold
{
public:
    void hold()
    {
        m_held = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < m_held; ++i)
            QThreadPool::globalInstance()->start([this] { m_release.tryAcquire(1, 10000); });
    }
    void release()
    {
        m_release.release(m_held);
        m_held = 0;
    }
    ~PoolHold()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    QSemaphore m_release;
    int m_held = 0;
};

} // namespace

// A video a camera download put into the browser's catalogue, beside a photo: it is listed with
// the media, chosen there, and goes to the video writer while the walk writes the photo alone
// (the photo rewrite would copy a video unchanged).
TEST_F(GeotagWindowTest, AVideoDownloadedIntoTheCatalogueGetsItsLocationFromTheVideoWriter)
{
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    const QString photo = shot(QStringLiteral("middle.jpg"), "2024:06:01 10:05:00");
    const QString clip = file(QStringLiteral("ride.mp4"));
    ASSERT_TRUE(testsupport::makeClip(clip, {"-metadata", "creation_time=2024-06-01T08:07:00Z"}));
    const QByteArray clipBytes = testsupport::readAll(clip);
    auto app = openWith({photo}, {clip});
    chooser->answerCode = 1;
    chooser->answerPaths = {walkTrack()};
    QTest::mouseClick(widget<QPushButton>(*app, "geotagAddTrackBtn"), Qt::LeftButton);
    settle();
    ASSERT_EQ(widget<QTableWidget>(*app, "geotagPreviewTable")->rowCount(), 2);
    EXPECT_EQ(cell(*app, 1, 0), QStringLiteral("ride.mp4"));
    EXPECT_EQ(cell(*app, 1, 4), QStringLiteral("52.507000, 13.414000, 47 m"));

    QTest::mouseClick(widget<QPushButton>(*app, "geotagWriteBtn"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isWalkRunning() && filesIn(storage).size() == 2; }, 30000))
        << filesIn(storage).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isWalkRunning(); }, 30000));
    settle();
    const QString status = widget<QLabel>(*app, "walkStatuslab")->text();
    EXPECT_TRUE(status.contains(QStringLiteral("Geotag photos: 1 file written; videos: 1 file written"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("copied unchanged"))) << status.toStdString();
    const QJsonObject videoTags = testsupport::exiftoolTags(storage + QStringLiteral("/ride.mp4"));
    EXPECT_NEAR(videoTags.value(QStringLiteral("Composite:GPSLatitude")).toDouble(), 52.507, 2e-5);
    EXPECT_NEAR(videoTags.value(QStringLiteral("Composite:GPSLongitude")).toDouble(), 13.414, 2e-5);
    EXPECT_NEAR(testsupport::exiftoolTags(storage + QStringLiteral("/middle.jpg")).value(QStringLiteral("GPS:GPSLatitude")).toDouble(),
                52.505, 1e-6);
    EXPECT_EQ(testsupport::readAll(clip), clipBytes);
}

// Cancel in the videos' progress dialog: the photos already written are said, no video output
// or temporary file is left, and a second Write writes every video whole.
TEST_F(GeotagWindowTest, CancellingTheVideosLeavesNoPartOfThemAndSaysThePhotosWritten)
{
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    const QString photo = shot(QStringLiteral("middle.jpg"), "2024:06:01 10:05:00");
    QStringList clips;
    for (int i = 0; i < 3; ++i) {
        clips << file(QStringLiteral("ride%1.mp4").arg(i));
        ASSERT_TRUE(testsupport::makeClip(clips.last(), {"-metadata", QStringLiteral("creation_time=2024-06-01T08:0%1:00Z").arg(6 + i)}));
    }
    auto app = openWith({photo}, clips);
    chooser->answerCode = 1;
    chooser->answerPaths = {walkTrack()};
    QTest::mouseClick(widget<QPushButton>(*app, "geotagAddTrackBtn"), Qt::LeftButton);
    settle();
    ASSERT_EQ(widget<QTableWidget>(*app, "geotagPreviewTable")->rowCount(), 4);

    // Once the photos are written the pool is held, so that the videos' worker, queued next, has
    // not begun when Cancel is pressed in the dialog that comes with it. No painting comes between
    // (Qt's raster fills share that pool): both steps are posted events, one after the other.
    PoolHold pool;
    bool cancelled = false;
    QMetaObject::Connection hold;
    hold = QObject::connect(app.get(), &AppDelegate::walkFinished, [&] {
        QObject::disconnect(hold);
        pool.hold();
        QTimer::singleShot(0, [&] {
            auto *progress = app->mainWindow()->findChild<QProgressDialog *>(QStringLiteral("geotagVideoProgressDialog"));
            if (QPushButton *button = progress ? progress->findChild<QPushButton *>() : nullptr) {
                button->click();
                cancelled = true;
            }
            pool.release();
        });
    });
    QTest::mouseClick(widget<QPushButton>(*app, "geotagWriteBtn"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isWalkRunning(); }, 30000));
    settle();
    const QString status = widget<QLabel>(*app, "walkStatuslab")->text();
    EXPECT_TRUE(status.contains(QStringLiteral("Geotag photos: 1 file written; videos stopped: 0 files written")))
        << status.toStdString();
    EXPECT_EQ(filesIn(storage), QStringList{QStringLiteral("middle.jpg")}) << "no video output, whole or in part";

    trigger(*app, "geotagMenuItem");
    QTest::mouseClick(widget<QPushButton>(*app, "geotagWriteBtn"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isWalkRunning() && filesIn(storage).size() == 4; }, 30000))
        << filesIn(storage).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isWalkRunning(); }, 30000));
    settle();
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("videos: 3 files written")))
        << widget<QLabel>(*app, "walkStatuslab")->text().toStdString();
    for (int i = 0; i < 3; ++i) {
        const QString out = storage + QStringLiteral("/ride%1.mp4").arg(i);
        EXPECT_NEAR(testsupport::exiftoolTags(out).value(QStringLiteral("Composite:GPSLatitude")).toDouble(), 52.506 + 0.001 * i,
                    2e-5)
            << i;
        EXPECT_EQ(testsupport::streamHash(out), testsupport::streamHash(clips[i])) << i;
    }
}
