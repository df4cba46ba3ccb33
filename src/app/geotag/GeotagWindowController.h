#pragma once

#include "catalogue/IKImageItem.h"
#include "geo/tracks/GeotagPreview.h"
#include "geo/tracks/TrackLog.h"
#include "photo/DateOperations.h"
#include "platform/files/Result.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <variant>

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
// marker per placed photo), then the write: photos through the shared photo walk, videos through
// the video writer's location item on a few worker threads.
class GeotagWindowController : public QObject
{
    Q_OBJECT
public:
    explicit GeotagWindowController(AppDelegate &app);
    ~GeotagWindowController() override; // waits for a video write still running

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
    std::variant<tracks::GeotagSettings, dateops::Refusal> settingsFromFields() const;
    files::Result<void> loadTracks(); // m_track from the chosen files
    void showPreview(const QList<tracks::PreviewRow> &rows);
    void clearPreview(const QString &why);
    // The photos selected in the browser and the videos selected there or in the media table.
    struct Selection
    {
        QStringList photos;
        QList<int> photoRows; // the photos' rows in the browser
        QList<IKImageItemPtr> videos;
    };
    Selection selectedFiles() const;
    // The videos written off the main thread behind a progress dialog; the result is said on the
    // status line, after the photos' when they were written first.
    void writeVideos(const QList<IKImageItemPtr> &videos, const tracks::GeotagSettings &settings, bool afterPhotos);
    struct VideoWrite;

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
    std::shared_ptr<VideoWrite> m_videoWrite; // while videos are being written
};
