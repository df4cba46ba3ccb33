#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/PanelField.h"

#include <QString>

// What the video panel holds when a save or a removal starts, taken once on the main thread and
// handed to the video writers by value, as AudioPanel is for the audio writers.
namespace mediawriters {

struct VideoPanel : PanelCommon
{
    // Basic group (basicInfoChange), in the panel's order
    PanelField title;         // mediaTitle / oldMovieTitle
    PanelField album;         // mediaAlumArtis / oldMovieAlbumArtist
    PanelField artist;        // mediaArtist / oldMovieArtist
    PanelField director;      // mediaMake / oldMovieMake
    PanelField performer;     // mediaModel / oldMovieModel
    PanelField producer;      // mediaProducer / oldMovieProducer
    // Second group (cameraInfoChange)
    PanelField createdDate;   // mediaCreatedDate / oldMovieCreatedDate (also the created-date rule's field)
    PanelField recordingDate; // mediaShootDate / oldMovieShootDate
    PanelField publisher;     // mediaReleaseYear / oldMoviePublisher
    PanelField copyright;     // mediaCopyright / oldMovieCopyright
    PanelField keywords;      // mediakeywords / oldMovieKeywords
    PanelField description;   // mediaSoftware / oldMovieDescription
    // The position fields' texts (mediaLatitude, mediaLongtitude, mediaAatitude); not remembered.
    QString latitude;
    QString longitude;
    QString altitude;

    // The basic and camera flags and mediaImageView's picture are PanelCommon's.
    bool gpsInfoChange = false;
};

// A coordinate's field text: the signed value ("-" sign negates the magnitude) with six decimals,
// or the empty text when the magnitude is 0.
QString coordinateFieldText(const QString &sign, double magnitude);

// The panel as it is right after showing item: every field holds the item's value and remembers
// it, the basic and camera flags are clear (gpsInfoChange is left to the caller: showing a video
// does not clear it), the artwork is the item's picture or the placeholder.
VideoPanel videoPanelShowing(const IKImageItem &item);

} // namespace mediawriters
