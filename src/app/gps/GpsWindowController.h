#pragma once

#include <QObject>

class AppDelegate;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
namespace mapview {
class MapView;
}

// The GPS window (opened for editing the current photo's position or for adding one, with a
// preview map, saving one complete GPS set into every selected photo) and the map window that
// shows where the photo selected in the browser was taken. Both are children of the main window.
class GpsWindowController : public QObject
{
    Q_OBJECT
public:
    explicit GpsWindowController(AppDelegate &app);

    void EditeGPSExifDataPhoto();
    void AddGPSExifDataPhoto();
    void PreviewCurrentGPSInMap();
    void ClickSaveChangeGPSAction();
    void ClickCancleSaveGPSAction();
    void ShowMapAction();

private:
    void buildGpsWindow();
    void buildMapWindow();
    void openGpsWindow(bool forEditing);

    AppDelegate &m_app;
    QDialog *changeGPSWindow = nullptr;
    QLineEdit *dateStamplab = nullptr;
    QLineEdit *timeStamplab = nullptr;
    QLineEdit *altitudelab = nullptr;
    QLineEdit *latitudelab = nullptr;
    QLineEdit *longtitudelab = nullptr;
    mapview::MapView *previewMapView = nullptr;
    QPushButton *gpsPreviewBtn = nullptr;
    QPushButton *gpsSaveBtn = nullptr;
    QPushButton *gpsCancelBtn = nullptr;
    QDialog *mapWindow = nullptr;
    mapview::MapView *currentMapView = nullptr;
    QLabel *mapPositionlab = nullptr;
};
