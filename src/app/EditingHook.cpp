// The editing hook: when the user begins typing in a field (its first edit since it was filled or
// last left), the change flag of the field's group is raised. The photo editor, the audio panel
// and the video panel name their fields; the table below gives each name its group.
#include "app/AppDelegate.h"

#include "photo/EditorSave.h"
#include "ui/map/MapTileLoader.h"
#include "ui/map/MapView.h"

#include <QLineEdit>

namespace {

const char *const kEditingBegun = "lumetagEditingBegun";

enum class Group {
    Basic,         // changeFlags.basicInfoChange
    Camera,        // changeFlags.cameraInfoChange
    Gps,           // changeFlags.gpsInfoChange
    MediaPosition, // changeFlags.gpsInfoChange, and the video panel's map follows its position fields
};

struct HookEntry
{
    const char *field;
    Group group;
};

// Which group each editable field opens, searched in this order. The media and audio panels'
// fields are listed too, so those panels only have to name their widgets. Every field of the
// photo editor opens its group: descriptive fields the basic one, camera fields the camera one
// (copyright and comments, shared with the audio panel, belong to the camera group there) and the
// GPS fields the GPS one, so a change typed into any of them is written.
const HookEntry kHookTable[] = {
    // descriptive fields
    {"mediaTitle", Group::Basic},
    {"mediaAlumArtis", Group::Basic},
    {"mediaArtist", Group::Basic},
    {"mediaMake", Group::Basic},
    {"mediaModel", Group::Basic},
    {"mediaProducer", Group::Basic},
    {"titlelab", Group::Basic},
    {"subtitlelab", Group::Basic},
    {"artistlab", Group::Basic},
    {"abulmlab", Group::Basic},
    {"ablumAristlab", Group::Basic},
    {"composerlab", Group::Basic},
    {"imageDescrilab", Group::Basic},
    {"keywordslab", Group::Basic},
    // dates, rights and camera fields
    {"mediaCreatedDate", Group::Camera},
    {"mediaShootDate", Group::Camera},
    {"mediaReleaseYear", Group::Camera},
    {"mediaCopyright", Group::Camera},
    {"mediaSoftware", Group::Camera},
    {"audioCreateDatelab", Group::Camera},
    {"recordDatelab", Group::Camera},
    {"releaseYearlab", Group::Camera},
    {"copyrightlab", Group::Camera},
    {"publishlab", Group::Camera},
    {"bandlab", Group::Camera},
    {"commentslab", Group::Camera},
    {"lyricslab", Group::Camera},
    {"createdDatelab", Group::Camera},
    {"mediakeywords", Group::Camera},
    {"cameraMakelab", Group::Camera},
    {"cameraModelab", Group::Camera},
    {"cameraDatelab", Group::Camera},
    // positions
    {"mediaLatitude", Group::MediaPosition},
    {"mediaLongtitude", Group::MediaPosition},
    {"gpsDatelab", Group::Gps},
    {"gpsTimelab", Group::Gps},
    {"gpsAitlab", Group::Gps},
    {"gpsLatilab", Group::Gps},
    {"gpsLongtlab", Group::Gps},
};

} // namespace

void AppDelegate::watchEditingOf(QLineEdit *field)
{
    if (!field)
        return;
    // textEdited comes from the user only; a field filled by a display does not count as editing.
    connect(field, &QLineEdit::textEdited, this, [this, field] {
        if (field->property(kEditingBegun).toBool())
            return;
        field->setProperty(kEditingBegun, true);
        controlTextShouldBeginEditing(field);
    });
    connect(field, &QLineEdit::editingFinished, field, [field] { field->setProperty(kEditingBegun, false); });
}

bool AppDelegate::controlTextShouldBeginEditing(QWidget *control)
{
    if (!control)
        return true;
    const QString name = control->objectName();
    for (const HookEntry &entry : kHookTable) {
        if (name != QLatin1String(entry.field))
            continue;
        switch (entry.group) {
        case Group::Basic:
            changeFlags.basicInfoChange = true;
            break;
        case Group::Camera:
            changeFlags.cameraInfoChange = true;
            break;
        case Group::Gps:
            changeFlags.gpsInfoChange = true;
            break;
        case Group::MediaPosition: {
            changeFlags.gpsInfoChange = true;
            QWidget *window = control->window();
            auto *latitude = window->findChild<QLineEdit *>(QStringLiteral("mediaLatitude"));
            auto *longitude = window->findChild<QLineEdit *>(QStringLiteral("mediaLongtitude"));
            currentCoords = {latitude ? editorsave::leadingNumber(latitude->text()) : 0.0,
                             longitude ? editorsave::leadingNumber(longitude->text()) : 0.0};
            bMapPreview = true;
            if (auto *map = window->findChild<mapview::MapView *>(QStringLiteral("mediaMapView"))) {
                map->show();
                map->setZoomEnabled(true);
                map->setCenter(currentCoords.latitude, currentCoords.longitude, 0.1255, 0.234, true);
                map->removeAllPins();
                map->setPin(currentCoords.latitude, currentCoords.longitude);
                map->update();
            }
            break;
        }
        }
        break;
    }
    return true;
}

