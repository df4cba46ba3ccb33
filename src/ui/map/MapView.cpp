/*
 * Draws a Web Mercator map that can be panned, zoomed and given a pin. Its state is a centre in
 * the unit square, with x wrapped and y clamped, and a fractional zoom. moveTo(), zoomAround() and
 * panBy() change that state and finish in changed(), which requests tiles, repaints and emits
 * viewChanged(). grid() works out the visible tiles for both the request and the painting, so the
 * two agree. Each tile is painted from the loader or, failing that, the base map, with track,
 * markers, pin and attribution laid on top.
 */
#include "ui/map/MapView.h"

#include "ui/map/MapTileLoader.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace mapview {

namespace {

constexpr int kAnimationMs = 250;

// Brings x back into the unit square going round the world: 1.25 becomes 0.25 and -0.25 becomes
// 0.75. fmod keeps the sign of its argument, hence the second step.
double wrapUnit(double x)
{
    const double wrapped = std::fmod(x, 1.0);
    return wrapped < 0 ? wrapped + 1.0 : wrapped;
}

} // namespace

MapView::MapView(QWidget *parent)
    : QWidget(parent)
    , m_baseMap(BaseMap::shared())
    , m_animation(new QVariantAnimation(this))
    , m_zoomInButton(new QToolButton(this))
    , m_zoomOutButton(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the widget before painting, so paintEvent() has to cover the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);

    m_zoomInButton->setObjectName(QStringLiteral("zoomInButton"));
    m_zoomInButton->setText(QStringLiteral("+"));
    m_zoomInButton->setToolTip(tr("Zoom in"));
    m_zoomOutButton->setObjectName(QStringLiteral("zoomOutButton"));
    m_zoomOutButton->setText(QStringLiteral("\u2212"));
    m_zoomOutButton->setToolTip(tr("Zoom out"));
    for (QToolButton *button : {m_zoomInButton, m_zoomOutButton}) {
        // A click on a button leaves the keyboard focus with the map, so the arrow keys go on
        // working.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(24, 24);
    }
    connect(m_zoomInButton, &QToolButton::clicked, this, &MapView::zoomIn);
    connect(m_zoomOutButton, &QToolButton::clicked, this, &MapView::zoomOut);

    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // The target x may lie outside 0..1 (see moveTo()), so each frame is wrapped: from 0.9 to 1.2,
    // the last third of the way shows 0.0 to 0.2. Frames only repaint; tiles are requested and
    // viewChanged() is emitted once the glide is over.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        m_center = QPointF(wrapUnit(m_animationFrom.x() + (m_animationTo.x() - m_animationFrom.x()) * t),
                           m_animationFrom.y() + (m_animationTo.y() - m_animationFrom.y()) * t);
        m_zoom = m_zoomFrom + (m_zoomTo - m_zoomFrom) * t;
        update();
    });
    // stop() does not emit finished(), so a glide cut short by a drag stays where it was caught
    // instead of jumping to its target.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_center = QPointF(wrapUnit(m_animationTo.x()), m_animationTo.y());
        m_zoom = m_zoomTo;
        changed();
    });

    setTileLoader(MapTileLoader::shared());
    placeButtons();
}

MapView::~MapView()
{
    // The loader keeps its lists by owner pointer, so this view's entry must be emptied before the
    // pointer goes stale.
    if (m_loader)
        m_loader->setWanted(this, {});
}

QColor MapView::pinColor()
{
    return QColor(0xe5, 0x1c, 0x23);
}

QString MapView::attribution()
{
    return QStringLiteral("\u00a9 OpenStreetMap contributors");
}

void MapView::setTileLoader(MapTileLoader *loader)
{
    if (m_loader == loader)
        return;
    if (m_loader) {
        // The old loader would otherwise go on fetching for this view, and its tiles would go on
        // causing repaints.
        m_loader->setWanted(this, {});
        m_loader->disconnect(this);
    }
    m_loader = loader;
    if (m_loader)
        connect(m_loader, &MapTileLoader::tileReady, this, [this](const TileKey &key) {
            if (key.z == grid().level)
                update();
        });
    requestVisibleTiles();
    update();
}

void MapView::setBaseMap(std::shared_ptr<BaseMap> baseMap)
{
    // paintEvent() uses the base map without a null check, so null is replaced by the shared one.
    m_baseMap = baseMap ? std::move(baseMap) : BaseMap::shared();
    update();
}

void MapView::setCenter(double latitude, double longitude, double spanLatitude, double spanLongitude, bool animated)
{
    const LatLon target{latitude, longitude};
    // The span is remembered so that resizeEvent() can fit it again at another size. setZoom() and
    // zoomAround() forget it, as they choose a zoom of their own.
    m_span = QPointF(spanLatitude, spanLongitude);
    moveTo(toUnit(target), zoomForSpan(target, spanLatitude, spanLongitude, size()), animated);
}

LatLon MapView::center() const
{
    return fromUnit(m_center);
}

void MapView::setZoom(double zoom, bool animated)
{
    m_span.reset();
    moveTo(m_center, zoom, animated);
}

// Rounds to the nearest whole zoom before stepping, so that the map settles on a level where tiles
// are drawn unscaled: 3.4 goes to 4, 3.6 to 5.
void MapView::zoomIn()
{
    if (m_zoomEnabled)
        setZoom(std::floor(m_zoom + 0.5) + 1, true);
}

void MapView::zoomOut()
{
    if (m_zoomEnabled)
        setZoom(std::floor(m_zoom + 0.5) - 1, true);
}

void MapView::setZoomEnabled(bool enabled)
{
    // Switches the buttons, keys, wheel and double click; setZoom() and setCenter() still change
    // the zoom when this is off.
    m_zoomEnabled = enabled;
    m_zoomInButton->setVisible(enabled);
    m_zoomOutButton->setVisible(enabled);
}

void MapView::setPin(double latitude, double longitude)
{
    m_pin = LatLon{latitude, longitude};
    update();
}

void MapView::setTrack(const QList<LatLon> &points)
{
    m_track.clear();
    // Rounds the division up: with a limit of 1000, 2500 points give a step of 3 and 834 points
    // kept. The last point, when the step misses it, is added on top, so the track can exceed the
    // limit by one.
    const qsizetype step = std::max<qsizetype>(1, (points.size() + MaxTrackPoints - 1) / MaxTrackPoints);
    for (qsizetype i = 0; i < points.size(); i += step)
        m_track.append(points.at(i));
    if (!points.isEmpty() && (points.size() - 1) % step != 0)
        m_track.append(points.last()); // the track ends where it ends
    update();
}

void MapView::setMarkers(const QList<LatLon> &positions)
{
    m_markers = positions;
    update();
}

QColor MapView::trackColor() { return QColor(0x1f, 0x6f, 0xd1); }

void MapView::drawTrackAndMarkers(QPainter &painter) const
{
    if (m_track.isEmpty() && m_markers.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const LatLon middle = center();
    painter.setPen(QPen(trackColor(), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    const double world = worldSize(m_zoom);
    for (qsizetype i = 0; i < m_track.size(); ++i) {
        const QPointF at = screenPosition(m_track.at(i), middle, m_zoom, size());
        // Each point is drawn in the world's copy nearest the centre; a step of half the world or
        // more is the track crossing the date line, not a line across the map.
        if (i == 0 || std::abs(at.x() - path.currentPosition().x()) >= world / 2)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    // Drawn before the brush is set, since drawPath() with a brush would fill the area the track
    // encloses.
    painter.drawPath(path);
    painter.setPen(QPen(pinColor().darker(160), 1));
    painter.setBrush(pinColor());
    for (const LatLon &marker : m_markers)
        painter.drawEllipse(screenPosition(marker, middle, m_zoom, size()), 4.5, 4.5);
    painter.restore();
}

void MapView::removeAllPins()
{
    m_pin.reset();
    update();
}

std::optional<QPointF> MapView::pinPosition() const
{
    if (!m_pin)
        return std::nullopt;
    return screenPosition(*m_pin, center(), m_zoom, size());
}

void MapView::moveTo(QPointF unitCenter, double zoom, bool animated)
{
    const QPointF target(wrapUnit(unitCenter.x()), std::clamp(unitCenter.y(), 0.0, 1.0));
    const double targetZoom = std::clamp(zoom, double(kMinZoom), double(kMaxZoom));
    // Stopped before m_center is read below, so a new glide starts from wherever the old one had
    // got to.
    m_animation->stop();
    // A hidden view jumps straight to its target.
    if (!animated || !isVisible()) {
        m_center = target;
        m_zoom = targetZoom;
        changed();
        return;
    }
    m_animationFrom = m_center;
    // From 0.95 to 0.05 the target becomes 1.05, a glide of 0.1 to the east rather than 0.9 back
    // across the map.
    m_animationTo = target;
    // Across the date line the short way round.
    if (m_animationTo.x() - m_animationFrom.x() > 0.5)
        m_animationTo.rx() -= 1.0;
    else if (m_animationFrom.x() - m_animationTo.x() > 0.5)
        m_animationTo.rx() += 1.0;
    m_zoomFrom = m_zoom;
    m_zoomTo = targetZoom;
    m_animation->start();
}

void MapView::zoomAround(double zoom, QPointF anchor)
{
    // The zoom is now the user's own, so a later resize must not fit the old span again.
    m_span.reset();
    m_animation->stop();
    const double target = std::clamp(zoom, double(kMinZoom), double(kMaxZoom));
    // Keep the point under the anchor where it is.
    const QPointF offset = anchor - QPointF(width() / 2.0, height() / 2.0);
    // At zoom 1 the world is 512 pixels wide, so an anchor 128 pixels right of the middle lies
    // 0.25 east of the centre. At zoom 2 the same offset is 0.125, so the centre moves 0.125 east
    // to keep that point in place.
    const QPointF unitAtAnchor = m_center + offset / worldSize(m_zoom);
    m_center = unitAtAnchor - offset / worldSize(target);
    // Near the poles the clamp wins, and the point under the anchor may shift.
    m_center = QPointF(wrapUnit(m_center.x()), std::clamp(m_center.y(), 0.0, 1.0));
    m_zoom = target;
    changed();
}

void MapView::panBy(QPointF pixels)
{
    m_animation->stop();
    // Subtracted because the map follows the pixels: dragging it to the right brings the west into
    // view, so the centre's x falls. The remembered span is kept, so a resize fits it around the
    // new centre.
    const QPointF moved = m_center - pixels / worldSize(m_zoom);
    m_center = QPointF(wrapUnit(moved.x()), std::clamp(moved.y(), 0.0, 1.0));
    changed();
}

void MapView::changed()
{
    requestVisibleTiles();
    update();
    emit viewChanged();
}

MapView::Grid MapView::grid() const
{
    Grid g;
    // Tiles exist only at whole levels, so the nearest one is taken and stretched by a factor
    // between about 0.71 and 1.41. Zoom 3.3 uses level 3 at scale 1.23, which makes a tile about
    // 315 pixels wide.
    g.level = std::clamp(int(std::floor(m_zoom + 0.5)), kMinZoom, kMaxZoom);
    g.scale = std::exp2(m_zoom - g.level);
    const QPointF centerPx = m_center * worldSize(g.level);
    // Counted in pixels of the whole level, hence the division of the widget's size by the scale.
    g.topLeft = centerPx - QPointF(width() / 2.0, height() / 2.0) / g.scale;
    const double span = kTileSize;
    const int tiles = 1 << g.level;
    // Columns are not wrapped here: negative ones, or ones past the last tile, stand for repeats
    // of the world and keep their place on screen. Rows do not repeat, so they are cut to the
    // level's range.
    g.x0 = int(std::floor(g.topLeft.x() / span));
    // The tiny subtraction keeps out a column that only touches the edge: 512 pixels from 0 at
    // scale 1 are columns 0 and 1, not 2.
    g.x1 = int(std::floor((g.topLeft.x() + width() / g.scale - 1e-9) / span));
    g.y0 = std::max(0, int(std::floor(g.topLeft.y() / span)));
    g.y1 = std::min(tiles - 1, int(std::floor((g.topLeft.y() + height() / g.scale - 1e-9) / span)));
    return g;
}

void MapView::requestVisibleTiles()
{
    if (!m_loader)
        return;
    // A view that shows nothing wants nothing, which leaves the loader's few requests to other
    // views.
    if (!isVisible() || width() <= 0 || height() <= 0) {
        m_loader->setWanted(this, {});
        return;
    }
    const Grid g = grid();
    const int tiles = 1 << g.level;
    const QPointF middle = g.topLeft + QPointF(width(), height()) / (2 * g.scale);
    QList<QPair<double, TileKey>> ordered;
    QSet<TileKey> seen;
    for (int ty = g.y0; ty <= g.y1; ++ty) {
        for (int tx = g.x0; tx <= g.x1; ++tx) {
            // Finds the real tile behind a repeated column. The remainder of a negative number is
            // negative in C++, so at level 2 column -1 becomes (-1 + 4) % 4 = 3.
            const TileKey key{g.level, ((tx % tiles) + tiles) % tiles, ty};
            // At low zooms the same tile fills several columns; it is requested once.
            if (seen.contains(key))
                continue;
            seen.insert(key);
            const QPointF tileMiddle((tx + 0.5) * kTileSize, (ty + 0.5) * kTileSize);
            const QPointF d = tileMiddle - middle;
            // Squared distances sort in the same order as distances and need no root.
            ordered.append({d.x() * d.x() + d.y() * d.y(), key});
        }
    }
    // Nearest the centre first: that is where the user looks.
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<TileKey> keys;
    keys.reserve(ordered.size());
    for (const auto &entry : ordered)
        keys.append(entry.second);
    m_loader->setWanted(this, keys);
}

void MapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Beyond the Mercator limits there is nothing to show.
    painter.fillRect(rect(), QColor(0xdd, 0xdd, 0xdd));
    const Grid g = grid();
    const int tiles = 1 << g.level;
    const double side = kTileSize * g.scale;
    // At scale 1 a tile maps onto pixels one to one, so smoothing is left off.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, g.scale != 1.0);
    for (int ty = g.y0; ty <= g.y1; ++ty) {
        for (int tx = g.x0; tx <= g.x1; ++tx) {
            const TileKey key{g.level, ((tx % tiles) + tiles) % tiles, ty};
            // The position uses the unwrapped column, while the key uses the wrapped one, so one
            // tile can be painted in several places.
            const QRectF target((tx * kTileSize - g.topLeft.x()) * g.scale, (ty * kTileSize - g.topLeft.y()) * g.scale,
                                side, side);
            QImage image = m_loader ? m_loader->tile(key) : QImage();
            // The base map stands in until the tile is loaded; tileReady then brings a repaint
            // with the real one.
            if (image.isNull())
                image = m_baseMap->tile(key);
            painter.drawImage(target, image);
        }
    }
    drawTrackAndMarkers(painter);
    drawPin(painter);
    drawAttribution(painter);
}

void MapView::drawPin(QPainter &painter) const
{
    const std::optional<QPointF> at = pinPosition();
    if (!at)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF tip = *at;
    // onPin() relies on the same 20 pixels between tip and head; change them together.
    const QPointF head = tip - QPointF(0, 20);
    painter.setPen(QPen(pinColor().darker(140), 2));
    painter.drawLine(tip, head);
    painter.setPen(QPen(pinColor().darker(160), 1));
    painter.setBrush(pinColor());
    painter.drawEllipse(head, 7, 7);
    // The exact spot, so the pin can be read to the pixel.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(tip, 3, 3);
    painter.restore();
}

void MapView::drawAttribution(QPainter &painter) const
{
    painter.save();
    QFont font = painter.font();
    // A font sized in pixels reports a point size of -1, so the minimum also gives that case a
    // usable 6.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = attribution();
    const QSize textSize = metrics.size(Qt::TextSingleLine, text) + QSize(8, 2);
    const QRect box(width() - textSize.width(), height() - textSize.height(), textSize.width(), textSize.height());
    painter.fillRect(box, QColor(255, 255, 255, 200));
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

void MapView::placeButtons()
{
    m_zoomInButton->move(8, 8);
    m_zoomOutButton->move(8, 8 + m_zoomInButton->height() + 4);
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The zoom from setCenter() fitted the old size. A running glide is left alone, since its next
    // frame would overwrite a zoom set here.
    if (m_span && !m_animation->state()) {
        const LatLon c = center();
        m_zoom = zoomForSpan(c, m_span->x(), m_span->y(), size());
    }
    changed();
}

void MapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // hideEvent() emptied the list and moves made while hidden request nothing, so the tiles are
    // asked for afresh.
    requestVisibleTiles();
}

void MapView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_loader)
        m_loader->setWanted(this, {});
}

void MapView::wheelEvent(QWheelEvent *event)
{
    if (!m_zoomEnabled) {
        event->ignore();
        return;
    }
    // One wheel notch is 120 units and one zoom level. Smaller deltas add up until they make a
    // quarter level: a first 20 gives 0.17 and no step, a second gives 0.33, a step of 0.25 and
    // 0.08 carried over.
    m_wheelRest += event->angleDelta().y() / 120.0;
    const double steps = std::trunc(m_wheelRest * 4) / 4; // touchpads send small deltas
    if (steps != 0) {
        m_wheelRest -= steps;
        zoomAround(m_zoom + steps, event->position());
    }
    // Accepted even when no step was due, so that a scrolling parent does not move under the map.
    event->accept();
}

// Turns a widget point back into a place, with the same offset arithmetic as zoomAround(). Points
// above or below the world give its edge latitude.
LatLon MapView::positionAt(QPointF widgetPoint) const
{
    const QPointF offset = widgetPoint - QPointF(width() / 2.0, height() / 2.0);
    const QPointF unit = m_center + offset / worldSize(m_zoom);
    return fromUnit(QPointF(wrapUnit(unit.x()), std::clamp(unit.y(), 0.0, 1.0)));
}

void MapView::setPositionPicking(bool picking)
{
    m_picking = picking;
    if (picking)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

bool MapView::onPin(QPointF widgetPoint) const
{
    const std::optional<QPointF> tip = pinPosition();
    if (!tip)
        return false;
    // The pin's head and its stem down to the tip (see drawPin), with a little slack.
    const QPointF head = *tip - QPointF(0, 20);
    // The head is drawn with a radius of 7 and caught within 10; squares are compared to spare the
    // root.
    const QPointF toHead = widgetPoint - head;
    if (QPointF::dotProduct(toHead, toHead) <= 10.0 * 10.0)
        return true;
    return std::abs(widgetPoint.x() - tip->x()) <= 5 && widgetPoint.y() >= head.y() && widgetPoint.y() <= tip->y() + 4;
}

// Runs for each move of a dragged pin as well as for a click, so one drag can emit
// positionPicked() many times.
void MapView::pickAt(QPointF widgetPoint)
{
    const LatLon at = positionAt(widgetPoint);
    setPin(at.latitude, at.longitude);
    update();
    emit positionPicked(at.latitude, at.longitude);
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->position();
        m_dragged = false;
        // A press begins either a pin drag or a map drag. Only the latter sets m_dragFrom, which
        // the move and release handlers test to tell whether the map is held.
        m_draggingPin = m_picking && onPin(event->position());
        if (!m_draggingPin) {
            m_dragFrom = event->position();
            setCursor(Qt::ClosedHandCursor);
        }
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_draggingPin) {
        pickAt(event->position());
        event->accept();
        return;
    }
    if (!m_dragFrom) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF now = event->position();
    // Measured from the press and never taken back until the next one, so a drag that returns to
    // its start does not count as a click. The map pans even below this limit.
    if ((now - m_pressedAt).manhattanLength() > 4)
        m_dragged = true;
    panBy(now - *m_dragFrom);
    // Each move pans by the distance since the last one, so the starting point has to follow the
    // pointer.
    m_dragFrom = now;
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_draggingPin) {
        m_draggingPin = false;
        // Takes the final spot too, as the pointer may have moved since the last move event.
        pickAt(event->position());
        event->accept();
        return;
    }
    if (m_dragFrom && event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
        if (m_picking)
            setCursor(Qt::CrossCursor);
        else
            unsetCursor();
        // A click that did not move the map puts the pin where it landed.
        if (m_picking && !m_dragged)
            pickAt(event->position());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Qt sends press, release, double click and release, so while picking the first click has already
// set the pin; the last release finds no drag and picks nothing.
void MapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_zoomEnabled && event->button() == Qt::LeftButton)
        zoomAround(std::floor(m_zoom + 0.5) + 1, event->position());
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    // A quarter of the shorter side, but at least 16 pixels: 75 for a view of 400 by 300.
    const double step = std::max(16, std::min(width(), height()) / 4);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        zoomOut();
        break;
    case Qt::Key_Left:
        // Arrow keys move the view, not the map, so Left pushes the map to the right and shows
        // more of the west.
        panBy({step, 0});
        break;
    case Qt::Key_Right:
        panBy({-step, 0});
        break;
    case Qt::Key_Up:
        panBy({0, step});
        break;
    case Qt::Key_Down:
        panBy({0, -step});
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace mapview
