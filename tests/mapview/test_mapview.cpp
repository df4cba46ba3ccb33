/*
 * Drives the map widget, its tile loader, the projection maths and the base map, and judges the
 * results mostly by reading pixels from a grabbed picture of the view. Tiles come from a small
 * HTTP server inside the test process, or from a loopback port that refuses connections, so that
 * the base map alone is painted. Server, loader and view share one thread, so a test has to keep
 * the event loop turning, usually with qWaitFor, before it can see a tile. Centre and zoom
 * together decide which tiles a paint asks for, so the tests that count or compare tiles set both
 * before showing the view.
 */
#include "ui/map/BaseMap.h"
#include "ui/map/MapProjection.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"
#include "support/IsolatedHome.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>

using namespace mapview;

namespace {

// Gives neighbouring tiles different colours, so a tile drawn in the wrong place is noticed. At
// zoom 3, tile 3,3 is (130, 150, 176) and tile 4,3 is (160, 150, 176). Colours repeat after five
// tiles in either direction, which is more than a test here shows at once.
QRgb tileColour(int z, int x, int y)
{
    return qRgb(40 + 30 * (x % 5), 60 + 30 * (y % 5), 200 - 8 * z);
}

// Answers GET /z/x/y.png with a solid tile per address, after an optional delay.
class TileServer : public QObject
{
public:
    // Request paths in order of arrival, repeats included, so that a second fetch of the same tile
    // can be counted.
    QStringList paths;
    QStringList userAgents;
    // Full request paths, such as "/3/4/3.png", that get text instead of a picture.
    QSet<QString> notImages;
    int delayMs = 0;
    int open = 0;
    // The highest value that open, the number of requests received but not yet answered, has
    // reached.
    int maxOpen = 0;

    TileServer()
    {
        // Port 0 lets the system pick a free port; urlTemplate() asks for the real number
        // afterwards.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString urlTemplate() const
    {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(m_server.serverPort());
    }

private:
    // The request head may arrive in several pieces. The shared buffer is held by the readyRead
    // handler, so it collects them and lives as long as that connection does.
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // Without the blank line the head is incomplete, so nothing is recorded until more
            // bytes arrive.
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // The path is the second word of the request line: "GET /3/4/3.png HTTP/1.1" gives
            // "/3/4/3.png". value() yields an empty string where a word is missing, instead of
            // going out of bounds.
            const QString path = QString::fromLatin1(lines.value(0).split(' ').value(1));
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("user-agent:"))
                    userAgents.append(QString::fromLatin1(line.mid(11).trimmed()));
            paths.append(path);
            // Counted before the delay starts, so requests that overlap during the delay raise the
            // maximum.
            maxOpen = std::max(maxOpen, ++open);
            // The socket is the timer's context object, so no answer is attempted on a socket that
            // has been deleted in the meantime.
            QTimer::singleShot(delayMs, socket, [this, socket, path] { answer(socket, path); });
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void answer(QTcpSocket *socket, const QString &path)
    {
        --open;
        QByteArray body = "this is not an image";
        if (!notImages.contains(path)) {
            // Drops the leading slash and the four characters ".png": "/3/4/3.png" becomes
            // "3/4/3", read as zoom, x and y.
            const QStringList parts = path.mid(1).chopped(4).split('/');
            QImage tile(256, 256, QImage::Format_RGB32);
            tile.fill(tileColour(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()));
            QBuffer out(&body);
            body.clear();
            out.open(QIODevice::WriteOnly);
            tile.save(&out, "PNG");
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the body is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

// A port nothing listens on.
QString deadUrlTemplate()
{
    // The listener borrows a free port just long enough to learn its number. It closes when the
    // function returns, and later connections to that port are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(probe.serverPort());
}

// Member order matters: the view is destroyed first, then the loader it points to, and last the
// directory that holds the loader's cache.
struct Fixture
{
    QTemporaryDir cache;
    MapTileLoader loader;
    MapView view;

    explicit Fixture(const QString &urlTemplate, std::shared_ptr<BaseMap> base = {})
    {
        loader.setCacheDirectory(cache.filePath("tiles"));
        EXPECT_TRUE(loader.setUrlTemplate(urlTemplate));
        view.setTileLoader(&loader);
        // A picture path that does not exist leaves the base map in its plain sea colour, a known
        // background for the pixel checks.
        view.setBaseMap(base ? base : std::make_shared<BaseMap>(QStringLiteral("/nonexistent/earth.jpg")));
        // Fixed coordinates in the tests rest on this size: the middle is 256,256 and two tiles
        // fit along a side.
        view.resize(512, 512);
    }

    // Kept apart from the constructor so a test can set the centre and zoom, or attach a spy,
    // before the first paint starts fetching.
    void show()
    {
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
};

QColor pixel(const QImage &image, QPointF at)
{
    return image.pixelColor(int(std::floor(at.x())), int(std::floor(at.y())));
}

TEST(MapProjection, KnownTilesAndSpans)
{
    // Sydney's tile at zoom 10, as every slippy-map tile server numbers it.
    const QPointF sydney = project({-33.8688, 151.2093}, 10) / kTileSize;
    // (151.2093 + 180) / 360 × 1024 tiles is about 942.1, so the whole part is the tile number.
    EXPECT_EQ(int(sydney.x()), 942);
    EXPECT_EQ(int(sydney.y()), 614);
    // Zoom 3 is eight tiles of 256 pixels across, 2048 in all, and the origin lies in the middle
    // of it.
    EXPECT_EQ(project({0, 0}, 3), QPointF(1024, 1024));
    const LatLon back = fromUnit(toUnit({-33.8688, 151.2093}));
    EXPECT_NEAR(back.latitude, -33.8688, 1e-9);
    EXPECT_NEAR(back.longitude, 151.2093, 1e-9);

    // The photo panel's span in a small panel.
    const LatLon c{-33.8688, 151.2093};
    const QSize panel(400, 300);
    const int z = zoomForSpan(c, 0.1255, 0.234, panel);
    // At zoom 11 the world is 524288 pixels wide, so 0.234° takes about 341 of the 400 pixels. One
    // zoom further it would take about 682.
    EXPECT_EQ(z, 11);
    // Measures the span from its north-west to its south-east corner, because y grows southwards.
    // Checking z and z + 1 shows that the chosen zoom is the largest that fits.
    auto fits = [&](int zoom) {
        const QPointF a = project({c.latitude + 0.1255 / 2, c.longitude - 0.234 / 2}, zoom);
        const QPointF b = project({c.latitude - 0.1255 / 2, c.longitude + 0.234 / 2}, zoom);
        return b.x() - a.x() <= panel.width() && b.y() - a.y() <= panel.height();
    };
    EXPECT_TRUE(fits(z));
    EXPECT_FALSE(fits(z + 1));
    // An empty span fits at any zoom, so the answer stops at the upper limit and not in an endless
    // search.
    EXPECT_EQ(zoomForSpan({0, 0}, 0, 0, panel), kMaxZoom);

    // Across the date line the nearer copy of the point is the one shown.
    const QPointF east = screenPosition({0, -179}, {0, 179}, 0, QSize(256, 256));
    // The point is 2° east of the centre, not 358° west. The world is 256 pixels wide at zoom 0,
    // so it lands about 1.42 pixels right of the middle.
    EXPECT_NEAR(east.x(), 128 + 2 * 256.0 / 360, 1e-9);
}

TEST(MapView, PinLandsOnItsProjectedPixel)
{
    Fixture f(deadUrlTemplate());
    f.show();
    const struct
    {
        const char *name;
        LatLon pin;
        int dx; // expected side of the centre: -1 west, 0 on it, 1 east
        int dy; // -1 north, 1 south
    } cases[] = {
        {"Sydney", {-33.8688, 151.2093}, 1, 1},
        {"null island", {0, 0}, 0, 0},
        {"Reykjavik", {64.1466, -21.9426}, -1, -1},
    };
    // The 360° of longitude need the whole world in 512 pixels, which is exactly its width at zoom
    // 1.
    f.view.setCenter(0, 0, 170, 360, false);
    EXPECT_EQ(f.view.zoom(), 1);
    for (const auto &c : cases) {
        f.view.setPin(c.pin.latitude, c.pin.longitude);
        const QPointF expected = screenPosition(c.pin, {0, 0}, 1, f.view.size());
        ASSERT_TRUE(f.view.pinPosition());
        EXPECT_EQ(*f.view.pinPosition(), expected) << c.name;
        // The expected position comes from the projection code itself, so these hand-written
        // directions check it independently. Sydney must fall right of and below 256,256.
        EXPECT_EQ(std::signbit(expected.x() - 256) ? -1 : (expected.x() == 256 ? 0 : 1), c.dx) << c.name;
        EXPECT_EQ(std::signbit(expected.y() - 256) ? -1 : (expected.y() == 256 ? 0 : 1), c.dy) << c.name;
        const QImage shot = f.view.grab().toImage();
        EXPECT_EQ(pixel(shot, expected), MapView::pinColor()) << c.name;
        // Nowhere near the pin is pin-coloured.
        EXPECT_NE(pixel(shot, expected + QPointF(-40, 40)), MapView::pinColor()) << c.name;
    }

    // Centred on the pin at the photo panel's span: the pin is the widget's middle.
    f.view.setCenter(-33.8688, 151.2093, 0.1255, 0.234, false);
    f.view.setPin(-33.8688, 151.2093);
    EXPECT_EQ(f.view.zoom(), zoomForSpan({-33.8688, 151.2093}, 0.1255, 0.234, f.view.size()));
    // Centre and pin are the same point, so the position is exactly half the widget size, with no
    // rounding allowed.
    EXPECT_EQ(*f.view.pinPosition(), QPointF(256, 256));
    EXPECT_EQ(pixel(f.view.grab().toImage(), {256, 256}), MapView::pinColor());

    f.view.removeAllPins();
    EXPECT_FALSE(f.view.pinPosition());
    EXPECT_NE(pixel(f.view.grab().toImage(), {256, 256}), MapView::pinColor());
}

TEST(MapView, DrawsATrackThinnedToItsLimitAndAMarkerPerPosition)
{
    Fixture f(deadUrlTemplate());
    f.show();
    // A straight track west to east along the equator, far more points than are drawn.
    QList<LatLon> track;
    // Three points beyond a multiple of five, so that plain steps through the list need not end on
    // its last point.
    const int points = int(MapView::MaxTrackPoints) * 5 + 3;
    for (int i = 0; i < points; ++i)
        track.append({0, -40 + 80.0 * i / (points - 1)});
    f.view.setCenter(0, 0, 100, 100, false);
    f.view.setTrack(track);
    EXPECT_LE(f.view.trackPointCount(), MapView::MaxTrackPoints + 1);
    // The upper bound leaves room for one extra point; this lower one catches thinning that throws
    // away far too much.
    EXPECT_GT(f.view.trackPointCount(), MapView::MaxTrackPoints / 2);
    f.view.setMarkers({{0, 20}, {30, -30}});
    EXPECT_EQ(f.view.markerCount(), 2);
    const QImage shot = f.view.grab().toImage();
    const QSize size = f.view.size();
    // The line reaches its last point (the thinning keeps the end) and not beyond.
    EXPECT_EQ(pixel(shot, screenPosition({0, 39.5}, {0, 0}, f.view.zoom(), size)), MapView::trackColor());
    // Longitude 45 is 5° past the track's end, some 14 pixels at zoom 2, where the world is 1024
    // pixels wide. That is enough to tell the end of the line from its thickness.
    EXPECT_NE(pixel(shot, screenPosition({0, 45}, {0, 0}, f.view.zoom(), size)), MapView::trackColor());
    // This marker lies away from the equator, so its colour cannot come from the track.
    EXPECT_EQ(pixel(shot, screenPosition({30, -30}, {0, 0}, f.view.zoom(), size)), MapView::pinColor());

    // A track across the date line is no line across the whole map.
    f.view.setTrack({{10, 170}, {10, 179}, {10, -179}, {10, -170}});
    f.view.setCenter(10, 180, 40, 60, false);
    const QImage across = f.view.grab().toImage();
    // Longitude 180 lies between the second and third points. The line has to take the 2° way
    // through it and not the 358° way back.
    EXPECT_EQ(pixel(across, screenPosition({10, 180}, {10, 180}, f.view.zoom(), size)), MapView::trackColor());
    f.view.setTrack({});
    f.view.setMarkers({});
    EXPECT_EQ(f.view.trackPointCount(), 0);
}

TEST(MapView, DrawsServedTilesAndFetchesOnlyVisibleOnes)
{
    TileServer server;
    // The delay keeps requests open long enough to overlap. Without it they might be answered one
    // by one, and the limit of two would go untested.
    server.delayMs = 50;
    Fixture f(server.urlTemplate());
    f.loader.setMaxConcurrentRequests(2);
    // Zoom 3 centred on 0,0 in 512×512 shows exactly tiles x 3–4, y 3–4.
    f.view.setCenter(0, 0, 0, 0, false);
    // The span given to setCenter picks a zoom as well, so the wanted one must be set after it.
    f.view.setZoom(3);
    f.show();
    // Waiting this way runs the event loop, which both the server and the loader need to make
    // progress.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !f.loader.tile({3, 3, 3}).isNull() && !f.loader.tile({3, 4, 3}).isNull()
               && !f.loader.tile({3, 3, 4}).isNull() && !f.loader.tile({3, 4, 4}).isNull();
    }, 10000));
    QStringList requested = server.paths;
    // Two requests run side by side, so their order of arrival is not fixed. The list keeps
    // repeats, so a tile fetched twice would fail the comparison.
    requested.sort();
    EXPECT_EQ(requested, (QStringList{"/3/3/3.png", "/3/3/4.png", "/3/4/3.png", "/3/4/4.png"}));
    EXPECT_LE(server.maxOpen, 2);
    ASSERT_FALSE(server.userAgents.isEmpty());
    for (const QString &agent : server.userAgents)
        EXPECT_TRUE(agent.startsWith("Lumetag/")) << agent.toStdString();

    const QImage shot = f.view.grab().toImage();
    // The view covers world pixels 768 to 1279 in both directions. Tile 3 therefore fills widget
    // pixels 0 to 255 and tile 4 the rest, with their middles at 128 and 384.
    EXPECT_EQ(shot.pixel(128, 128), tileColour(3, 3, 3));
    EXPECT_EQ(shot.pixel(384, 128), tileColour(3, 4, 3));
    EXPECT_EQ(shot.pixel(128, 384), tileColour(3, 3, 4));
    EXPECT_EQ(shot.pixel(300, 300), tileColour(3, 4, 4));

    // Drawn tiles are not fetched again.
    f.view.update();
    // Gives a wrongly repeated request time to reach the server before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(server.paths.size(), 4);
}

TEST(MapView, ATileThatIsNotAnImageLeavesTheBaseMap)
{
    TileServer server;
    // The answer still says 200 and image/png, so the loader can notice the failure only when it
    // decodes the body.
    server.notImages.insert("/3/4/3.png");
    auto base = std::make_shared<BaseMap>(QStringLiteral("/nonexistent/earth.jpg"));
    Fixture f(server.urlTemplate(), base);
    f.view.setCenter(0, 0, 0, 0, false);
    f.view.setZoom(3);
    // Attached before the view is shown, so the first failure cannot be missed.
    QSignalSpy failed(&f.loader, &MapTileLoader::tileFailed);
    f.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty() && !f.loader.tile({3, 3, 3}).isNull(); }, 10000));
    EXPECT_EQ(failed.first().first().value<TileKey>(), (TileKey{3, 4, 3}));
    EXPECT_TRUE(f.loader.tile({3, 4, 3}).isNull());

    const QImage shot = f.view.grab().toImage();
    // Widget column 384 is column 128 of tile 4, so the view must show the very pixel the base map
    // has there.
    EXPECT_EQ(shot.pixel(384, 128), base->tile({3, 4, 3}).pixel(128, 128));
    EXPECT_EQ(shot.pixel(384, 128), BaseMap::seaColor().rgb());
    EXPECT_EQ(shot.pixel(128, 128), tileColour(3, 3, 3));
}

// An equirectangular picture in bands: red north of 45°, green to the equator, blue to 45°S,
// yellow below; the western half darker.
QString writeBandedEarth(const QString &path)
{
    // Two pixels per degree, sampled at row centres: row 89 is 45.25° and red, row 90 is 44.75°
    // and green. No row lies exactly on a band's edge.
    QImage earth(720, 360, QImage::Format_RGB32);
    for (int row = 0; row < 360; ++row) {
        const double lat = 90.0 - (row + 0.5) / 2;
        const QColor band = lat > 45 ? QColor(220, 0, 0) : lat > 0 ? QColor(0, 220, 0) : lat > -45 ? QColor(0, 0, 220) : QColor(220, 220, 0);
        for (int col = 0; col < 720; ++col)
            earth.setPixelColor(col, row, col < 360 ? band.darker(200) : band);
    }
    earth.save(path);
    return path;
}

TEST(BaseMap, ReprojectsTheEarthPictureToMercator)
{
    QTemporaryDir dir;
    BaseMap base(writeBandedEarth(dir.filePath("earth.png")));
    ASSERT_TRUE(base.hasEarthImage());
    // At 45° the Mercator row lies well above where a plain rescale would put it.
    auto colourAt = [&](LatLon p) {
        const int z = 2;
        const QPointF world = project(p, z);
        const TileKey key{z, int(world.x()) / kTileSize, int(world.y()) / kTileSize};
        return base.tile(key).pixelColor(int(world.x()) % kTileSize, int(world.y()) % kTileSize);
    };
    // 50° north falls on row 347 of 1024. On a linear latitude scale that row would be about 29°
    // north and green, so this check fails without the reprojection.
    EXPECT_EQ(colourAt({50, 90}), QColor(220, 0, 0));
    EXPECT_EQ(colourAt({40, 90}), QColor(0, 220, 0));
    EXPECT_EQ(colourAt({-40, 90}), QColor(0, 0, 220));
    EXPECT_EQ(colourAt({-50, 90}), QColor(220, 220, 0));
    EXPECT_EQ(colourAt({40, -90}), QColor(0, 220, 0).darker(200));

    BaseMap plain(dir.filePath("missing.jpg"));
    EXPECT_FALSE(plain.hasEarthImage());
    // At zoom 1 this is the south-east quarter of the world. Its left column is longitude 0, and
    // row 10 keeps clear of the equator along its top edge.
    const QImage tile = plain.tile({1, 1, 1});
    EXPECT_EQ(tile.pixelColor(100, 100), BaseMap::seaColor());
    EXPECT_EQ(tile.pixelColor(0, 10), BaseMap::graticuleColor()); // the prime meridian
}

TEST(MapView, WithoutAnyServerStillPaintsTheEarth)
{
    if (!QFile::exists(BaseMap::defaultEarthImagePath()))
        GTEST_SKIP() << "xplanet-images is not installed";
    Fixture f(deadUrlTemplate(), std::make_shared<BaseMap>());
    f.view.setCenter(10, 0, 120, 200, false);
    QSignalSpy failed(&f.loader, &MapTileLoader::tileFailed);
    f.show();
    // The grab waits for a failed tile, so it shows what remains once the loader has tried the
    // port.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 10000));
    const QImage shot = f.view.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 8)
        for (int x = 0; x < shot.width(); x += 8)
            colours.insert(shot.pixel(x, y));
    // The 8-pixel grid takes 4096 samples. A flat sea with a few lines has only a handful of
    // colours, so more than 100 means a real picture was drawn.
    EXPECT_GT(colours.size(), 100);
    // The Sahara is land-coloured and the equatorial Atlantic is sea-coloured.
    const auto at = [&](LatLon p) { return pixel(shot, screenPosition(p, f.view.center(), f.view.zoom(), f.view.size())); };
    const QColor sahara = at({23, 10});
    const QColor atlantic = at({0, -25});
    // Only the balance of red and blue is compared, so the check does not depend on the exact
    // shades of the installed picture.
    EXPECT_GT(sahara.red(), sahara.blue());
    EXPECT_GT(atlantic.blue(), atlantic.red());
}

TEST(MapView, ZoomsAndPansByUserInput)
{
    Fixture f(deadUrlTemplate());
    f.show();
    f.view.setCenter(0, 0, 0, 0, false);
    f.view.setZoom(4);
    f.view.setFocus();
    QTest::keyClick(&f.view, Qt::Key_Plus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view.zoom() == 5; }, 2000));
    QTest::keyClick(&f.view, Qt::Key_Minus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view.zoom() == 4; }, 2000));

    // An angle of 120 is one notch of an ordinary wheel. The pointer is at the exact middle, so
    // zooming around it leaves the centre at 0,0, which the drag check below relies on.
    QWheelEvent wheel(QPointF(256, 256), f.view.mapToGlobal(QPointF(256, 256)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.view, &wheel);
    EXPECT_EQ(f.view.zoom(), 5);

    QTest::mousePress(&f.view, Qt::LeftButton, {}, QPoint(256, 256));
    QTest::mouseMove(&f.view, QPoint(356, 256));
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, QPoint(356, 256));
    // Dragging the map 100 pixels to the right moves the centre west. The world is 8192 pixels
    // wide at zoom 5, so that is about 4.39°.
    EXPECT_NEAR(f.view.center().longitude, -100.0 / worldSize(5) * 360, 1e-9);

    // The button is looked up by its object name, so renaming it in the view breaks this line.
    f.view.findChild<QToolButton *>("zoomInButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view.zoom() == 6; }, 2000));

    f.view.setZoomEnabled(false);
    QTest::keyClick(&f.view, Qt::Key_Plus);
    // Earlier zoom steps were waited for, so a step that wrongly starts here also gets time to
    // show.
    QTest::qWait(50);
    EXPECT_EQ(f.view.zoom(), 6);
}

TEST(MapTileLoader, TakesTheTileAddressFromTheSettings)
{
    // Preferences of the test's own, not the user's store, which other test runs use at the same time.
    const testsupport::IsolatedHome home;
    // Must be created after the isolated home above, or it could open the user's own store.
    QSettings settings;
    settings.setValue("mapTileUrl", "http://127.0.0.1:9/{z}/{x}/{y}.png");
    EXPECT_EQ(MapTileLoader().urlTemplate(), "http://127.0.0.1:9/{z}/{x}/{y}.png");
    // Other schemes than HTTP appear here as a file address, which must be passed over in favour
    // of the default. A new loader is built for each check because the setting is taken up at
    // construction.
    settings.setValue("mapTileUrl", "file:///etc/{z}/{x}/{y}");
    EXPECT_EQ(MapTileLoader().urlTemplate(), MapTileLoader::defaultUrlTemplate());
    settings.remove("mapTileUrl");
    EXPECT_EQ(MapTileLoader().urlTemplate(), "https://tile.openstreetmap.org/{z}/{x}/{y}.png");

    MapTileLoader loader;
    // The template lacks {y}, so it is refused and the one in force stays.
    EXPECT_FALSE(loader.setUrlTemplate("https://tiles.example/{z}/{x}.png"));
    EXPECT_EQ(loader.urlTemplate(), MapTileLoader::defaultUrlTemplate());
    EXPECT_EQ(loader.tileUrl({3, 4, 5}), "https://tile.openstreetmap.org/3/4/5.png");
}

} // namespace
