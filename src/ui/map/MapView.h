#pragma once

#include "ui/map/BaseMap.h"
#include "ui/map/MapProjection.h"

#include <QPointF>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QToolButton;
class QVariantAnimation;

namespace mapview {

class MapTileLoader;

// A slippy map centred on a position with one pin: downloaded tiles where they are at hand,
// the offline base map everywhere else. Zoom by wheel, the +/- buttons or the keyboard; drag
// to pan.
class MapView : public QWidget
{
    Q_OBJECT

public:
    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    // Centres on the position at the largest zoom that shows the span; the zoom follows the
    // widget's size until the user zooms.
    void setCenter(double latitude, double longitude, double spanLatitude, double spanLongitude, bool animated);
    LatLon center() const;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom, bool animated = false);
    void zoomIn();
    void zoomOut();
    void setZoomEnabled(bool enabled);
    bool isZoomEnabled() const { return m_zoomEnabled; }

    void setPin(double latitude, double longitude);
    void removeAllPins();
    bool hasPin() const { return m_pin.has_value(); }
    // Where the pin's point lies in widget pixels.
    std::optional<QPointF> pinPosition() const;
    static QColor pinColor();

    // A track drawn as a line through its points in order, and a small marker at each of many
    // positions (photos placed on it); both stay until replaced. Long tracks are thinned for
    // drawing to at most MaxTrackPoints points.
    static constexpr qsizetype MaxTrackPoints = 4000;
    void setTrack(const QList<LatLon> &points);
    void setMarkers(const QList<LatLon> &positions);
    qsizetype trackPointCount() const { return m_track.size(); }
    qsizetype markerCount() const { return m_markers.size(); }
    static QColor trackColor();

    // Where a point of the widget lies on the earth.
    LatLon positionAt(QPointF widgetPoint) const;
    // A map that picks a position: a click puts the pin where it lands, dragging the pin moves
    // it, and each emits positionPicked; a drag elsewhere still pans.
    void setPositionPicking(bool picking);
    bool isPositionPicking() const { return m_picking; }

    void setTileLoader(MapTileLoader *loader);
    MapTileLoader *tileLoader() const { return m_loader; }
    void setBaseMap(std::shared_ptr<BaseMap> baseMap);

    static QString attribution();
    QSize sizeHint() const override { return {320, 240}; }
    QSize minimumSizeHint() const override { return {96, 72}; }

signals:
    void viewChanged();
    void positionPicked(double latitude, double longitude);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Grid
    {
        int level;
        double scale;
        QPointF topLeft; // in world pixels of level
        int x0, x1, y0, y1;
    };

    Grid grid() const;
    void moveTo(QPointF unitCenter, double zoom, bool animated);
    void zoomAround(double zoom, QPointF anchor);
    void panBy(QPointF pixels);
    void changed();
    void requestVisibleTiles();
    void drawPin(QPainter &painter) const;
    void drawTrackAndMarkers(QPainter &painter) const;
    void drawAttribution(QPainter &painter) const;
    void placeButtons();
    bool onPin(QPointF widgetPoint) const;
    void pickAt(QPointF widgetPoint);

    QPointF m_center{0.5, 0.5}; // unit square
    double m_zoom = 2;
    bool m_zoomEnabled = true;
    std::optional<QPointF> m_span; // degrees of latitude and longitude to fit
    std::optional<LatLon> m_pin;
    QList<LatLon> m_track;
    QList<LatLon> m_markers;
    std::optional<QPointF> m_dragFrom;
    QPointF m_pressedAt;
    bool m_dragged = false;     // the press has moved far enough to be a drag, not a click
    bool m_picking = false;
    bool m_draggingPin = false;
    double m_wheelRest = 0;
    QPointer<MapTileLoader> m_loader;
    std::shared_ptr<BaseMap> m_baseMap;
    QVariantAnimation *m_animation;
    QPointF m_animationFrom, m_animationTo;
    double m_zoomFrom = 0, m_zoomTo = 0;
    QToolButton *m_zoomInButton;
    QToolButton *m_zoomOutButton;
};

} // namespace mapview
