#pragma once

#include "catalogue/ShownField.h"
#include "photo/RewritePipeline.h"

#include <QString>

// Applying the metadata editor to the selected photos: only the groups whose change flag is raised,
// and within them only the fields whose text differs from what was shown.
namespace editorsave {

using Field = ShownField;

struct EditorFields
{
    Field title, keywords, artist, description, copyright, cameraMake, cameraModel, cameraDate, comments;
    Field latitude, longitude, altitude, gpsDate, gpsTime;
};

struct Flags
{
    bool basicInfoChange = false;
    bool cameraInfoChange = false;
    bool gpsInfoChange = false;
};

rewrite::Choices choices();
rewrite::Operation operation(const EditorFields &fields, const Flags &flags);

// The decimal number at the start of a text, 0 when there is none ("12.5abc" → 12.5, "abc" → 0).
double leadingNumber(const QString &text);

} // namespace editorsave
