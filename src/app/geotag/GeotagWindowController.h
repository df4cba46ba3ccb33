#pragma once

#include "geo/tracks/GeotagPreview.h"
#include "geo/tracks/TrackLog.h"

#include <QObject>
#include <QStringList>

#include <memory>

class AppDelegate;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
namespace mapview {
class MapView;
}

// The geotag window: track logs chosen, the camera's zone, clock offset and the matching limits
// set, a preview of where each selected photo goes (a table and the map with the track and a
// marker per placed photo), then the write through the shared photo walk.
class GeotagWindowController : public QObject
{
    Q_OBJECT
public:
    explicit GeotagWindowController(AppDelegate &app);

    void GeotagPhotosFromTrackAction(); // opens the window for the selection
    void AddTrackLogsAction();
    void RemoveTrackLogAction();
    void PreviewGeotagAction();
    void WriteGeotagAction();
    void CancelGeotagAction();
    // The clock offset from the photo chosen in the table, of a clock showing the time typed.
    void ClockOffsetFromPhotoAction();

private:
    void build();
    // The fields as settings, or the alert's texts when one holds no valid value.
    std::optional<tracks::GeotagSettings> settingsFromFields(QString *problem, QString *information) const;
    bool loadTracks(QString *problem); // m_track from the chosen files
    void showPreview(const QList<tracks::PreviewRow> &rows);
    void clearPreview(const QString &why);
    QStringList selectedPhotoPaths() const;

    AppDelegate &m_app;
    QDialog *geotagWindow = nullptr;
    QListWidget *geotagTrackList = nullptr;
    QPushButton *geotagAddTrackBtn = nullptr;
    QPushButton *geotagRemoveTrackBtn = nullptr;
    QComboBox *geotagZoneBox = nullptr;
    QLineEdit *geotagClockOffsetlab = nullptr;
    QLineEdit *geotagClockShowslab = nullptr;
    QPushButton *geotagClockFromPhotoBtn = nullptr;
    QSpinBox *geotagMaxGapBox = nullptr;
    QSpinBox *geotagMaxExtrapolationBox = nullptr;
    QPushButton *geotagPreviewBtn = nullptr;
    QTableWidget *geotagPreviewTable = nullptr;
    QLabel *geotagSummarylab = nullptr;
    mapview::MapView *geotagMapView = nullptr;
    QPushButton *geotagWriteBtn = nullptr;
    QPushButton *geotagCancelBtn = nullptr;

    // Kept between openings: the logs chosen and what they gave.
    QStringList m_trackFiles;
    std::shared_ptr<const tracks::TrackLog> m_track;
    QStringList m_trackNotes;
    QList<tracks::PreviewRow> m_rows; // what the table shows
};
