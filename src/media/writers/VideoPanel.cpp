#include "media/writers/VideoPanel.h"

namespace mediawriters {

namespace {

PanelField shownAs(const QString &value)
{
    return PanelField{value, value};
}

} // namespace

QString coordinateFieldText(const QString &sign, double magnitude)
{
    if (magnitude == 0)
        return {};
    const double value = sign == QLatin1String("-") ? -magnitude : magnitude;
    return QString::asprintf("%lf", value);
}

VideoPanel videoPanelShowing(const IKImageItem &item)
{
    VideoPanel p;
    p.title = shownAs(item.fileTitle);
    p.album = shownAs(item.fileAblumName);
    p.artist = shownAs(item.fileArist);
    p.director = shownAs(item.fileDirector);
    p.performer = shownAs(item.fileActor);
    p.producer = shownAs(item.fileproducer);
    p.createdDate = shownAs(item.fileCreateDate.isValid() ? item.fileCreateDateStr : QString());
    p.recordingDate = shownAs(item.shootDateStr);
    p.publisher = shownAs(item.filePublisher);
    p.copyright = shownAs(item.fileCopyright);
    p.keywords = shownAs(item.fileKeyWords);
    p.description = shownAs(item.fileDescription);
    p.latitude = coordinateFieldText(item.latitudeFormat, item.filelatitude);
    p.longitude = coordinateFieldText(item.longtitudeFormat, item.filelongtitude);
    p.altitude = coordinateFieldText(item.AtitudeFormat, item.fileAtitude);
    p.artwork = item.fileImage;
    return p;
}

} // namespace mediawriters
