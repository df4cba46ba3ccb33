/*
 * Takes a snapshot of an item as panel fields in their untouched state: text and shown text start
 * out equal, so changed() is false until a field's text is edited.
 */
#include "media/writers/AudioPanel.h"

namespace mediawriters {

namespace {

PanelField shownAs(const QString &value)
{
    return PanelField{value, value};
}

} // namespace

AudioPanel panelShowing(const IKImageItem &item)
{
    AudioPanel p;
    p.title = shownAs(item.fileTitle);
    p.subtitle = shownAs(item.fileSubTitle);
    p.album = shownAs(item.fileAblumName);
    p.artist = shownAs(item.fileArist);
    p.track = shownAs(item.fileAlbumArist);
    p.composer = shownAs(item.fileComposer);
    p.recordDate = shownAs(item.shootDateStr);
    p.releaseYear = shownAs(item.fileReleasedYear);
    p.copyright = shownAs(item.fileCopyright);
    p.publisher = shownAs(item.filePublisher);
    p.band = shownAs(item.fileBand);
    p.comments = shownAs(item.fileComments);
    p.lyrics = shownAs(item.fileLyricist);
    // The date text is used only when the item's date itself is valid; otherwise the field is
    // empty, even if the item carries a date string.
    p.createdDate = shownAs(item.fileCreateDate.isValid() ? item.fileCreateDateStr : QString());
    p.artwork = item.fileImage;
    return p;
}

} // namespace mediawriters
