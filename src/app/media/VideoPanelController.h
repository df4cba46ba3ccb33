#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/VideoPanel.h"

#include <QObject>
#include <QPixmap>

class AppDelegate;
class MediaPlayerView;
class PRDragImageView;
class QLabel;
class QLineEdit;
class QWidget;
namespace mapview {
class MapView;
}

// The video panel of the Audio & Video page: the shown video's facts, its editable fields and the
// texts they showed (a VideoPanel snapshot), its artwork, the player and the map of its position.
class VideoPanelController : public QObject
{
    Q_OBJECT
public:
    // Lays the panel out in view (mediaMetaView); artwork is the page's artwork view inside it.
    VideoPanelController(AppDelegate &app, QWidget *view, PRDragImageView *artwork);

    // Fills the facts, fields, artwork, player and map from the item and remembers the fields' texts.
    void ShowVideoViewWithItem(const IKImageItemPtr &item);
    // What the panel shows now, read once for a save or a removal.
    mediawriters::VideoPanel shownVideoPanel() const;
    bool videoArtworkShown() const; // the artwork view shows a picture, not the placeholder
    IKImageItemPtr currentItem() const { return m_item; }
    // Something typed since the video was shown or last saved.
    bool hasUnsavedEdits() const;
    // What is typed now counts as written (a save of this panel has started).
    void markSaved();
    // The panel goes out of view: its player stops, no item is current.
    void clear();
    MediaPlayerView *player() const { return theplayerView; }

private:
    void build();
    // The map at a position, hidden when the longitude is 0.
    void showMap(double latitude, double longitude);
    void positionEdited();
    QList<QLineEdit *> editableFields() const;
    QStringList fieldTexts() const;

    AppDelegate &m_app;
    QWidget *mediaMetaView;
    PRDragImageView *mediaImageView;
    QPixmap m_artPlaceholder;
    IKImageItemPtr m_item;
    mediawriters::VideoPanel m_shownMovie; // the kept values (oldMovieTitle, …) in the .shown parts
    QStringList m_settledTexts;            // the fields' texts when shown or last saved
    QLabel *mediaFileNamelab = nullptr;
    QLabel *mediaMoidfyDatelab = nullptr;
    QLabel *mediaFileDimensionlab = nullptr;
    QLabel *mediaFileSizelab = nullptr;
    QLabel *mediaLocationlab = nullptr;
    QLabel *mediaFileKindlab = nullptr;
    QLabel *mediaChannelCountlab = nullptr;
    QLabel *mediaDurationlab = nullptr;
    QLabel *mediaBitratelab = nullptr;
    QLabel *mediaSamRatelab = nullptr;
    QLabel *mediaCreateDatelab = nullptr;
    QLineEdit *mediaTitle = nullptr;
    QLineEdit *mediaAlumArtis = nullptr;
    QLineEdit *mediaArtist = nullptr;
    QLineEdit *mediaMake = nullptr;     // director
    QLineEdit *mediaModel = nullptr;    // performer
    QLineEdit *mediaProducer = nullptr;
    QLineEdit *mediaCreatedDate = nullptr;
    QLineEdit *mediaShootDate = nullptr;
    QLineEdit *mediaReleaseYear = nullptr; // publisher
    QLineEdit *mediaCopyright = nullptr;
    QLineEdit *mediakeywords = nullptr;
    QLineEdit *mediaSoftware = nullptr; // description
    QLineEdit *mediaLatitude = nullptr;
    QLineEdit *mediaLongtitude = nullptr;
    QLineEdit *mediaAatitude = nullptr;
    MediaPlayerView *theplayerView = nullptr;
    mapview::MapView *mediaMapView = nullptr;
};
