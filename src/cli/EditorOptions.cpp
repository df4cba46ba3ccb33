#include "cli/EditorOptions.h"

namespace cli {

namespace {

enum class Group { Basic, Camera, Gps };

// One editor field an option types into: the widget whose shown text it replaces, and the change
// flag that typing into it raises.
struct EditorOption
{
    const char *option;
    const char *widget;
    Group group;
    editorsave::Field editorsave::EditorFields::*field;
    const char *help;
};

// Title and artist raise the descriptive flag and copyright and comments the camera flag, as the
// window's editing hook does. The hook sets no flag for the other fields; here they open their
// group too, since a value given on the command line is always meant to be written. The camera
// date raises the camera flag so that the file dates follow it.
const EditorOption editorOptions[] = {
    {"title", "titlelab", Group::Basic, &editorsave::EditorFields::title, "title (IPTC ObjectName)"},
    {"artist", "artistlab", Group::Basic, &editorsave::EditorFields::artist, "artist (TIFF Artist)"},
    {"description", "imageDescrilab", Group::Basic, &editorsave::EditorFields::description,
     "description (TIFF ImageDescription)"},
    {"copyright", "copyrightlab", Group::Camera, &editorsave::EditorFields::copyright, "copyright (TIFF Copyright)"},
    {"comments", "commentslab", Group::Camera, &editorsave::EditorFields::comments, "comments (EXIF UserComment)"},
    {"keywords", "keywordslab", Group::Basic, &editorsave::EditorFields::keywords,
     "keywords, the whole text as one IPTC Keywords value"},
    {"make", "cameraMakelab", Group::Camera, &editorsave::EditorFields::cameraMake, "camera make (TIFF Make, EXIF LensMake)"},
    {"model", "cameraModelab", Group::Camera, &editorsave::EditorFields::cameraModel,
     "camera model (TIFF Model, EXIF LensModel)"},
    {"camera-date", "cameraDatelab", Group::Camera, &editorsave::EditorFields::cameraDate,
     "camera date (both EXIF dates; also the file dates when it parses)"},
    {"lat", "gpsLatilab", Group::Gps, &editorsave::EditorFields::latitude, "latitude, negative for south"},
    {"lon", "gpsLongtlab", Group::Gps, &editorsave::EditorFields::longitude, "longitude, negative for west"},
    {"alt", "gpsAitlab", Group::Gps, &editorsave::EditorFields::altitude, "altitude in metres, negative below sea level"},
    {"gps-date", "gpsDatelab", Group::Gps, &editorsave::EditorFields::gpsDate, "GPS date stamp (YYYY:MM:DD)"},
    {"gps-time", "gpsTimelab", Group::Gps, &editorsave::EditorFields::gpsTime, "GPS time stamp (HH:MM:SS)"},
};

} // namespace

QList<OptionSpec> editorOptionSpecs()
{
    QList<OptionSpec> specs;
    for (const EditorOption &o : editorOptions)
        specs.append({QString::fromLatin1(o.option), QStringLiteral("TEXT"), QString::fromLatin1(o.help)});
    return specs;
}

TypedEditor typeOverEditor(const Invocation &invocation, const photo::DisplayFields &shown)
{
    TypedEditor typed;
    for (const EditorOption &o : editorOptions) {
        editorsave::Field &field = typed.fields.*(o.field);
        field.shown = shown.text(QString::fromLatin1(o.widget));
        field.text = field.shown;
        const QString option = QString::fromLatin1(o.option);
        if (!invocation.has(option))
            continue;
        field.text = invocation.value(option);
        switch (o.group) {
        case Group::Basic:
            typed.flags.basicInfoChange = true;
            break;
        case Group::Camera:
            typed.flags.cameraInfoChange = true;
            break;
        case Group::Gps:
            typed.flags.gpsInfoChange = true;
            break;
        }
    }
    return typed;
}

} // namespace cli
