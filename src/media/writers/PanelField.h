#pragma once

#include "catalogue/IKImageItem.h"
#include "catalogue/ShownField.h"

#include <QImage>
#include <QString>

// What the audio panel and the video panel snapshots (AudioPanel, VideoPanel) have in common.
namespace mediawriters {

using PanelField = ShownField;

// The change flags both panels raise and the artwork they show.
struct PanelCommon
{
    bool basicInfoChange = false;
    bool cameraInfoChange = false;

    // What the panel's artwork view shows; a null image stands for the placeholder
    // "artworkimage". The writers take the picture itself from each item (its fileImage), as the
    // window does.
    QImage artwork;
    bool showsArtwork() const { return !artwork.isNull(); }
};

// The created-date field's text: the item's creation date as text, empty when it has none.
QString createdDateText(const IKImageItem &item);

} // namespace mediawriters
