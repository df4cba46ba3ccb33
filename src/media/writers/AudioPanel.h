#pragma once

#include "catalogue/IKImageItem.h"
#include "media/writers/PanelField.h"

#include <QString>

// What the audio panel holds when a save or a removal starts, taken once on the main thread and
// handed to the writers by value: the writers may run on worker threads and never read widgets.
namespace mediawriters {

struct AudioPanel : PanelCommon
{
    // Basic group (basicInfoChange)
    PanelField title;       // titlelab / oldTitleStr
    PanelField subtitle;    // subtitlelab / oldSubtitleStr
    PanelField album;       // abulmlab / oldAlbumStr
    PanelField artist;      // artistlab / oldArtistStr
    PanelField track;       // ablumAristlab / oldAlbumArtistStr (the track number)
    PanelField composer;    // composerlab / oldComposerStr
    // Second group (cameraInfoChange)
    PanelField recordDate;  // recordDatelab / oldRecordDateStr
    PanelField releaseYear; // releaseYearlab / oldReleaseYearStr
    PanelField copyright;   // copyrightlab / oldCopyrightStr
    PanelField publisher;   // publishlab / oldPublisherStr
    PanelField band;        // bandlab / oldBandStr
    PanelField comments;    // commentslab / oldCommentStr
    PanelField lyrics;      // lyricslab / oldLyricStr
    // The created-date rule's field (createdDatelab / oldCreateDateStr)
    PanelField createdDate;
    // The flags and audioArtImageView's picture: PanelCommon.
};

// The panel as it is right after showing item: every field holds the item's value and remembers
// it, both flags are clear, the artwork view shows the item's picture or the placeholder.
AudioPanel panelShowing(const IKImageItem &item);

} // namespace mediawriters
