/*
 * Takes the item's values into a panel whose fields also remember them as the starting point,
 * which is what the writers later compare against to find edits.
 */
#include "media/writers/AudioPanel.h"

namespace mediawriters {

AudioPanel panelShowing(const IKImageItem &item)
{
    AudioPanel p;
    p.title = PanelField::showing(item.fileTitle);
    p.subtitle = PanelField::showing(item.fileSubTitle);
    p.album = PanelField::showing(item.fileAblumName);
    p.artist = PanelField::showing(item.fileArist);
    // The track number is kept in fileAlbumArist; the export save writes this field as the track
    // number.
    p.track = PanelField::showing(item.fileAlbumArist);
    p.composer = PanelField::showing(item.fileComposer);
    p.recordDate = PanelField::showing(item.shootDateStr);
    p.releaseYear = PanelField::showing(item.fileReleasedYear);
    p.copyright = PanelField::showing(item.fileCopyright);
    p.publisher = PanelField::showing(item.filePublisher);
    p.band = PanelField::showing(item.fileBand);
    p.comments = PanelField::showing(item.fileComments);
    p.lyrics = PanelField::showing(item.fileLyricist);
    p.createdDate = PanelField::showing(createdDateText(item));
    p.artwork = item.fileImage;
    return p;
}

} // namespace mediawriters
