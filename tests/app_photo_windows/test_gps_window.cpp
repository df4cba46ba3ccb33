// The GPS window and the map window through the real widgets: opening for editing and adding,
// saving a changed position into the selected photos, refused values, the photo without GPS.
#include "support/AppFixture.h"

#include <QDateTime>
#include <QPushButton>

#include <cmath>

namespace {

// Makes a new QFileInfo for each call, because an existing one may answer from values it has
// cached. The time is local.
QDateTime modificationTime(const QString &path) { return QFileInfo(path).lastModified(); }

} // namespace

// The window is filled from one photo, but its whole set of values goes into every selected one.
// In the fields a position is signed degrees; in the files it is an unsigned number with a letter
// for the hemisphere.
TEST_F(PhotoWindowTest, TheGpsWindowEditsThePhotosPositionAndSavesItIntoEverySelectedPhoto)
{
    const QString harbour = gpsPhoto(QStringLiteral("harbour.jpg"), QSize(320, 240));
    const QString plain = datedPhoto(QStringLiteral("plain.jpg"), "2020:01:01 10:00:00");
    // The order sets the rows: harbour is row 0 and plain is row 1.
    auto app = launchWith({harbour, plain});
    select(*app, {0, 1});
    ASSERT_EQ(app->currentChooseFilePath, harbour); // the window shows the current photo's values

    trigger(*app, "changeGPSMenuItem");
    ASSERT_TRUE(widget<QDialog>(*app, "changeGPSWindow")->isVisible());
    EXPECT_TRUE(widget<QDialog>(*app, "changeGPSWindow")->isModal());
    EXPECT_TRUE(app->bAddGPS);
    // South and west are negative in the fields, so this photo lies at 33.5 degrees south and
    // 151.25 degrees west.
    EXPECT_EQ(widget<QLineEdit>(*app, "latitudelab")->text(), QStringLiteral("-33.5"));
    EXPECT_EQ(widget<QLineEdit>(*app, "longtitudelab")->text(), QStringLiteral("-151.25"));
    EXPECT_EQ(widget<QLineEdit>(*app, "altitudelab")->text(), QStringLiteral("12"));
    EXPECT_EQ(widget<QLineEdit>(*app, "dateStamplab")->text(), QStringLiteral("2021:06:07"));
    EXPECT_EQ(widget<QLineEdit>(*app, "timeStamplab")->text(), QStringLiteral("08:09:10"));
    // The map already stands on the photo's position when the window opens, before any preview is
    // asked for.
    ASSERT_TRUE(widget<mapview::MapView>(*app, "previewMapView")->hasPin());
    EXPECT_NEAR(widget<mapview::MapView>(*app, "previewMapView")->center().latitude, -33.5, 0.01);

    // A new position previewed on the map, then saved; the altitude and GPS time stay as shown.
    replaceText(widget<QLineEdit>(*app, "latitudelab"), QStringLiteral("-33.8688"));
    // The longitude changes sign as well as value, from west to east, so a save that kept the old
    // letter would be noticed.
    replaceText(widget<QLineEdit>(*app, "longtitudelab"), QStringLiteral("151.2093"));
    QTest::mouseClick(widget<QPushButton>(*app, "gpsPreviewBtn"), Qt::LeftButton);
    settle();
    auto *preview = widget<mapview::MapView>(*app, "previewMapView");
    // The map's move is animated.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The target latitude is -33.8688, so adding 33.8688 gives the distance from it. Both
            // coordinates have to be within 0.01 degrees; the condition is polled for at most 3000
            // ms.
            return std::abs(preview->center().latitude + 33.8688) < 0.01
                   && std::abs(preview->center().longitude - 151.2093) < 0.01;
        },
        3000));
    EXPECT_NEAR(widget<mapview::MapView>(*app, "previewMapView")->center().longitude, 151.2093, 0.01);
    widget<QDialog>(*app, "changeGPSWindow")->grab().save(screenshotPath(QStringLiteral("appwin4-gps-window.png")));

    QTest::mouseClick(widget<QPushButton>(*app, "gpsSaveBtn"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(widget<QDialog>(*app, "changeGPSWindow")->isVisible());
    EXPECT_TRUE(QFileInfo(harbour).exists());
    EXPECT_EQ(filesIn(storage), (QStringList{QStringLiteral("harbour.jpg"), QStringLiteral("plain.jpg")}));
    // The GPS date and time as shown in the window. It is built without a time zone and is
    // therefore local time, as the file dates are.
    const QDateTime gpsTime(QDate(2021, 6, 7), QTime(8, 9, 10));
    for (const QString &name : {QStringLiteral("harbour.jpg"), QStringLiteral("plain.jpg")}) {
        const QString output = storage + QLatin1Char('/') + name;
        const QJsonObject tags = testsupport::exiftoolTags(output);
        // The typed -33.8688 is stored as 33.8688 with the letter S. The small tolerance allows
        // for rounding, since EXIF stores such values as fractions.
        EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 33.8688, 1e-4) << name.toStdString();
        EXPECT_EQ(tags.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), QStringLiteral("S")) << name.toStdString();
        EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSLongitude")).toDouble(), 151.2093, 1e-4) << name.toStdString();
        EXPECT_EQ(tags.value(QStringLiteral("GPS:GPSLongitudeRef")).toString(), QStringLiteral("E")) << name.toStdString();
        // This value was never typed: it came from harbour when the window opened, and plain
        // receives it too.
        EXPECT_NEAR(tags.value(QStringLiteral("GPS:GPSAltitude")).toDouble(), 12, 1e-4) << name.toStdString();
        EXPECT_EQ(tags.value(QStringLiteral("GPS:GPSDateStamp")).toString(), QStringLiteral("2021:06:07")) << name.toStdString();
        // Both files carry the new GPS date and time as their file dates, local time.
        EXPECT_EQ(modificationTime(output), gpsTime) << name.toStdString();
    }
    // The photo without GPS got the set too; its own dates stay.
    EXPECT_EQ(testsupport::exiftoolTags(storage + QStringLiteral("/plain.jpg"))
                  .value(QStringLiteral("ExifIFD:DateTimeOriginal"))
                  .toString(),
              QStringLiteral("2020:01:01 10:00:00"));
    // A save that wrote files calls the revealer; the refused values in the next test leave it
    // without a call.
    EXPECT_FALSE(revealer->calls().isEmpty());
    EXPECT_TRUE(widget<QLabel>(*app, "walkStatuslab")->text().contains(QStringLiteral("2 files written")))
        << widget<QLabel>(*app, "walkStatuslab")->text().toStdString();
}

TEST_F(PhotoWindowTest, RefusedGpsValuesShowTheirAlertOnTheWindowAndWriteNothing)
{
    auto app = launchWith({plainPhoto(QStringLiteral("plain.jpg"), "jpg")});
    select(*app, {0});

    // Adding to a photo without GPS or capture date: the date and time wait for input, with the
    // layout as hint.
    trigger(*app, "addGPSMenuItem");
    ASSERT_TRUE(widget<QDialog>(*app, "changeGPSWindow")->isVisible());
    EXPECT_TRUE(widget<QLineEdit>(*app, "dateStamplab")->text().isEmpty());
    EXPECT_EQ(widget<QLineEdit>(*app, "dateStamplab")->placeholderText(), QStringLiteral("YYYY:MM:DD"));
    EXPECT_EQ(widget<QLineEdit>(*app, "timeStamplab")->placeholderText(), QStringLiteral("HH:MM:SS"));

    struct Case
    {
        const char *latitude, *longitude, *altitude;
        const char *message, *information;
    };
    const Case cases[] = {
        {"95", "10", "5", "Invalid latitude", "The latitude must be between -90 and 90 degrees."},
        {"-90.5", "10", "5", "Invalid latitude", "The latitude must be between -90 and 90 degrees."},
        {"45", "-181", "5", "Invalid longitude", "The longitude must be between -180 and 180 degrees."},
        {"45", "10", "", "Vaule Error", "Each value cannot be empty."},
    };
    replaceText(widget<QLineEdit>(*app, "dateStamplab"), QStringLiteral("2020:01:02"));
    replaceText(widget<QLineEdit>(*app, "timeStamplab"), QStringLiteral("03:04:05"));
    for (const Case &c : cases) {
        replaceText(widget<QLineEdit>(*app, "latitudelab"), QLatin1String(c.latitude));
        replaceText(widget<QLineEdit>(*app, "longtitudelab"), QLatin1String(c.longitude));
        replaceText(widget<QLineEdit>(*app, "altitudelab"), QLatin1String(c.altitude));
        QTest::mouseClick(widget<QPushButton>(*app, "gpsSaveBtn"), Qt::LeftButton);
        settle();
        QMessageBox *alert = openAlert(widget<QDialog>(*app, "changeGPSWindow"), "gpsValueAlert");
        ASSERT_NE(alert, nullptr) << c.latitude << " " << c.longitude;
        EXPECT_EQ(alert->text(), QLatin1String(c.message));
        EXPECT_EQ(alert->informativeText(), QLatin1String(c.information));
        dismiss(alert);
        // The window stays open with what was typed, so the value can be corrected.
        EXPECT_TRUE(widget<QDialog>(*app, "changeGPSWindow")->isVisible());
        EXPECT_EQ(widget<QLineEdit>(*app, "latitudelab")->text(), QLatin1String(c.latitude));
    }
    EXPECT_TRUE(filesIn(storage).isEmpty());
    EXPECT_TRUE(revealer->calls().isEmpty());

    QTest::mouseClick(widget<QPushButton>(*app, "gpsCancelBtn"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(widget<QDialog>(*app, "changeGPSWindow")->isVisible());
    EXPECT_TRUE(filesIn(storage).isEmpty());
}

// Goes through three states in turn: nothing selected, a photo without GPS, and a photo with GPS.
// Each alert is dismissed before the next command, so the following search meets only the new one.
TEST_F(PhotoWindowTest, APhotoWithoutGpsIsRefusedForEditingAndForTheMapWhileAPhotoWithGpsShowsIt)
{
    const QString harbour = gpsPhoto(QStringLiteral("harbour.jpg"));
    auto app = launchWith({datedPhoto(QStringLiteral("plain.jpg"), "2020:01:01 10:00:00"), harbour});

    // Nothing selected: the selection alert, no window.
    widget<NSDragImageBrowserView>(*app, "localImageBrowserView")->clearSelection();
    trigger(*app, "changeGPSMenuItem");
    // The alert belongs to the main window, because the GPS window has not been opened.
    QMessageBox *selection = openAlert(app->mainWindow(), "selectionAlert");
    ASSERT_NE(selection, nullptr);
    dismiss(selection);
    EXPECT_FALSE(widget<QDialog>(*app, "changeGPSWindow")->isVisible());

    select(*app, {0});
    trigger(*app, "changeGPSMenuItem");
    // Editing and showing the map refuse the same photo with alerts of different names and
    // different explanations, so each is looked up on its own.
    QMessageBox *noGps = openAlert(app->mainWindow(), "noGpsDataAlert");
    ASSERT_NE(noGps, nullptr);
    EXPECT_EQ(noGps->text(), QStringLiteral("No GPS Data"));
    EXPECT_EQ(noGps->informativeText(), QStringLiteral("The selected photo does not contain GPS information."));
    // A window modal alert blocks only the window it belongs to and those above it in the parent
    // chain.
    EXPECT_EQ(noGps->windowModality(), Qt::WindowModal);
    dismiss(noGps);
    EXPECT_FALSE(widget<QDialog>(*app, "changeGPSWindow")->isVisible());

    trigger(*app, "showMapMenuItem");
    QMessageBox *noMap = openAlert(app->mainWindow(), "noGpsMapAlert");
    ASSERT_NE(noMap, nullptr);
    EXPECT_EQ(noMap->text(), QStringLiteral("No GPS Data"));
    EXPECT_EQ(noMap->informativeText(), QStringLiteral("This photo does not contain GPS information."));
    dismiss(noMap);
    EXPECT_FALSE(widget<QDialog>(*app, "mapWindow")->isVisible());

    select(*app, {1});
    // Selecting the photo with GPS is enough to have this flag set; the map command has not run
    // yet.
    ASSERT_TRUE(app->bMapPreview);
    trigger(*app, "showMapMenuItem");
    ASSERT_TRUE(widget<QDialog>(*app, "mapWindow")->isVisible());
    EXPECT_TRUE(widget<mapview::MapView>(*app, "currentMapView")->hasPin());
    auto *map = widget<mapview::MapView>(*app, "currentMapView");
    // The map may still be moving, so the centre is polled. Adding 33.5 and 151.25 gives the
    // distance from the negative coordinates of the photo.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(map->center().latitude + 33.5) < 0.01 && std::abs(map->center().longitude + 151.25) < 0.01; },
        3000));
    EXPECT_NEAR(widget<mapview::MapView>(*app, "currentMapView")->center().longitude, -151.25, 0.01);
    // The label gives the hemisphere as a letter, so the latitude of -33.5 has to appear with an
    // S.
    EXPECT_TRUE(widget<QLabel>(*app, "mapPositionlab")->text().contains(QStringLiteral("S")));
    // Neither the refusals nor looking at the map put a file into the storage folder.
    EXPECT_TRUE(filesIn(storage).isEmpty());
}

namespace {

void sendMouse(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A press, a few moves with the button held, and the release, as a hand drags.
void drag(QWidget *target, QPointF from, QPointF to)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(target, QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The zone of the date tests (with daylight saving), for this test only.
struct BerlinTime
{
    bool had = qEnvironmentVariableIsSet("TZ");
    QByteArray old = qgetenv("TZ");
    BerlinTime()
    {
        qputenv("TZ", "Europe/Berlin");
        ::tzset();
    }
    ~BerlinTime()
    {
        had ? qputenv("TZ", old) : qunsetenv("TZ");
        ::tzset();
    }
};

} // namespace

// Adding a position to a photo without GPS: the date and time start from its capture time in
// UTC, a click on the map sets the position fields, dragging the pin moves them, and dragging the
// map elsewhere only pans.
TEST_F(PhotoWindowTest, AddingAPositionStartsFromTheCaptureTimeInUtcAndTakesItFromTheMap)
{
    const BerlinTime zone;
    auto app = launchWith({datedPhoto(QStringLiteral("plain.jpg"), "2021:06:07 08:09:10")});
    select(*app, {0});
    trigger(*app, "addGPSMenuItem");
    ASSERT_TRUE(widget<QDialog>(*app, "changeGPSWindow")->isVisible());
    EXPECT_EQ(widget<QLineEdit>(*app, "dateStamplab")->text(), QStringLiteral("2021:06:07"));
    EXPECT_EQ(widget<QLineEdit>(*app, "timeStamplab")->text(), QStringLiteral("06:09:10")); // CEST is UTC+2

    auto *map = widget<mapview::MapView>(*app, "previewMapView");
    auto *latitude = widget<QLineEdit>(*app, "latitudelab");
    auto *longitude = widget<QLineEdit>(*app, "longtitudelab");
    map->setCenter(48.0, 11.0, 0.1255, 0.234, false);
    map->removeAllPins();
    const QPointF middle(map->width() / 2.0, map->height() / 2.0);
    QTest::mouseClick(map, Qt::LeftButton, {}, middle.toPoint());
    EXPECT_NEAR(latitude->text().toDouble(), 48.0, 0.01);
    EXPECT_NEAR(longitude->text().toDouble(), 11.0, 0.01);
    ASSERT_TRUE(map->hasPin());
    EXPECT_NEAR(map->pinPosition()->x(), middle.x(), 1.0);

    // East of the click: the pin dragged there, the map stays put.
    const QPointF east = middle + QPointF(80, 0);
    drag(map, *map->pinPosition() - QPointF(0, 20), east); // by its head
    EXPECT_NEAR(latitude->text().toDouble(), map->positionAt(east).latitude, 1e-5);
    EXPECT_GT(longitude->text().toDouble(), 11.01);
    EXPECT_NEAR(map->center().longitude, 11.0, 1e-6);

    // Dragging the map away from the pin pans it and leaves the fields alone.
    const QString shown = longitude->text();
    drag(map, QPointF(30, 30), QPointF(130, 90));
    EXPECT_EQ(longitude->text(), shown);
    EXPECT_LT(map->center().longitude, 11.0);

    // The window saves what the map set.
    replaceText(widget<QLineEdit>(*app, "altitudelab"), QStringLiteral("5"));
    QTest::mouseClick(widget<QPushButton>(*app, "gpsSaveBtn"), Qt::LeftButton);
    settle();
    const QJsonObject tags = testsupport::exiftoolTags(storage + QStringLiteral("/plain.jpg"));
    EXPECT_NEAR(tags.value("GPS:GPSLongitude").toDouble(), shown.toDouble(), 1e-5);
    EXPECT_EQ(tags.value("GPS:GPSTimeStamp").toString(), QStringLiteral("06:09:10"));
}
