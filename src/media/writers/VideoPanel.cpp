/*
 * Builds the video panel's snapshot from a catalogue item. Text fields go through
 * PanelField::showing, whereas the three position fields are plain strings made from a sign and a
 * magnitude.
 */
#include "media/writers/VideoPanel.h"

namespace mediawriters {

QString coordinateFieldText(const QString &sign, double magnitude)
{
    if (magnitude == 0)
        return {};
    // A sign other than "-", the empty one included, leaves the magnitude as it is: "-" with 12.5
    // becomes "-12.500000".
    const double value = sign == QLatin1String("-") ? -magnitude : magnitude;
    return QString::asprintf("%lf", value);
}

VideoPanel videoPanelShowing(const IKImageItem &item)
{
    VideoPanel p;
    p.title = PanelField::showing(item.fileTitle);
    p.album = PanelField::showing(item.fileAblumName);
    p.artist = PanelField::showing(item.fileArist);
    p.director = PanelField::showing(item.fileDirector);
    p.performer = PanelField::showing(item.fileActor);
    p.producer = PanelField::showing(item.fileproducer);
    // Taken through createdDateText, so an item without a valid creation date shows an empty field
    // even if it holds a text.
    p.createdDate = PanelField::showing(createdDateText(item));
    p.recordingDate = PanelField::showing(item.shootDateStr);
    p.publisher = PanelField::showing(item.filePublisher);
    p.copyright = PanelField::showing(item.fileCopyright);
    p.keywords = PanelField::showing(item.fileKeyWords);
    p.description = PanelField::showing(item.fileDescription);
    p.latitude = coordinateFieldText(item.latitudeFormat, item.filelatitude);
    p.longitude = coordinateFieldText(item.longtitudeFormat, item.filelongtitude);
    p.altitude = coordinateFieldText(item.AtitudeFormat, item.fileAtitude);
    p.artwork = item.fileImage;
    return p;
}

} // namespace mediawriters
